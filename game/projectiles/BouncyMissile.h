#pragma once
// The shuriken: a body launched with a set velocity that ricochets off everything it hits, never
// slower than `minVelocity`, killing the player and any enemy but its thrower on each hit. It
// never ends by itself: only the player's blade removes it.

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
    void Start() override;
    void Update() override;
    // The physics engine moves it; the step only keeps the velocity the next contact reflects.
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    // Passing through a trigger neither harms nor stops it.
    void OnTriggerEnter(engine::Collider*) override {}

    // Only the blade calls it: the two blades of the model fly apart unless the slicer made halves.
    void Explode(bool isSlice) override;
    // The ricochet off a surface of normal `collisionNormal`.
    void Bounce(const engine::vec3& collisionNormal);
    // Arms the collider half a second after the launch, clear of the thrower's own body.
    engine::Routine ActivateCollider();

private:
    // The launch velocity is handed to the body on its first physics step as well as at Start:
    // a thrower that sets it after this component started must not leave it standing still.
    bool launched_ = false;
    void Launch();
};

}  // namespace game
