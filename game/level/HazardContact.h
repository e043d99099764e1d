#pragma once
// What fire floors and kill zones share: a touch kills the living player and the living enemy it
// belongs to, once each, and a collider that stays inside is tried again every physics step (a
// character that was not killable on entry, or a floor that grows under it, still counts).

#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

namespace game {

// Kills what the collider belongs to: the player (on itself or an ancestor) with `Die()`, an
// enemy with `DieNotWithSlice()`. The dead are left alone, so a kill is counted once.
void KillByHazard(engine::Collider* other);

// The colliders inside a hazard's trigger, between their enter and exit calls.
class HazardContacts {
public:
    void Enter(engine::Collider* other);
    void Exit(engine::Collider* other);
    void Clear() { inside_.clear(); }
    // KillByHazard for every collider still inside and still taking part.
    void Stay();

private:
    std::vector<engine::Ref<engine::Collider>> inside_;
};

}  // namespace game
