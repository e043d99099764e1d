#pragma once
// Switches on a prepared effect when its entity is removed during play (a cut by the limb
// slicer, a destroy), but not while the scene is torn down.

#include "engine/core/Component.h"

namespace game {

class GameState;

class ActiveParticuleOnDestroy : public engine::Component {
    STILLCUT_COMPONENT(ActiveParticuleOnDestroy)
public:
    engine::Ref<engine::Entity> particuleToActivateWhenDestroy;
    engine::Ref<GameState> gm;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
