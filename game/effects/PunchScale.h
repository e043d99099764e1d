#pragma once
// A punch-scale reaction that always settles on the entity's resting scale. A punch takes its
// rest from the scale it finds when it starts; started while another punch (or a scale tween) is
// still swinging, it would settle on a swollen scale. Finishing what runs first keeps the rest.

#include "engine/animation/Tween.h"

namespace game {

engine::TweenHandle PunchScaleAtRest(engine::Entity* target, const engine::vec3& punch, float duration,
                                     bool ignoreTimeScale = true);

}  // namespace game
