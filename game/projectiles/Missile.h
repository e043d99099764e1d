#pragma once
// The base projectile of enemies, bosses and turrets: a straight missile flying along its forward
// axis, or a thrown object that tumbles forward and then drops as a physical body. It kills the
// player, hostages and any enemy but its launcher, and explodes on what it hits.

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace game {

class EnnemyController;

class Missile : public engine::Component {
    STILLCUT_COMPONENT(Missile)
public:
    engine::Ref<EnnemyController> ennemyLauncher;
    float speed = 0;
    engine::Asset<engine::Template> explodeFX;
    bool isThrowingObject = false;
    bool isFall = false;
    engine::vec3 forwardForThrowingObj{0};
    engine::vec3 dir{0, 1, 0};
    int speedRot = 10;
    float timeLaunch = 0;
    float timeToFall = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Ends the projectile. `isSlice`: the blade cut it and made its own halves, so the debris
    // pieces stay inside.
    virtual void Explode(bool isSlice);
    // The thrown object becomes a free body with a solid collider.
    void Fall();

protected:
    // The checks shared by trigger entries and solid collisions.
    void HandleContact(engine::Entity* other);
    // The explosion effect at the projectile, with the effect's own rotation.
    void SpawnExplodeFX();
};

}  // namespace game
