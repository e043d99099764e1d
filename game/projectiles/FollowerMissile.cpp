/*
 * Steers a missile toward a target by blending its rotation a little each physics step and then
 * moving it along its new forward axis. Start launches a coroutine that sets canFollow after a
 * random wait, and until then FixedUpdate only flies straight. Trigger contacts follow this
 * class's own rules, while solid collisions still go through the base class.
 */
#include "game/projectiles/FollowerMissile.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(FollowerMissile);

void FollowerMissile::Fields(FieldVisitor& v) {
    Missile::Fields(v);
    v("targetToFollow", targetToFollow);
    v("speedRotation", speedRotation);
    v("waitTimeBeforeFollowMin", waitTimeBeforeFollowMin);
    v("waitTimeBeforeFollowMax", waitTimeBeforeFollowMax);
    v("canFollow", canFollow);
}

// The base Start is not called: its thrown-object setup has no use here, since this FixedUpdate
// ignores isThrowingObject.
void FollowerMissile::Start() {
    StartCoroutine(WaitBeforeFollow());
}

Routine FollowerMissile::WaitBeforeFollow() {
    co_await WaitForSeconds(Random::Range(waitTimeBeforeFollowMin, waitTimeBeforeFollowMax));
    canFollow = true;
}

void FollowerMissile::FixedUpdate() {
    Transform& t = GetTransform();
    const float dt = GetWorld().time.deltaTime;
    // If the target is destroyed, the missile keeps its last heading.
    if (Entity* target = targetToFollow.Get(); canFollow && target) {
        const vec3 toTarget = target->transform.Position() - t.Position();
        // Sitting on the target gives no direction to look along.
        if (glm::dot(toTarget, toTarget) > 1e-12f)
            t.SetRotation(math::Lerp(t.Rotation(), math::LookRotation(toTarget), dt * speedRotation));
    }
    // Moving after the turn makes the step follow the new heading. With dt 0.02 and speedRotation
    // 5 the blend is 0.1, a tenth of the remaining turn per step, so the path curves.
    t.Translate(t.Forward() * speed * dt, Space::World);
}

void FollowerMissile::OnTriggerEnter(Collider* collider) {
    Entity* other = collider ? collider->GetEntity() : nullptr;
    if (!other) return;
    if (auto* player = other->GetComponent<PlayerController>()) {
        if (!player->isDie) player->Die();
        Explode(false);
    }
    if (auto* enemy = other->GetComponentInParent<EnnemyController>();
        enemy && !enemy->isDie && enemy != ennemyLauncher.Get()) {
        enemy->DieNotWithSlice();
        Explode(false);
    }
    // Props and floors only show the blast: a homing missile scatters nothing there.
    if (other->CompareTag("Cuttable")) Explode(true);
    if (other->CompareTag("Ground")) Explode(true);
}

}  // namespace game
