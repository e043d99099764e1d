#pragma once
// Spike traps impale the enemies that touch them (and carry them along when they move); spike
// balls knock them away. A trap button sends the trap to its far position. Neither harms the
// player.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class EnnemyController;

class Trap : public engine::Component {
    STILLCUT_COMPONENT(Trap)
public:
    bool spikeTrap = false;
    bool spikeBall = false;
    engine::vec3 posToGo{0};  // an offset in the template, the absolute far position once started
    engine::vec3 originalPos{0};
    float speedToMove = 0;
    std::vector<engine::Ref<EnnemyController>> listEnnemyTouch;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;

    // Sends the trap to `posToGo` (a trap with no offset stays put).
    void Activate();
    // Whether the trap has somewhere to go.
    bool Moves() const { return moves_; }

private:
    void Touch(engine::Entity* other);
    // Decided on the offset, before it is made absolute: a trap at the world origin still moves.
    bool moves_ = false;
};

}  // namespace game
