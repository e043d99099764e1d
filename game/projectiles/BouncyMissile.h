#pragma once
// The shuriken: a body launched with a set velocity that ricochets instead of exploding. Here are
// its data and the handlers that do nothing; the launch, the bounce and its break-up are still to
// come, so no template uses it yet.

#include "game/projectiles/Missile.h"

namespace engine {
class Rigidbody;
class Collider;
}  // namespace engine

namespace game {

class BouncyMissile : public Missile {
    STILLCUT_COMPONENT(BouncyMissile)
public:
    engine::vec3 initialVelocity{0};
    float minVelocity = 10;
    engine::vec3 lastFrameVelocity{0};
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> colliderShuriken;

    void Fields(engine::FieldVisitor& v) override;
    // The physics engine moves it, and passing through a trigger neither harms nor stops it.
    void FixedUpdate() override {}
    void OnTriggerEnter(engine::Collider*) override {}
};

}  // namespace game
