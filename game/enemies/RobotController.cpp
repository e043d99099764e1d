#include "game/enemies/RobotController.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(RobotController);

void RobotController::Fields(FieldVisitor& v) {
    v("anim", anim);
    v("isDie", isDie);
}

void RobotController::SetTaunt(bool on) {
    if (anim) anim->SetBool("Taunt", on);
}

}  // namespace game
