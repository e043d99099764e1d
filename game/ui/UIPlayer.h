#pragma once
// The character preview of the skin shop: one model per skin, the selected one shown with the
// selected weapon (or the drawn one). The hidden models may be deferred, built the first time they
// are shown. The preview is for show only: its weapons' colliders are switched off (a model's
// when it is built, before it wakes), so it never touches or cuts anything of the level.

#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class SwordMesh;

class UIPlayer : public engine::Component {
    STILLCUT_COMPONENT(UIPlayer)
public:
    engine::Ref<engine::Animator> playerAnimator;
    std::vector<engine::Ref<SwordMesh>> swordMesh;
    std::vector<engine::Ref<engine::Entity>> skinChose;
    // The models are drawn only while this entity is active in the hierarchy (the shop panel);
    // empty: always.
    engine::Ref<engine::Entity> showWith;
    // What holds the models and turns them on and off with `showWith`; empty: this entity's
    // first child.
    engine::Ref<engine::Entity> stage;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // Shows the selected skin and weapon on the preview.
    void UpdatePlayerSkinWeapon();

private:
    // Shows the model of the skin stored under "skinSelect" (skin 0 for an index without one).
    void ShowSelectedSkin();
    static void SwitchOffColliders(const engine::Entity& part);
};

}  // namespace game
