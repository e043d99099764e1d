#pragma once
// An ordinary enemy (and the boss of a boss level).

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class EnnemyController : public engine::Component {
    STILLCUT_COMPONENT(EnnemyController)
public:
    engine::Ref<engine::Animator> anim;
    bool isDie = false;

    void Fields(engine::FieldVisitor& v) override;
    // The boss intro's taunt flag on the animator.
    void SetTaunt(bool on);
};

}  // namespace game
