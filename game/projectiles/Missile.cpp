/*
 * Flies a projectile by moving its transform each physics step, and ends it on contact. A thrown
 * object has a second phase: after timeToFall, Fall hands it to the physics engine and FixedUpdate
 * stops moving it. Trigger and solid contacts both end in HandleContact, which applies the kills
 * and calls the virtual Explode, so subclasses can change the ending without touching the contact
 * rules.
 */
#include "game/projectiles/Missile.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/GameSounds.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/Hostage.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(Missile);

void Missile::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("ennemyLauncher", ennemyLauncher);
    v("speed", speed);
    v("explodeFX", explodeFX);
    v("isThrowingObject", isThrowingObject);
    v("isFall", isFall);
    v("forwardForThrowingObj", forwardForThrowingObj);
    v("dir", dir);
    v("speedRot", speedRot);
    v("timeLaunch", timeLaunch);
    v("timeToFall", timeToFall);
}

void Missile::Start() {
    if (!isThrowingObject) return;
    isFall = false;
    // The direction is stored once because the tumble in FixedUpdate keeps turning the transform;
    // reading Forward() every step would bend the flight path.
    forwardForThrowingObj = GetTransform().Forward();
    timeLaunch = static_cast<float>(GetWorld().time.time);
}

void Missile::FixedUpdate() {
    Transform& t = GetTransform();
    const Time& time = GetWorld().time;
    const float dt = time.deltaTime;
    if (!isThrowingObject) {
        t.Translate(t.Forward() * speed * dt, Space::World);
        return;
    }
    if (isFall) return;  // the physics engine carries it now
    t.Rotate(dir * dt * static_cast<float>(speedRot), Space::World);
    t.Translate(forwardForThrowingObj * speed * dt, Space::World);
    // Launched at 3.0 with timeToFall 1.5, the object falls on the first step at or after 4.5.
    if (time.time >= static_cast<double>(timeLaunch) + timeToFall) Fall();
}

void Missile::Fall() {
    isFall = true;
    Entity* self = GetEntity();
    Rigidbody* rb = self->GetComponent<Rigidbody>();
    // Constraints are lifted before the impulse so that no frozen axis swallows part of it.
    if (rb) rb->SetConstraints(RigidbodyConstraints::None);
    // From here on, contacts arrive through OnCollisionEnter instead of OnTriggerEnter.
    if (auto* col = self->GetComponent<Collider>()) col->isTrigger = false;
    if (rb) rb->AddForce(forwardForThrowingObj * speed, ForceMode::Impulse);
}

void Missile::OnTriggerEnter(Collider* other) {
    if (other) HandleContact(other->GetEntity());
}

void Missile::OnCollisionEnter(const Collision& collision) {
    Entity* other = collision.entity.Get();
    if (!other) return;
    Log::Info("la aaaa " + GetEntity()->Name() + " tttttt " + other->Name());
    HandleContact(other);
}

// The entity must not be null. A player already dead still sets off the explosion, whereas a dead
// enemy or hostage does not by itself.
void Missile::HandleContact(Entity* other) {
    // Each rule that applies acts: one contact may explode the projectile more than once, which
    // only repeats the effect (the debris pieces are gone after the first).
    if (auto* player = other->GetComponent<PlayerController>()) {
        if (!player->isDie) player->Die();
        Explode(false);
    }
    // Without a launcher set, this rule never applies, so enemies are left unharmed.
    if (auto* enemy = other->GetComponentInParent<EnnemyController>();
        enemy && !enemy->isDie && ennemyLauncher && enemy != ennemyLauncher.Get()) {
        enemy->DieNotWithSlice();
        Explode(false);
    }
    if (auto* hostage = other->GetComponentInParent<Hostage>(); hostage && !hostage->isDie) {
        hostage->DieNotWithSlice();
        Explode(false);
    }
    if (other->CompareTag("Cuttable")) Explode(false);
    if (other->CompareTag("Ground")) Explode(false);
}

void Missile::SpawnExplodeFX() {
    const Template* fx = explodeFX.Get();
    // With no effect template the sound is skipped as well.
    if (!fx || !fx->Root()) return;
    GetWorld().Instantiate(fx, GetTransform().Position(), fx->Root()->transform.Rotation());
    sounds::Play(sounds::kExplosion, 0.8f);
}

void Missile::Explode(bool isSlice) {
    SpawnExplodeFX();
    Entity* self = GetEntity();
    if (!isSlice) {
        // Both pieces are taken before either leaves: detaching the first renumbers the children.
        // A piece without a body is released where it is.
        Entity* pieces[2] = {self->Child(0), self->Child(1)};
        // An impulse is divided by mass: at speed 10, a piece of mass 2 gains 5 units of velocity.
        const vec3 push = GetTransform().Forward() * speed;
        for (Entity* piece : pieces) {
            if (!piece || piece->Parent() != self) continue;
            piece->SetActive(true);
            piece->SetParent(nullptr);
            if (auto* rb = piece->GetComponent<Rigidbody>()) rb->AddForce(push, ForceMode::Impulse);
        }
    }
    // Comes last, because pieces still attached at this point go down with the projectile.
    GetWorld().Destroy(self);
}

}  // namespace game
