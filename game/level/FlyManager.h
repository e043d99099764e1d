#pragma once
// A jetpack pickup. The player who touches it wears the jetpack model on the back and runs
// through the air on an invisible floor that follows underneath at the floor's own height; when
// the player dies the floor goes and the player falls, the jetpack staying where it was worn.
// A Hover on the model (a pickup that floats while it waits) is stopped when it is taken.

#include "engine/core/Component.h"

namespace game {

class PlayerController;

class FlyManager : public engine::Component {
    STILLCUT_COMPONENT(FlyManager)
public:
    engine::Ref<engine::Entity> flyObject;
    engine::Ref<engine::Entity> floorToMoveWithPlayer;
    bool canFly = false;
    engine::Ref<PlayerController> playerToFollow;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider* other) override;
    void Update() override;
    void StartFlyMode();
};

}  // namespace game
