#pragma once
// A delayed blast, placed on the effect a cut spawns: after `delay` scaled seconds it shows its
// effect, throws the bodies around it away (never the player's) and kills the enemies it reaches.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class FxInstantiateAfterSlice : public engine::Component {
    STILLCUT_COMPONENT(FxInstantiateAfterSlice)
public:
    float delay = 0;
    engine::Ref<engine::Entity> fxChild;
    float radius = 0;
    float power = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Routine LaunchFx();
};

}  // namespace game
