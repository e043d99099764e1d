/*
 * Each update either copies the hand's placement or, once `target` no longer resolves, turns the
 * weapon into debris and removes this component. Start finds the owner through the hand's parents,
 * and the trigger handler uses that reference both to decide whether a touch kills and to leave
 * the owner's own bodies unpushed.
 */
#include "game/player/WeaponFollowPosAndRot.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/DebrisFade.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(WeaponFollowPosAndRot);

void WeaponFollowPosAndRot::Fields(FieldVisitor& v) {
    v("target", target);
    v("power", power);
    v("enemy", enemy);
}

void WeaponFollowPosAndRot::Start() {
    if (Entity* hand = target.Get()) enemy = hand->GetComponentInParent<EnnemyController>();
}

void WeaponFollowPosAndRot::Update() {
    Entity* hand = target.Get();
    if (!hand) {
        Fall();
        return;
    }
    GetTransform().SetPositionAndRotation(hand->transform.Position(), hand->transform.Rotation());
}

void WeaponFollowPosAndRot::MakeLooseDebris(Entity& e, float mass, bool interpolate) {
    Rigidbody* rb = e.GetComponent<Rigidbody>();
    if (!rb) {
        rb = e.AddComponent<Rigidbody>();
        rb->mass = mass;
        rb->interpolate = interpolate;
    }
    // A body that was already there keeps its own mass and interpolation; only the kinematic flag
    // is forced off so that it can fall.
    rb->isKinematic = false;
    // A dropped weapon lies with the limbs and leaves the floor with them.
    DebrisFade::AddTo(e);
    for (MeshCollider* mc : e.GetComponents<MeshCollider>())
        if (mc->convex && !mc->isTrigger) return;
    // Shaped by the entity's mesh filter when it joins the physics world.
    e.AddComponent<MeshCollider>()->convex = true;
}

void WeaponFollowPosAndRot::Fall() {
    MakeLooseDebris(*GetEntity(), 1, true);
    GetWorld().Destroy(this);
}

void WeaponFollowPosAndRot::OnTriggerEnter(Collider* collider) {
    if (!target || !collider) return;
    Entity* other = collider->GetEntity();
    EnnemyController* owner = enemy.Get();
    // A dead owner's weapon no longer kills, yet it still pushes what it touches.
    if (owner && !owner->isDie)
        if (auto* player = other->GetComponent<PlayerController>(); player && !player->isDie) player->Die();
    auto* rb = other->GetComponent<Rigidbody>();
    if (!rb) return;
    // Unit direction from weapon to body: one lying 2 units away along x is pushed by (power, 0,
    // 0), whatever the distance.
    const vec3 d = math::Normalized(other->transform.Position() - GetTransform().Position());
    if (owner && other->GetComponentInParent<EnnemyController>() == owner) return;
    rb->AddForce(d * power, ForceMode::Impulse);
}

}  // namespace game
