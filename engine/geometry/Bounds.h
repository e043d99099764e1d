#pragma once
// Axis-aligned box stored as centre and half extents, the form cameras, colliders and the
// debris code ask questions in ("closest point of the bounds to ..."). Meshes report theirs in
// their own space, colliders and bodies in world space.

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size along each axis, never negative

    Bounds() = default;
    // Note: the full size, as colliders describe themselves, not the half extents.
    Bounds(const glm::vec3& center_, const glm::vec3& size) : center(center_), extents(size * 0.5f) {}
    static Bounds FromMinMax(glm::vec3 min, glm::vec3 max) { return Bounds((min + max) * 0.5f, max - min); }

    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }
    // The point of the box nearest to `p`; the point itself when it lies inside.
    glm::vec3 ClosestPoint(glm::vec3 p) const { return glm::clamp(p, Min(), Max()); }
    bool Contains(glm::vec3 p) const {
        glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& other) const {
        return glm::all(glm::lessThanEqual(Min(), other.Max())) && glm::all(glm::lessThanEqual(other.Min(), Max()));
    }
    void Encapsulate(const glm::vec3& point) { *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
    void Encapsulate(const Bounds& other) {
        *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
};

}  // namespace engine
