/*
 * Alternates two scale tweens in an endless coroutine. Each wait lasts as long as the tween before
 * it, so with time at 0.5 a whole pulse takes one second.
 */
#include "game/effects/ScaleTo.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ScaleTo);

namespace {
// A pulse shorter than this would spin without ever yielding a visible frame.
constexpr float kShortestHalfPulse = 1.0f / 60.0f;
}  // namespace

void ScaleTo::Fields(FieldVisitor& v) {
    v("scaleTo", scaleTo);
    v("scaleOrigin", scaleOrigin);
    v("time", time);
}

void ScaleTo::Start() {
    // Replaces any stored scaleOrigin with the scale found at start.
    scaleOrigin = GetTransform().LocalScale();
    // The negated comparison also catches NaN, which a plain less-than test would let through.
    if (!(time >= kShortestHalfPulse)) {
        Log::Warning("ScaleTo on '" + GetEntity()->Path() + "': a half pulse of " + std::to_string(time) +
                     " s is too short; pulsing every " + std::to_string(kShortestHalfPulse) + " s");
        time = kShortestHalfPulse;
    }
    StartCoroutine(Scale());
}

Routine ScaleTo::Scale() {
    // Without a real wait in each round this loop would never give control back.
    for (;;) {
        Tween::Scale(GetEntity(), scaleTo, time).SetIgnoreTimeScale(true);
        co_await WaitForSecondsRealtime(time);
        Tween::Scale(GetEntity(), scaleOrigin, time).SetIgnoreTimeScale(true);
        co_await WaitForSecondsRealtime(time);
    }
}

}  // namespace game
