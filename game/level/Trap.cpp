/*
 * Collision and trigger callbacks both feed one handler, which looks for an enemy on the touched
 * entity or its ancestors and either impales it as a child of the trap or kills it with a push.
 * Start has to run before Activate, because it turns the offset into a destination. On
 * destruction, enemies still parented here are detached so that they are not removed along with
 * the trap.
 */
#include "game/level/Trap.h"

#include <algorithm>

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnnemyController.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(Trap);

void Trap::Fields(FieldVisitor& v) {
    v("spikeTrap", spikeTrap);
    v("spikeBall", spikeBall);
    v("posToGo", posToGo);
    v("originalPos", originalPos);
    v("speedToMove", speedToMove);
    v("listEnnemyTouch", listEnnemyTouch);
}

void Trap::Start() {
    originalPos = GetTransform().Position();
    // Tested before the addition: from (3,0,1), an offset of (0,0,4) becomes the destination
    // (3,0,5), while a zero offset leaves the trap fixed.
    moves_ = posToGo != vec3(0);
    if (moves_) posToGo = originalPos + posToGo;
}

void Trap::Activate() {
    if (!moves_) return;
    // Ignoring the time scale keeps the trap travelling while a lifted thumb holds the level
    // still.
    Tween::Move(GetEntity(), posToGo, speedToMove).SetIgnoreTimeScale(true).SetEase(Ease::InQuad);
}

void Trap::OnCollisionEnter(const Collision& collision) { Touch(collision.entity.Get()); }

void Trap::OnTriggerEnter(Collider* other) { Touch(other ? other->GetEntity() : nullptr); }

void Trap::Touch(Entity* other) {
    if (!other) return;
    EnnemyController* enemy = other->GetComponentInParent<EnnemyController>();
    if (!enemy) return;
    if (spikeTrap) {
        // One enemy can report several contacts; the list keeps it from being impaled twice. An
        // enemy that was already dead is still impaled, just not killed again.
        if (std::find(listEnnemyTouch.begin(), listEnnemyTouch.end(), enemy) != listEnnemyTouch.end()) return;
        if (!enemy->isDie) enemy->DieNotWithSlice();
        Entity* body = enemy->GetEntity();
        body->SetParent(GetEntity(), true);
        // The first body below the root is the one that stays on the spikes.
        const std::vector<Rigidbody*> bodies = body->GetComponentsInChildren<Rigidbody>();
        if (bodies.size() >= 2) {
            bodies[1]->isKinematic = true;
            bodies[1]->SetConstraints(RigidbodyConstraints::FreezeAll);
        }
        listEnnemyTouch.emplace_back(enemy);
    } else if (spikeBall && !enemy->isDie) {
        enemy->DiePushByPlayer(GetTransform().Position(), static_cast<float>(Random::Range(200, 220)),
                               static_cast<float>(Random::Range(8, 15)));
    }
}

void Trap::OnDestroy() {
    GameState* g = GameDate::CurrentGame();
    if (g && g->quitting) return;
    // With the whole level going, the impaled go with it.
    Entity* parent = GetEntity()->Parent();
    if (parent && parent->PendingDestroy()) return;
    for (EnnemyController* enemy : GetEntity()->GetComponentsInChildren<EnnemyController>(true)) {
        Entity* body = enemy->GetEntity();
        // The search can return a component on the trap's own entity, which must not be detached.
        if (body == GetEntity()) continue;
        body->SetParent(nullptr, true);
        if (auto* rb = body->GetComponentInChildren<Rigidbody>(true)) {
            rb->isKinematic = false;
            rb->SetConstraints(RigidbodyConstraints::None);
        }
    }
}

}  // namespace game
