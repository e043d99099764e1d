#pragma once
// An enemy's weapon model, kept in the enemy's hand by copying the hand's placement every frame.
// While its enemy lives it kills the player on touch; it pushes the bodies it touches (never its
// own enemy's) and drops as plain debris once the hand is gone.

#include "engine/core/Component.h"

namespace game {

class EnnemyController;

class WeaponFollowPosAndRot : public engine::Component {
    STILLCUT_COMPONENT(WeaponFollowPosAndRot)
public:
    engine::Ref<engine::Entity> target;
    float power = 0;
    engine::Ref<EnnemyController> enemy;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // The weapon becomes a free body and this component goes.
    void Fall();

    // Gives `e` a falling body and a convex collider shaped by its mesh; what it already has (the
    // enemy may have dropped it first) is kept, so it never ends up with two bodies.
    static void MakeLooseDebris(engine::Entity& e, float mass, bool interpolate);
};

}  // namespace game
