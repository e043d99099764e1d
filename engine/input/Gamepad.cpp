#include "engine/input/Gamepad.h"

#include <cmath>

namespace engine {

namespace {
vec2& Raw() {
    static vec2 v{0};
    return v;
}
}  // namespace

void Gamepad::SetLeftStick(vec2 raw) {
    if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) raw = vec2(0);
    Raw() = raw;
}

vec2 Gamepad::LeftStick() {
    const vec2 raw = Raw();
    const float len = glm::length(raw);
    if (len <= kDeadZone) return vec2(0);
    // Rescaled so leaving the dead zone starts from zero rather than jumping to 0.2.
    const float scaled = std::fmin((len - kDeadZone) / (1 - kDeadZone), 1.0f);
    return raw / len * scaled;
}

vec2 Gamepad::RawLeftStick() { return Raw(); }

void Gamepad::Reset() { Raw() = vec2(0); }

}  // namespace engine
