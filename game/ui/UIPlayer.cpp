#include "game/ui/UIPlayer.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/drawing/SwordMesh.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(UIPlayer);

void UIPlayer::Fields(FieldVisitor& v) {
    v("playerAnimator", playerAnimator);
    v("swordMesh", swordMesh);
    v("skinChose", skinChose);
    v("showWith", showWith);
    v("stage", stage);
}

void UIPlayer::Start() {
    if (!stage && !GetEntity()->Children().empty()) stage = GetEntity()->Children().front().get();
    ShowSelectedSkin();
    // Skin 0 starts built whether shown or not.
    SwitchOffColliders(*GetEntity());
    LateUpdate();
}

void UIPlayer::LateUpdate() {
    Entity* holder = stage.Get();
    if (!holder) return;
    const bool shown = !showWith || showWith->ActiveInHierarchy();
    if (holder->ActiveSelf() != shown) holder->SetActive(shown);
}

void UIPlayer::ShowSelectedSkin() {
    int a = Progress().GetSkinSelect();
    if (a < 0 || a >= static_cast<int>(skinChose.size()) || !skinChose[static_cast<size_t>(a)]) {
        Log::Error("UIPlayer on " + GetEntity()->Path() + ": no model for skin " + std::to_string(a) +
                   "; showing skin 0");
        a = 0;
    }
    for (const Ref<Entity>& model : skinChose)
        if (model) model->SetActive(false);
    Entity* shown = skinChose.empty() ? nullptr : skinChose[static_cast<size_t>(a)].Get();
    if (!shown) return;
    // A hidden skin may be built only now: its colliders go off before it wakes, so the preview's
    // weapons never join the level's physics, not even for the frame they are shown.
    shown->BuildDeferred();
    SwitchOffColliders(*shown);
    shown->SetActive(true);
    playerAnimator = shown->GetComponent<Animator>();
    swordMesh.clear();
    // Inactive ones too: the stage is hidden while the shop is closed, and a hand left out here
    // would miss every change of weapon made meanwhile.
    for (SwordMesh* hand : shown->GetComponentsInChildren<SwordMesh>(true)) swordMesh.emplace_back(hand);
}

void UIPlayer::SwitchOffColliders(const Entity& part) {
    // Inactive ones too: a hidden model built earlier is switched on when its skin is selected.
    for (Collider* c : part.GetComponentsInChildren<Collider>(true))
        if (c->Enabled()) c->SetEnabled(false);
}

void UIPlayer::UpdatePlayerSkinWeapon() {
    ShowSelectedSkin();
    for (const Ref<SwordMesh>& hand : swordMesh) {
        if (!hand) continue;
        if (GameDate::homeMadeWeaponChange)
            hand->UpdateHomemadeWeapon();
        else
            hand->UpdateWeapon();
    }
    // A drawn weapon's copy comes with colliders of its own.
    SwitchOffColliders(*GetEntity());
}

}  // namespace game
