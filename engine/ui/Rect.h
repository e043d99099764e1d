#pragma once
// An axis-aligned rectangle in canvas pixels (origin bottom-left, Y up).

#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

struct Rect {
    vec2 min{0};
    vec2 size{0};

    Rect() = default;
    Rect(vec2 min_, vec2 size_) : min(min_), size(size_) {}
    static Rect FromMinMax(vec2 lo, vec2 hi) { return {lo, hi - lo}; }

    vec2 Max() const { return min + size; }
    vec2 Center() const { return min + size * 0.5f; }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    // A rect of zero or negative size holds no point: a panel scaled to 0 takes no touches.
    bool Empty() const { return !(size.x > 0) || !(size.y > 0); }
    // Edges count as inside, so neighbouring buttons leave no gap a tap could fall through.
    bool Contains(vec2 p) const {
        return !Empty() && p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    Rect Intersect(const Rect& o) const {
        const vec2 lo = glm::max(min, o.min);
        const vec2 hi = glm::min(Max(), o.Max());
        return FromMinMax(lo, glm::max(lo, hi));
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace engine
