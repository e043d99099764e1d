/*
 * Turns linear progress into eased progress with one closed formula per curve, and supplies the
 * curve names as a list. Evaluate settles both ends before it picks a formula, so the formulas
 * only see values strictly between 0 and 1.
 */
#include "engine/animation/Ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {

// Four parabolas of equal curvature, each shifted to its own centre and raised so that neighbours
// meet at 1. At t = 2/2.75 the second piece gives 7.5625 * (0.5/2.75)^2 + 0.75 = 0.25 + 0.75 = 1,
// and the third starts from the same height.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // NaN lands here too
    // Needed for an exact end: the OutElastic formula alone would give about 1.0005 at t = 1.
    if (t >= 1) return 1;
    constexpr float kBack = 1.70158f;
    constexpr float kBackInOut = kBack * 1.525f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case Ease::InSine: return 1 - std::cos(t * math::kPi / 2);
        case Ease::OutSine: return std::sin(t * math::kPi / 2);
        case Ease::InOutSine: return (1 - std::cos(t * math::kPi)) / 2;
        // Negative until t passes kBack / (kBack + 1), about 0.63; at t = 0.5 it gives roughly
        // -0.088.
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + u * u * ((kBack + 1) * u + kBack);
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float u = 2 * t;
                return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
            }
            const float u = 2 * t - 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }
        case Ease::OutElastic: {
            constexpr float period = 0.3f;
            return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * math::kPi) / period) + 1;
        }
        case Ease::OutBounce: return OutBounce(t);
    }
    // Reached only by a value outside the enumerators, which then behaves as Linear.
    return t;
}

const std::vector<std::string>& EnumNames<Ease>::Get() {
    // Must keep the order of the enumerators in Ease.h: index 2 is OutQuad in both.
    static const std::vector<std::string> names = {
        "Linear",  "InQuad",  "OutQuad",    "InOutQuad", "InCubic", "OutCubic",   "InOutCubic", "InSine",
        "OutSine", "InOutSine", "InBack", "OutBack",   "InOutBack", "OutElastic", "OutBounce",
    };
    return names;
}

}  // namespace engine
