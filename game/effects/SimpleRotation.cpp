/*
 * Adds a world-space turn every frame, scaled by frame time so the rate does not depend on frame
 * rate.
 */
#include "game/effects/SimpleRotation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(SimpleRotation);

void SimpleRotation::Fields(FieldVisitor& v) {
    v("speed", speed);
    v("dir", dir);
    v("ignoreTimeScale", ignoreTimeScale);
}

void SimpleRotation::Update() {
    const Time& t = GetWorld().time;
    const float dt = ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
    // With speed 10 and dt 0.02, a frame adds 0.2 degrees about y.
    GetTransform().Rotate(dir * static_cast<float>(speed) * dt, Space::World);
}

}  // namespace game
