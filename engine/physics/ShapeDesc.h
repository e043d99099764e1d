#pragma once
// What a collider asks the physics world to build, in the entity's local (unscaled) space. The
// physics system compares it with what it built last to notice edits of collider fields.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Mesh;

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    vec3 center{0};
    vec3 size{1};         // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule, both ends included
    int axis = 1;         // capsule: 0 X, 1 Y, 2 Z
    bool convex = true;   // mesh
    const Mesh* mesh = nullptr;
    // A mesh edited in place is noticed when its sizes change; assign a new mesh for other edits.
    size_t meshVertices = 0;
    size_t meshTriangles = 0;

    bool operator==(const ShapeDesc&) const = default;
};

}  // namespace engine
