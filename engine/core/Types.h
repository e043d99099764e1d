#pragma once
// Small value types that components keep as fields: colours, layer masks, key-framed curves.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
    // "#RRGGBB" or "#RRGGBBAA"; false on anything else.
    static bool Parse(const std::string& text, Color& out);
    std::string ToHex() const;
};

struct LayerMask {
    uint32_t value = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
    static LayerMask Everything() { return {0xffffffffu}; }
    static LayerMask Layer(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    bool operator==(const LayerMask&) const = default;
};

// Key-framed float curve with Hermite segments. A curve without keys evaluates to 0; outside its
// keys it holds the first or last value.
struct AnimationCurve {
    struct Key {
        float time = 0, value = 0, inTangent = 0, outTangent = 0;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    float Evaluate(float t) const;
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float value);
    bool operator==(const AnimationCurve&) const = default;
};

}  // namespace engine
