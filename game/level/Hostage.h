#pragma once
// A character that must survive the level. This holds what enemies and projectiles rely on: the
// death flags and the ragdoll death; facing, rescue, emoji and speech bubbles are still to come.

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class GameManager;

class Hostage : public engine::Component {
    STILLCUT_COMPONENT(Hostage)
public:
    engine::Ref<GameManager> gm;
    engine::Ref<engine::Animator> anim;
    bool isDie = false;
    bool isSave = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // Collapses as a ragdoll and loses the level; a saved hostage can no longer die this way.
    void DieNotWithSlice();
};

}  // namespace game
