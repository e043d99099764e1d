#pragma once
// Keeps a rope (GrappleEffect) fastened to an entity of the level: the rope is shot at the target
// once it is there, follows it while it moves, and snaps back when the target is cut away,
// switched off or destroyed. A hanging rope of a level is held this way, since nothing else fires
// a rope during play.

#include "engine/core/Component.h"

namespace game {

class GrappleEffect;

class GrappleHold : public engine::Component {
    STILLCUT_COMPONENT(GrappleHold)
public:
    engine::Ref<GrappleEffect> grappleEffect;  // the one on the same entity when empty
    engine::Ref<engine::Entity> target;
    engine::vec3 targetOffset{0};  // in the target's own space: where on it the rope is tied
    // The rope's clock is held here once the rope has settled, so its waves stay faded and a
    // release retracts at once however long the level ran.
    float holdClock = 2;
    bool fired = false;
    bool released = false;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
};

}  // namespace game
