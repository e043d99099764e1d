#pragma once
// Meshes and materials as assets that fields can name.
//   Material "Materials/Red" -> assets/Materials/Red.json: {"name": "Red", "color": "#FF0000",
//                                                           "texture": "Textures/Stripes"}
//   Mesh "cube", "sphere", "cylinder", "capsule", "plane", "quad": the built-in primitives.

#include "engine/core/Resources.h"
#include "engine/geometry/Material.h"
#include "engine/geometry/Mesh.h"

namespace engine {

template <>
struct AssetTraits<Material> {
    static constexpr const char* kKind = "Material";
};

template <>
struct AssetTraits<Mesh> {
    static constexpr const char* kKind = "Mesh";
};

}  // namespace engine
