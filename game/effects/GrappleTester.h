#pragma once
// Fires the rope of a GrappleEffect from the mouse: a press (primary button or a touch) shoots at
// what the pointer shows, the secondary button retracts, the middle one shoots straight up. A tool for trying ropes out
// in a scene.

#include "engine/core/Component.h"

namespace engine {
class Camera;
}

namespace game {

class GrappleEffect;

class GrappleTester : public engine::Component {
    STILLCUT_COMPONENT(GrappleTester)
public:
    engine::Ref<GrappleEffect> grappleEffect;
    engine::Ref<engine::Camera> camera;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
};

}  // namespace game
