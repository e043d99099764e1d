#pragma once
// Cuts a mesh in two along a plane. Both pieces keep the source's sub-meshes (triangles split at
// the plane stay in their sub-mesh) and get one more sub-mesh, last, for the cut face. A closed
// source gives two closed pieces whose volumes add up to the source's: the cut face is filled
// from the closed loops of the cross-section, outer loops and holes alike (a torus cut through
// its hole gives a ring). Open or broken input is still cut; where no loop closes, the cut face is
// simply left open there.
//
// Entity level (seam): slicing an entity reads its mesh filter's mesh, turns the world plane into
// the mesh's space with WorldPlaneToLocal, and calls Slice. Creating the lower or upper hull entity
// then makes a root entity with a mesh filter holding SlicedHull::lower or ::upper, a renderer with
// SlicedHull::Materials(source renderer's materials), and the source's local position, rotation
// and scale; the source is left untouched.

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/geometry/Material.h"
#include "engine/geometry/Mesh.h"

namespace engine {

struct SlicedHull {
    std::shared_ptr<Mesh> upper;  // the side the plane normal points to; cut face faces -normal
    std::shared_ptr<Mesh> lower;  // the other side; cut face faces +normal
    std::shared_ptr<Material> crossSectionMaterial;

    // What the cut found: closed loops used on each piece's cut face (outer boundaries and holes
    // alike: a torus cut through its hole gives 2), and open chains of cut segments (gaps in the
    // source surface) that could not be filled.
    int upperCapLoops = 0;
    int lowerCapLoops = 0;
    int openChains = 0;

    // Material list for either piece: the source's, one per source sub-mesh (missing ones empty),
    // then the cross-section material for the cut face.
    std::vector<std::shared_ptr<Material>> Materials(
        const std::vector<std::shared_ptr<Material>>& sourceMaterials) const;
};

class MeshSlicer {
public:
    // Nothing when the plane does not cross the mesh (every triangle on one side or in the
    // plane), or when the plane itself is unusable (logged). Triangles with an index past the
    // vertices or a vertex that is not a finite number are left out and logged. Scratch memory is
    // kept per thread, so repeated cuts allocate only the pieces.
    static std::optional<SlicedHull> Slice(const Mesh& mesh, glm::vec3 planePoint, glm::vec3 planeNormal,
                                           std::shared_ptr<Material> crossSectionMaterial = nullptr);

    // Expresses a world-space plane in the space of a mesh placed by `localToWorld`. Points map by
    // the inverse, normals by the transpose (the inverse-transpose of the inverse); the normal
    // comes back normalised.
    static void WorldPlaneToLocal(const glm::mat4& localToWorld, glm::vec3& point, glm::vec3& normal);
};

}  // namespace engine
