/*
 * Moves a mesh from its source's local space into a rigid frame; with the source's own frame,
 * position and rotation cancel and only scale and shear reach the vertices.
 */
#include "engine/geometry/PieceBake.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"

namespace engine {

PieceFrame PieceFrame::Of(const Transform& source) {
    return {source.Position(), source.Rotation()};
}

glm::mat4 PieceFrame::Matrix() const {
    return glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
}

glm::mat4 PieceFrame::Inverse() const {
    // Undoes the move first, then the turn; the conjugate is the inverse only for a unit
    // quaternion.
    return glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(glm::mat4(1), -position);
}

std::shared_ptr<Mesh> BakeMesh(const Mesh& mesh, const glm::mat4& m) {
    const glm::mat3 linear(m);
    const float det = glm::determinant(linear);
    if (!std::isfinite(det) || std::abs(det) < 1e-12f || !math::IsFinite(m)) return nullptr;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    auto out = std::make_shared<Mesh>();
    out->name = mesh.name;
    out->vertices.reserve(mesh.vertices.size());
    for (const vec3& v : mesh.vertices) out->vertices.push_back(vec3(m * glm::vec4(v, 1)));
    out->normals.reserve(mesh.normals.size());
    for (const vec3& n : mesh.normals) {
        const vec3 t = normalMatrix * n;
        const float len = glm::length(t);
        // A near-zero normal has no usable direction, so +Y replaces it instead of a division by
        // zero.
        out->normals.push_back(len > 1e-20f ? t / len : vec3(0, 1, 0));
    }
    out->uv = mesh.uv;
    out->subMeshes = mesh.subMeshes;
    // Triangle (0, 1, 2) becomes (0, 2, 1); an incomplete trailing triple stays as it is.
    if (det < 0)
        for (SubMesh& sub : out->subMeshes)
            for (size_t i = 0; i + 2 < sub.indices.size(); i += 3)
                std::swap(sub.indices[i + 1], sub.indices[i + 2]);
    out->RecalculateBounds();
    return out;
}

std::shared_ptr<Mesh> BakeIntoFrame(const Mesh& mesh, const Transform& source, const PieceFrame& frame) {
    // Source at x = 5, scale 2, unrotated: vertex x = 1 is 7 in the world, 2 in the frame.
    return BakeMesh(mesh, frame.Inverse() * source.LocalToWorld());
}

}  // namespace engine
