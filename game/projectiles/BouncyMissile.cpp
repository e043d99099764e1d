#include "game/projectiles/BouncyMissile.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/PunchScale.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(BouncyMissile);

namespace {
constexpr float kArmDelay = 0.5f;
constexpr float kBlastForce = 150;
constexpr float kBlastRadius = 20;
constexpr float kTiny = 1e-6f;
}  // namespace

void BouncyMissile::Fields(FieldVisitor& v) {
    Missile::Fields(v);
    v("initialVelocity", initialVelocity);
    v("minVelocity", minVelocity);
    v("lastFrameVelocity", lastFrameVelocity);
    v("rb", rb);
    v("colliderShuriken", colliderShuriken);
}

void BouncyMissile::Launch() {
    Rigidbody* body = rb.Get();
    if (!body) return;
    body->SetVelocity(initialVelocity);
    lastFrameVelocity = initialVelocity;
    launched_ = glm::dot(initialVelocity, initialVelocity) > kTiny;
}

void BouncyMissile::Start() {
    rb = GetEntity()->GetComponent<Rigidbody>();
    Launch();
    if (Collider* c = colliderShuriken.Get()) {
        c->SetEnabled(false);
        StartCoroutine(ActivateCollider());
    }
}

Routine BouncyMissile::ActivateCollider() {
    co_await WaitForSeconds(kArmDelay);
    if (Collider* c = colliderShuriken.Get()) c->SetEnabled(true);
}

void BouncyMissile::Update() {
    if (Rigidbody* body = rb.Get()) lastFrameVelocity = body->Velocity();
}

void BouncyMissile::FixedUpdate() {
    if (!launched_) Launch();
    // Sampled before every step: with several steps a frame, the frame's sample would be stale
    // by the time a later step brings a contact.
    if (Rigidbody* body = rb.Get()) lastFrameVelocity = body->Velocity();
}

void BouncyMissile::OnCollisionEnter(const Collision& collision) {
    Entity* other = collision.entity.Get();
    if (!other) return;
    if (auto* player = other->GetComponentInParent<PlayerController>(); player && !player->isDie) player->Die();
    if (auto* enemy = other->GetComponentInParent<EnnemyController>();
        enemy && !enemy->isDie && enemy != ennemyLauncher.Get())
        enemy->DieNotWithSlice();
    if (!collision.contacts.empty()) Bounce(collision.contacts.front().normal);
}

void BouncyMissile::Bounce(const vec3& collisionNormal) {
    // Bounces come closer together than the punch lasts: each must swing about the shuriken's
    // resting size, not about wherever the last one had got to.
    PunchScaleAtRest(GetEntity(), vec3(0.6f), 1, false);
    Rigidbody* body = rb.Get();
    if (!body) return;
    vec3 n = collisionNormal;
    const float nn = glm::dot(n, n);
    vec3 v = lastFrameVelocity;
    // A contact reported before any velocity was sampled: the body's own is the next best.
    if (glm::dot(v, v) <= kTiny) v = body->Velocity();
    const float s = glm::length(v);
    vec3 out;
    if (s <= kTiny) {
        // Nothing to mirror: leave the surface along its normal.
        out = nn > kTiny ? n / std::sqrt(nn) : vec3(0);
    } else {
        const vec3 u = v / s;
        // The normal points from what was hit toward the shuriken: only a flight into the surface
        // is mirrored. Two colliders of one thing touched in the same step (an enemy's capsule and
        // a bone) would otherwise mirror it twice, straight back into them.
        if (nn <= kTiny)
            out = -u;
        else if (glm::dot(u, n) < 0)
            out = glm::reflect(u, n / std::sqrt(nn));
        else
            out = u;
    }
    const vec3 velocity = out * std::max(s, minVelocity);
    body->SetVelocity(velocity);
    // A second contact in the same step reflects what this one left, not what came in.
    lastFrameVelocity = velocity;
}

void BouncyMissile::Explode(bool isSlice) {
    SpawnExplodeFX();
    Entity* self = GetEntity();
    if (!isSlice) {
        // The model's two blades: the first two children of the model's first child.
        Entity* model = self->Child(0);
        Entity* spinner = model ? model->Child(0) : nullptr;
        Entity* pieces[2] = {spinner ? spinner->Child(0) : nullptr, spinner ? spinner->Child(1) : nullptr};
        const vec3 at = GetTransform().Position();
        for (Entity* piece : pieces) {
            if (!piece) continue;
            piece->SetParent(nullptr);
            piece->SetActive(true);
            auto* body = piece->GetComponent<Rigidbody>();
            if (!body) body = piece->AddComponent<Rigidbody>();
            if (!piece->GetComponent<Collider>()) piece->AddComponent<BoxCollider>();
            body->isKinematic = false;
            body->useGravity = true;
            body->AddExplosionForce(kBlastForce, at, kBlastRadius, 0, ForceMode::Force);
        }
    }
    GetWorld().Destroy(self);
}

}  // namespace game
