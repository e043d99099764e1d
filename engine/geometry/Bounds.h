#pragma once
// Axis-aligned box stored as centre and half extents, the form cameras, colliders and the
// debris code ask questions in ("closest point of the bounds to ...").

#include <cmath>
#include <glm/glm.hpp>

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size along each axis, never negative

    static Bounds FromMinMax(glm::vec3 min, glm::vec3 max) {
        return Bounds{(min + max) * 0.5f, (max - min) * 0.5f};
    }
    static Bounds FromCenterSize(glm::vec3 center, glm::vec3 size) { return Bounds{center, size * 0.5f}; }
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }
    bool Contains(glm::vec3 p) const {
        glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    // The point of the box nearest to `p`; `p` itself when it lies inside.
    glm::vec3 ClosestPoint(glm::vec3 p) const { return glm::clamp(p, Min(), Max()); }
    bool Intersects(const Bounds& other) const {
        return glm::all(glm::lessThanEqual(Min(), other.Max())) && glm::all(glm::lessThanEqual(other.Min(), Max()));
    }
    void Encapsulate(glm::vec3 p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& other) {
        *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
    // The axis-aligned box around this box's eight corners moved by `m`.
    Bounds Transformed(const glm::mat4& m) const {
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            const glm::vec3 p(m * glm::vec4(center + sign * extents, 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return FromMinMax(lo, hi);
    }
};

}  // namespace engine
