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
    // Killed by a touch of the player's blade: counts one kill and removes the robot. (The wreck
    // and the dropped weapon come with the rest of the robot's behaviour.)
    void Die();
};

}  // namespace game
