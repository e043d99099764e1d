#pragma once
// The robot boss.

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class RobotController : public engine::Component {
    STILLCUT_COMPONENT(RobotController)
public:
    engine::Ref<engine::Animator> anim;
    bool isDie = false;

    void Fields(engine::FieldVisitor& v) override;
    // The boss intro's taunt flag on the animator.
    void SetTaunt(bool on);
};

}  // namespace game
