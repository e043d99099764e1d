#pragma once
// Easing curves for tweens: each maps a linear progress in [0, 1] to an eased progress that starts
// at 0 and ends at exactly 1 (the Back and Elastic curves overshoot in between).
//
// The default ease of every tween is OutQuad: fast at first, settling gently, which reads well for
// UI panels popping in and for scale tweens of entities alike.

#include <string>
#include <vector>

#include "engine/core/Field.h"

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// `t` is clamped to [0, 1]; Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1 for every ease.
float Evaluate(Ease ease, float t);

template <>
struct EnumNames<Ease> {
    static const std::vector<std::string>& Get();
};

}  // namespace engine
