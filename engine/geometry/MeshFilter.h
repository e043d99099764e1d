#pragma once
// Holds the mesh an entity shows: a resource path, or a mesh made at run time (a slice piece, a
// drawn tube). Meshes are shared: a copied entity shows the same mesh until one is replaced.

#include <memory>

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {

class MeshFilter : public Component {
    STILLCUT_COMPONENT(MeshFilter)
public:
    Asset<Mesh> mesh;

    void Fields(FieldVisitor& v) override;

    Mesh* GetMesh() const { return mesh.Get(); }
    std::shared_ptr<Mesh> SharedMesh() const { return mesh.Shared(); }
    void SetMesh(std::shared_ptr<Mesh> m) { mesh = Asset<Mesh>(std::move(m)); }
};

}  // namespace engine
