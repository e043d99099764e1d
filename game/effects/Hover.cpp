/*
 * Floats an entity by setting its local position afresh each frame from a fixed base plus noise,
 * so the offsets never add up to a drift. Clearing canWobble freezes it where it is.
 */
#include "game/effects/Hover.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(Hover);

void Hover::Fields(FieldVisitor& v) {
    v("RotateSpeed", RotateSpeed);
    v("WobbleAmount", WobbleAmount);
    v("WobbleSpeed", WobbleSpeed);
    v("BasePosition", BasePosition);
    v("NoiseIndex", NoiseIndex);
    v("canWobble", canWobble);
}

void Hover::Start() {
    BasePosition = GetTransform().LocalPosition();
    NoiseIndex = {Random::Value(), Random::Value(), Random::Value()};
}

// Takes the present place as the new base, so call it after moving the entity.
void Hover::ResetHover() {
    BasePosition = GetTransform().LocalPosition();
    NoiseIndex = {Random::Value(), Random::Value(), Random::Value()};
    canWobble = true;
}

void Hover::Update() {
    if (!canWobble) return;
    const float dt = GetWorld().time.deltaTime;
    Transform& tr = GetTransform();
    tr.Rotate(RotateSpeed * dt, Space::Self);
    // Noise of 0.75 with WobbleAmount 0.1 gives an offset of 0.025.
    const vec3 noise{PerlinNoise(NoiseIndex.x, 0) - 0.5f, PerlinNoise(NoiseIndex.y, 0) - 0.5f,
                     PerlinNoise(NoiseIndex.z, 0) - 0.5f};
    tr.SetLocalPosition(BasePosition + noise * WobbleAmount);
    NoiseIndex += WobbleSpeed * dt;
}

}  // namespace game
