#pragma once
// The waiting character at the end of a boss level's bridge. Once the boss is dead, the player
// walking into it gets the exchange-code panel (or, when no code is left to give, the win at
// once); before that the touch only leaves three diagnostic lines.

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class GameState;
class GameUi;

class ExchageCodePlayer : public engine::Component {
    STILLCUT_COMPONENT(ExchageCodePlayer)
public:
    engine::Ref<GameUi> uiManager;
    engine::Ref<GameState> gameManager;
    bool isOpen = false;
    engine::Ref<engine::Animator> anim;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
