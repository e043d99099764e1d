#pragma once
// A homing missile: it flies straight for a random delay, then keeps turning toward its target.
// It explodes as the base missile does (its debris pieces, if any, need no body).

#include "game/projectiles/Missile.h"

namespace game {

class FollowerMissile : public Missile {
    STILLCUT_COMPONENT(FollowerMissile)
public:
    engine::Ref<engine::Entity> targetToFollow;
    float speedRotation = 0;
    float waitTimeBeforeFollowMin = 0;
    float waitTimeBeforeFollowMax = 0;
    bool canFollow = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;

    engine::Routine WaitBeforeFollow();
};

}  // namespace game
