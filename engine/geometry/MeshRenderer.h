#pragma once
// Draws the MeshFilter's mesh of its entity while enabled and active: sub-mesh i with material i
// (the last material for any sub-mesh beyond the list; plain white with none).

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {

class MeshRenderer : public Component {
    STILLCUT_COMPONENT(MeshRenderer)
public:
    std::vector<Asset<Material>> materials;

    void Fields(FieldVisitor& v) override;

    // The material drawn for a sub-mesh, or nullptr when there is none.
    Material* MaterialFor(size_t subMesh) const;
    void SetMaterials(std::vector<std::shared_ptr<Material>> list);
};

}  // namespace engine
