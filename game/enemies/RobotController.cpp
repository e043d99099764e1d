#include "game/enemies/RobotController.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/core/GameDate.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(RobotController);

void RobotController::Fields(FieldVisitor& v) {
    v("anim", anim);
    v("isDie", isDie);
}

void RobotController::Die() {
    if (GameManager* g = GameDate::gm.Get())
        if (UIManager* ui = g->uiManager.Get()) ui->PlayBonus();
    isDie = true;
    GetWorld().Destroy(GetEntity());
}

void RobotController::SetTaunt(bool on) {
    if (anim) anim->SetBool("Taunt", on);
}

}  // namespace game
