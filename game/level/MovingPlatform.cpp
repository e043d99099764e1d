/*
 * Shuttles a platform with an endless coroutine and carries the player by making it a child.
 * Collision and trigger callbacks both lead to Ride and Leave, which keep the list of touching
 * colliders, and FixedUpdate repeats Ride for those still in it.
 */
#include "game/level/MovingPlatform.h"

#include <algorithm>

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(MovingPlatform);

namespace {
// Searches upwards from the collider's entity, so a collider on a child part of the player still
// finds the player.
PlayerController* PlayerOf(Collider* c) {
    Entity* e = c ? c->GetEntity() : nullptr;
    return e ? e->GetComponentInParent<PlayerController>() : nullptr;
}
}  // namespace

void MovingPlatform::Fields(FieldVisitor& v) {
    v("posToGo", posToGo);
    v("originalPos", originalPos);
    v("timeToGo", timeToGo);
    v("playerChild", playerChild);
}

void MovingPlatform::Start() {
    originalPos = GetTransform().Position();
    // Turns the offset into a world position, so it must happen once and before Patrol reads it: a
    // start of (0, 0, 5) with an offset of (3, 0, 0) gives (3, 0, 5).
    posToGo = originalPos + posToGo;
    StartCoroutine(Patrol());
}

Routine MovingPlatform::Patrol() {
    for (;;) {
        Tween::Move(GetEntity(), posToGo, timeToGo).SetIgnoreTimeScale(true).SetEase(Ease::Linear);
        // The extra 0.1 seconds lets one tween end before the next starts on the same entity. With
        // timeToGo 2, a new leg begins about every 2.1 seconds.
        co_await WaitForSecondsRealtime(timeToGo + 0.1f);
        Tween::Move(GetEntity(), originalPos, timeToGo).SetIgnoreTimeScale(true).SetEase(Ease::Linear);
        co_await WaitForSecondsRealtime(timeToGo + 0.1f);
    }
}

void MovingPlatform::Ride(Collider* other) {
    PlayerController* player = PlayerOf(other);
    if (!player || player->isDie) return;
    // Enter callbacks and FixedUpdate both come here, so the search keeps each collider in the
    // list once.
    if (std::find(touching_.begin(), touching_.end(), other) == touching_.end()) touching_.emplace_back(other);
    Entity* rider = player->GetEntity();
    // Already carried by another platform: that one keeps the rider.
    if (playerChild && rider->Parent() != GetEntity()) return;
    if (rider->Parent() != GetEntity()) rider->SetParent(GetEntity(), true);
    playerChild = player;
}

void MovingPlatform::Leave(Collider* other) {
    touching_.erase(std::remove_if(touching_.begin(), touching_.end(),
                                   [&](const Ref<Collider>& c) { return !c || c.Get() == other; }),
                    touching_.end());
    PlayerController* player = PlayerOf(other);
    if (!player || player->isDie) return;
    // Let go only of a rider that is still ours: one that stepped onto another platform stays there.
    Entity* rider = player->GetEntity();
    // A player with two colliders is let go when the first one leaves, then taken back by the next
    // FixedUpdate through the one still listed.
    if (rider->Parent() == GetEntity()) rider->SetParent(nullptr, true);
    if (playerChild == player) playerChild = nullptr;
}

void MovingPlatform::FixedUpdate() {
    touching_.erase(std::remove_if(touching_.begin(), touching_.end(),
                                   [](const Ref<Collider>& c) { return !c || !c->IsActiveAndEnabled(); }),
                    touching_.end());
    // Ride can append to touching_, so the loop walks a copy that no append can invalidate.
    const std::vector<Ref<Collider>> now = touching_;
    for (const Ref<Collider>& c : now)
        if (Collider* col = c.Get()) Ride(col);
}

void MovingPlatform::OnCollisionEnter(const Collision& collision) { Ride(collision.collider.Get()); }
void MovingPlatform::OnCollisionExit(const Collision& collision) { Leave(collision.collider.Get()); }
void MovingPlatform::OnTriggerEnter(Collider* other) { Ride(other); }
void MovingPlatform::OnTriggerExit(Collider* other) { Leave(other); }

}  // namespace game
