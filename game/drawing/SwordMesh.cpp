/*
 * Switches one weapon hand between its catalogue models and a holder containing a copy of the
 * drawn weapon. Start picks the side from the GameDate registry; after that, each update method
 * hides the other side itself and records what is shown in currentWeapon. The drawn weapon is
 * instantiated rather than moved, so the registered original stays with its owner.
 */
#include "game/drawing/SwordMesh.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(SwordMesh);

void SwordMesh::Fields(FieldVisitor& v) {
    v("swordsMesh", swordsMesh);
    v("currentWeapon", currentWeapon);
    v("homeMadeWeapon", homeMadeWeapon);
}

void SwordMesh::Start() {
    // A hand made after the drawn weapon was thrown away shows the catalogue sword: the
    // template's own models would be shown otherwise.
    if (GameDate::homeMadeWeaponChange && GameDate::homeMadeWeapon.Get())
        UpdateHomemadeWeapon();
    else
        UpdateWeapon();
}

void SwordMesh::UpdateWeapon() {
    if (Entity* holder = homeMadeWeapon.Get()) holder->SetActive(false);
    int w = Progress().weaponSelect;
    const int count = static_cast<int>(swordsMesh.size());
    if (w < 0 || w >= count) {
        // A selection the hand has no model for must not leave the character unarmed.
        Log::Error("weapon " + std::to_string(w) + " has no model in " + GetEntity()->Path() + " (" +
                   std::to_string(count) + " models); showing weapon 0");
        // Without models there is no weapon 0 to fall back on; the holder is already hidden and
        // currentWeapon keeps its old value.
        if (count == 0) return;
        w = 0;
    }
    for (auto& model : swordsMesh)
        if (Entity* e = model.Get()) e->SetActive(false);
    Entity* shown = swordsMesh[static_cast<size_t>(w)].Get();
    if (shown) shown->SetActive(true);
    // An empty slot in the list makes this null, with all models hidden.
    currentWeapon = shown;
}

void SwordMesh::UpdateHomemadeWeapon() {
    Entity* drawn = GameDate::homeMadeWeapon.Get();
    if (!drawn) return;
    Entity* holder = homeMadeWeapon.Get();
    if (!holder) {
        Log::Error(GetEntity()->Path() + ": SwordMesh has no holder for the drawn weapon");
        return;
    }
    // Hidden only after both checks, so a missing weapon or holder leaves the hand as it was.
    for (auto& model : swordsMesh)
        if (Entity* e = model.Get()) e->SetActive(false);
    World& world = GetWorld();
    // Collected first so that destroying a child cannot disturb the list being walked.
    std::vector<Entity*> old;
    for (const auto& child : holder->Children()) old.push_back(child.get());
    for (Entity* child : old) world.Destroy(child);
    Entity* copy = world.Instantiate(drawn, holder);
    if (copy) {
        copy->transform.SetLocalPosition(vec3(0));
        copy->transform.SetLocalRotation(quat(1, 0, 0, 0));
        copy->transform.SetLocalScale(vec3(1));
    }
    holder->SetActive(true);
    if (copy) copy->SetLayer(GetEntity()->Layer());  // its pieces keep their own layers
    currentWeapon = holder;
}

}  // namespace game
