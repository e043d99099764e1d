/*
 * Moves nothing itself: physics carries the ball, and this code reacts to where it is and what it
 * hits. Update looks straight down for floor and drops fire patches at a limited rate, while
 * OnCollisionEnter turns contacts into deaths. The two share no state.
 */
#include "game/projectiles/BounceBall.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/Hostage.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(BounceBall);

namespace {
constexpr float kFloorRay = 20;
constexpr float kPatchLift = 0.1f;
}  // namespace

void BounceBall::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("rbToPush", rbToPush);
    v("letFireFloor", letFireFloor);
    v("fireFx", fireFx);
    v("timeBetweenInstantiateFire", timeBetweenInstantiateFire);
    v("lastTimeInstantiateFire", lastTimeInstantiateFire);
}

Rigidbody* BounceBall::BodyToPush() const {
    if (Rigidbody* r = rbToPush.Get()) return r;
    return GetEntity()->GetComponent<Rigidbody>();
}

void BounceBall::Update() {
    if (!letFireFloor) return;
    // An unknown layer name comes back negative and falls back to layer 0, so the mask is still
    // built from a valid index.
    const int defaultLayer = ProjectSettings::Get().LayerFromName("Default");
    RaycastHit hit;
    if (!Physics::Raycast(GetTransform().Position(), vec3(0, -1, 0), hit, kFloorRay,
                          LayerMask::Layer(defaultLayer < 0 ? 0 : defaultLayer), QueryTriggerInteraction::Ignore))
        return;
    const float now = static_cast<float>(GetWorld().time.time);
    // The timer restarts only after a patch is placed, so time spent over no floor costs nothing.
    // With an interval of 0.5 and a patch at 2.0, the next one comes on the first frame later than
    // 2.5.
    if (now <= lastTimeInstantiateFire + timeBetweenInstantiateFire) return;
    const Template* patch = fireFx.Get();
    if (!patch || !patch->Root()) return;
    GetWorld().Instantiate(patch, hit.point + vec3(0, kPatchLift, 0), patch->Root()->transform.Rotation());
    lastTimeInstantiateFire = now;
}

void BounceBall::OnCollisionEnter(const Collision& collision) {
    Entity* other = collision.entity.Get();
    if (!other) return;
    // The player must sit on the entity that was hit, while enemies and hostages are also searched
    // for up its parents.
    if (auto* player = other->GetComponent<PlayerController>(); player && !player->isDie) player->Die();
    if (auto* enemy = other->GetComponentInParent<EnnemyController>(); enemy && !enemy->isDie)
        enemy->DieNotWithSlice();
    if (auto* hostage = other->GetComponentInParent<Hostage>(); hostage && !hostage->isDie)
        hostage->DieNotWithSlice();
}

}  // namespace game
