#pragma once
// A patch of fire on the floor: it grows in, burns the player and enemies who touch it for
// `timeFire` seconds of scaled time, then stops burning and is harmless. Fire breathers leave
// these where their flame meets the ground.

#include "engine/core/Component.h"
#include "game/level/HazardContact.h"

namespace game {

class FireFloor : public engine::Component {
    STILLCUT_COMPONENT(FireFloor)
public:
    float timeFire = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void FixedUpdate() override;

    // While true the floor burns what touches it.
    bool Burning() const { return burning_; }

private:
    engine::Routine Burn();
    HazardContacts contacts_;
    bool burning_ = true;
};

}  // namespace game
