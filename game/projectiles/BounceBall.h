#pragma once
// The ball of the ball thrower: a physical ball, bounced and rolled by the physics engine, that
// kills the player, any enemy and hostages it runs into, and can leave burning floor patches
// under itself as it goes. It is never removed by its own code.

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace engine {
class Rigidbody;
}

namespace game {

class BounceBall : public engine::Component {
    STILLCUT_COMPONENT(BounceBall)
public:
    engine::Ref<engine::Rigidbody> rbToPush;
    bool letFireFloor = false;
    engine::Asset<engine::Template> fireFx;
    float timeBetweenInstantiateFire = 0;
    float lastTimeInstantiateFire = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // The body the thrower's impulse goes to: `rbToPush`, or the ball's own.
    engine::Rigidbody* BodyToPush() const;
};

}  // namespace game
