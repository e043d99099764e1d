#pragma once
// Built-in meshes that templates ask for by name, and a few shape builders for tests and
// benchmarks. Closed shapes are geometrically watertight: vertices duplicated along uv seams or
// hard edges sit at bit-identical positions, so volumes and cuts see one closed surface.

#include <memory>
#include <string_view>

#include "engine/geometry/Mesh.h"

namespace engine {

// "cube" (edge 1, centred), "sphere" (diameter 1), "cylinder" (height 2, diameter 1, along Y),
// "capsule" (height 2, diameter 1, along Y), "plane" (10 x 10 in XZ, facing +Y), "quad" (1 x 1 in
// XY, facing -Z). Case is ignored. An unknown name is logged and gives nullptr.
std::shared_ptr<Mesh> MakePrimitive(std::string_view name);

// Sphere centred on the origin; `segments` around Y (>= 3), `rings` from pole to pole (>= 2).
std::shared_ptr<Mesh> MakeUvSphere(float radius, int segments, int rings);

// Torus around the Y axis: `majorRadius` to the tube centre, tube radius `minorRadius`;
// 2 * segments * sides triangles. Counts below 3 are raised to 3.
std::shared_ptr<Mesh> MakeTorus(float majorRadius, float minorRadius, int segments, int sides);

}  // namespace engine
