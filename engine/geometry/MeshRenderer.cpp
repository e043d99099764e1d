/*
 * Stores the material list, exposes it to field visitors and looks materials up by sub-mesh.
 */
#include "engine/geometry/MeshRenderer.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("materials", materials);
}

Material* MeshRenderer::MaterialFor(size_t subMesh) const {
    if (materials.empty()) return nullptr;
    // With 2 materials, sub-mesh 5 gives min(5, 1) = 1; the empty check keeps size() - 1 from
    // wrapping.
    return materials[std::min(subMesh, materials.size() - 1)].Get();
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> list) {
    materials.clear();
    for (auto& m : list) materials.emplace_back(std::move(m));
}

}  // namespace engine
