#pragma once
// Turns one drawn stroke (a polyline) into a closed tube and adds it as one piece to the drawn
// weapon's root. The cross-section is not computed: a copy of the ring template is placed at every
// point, turned to face back along the line, and its children's world positions are the tube's
// vertices. Consecutive rings are joined by quads; the two ends are closed by fans.
//
// There is one builder for the whole run: its entity survives scene reloads and carries the drawn
// weapon, so the weapon stays equipped from level to level.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {
class MeshRenderer;
class Mesh;
}  // namespace engine

namespace game {

class RopeSolver : public engine::Component {
    STILLCUT_COMPONENT(RopeSolver)
public:
    // The layer of every piece of a drawn weapon.
    static constexpr int kPieceLayer = 15;

    engine::Asset<engine::Template> ringTemplate;  // its children, in order, are one ring's vertices
    std::vector<engine::vec3> meshPos;             // the polyline being built, world space
    engine::Asset<engine::Material> meshMat;
    engine::Ref<engine::Entity> parentNode;  // where ring copies go (the builder when not wired)
    std::vector<engine::Ref<engine::Entity>> parentNodes;  // ring copies, polyline order
    std::vector<engine::Ref<engine::Entity>> childNodes;   // their children, ring by ring
    std::vector<engine::vec3> verticles;
    std::vector<engine::vec2> uvs;
    std::vector<int> triangles;
    int childCount = 0;
    engine::Ref<engine::MeshRenderer> meshRender;  // of the last piece built
    std::shared_ptr<engine::Mesh> mesh;            // of the last piece built (not a field)

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    // Rebuilds the drawing kept by an earlier run (docs/drawing.md) and puts it in hand.
    engine::Routine BringBackKeptWeapon();

    // Builds one piece from `linepos` with material `ma`. A ring template with fewer than two
    // children cannot make a tube: one error line and no piece.
    void Init(const std::vector<engine::vec3>& linepos, std::shared_ptr<engine::Material> ma);

    // The steps of Init, in order.
    void ClearAll();
    void UpdateParentNodes();
    void CreateVerticles();
    void SetVerticlesUV();
    void SetTriangles();
    void CreatePieceObject();

    void SetOneLayerVerticles(int index);
    void SetButtomTop();
    void SetLayerTriangles(int center, int layer);
    void SetLayerTriangles2(int center, int layer);

private:
    void AddTriangle(int a, int b, int c);
    engine::Entity* CopyParent();
};

}  // namespace game
