/*
 * Start looks up the world's GameUi and GameState, and each collision then needs three things at
 * once: a player on the touching entity or an ancestor, isOpen still false, and gameWin set. The
 * first contact that passes opens the panel or calls Win, then switches the component off.
 */
#include "game/level/ExchageCodePlayer.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ExchageCodePlayer);

void ExchageCodePlayer::Fields(FieldVisitor& v) {
    v("uiManager", uiManager);
    v("gameManager", gameManager);
    v("isOpen", isOpen);
    v("anim", anim);
}

void ExchageCodePlayer::Start() {
    World& world = GetWorld();
    uiManager = world.FindObjectOfType<GameUi>();
    gameManager = world.FindObjectOfType<GameState>();
    if (anim) anim->Play("Praying");
}

// Enabling the component again after a hand-out allows another one.
void ExchageCodePlayer::OnEnable() { isOpen = false; }

void ExchageCodePlayer::OnCollisionEnter(const Collision& collision) {
    Entity* other = collision.entity.Get();
    PlayerController* player = other ? other->GetComponentInParent<PlayerController>() : nullptr;
    // With no game manager the level counts as not won, so the touch goes on to the log lines.
    GameState* g = gameManager.Get();
    const bool won = g && g->gameWin;
    if (player && !isOpen && won) {
        // Set before the panel opens, so a further contact finds the hand-out already taken.
        isOpen = true;
        GameUi* ui = uiManager.Get();
        // No code left to give: the character's thanks are the win.
        if (!ui || !ui->OpenExchageCodePanel()) player->Win();
        SetEnabled(false);
        return;
    }
    Log::Info(std::string("isPlayer:") + (player ? player->GetEntity()->Name() : std::string()));
    Log::Info(std::string("isOpen:") + (isOpen ? "True" : "False"));
    Log::Info(std::string("gameWin:") + (won ? "True" : "False"));
}

}  // namespace game
