/*
 * Completes the target's running tweens before starting the new punch; a null target yields an
 * empty handle.
 */
#include "game/effects/PunchScale.h"

#include "engine/core/Entity.h"

namespace game {

using namespace engine;

TweenHandle PunchScaleAtRest(Entity* target, const vec3& punch, float duration, bool ignoreTimeScale) {
    if (!target) return {};
    Tween::KillAll(target, true);
    return Tween::PunchScale(target, punch, duration).SetIgnoreTimeScale(ignoreTimeScale);
}

}  // namespace game
