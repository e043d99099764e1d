#pragma once
// Where a cut piece stands, one rule for every cut (the mesh slicer's hulls and the limb cutter's
// pieces): a piece is a new root entity at its source's world position and rotation, and the rest
// of the source's world transform (its own scale and its parents', with the shear a scaled parent
// gives a rotated child) is baked into the piece's mesh. The piece so shows exactly where the
// source was in the world, whatever the source's parents did, and carries no scale of its own.

#include <memory>

#include "engine/core/Math.h"
#include "engine/geometry/Mesh.h"

namespace engine {

class Transform;

// A rigid placement: where a piece entity stands.
struct PieceFrame {
    vec3 position{0};
    quat rotation{1, 0, 0, 0};
    // The world position and rotation of `source`.
    static PieceFrame Of(const Transform& source);
    glm::mat4 Matrix() const;
    glm::mat4 Inverse() const;
};

// Copy of `mesh` moved by `m`: positions by the matrix, normals by its inverse-transpose,
// triangle winding reversed when the matrix mirrors, so the fronts keep facing out. Nothing when
// the matrix flattens space (a zero scale) or is not finite.
std::shared_ptr<Mesh> BakeMesh(const Mesh& mesh, const glm::mat4& m);

// `mesh`, in the local space of `source`, baked into `frame` (normally PieceFrame::Of(source)).
std::shared_ptr<Mesh> BakeIntoFrame(const Mesh& mesh, const Transform& source, const PieceFrame& frame);

}  // namespace engine
