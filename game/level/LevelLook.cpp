/*
 * Matches one child palette to the current level and paints the level's ground with it. Update
 * waits until the game manager has a level, KindOf turns its flags into a kind, and Apply selects
 * the palette and sends ColourGround through the level's tree.
 */
#include "game/level/LevelLook.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/geometry/Material.h"
#include "engine/geometry/MeshRenderer.h"
#include "game/level/LevelManager.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(LevelPalette);
STILLCUT_REGISTER_COMPONENT(LevelLook);

void LevelPalette::Fields(FieldVisitor& v) {
    v("kind", kind);
    v("groundColor", groundColor);
}

void LevelLook::Fields(FieldVisitor&) {}

std::string LevelLook::KindOf(const LevelManager& level) {
    // The order settles mixed flags: a level marked both boss and bonus is dressed as a boss
    // level.
    if (level.isBossLvl || level.isBossLvlRobot) return "boss";
    if (level.isBonusLvl) return "bonus";
    if (level.isMissionLvl) return "mission";
    return level.isWaveLevel ? "ordinary" : "course";
}

namespace {

void ColourGround(Entity& e, const Color& colour) {
    if (e.CompareTag("Ground")) {
        if (auto* renderer = e.GetComponent<MeshRenderer>()) {
            // Each ground gets its own copy: the shared material asset stays as the template says.
            std::vector<std::shared_ptr<Material>> own;
            // Runs at least once, so a renderer with an empty material list still gets one
            // coloured material.
            for (size_t i = 0; i < std::max<size_t>(renderer->materials.size(), 1); ++i) {
                const Material* m = renderer->MaterialFor(i);
                auto copy = m ? m->Clone() : std::make_shared<Material>();
                copy->color = colour.ToVec4();
                own.push_back(std::move(copy));
            }
            renderer->SetMaterials(std::move(own));
        }
    }
    // Descends through untagged entities too, so ground is found at any depth.
    for (const auto& child : e.Children()) ColourGround(*child, colour);
}

}  // namespace

LevelPalette* LevelLook::Apply(const std::string& kind, Entity* levelRoot) {
    std::vector<LevelPalette*> palettes;
    for (const auto& child : GetEntity()->Children())
        if (auto* p = child->GetComponent<LevelPalette>()) palettes.push_back(p);
    LevelPalette* chosen = nullptr;
    // Choices fall from the exact kind to "ordinary" to the first palette. Asked for "bonus" with
    // only "boss" and "ordinary" present, the first loop finds nothing and the second takes
    // "ordinary". Among duplicates the earliest child wins.
    for (LevelPalette* p : palettes)
        if (p->kind == kind && !chosen) chosen = p;
    for (LevelPalette* p : palettes)
        if (!chosen && p->kind == "ordinary") chosen = p;
    if (!chosen && !palettes.empty()) chosen = palettes.front();
    for (LevelPalette* p : palettes) p->GetEntity()->SetActive(p == chosen);
    if (chosen && levelRoot) ColourGround(*levelRoot, chosen->groundColor);
    return chosen;
}

void LevelLook::Update() {
    if (applied) return;
    GameState* gm = GameDate::CurrentGame();
    LevelManager* level = gm ? gm->currentLvl.Get() : nullptr;
    if (!level) return;
    Apply(KindOf(*level), level->GetEntity());
    // Set even if Apply found no palette, so the search is not repeated; a later level is not
    // dressed by this component.
    applied = true;
}

}  // namespace game
