#include "game/enemies/EnnemyController.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(EnnemyController);

void EnnemyController::Fields(FieldVisitor& v) {
    v("anim", anim);
    v("isDie", isDie);
}

void EnnemyController::SetTaunt(bool on) {
    if (anim) anim->SetBool("Taunt", on);
}

}  // namespace game
