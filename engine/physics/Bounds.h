#pragma once
// An axis-aligned box in world space, as colliders report their extent.

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    vec3 center{0};
    vec3 extents{0};  // half the size

    Bounds() = default;
    Bounds(const vec3& center_, const vec3& size) : center(center_), extents(size * 0.5f) {}
    static Bounds FromMinMax(const vec3& min, const vec3& max) { return Bounds((min + max) * 0.5f, max - min); }

    vec3 Min() const { return center - extents; }
    vec3 Max() const { return center + extents; }
    vec3 Size() const { return extents * 2.0f; }

    // The point of the box nearest to `point`; the point itself when it lies inside.
    vec3 ClosestPoint(const vec3& point) const { return glm::clamp(point, Min(), Max()); }
    bool Contains(const vec3& point) const { return ClosestPoint(point) == point; }
    bool Intersects(const Bounds& other) const {
        return glm::all(glm::lessThanEqual(Min(), other.Max())) && glm::all(glm::lessThanEqual(other.Min(), Max()));
    }
    void Encapsulate(const vec3& point) { *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
    void Encapsulate(const Bounds& other) {
        *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
};

}  // namespace engine
