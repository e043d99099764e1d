#include "game/player/PlayerController.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/input/Haptics.h"
#include "engine/core/World.h"
#include "engine/input/Joystick.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(PlayerController);

void PlayerController::Fields(FieldVisitor& v) {
    v("playerAnimator", playerAnimator);
    v("gm", gm);
    v("uIManager", uIManager);
    v("speed", speed);
    v("rotationSpeed", rotationSpeed);
    v("joystick", joystick);
    v("inputX", inputX);
    v("inputY", inputY);
    v("isMoving", isMoving);
    v("isDie", isDie);
    v("isWin", isWin);
    v("cutMaterial", cutMaterial);
    v("nbrKill", nbrKill);
    v("feverMode", feverMode);
    v("sonicMode", sonicMode);
    v("cutCalculate", cutCalculate);
}

void PlayerController::Win() {
    if (isWin) return;  // a level is won once, whichever win path comes first
    isWin = true;
    if (playerAnimator) playerAnimator->Play("Win1");
    GetWorld().time.timeScale = 1;
    if (GameManager* g = gm.Get()) g->StartCoroutine(g->Win());
}

void PlayerController::Die() {
    GameManager* g = gm.Get();
    if (g && g->gameWin) {
        Win();
        isDie = true;
        return;
    }
    isDie = true;
    if (playerAnimator) playerAnimator->Play("Die1");
    GetWorld().time.timeScale = 1;
    if (g) g->StartCoroutine(g->Lose());
}

void PlayerController::HostageKilled() {
    Haptics::HeavyImpact();
    isDie = true;
    GetWorld().time.timeScale = 1;
    const float r = Random::Value();
    if (playerAnimator) playerAnimator->Play(r > 0.5f ? "HostageKilled1" : "HostageKilled2");
}

void PlayerController::UpdatePlayerSkinWeapon() {}

}  // namespace game
