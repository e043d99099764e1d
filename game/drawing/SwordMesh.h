#pragma once
// One weapon hand of a character skin. It shows exactly one model: the catalogue sword selected
// in the progress store, or a copy of the weapon drawn on the canvas when the registry says the
// drawn weapon is in use.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class SwordMesh : public engine::Component {
    STILLCUT_COMPONENT(SwordMesh)
public:
    std::vector<engine::Ref<engine::Entity>> swordsMesh;  // catalogue models, by weapon index
    engine::Ref<engine::Entity> currentWeapon;            // what the hand shows now
    engine::Ref<engine::Entity> homeMadeWeapon;           // holder of the drawn weapon's copy

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // Shows the selected catalogue sword and hides the drawn weapon's holder.
    void UpdateWeapon();
    // Replaces the holder's content by a fresh copy of the drawn weapon; nothing when there is
    // no drawn weapon.
    void UpdateHomemadeWeapon();
};

}  // namespace game
