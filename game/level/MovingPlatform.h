#pragma once
// A platform that shuttles between its start and a far position, carrying the player who stands
// on it (the player becomes its child while they touch).

#include <vector>

#include "engine/core/Component.h"

namespace game {

class PlayerController;

class MovingPlatform : public engine::Component {
    STILLCUT_COMPONENT(MovingPlatform)
public:
    engine::vec3 posToGo{0};  // an offset in the template, the absolute far end once started
    engine::vec3 originalPos{0};
    float timeToGo = 0;
    engine::Ref<PlayerController> playerChild;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // The shuttle: there and back, each leg `timeToGo` seconds of real time, until unloaded.
    engine::Routine Patrol();

private:
    void Ride(engine::Collider* other);
    void Leave(engine::Collider* other);
    // The player's colliders touching the platform, so riding holds while they stay.
    std::vector<engine::Ref<engine::Collider>> touching_;
};

}  // namespace game
