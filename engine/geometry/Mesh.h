#pragma once
// Triangle mesh built or changed at run time: per-vertex positions, normals and texture
// coordinates, and one triangle index list per sub-mesh (one sub-mesh per material slot).
//
// Winding: the front of triangle (a, b, c) is the side cross(b - a, c - a) points to. Closed
// meshes wound that way have a positive signed volume. Meshes are shared by std::shared_ptr.
//
// Every Mesh object has its own Id (a copy gets a new one) and a Revision that code editing the
// arrays in place bumps with MarkChanged, so the renderer uploads a mesh again only when it changed.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/geometry/Bounds.h"
#include "engine/geometry/MeshId.h"

namespace engine {

struct SubMesh {
    std::vector<std::uint32_t> indices;  // three per triangle, into the mesh's vertex arrays
    std::size_t TriangleCount() const { return indices.size() / 3; }
};

class Mesh {
public:
    Mesh() = default;
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;

    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;  // empty, or one per vertex
    std::vector<glm::vec2> uv;       // empty, or one per vertex
    std::vector<SubMesh> subMeshes;

    std::size_t VertexCount() const { return vertices.size(); }
    std::size_t TriangleCount() const;

    // Area-weighted average of the faces around each vertex; vertices on no face get +Y.
    // Vertices that are not shared between faces therefore keep flat normals.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds; }

    // Sum over every triangle of the signed volume of the tetrahedron (origin, a, b, c), points
    // scaled component-wise first: by the divergence theorem the enclosed volume of a closed
    // mesh, positive when its triangles face outwards. Accumulated in double.
    double SignedVolume(glm::vec3 scale = glm::vec3(1.0f)) const;
    // Enclosed volume whichever way the triangles are wound.
    double Volume(glm::vec3 scale = glm::vec3(1.0f)) const;

    // Checks array sizes and index ranges; on failure names the first fault in `error`.
    bool Validate(std::string* error = nullptr) const;

    std::uint64_t Id() const { return id; }
    std::uint32_t Revision() const { return revision; }
    // Call after editing vertices, normals, uv or sub-meshes of a mesh that may already be shown.
    void MarkChanged() { ++revision; }

private:
    Bounds bounds;
    std::uint64_t id = NewMeshId();
    std::uint32_t revision = 0;
};

}  // namespace engine
