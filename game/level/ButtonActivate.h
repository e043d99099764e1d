#pragma once
// A floor button the player steps on. By its fields it sets off a trap (once), starts fever mode
// (and is used up), launches the player as a jump pad, starts sonic mode, or teleports the player
// through a portal; the modes are tried in that order and the first that applies acts.

#include "engine/animation/Tween.h"
#include "engine/core/Component.h"

namespace game {

class PlayerController;
class Trap;

class ButtonActivate : public engine::Component {
    STILLCUT_COMPONENT(ButtonActivate)
public:
    engine::Ref<Trap> trapToActivate;
    bool activateFeverMode = false;
    bool jumpPlatform = false;
    bool accelerateMode = false;
    bool portalMode = false;
    bool buttonTouch = false;
    float forceJumpUp = 0;
    float forceJumpFwd = 0;
    float forcePunchScaleTouch = 0;
    engine::Ref<engine::Entity> posToTp;
    engine::Ref<engine::Entity> buttonToDesactivate;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // Switches the destination's portal button back on.
    void ActivateButton();

private:
    void PunchButton();
    engine::Routine ActivateButtonLater(float seconds);
};

}  // namespace game
