/*
 * Reacts to the player's body entering the button's trigger and runs the first mode that applies.
 * A trap button locks itself through buttonTouch and a fever button destroys itself, while the
 * jump, sonic and portal modes can act again on later entries. Fever and sonic mode run as
 * coroutines on the player; the portal's delayed reactivation runs on this button.
 */
#include "game/level/ButtonActivate.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/PunchScale.h"
#include "game/level/Trap.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ButtonActivate);

namespace {
// Keeps the rotation of the template's root, so an effect appears turned as it was made, whatever
// way the button faces.
void Spawn(World& world, const Asset<Template>& fx, const vec3& at) {
    const Template* t = fx.Get();
    if (t && t->Root()) world.Instantiate(t, at, t->Root()->transform.Rotation());
}
}  // namespace

void ButtonActivate::Fields(FieldVisitor& v) {
    v("trapToActivate", trapToActivate);
    v("activateFeverMode", activateFeverMode);
    v("jumpPlatform", jumpPlatform);
    v("accelerateMode", accelerateMode);
    v("portalMode", portalMode);
    v("buttonTouch", buttonTouch);
    v("forceJumpUp", forceJumpUp);
    v("forceJumpFwd", forceJumpFwd);
    v("forcePunchScaleTouch", forcePunchScaleTouch);
    v("posToTp", posToTp);
    v("buttonToDesactivate", buttonToDesactivate);
}

// Clears any value that Fields gave it, so a trap button starts unpressed.
void ButtonActivate::Start() { buttonTouch = false; }

void ButtonActivate::PunchButton() {
    PunchScaleAtRest(GetEntity(), vec3(forcePunchScaleTouch), 0.5f);
}

void ButtonActivate::OnTriggerEnter(Collider* other) {
    // Only the player's own body presses: its weapon edges and other parts do not.
    PlayerController* player = other ? other->GetEntity()->GetComponent<PlayerController>() : nullptr;
    if (buttonTouch || !player) return;
    Rigidbody* body = player->GetEntity()->GetComponent<Rigidbody>();
    // A trap takes precedence over the mode flags; they are consulted only when the reference is
    // empty.
    if (Trap* trap = trapToActivate.Get()) {
        trap->Activate();
        PunchButton();
        buttonTouch = true;
    } else if (activateFeverMode) {
        // Leaves before anything is spent, so a button touched during fever mode remains for
        // later.
        if (player->feverMode) return;
        GameState* g = GameDate::CurrentGame();
        if (!g) g = player->gm.Get();
        if (g) {
            Spawn(GetWorld(), g->lightningStrikeFx, GetTransform().Position());
            Spawn(GetWorld(), g->explosionLight, GetTransform().Position());
        }
        // Started on the player because the button is destroyed on the next line and could not
        // carry the routine on.
        player->StartCoroutine(player->FeverMode());
        GetWorld().Destroy(GetEntity());
    } else if (jumpPlatform) {
        Log::Info("la lal");
        Log::Info("laaa l " + player->GetEntity()->Name() + " (Rigidbody)");
        PunchButton();
        if (body) {
            // Clearing the velocity makes each launch equally strong. With mass 1 and forceJumpUp
            // 10, a player falling at 6 would otherwise leave at 4 instead of 10.
            body->SetVelocity(vec3(0));
            const Transform& t = player->GetTransform();
            body->AddForce(t.Forward() * forceJumpFwd + math::kUp * forceJumpUp, ForceMode::Impulse);
        }
    } else if (accelerateMode && !player->sonicMode) {
        // A player already in sonic mode does not get here; the portal test below is tried
        // instead.
        if (body) body->SetVelocity(vec3(0));
        PunchButton();
        player->StartCoroutine(player->SonicMode());
    } else if (portalMode) {
        // The destination's button goes off before the player is moved, or arriving on it could
        // send the player straight back. The timer runs on this button, which stays active, and
        // restores the other after one second.
        if (Entity* b = buttonToDesactivate.Get()) {
            b->SetActive(false);
            StartCoroutine(ActivateButtonLater(1));
        }
        if (Entity* to = posToTp.Get()) {
            player->GetTransform().SetPosition(to->transform.Position());
            PunchScaleAtRest(player->GetEntity(), vec3(0.5f), 1);
            // Just a destination with children shrinks away, at normal speed even in slow motion.
            if (to->ChildCount() > 0) Tween::Scale(to, vec3(0), 1).SetIgnoreTimeScale(true);
        }
    }
}

Routine ButtonActivate::ActivateButtonLater(float seconds) {
    co_await WaitForSeconds(seconds);
    ActivateButton();
}

void ButtonActivate::ActivateButton() {
    // The button may have been destroyed during the wait, so the reference is checked again.
    if (Entity* b = buttonToDesactivate.Get()) b->SetActive(true);
}

}  // namespace game
