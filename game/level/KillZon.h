#pragma once
// A volume that kills for good: below the ground's edges, a character who falls off dies there
// instead of falling for ever.

#include "engine/core/Component.h"
#include "game/level/HazardContact.h"

namespace game {

class KillZon : public engine::Component {
    STILLCUT_COMPONENT(KillZon)
public:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void FixedUpdate() override;

private:
    HazardContacts contacts_;
};

}  // namespace game
