/*
 * Keeps a worn model and a floor in step with one player. OnTriggerEnter stores the player and
 * calls StartFlyMode, which sets canFly; from then on Update leaves its waiting branch and places
 * both every frame.
 */
#include "game/level/FlyManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/physics/Collider.h"
#include "game/effects/Hover.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(FlyManager);

void FlyManager::Fields(FieldVisitor& v) {
    v("flyObject", flyObject);
    v("floorToMoveWithPlayer", floorToMoveWithPlayer);
    v("canFly", canFly);
    v("playerToFollow", playerToFollow);
}

void FlyManager::OnTriggerEnter(Collider* other) {
    if (!other || canFly) return;  // a taken jetpack ignores every later touch
    PlayerController* player = other->GetEntity()->GetComponentInParent<PlayerController>();
    if (!player) return;
    playerToFollow = player;
    StartFlyMode();
}

void FlyManager::StartFlyMode() {
    canFly = true;
    // A pickup that floats while it waits stops floating once worn: its hover would otherwise
    // fight the back it is carried on.
    if (Entity* model = flyObject.Get())
        if (Hover* hover = model->GetComponent<Hover>()) hover->canWobble = false;
    if (Entity* floor = floorToMoveWithPlayer.Get()) floor->SetActive(true);
}

void FlyManager::Update() {
    Entity* floor = floorToMoveWithPlayer.Get();
    if (!canFly) {
        if (floor) floor->SetActive(false);
        return;
    }
    PlayerController* player = playerToFollow.Get();
    // canFly can be true without a player, when it was loaded that way or the player is gone;
    // floor and model then stay where they are.
    if (!player) return;
    Entity* anchor = player->jetpackAnchor.Get();
    Entity* model = flyObject.Get();
    if (player->isDie) {
        if (floor) floor->SetActive(false);
        // After death the model still takes the anchor's position but keeps its last rotation.
        if (model && anchor) model->transform.SetPosition(anchor->transform.Position());
        return;
    }
    if (floor) {
        const vec3 p = player->GetTransform().Position();
        // Only x and z come from the player: a floor at height 3 under a player at (5, 4, 9) goes
        // to (5, 3, 9). With the player's y it would rise and sink with the body it has to hold
        // up.
        floor->transform.SetPosition({p.x, floor->transform.Position().y, p.z});
    }
    if (model && anchor) {
        model->transform.SetPosition(anchor->transform.Position());
        model->transform.SetRotation(anchor->transform.Rotation());
    }
}

}  // namespace game
