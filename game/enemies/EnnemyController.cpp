/*
 * Runs an enemy from target search to death. Each frame Engage gates the variant's attack, and the
 * object throw comes last, when no other variant has acted. Contacts arrive in OnCollisionEnter,
 * which sorts out what is harmless and sends the rest to one of two ragdoll deaths; an enemy
 * destroyed without one is counted in OnDestroy. isDie ties these paths together: it is set as the
 * ragdoll begins, and both the contact handler and OnDestroy test it so that one enemy gives one
 * kill.
 */
#include "game/enemies/EnnemyController.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbRagdoll.h"
#include "engine/slicing/LimbSliceable.h"
#include "game/effects/GameSounds.h"
#include "game/level/Hostage.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/projectiles/Missile.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(EnnemyController);

void EnnemyController::Fields(FieldVisitor& v) {
    v("anim", anim);
    v("gm", gm);
    v("missileShoot", missileShoot);
    v("timeBetweenAttack", timeBetweenAttack);
    v("lastTimeAttack", lastTimeAttack);
    v("rangeDetectPlayer", rangeDetectPlayer);
    v("nbrMissileShootSameTime", nbrMissileShootSameTime);
    v("speedRotation", speedRotation);
    v("isDie", isDie);
    v("launchProj", launchProj);
    v("muzzleFlash", muzzleFlash);
    v("spinEnnemy", spinEnnemy);
    v("ninjaEnnemy", ninjaEnnemy);
    v("swordEnnemy", swordEnnemy);
    v("gunEnnemy", gunEnnemy);
    v("shurikenMode", shurikenMode);
    v("flammeEnnemy", flammeEnnemy);
    v("throwObject", throwObject);
    v("isAttacking", isAttacking);
    v("speedRun", speedRun);
    v("timeLaunch", timeLaunch);
    v("weaponMesh", weaponMesh);
    v("initialSpeed", initialSpeed);
    v("dirr", dirr);
    v("speeddT", speeddT);
    v("target", target);
    v("hostage", hostage);
    v("objectsToFall", objectsToFall);
    v("attackInstantly", attackInstantly);
    v("weaponIsFall", weaponIsFall);
    v("firstAttackWithoutWait", firstAttackWithoutWait);
    v("isBossFollowMissile", isBossFollowMissile);
    v("shootInstantly", shootInstantly);
    v("fireFXShoot", fireFXShoot);
    v("timeBetweenInstantiateFire", timeBetweenInstantiateFire);
    v("lastTimeInstantiateFire", lastTimeInstantiateFire);
    v("canInstantiateFireFloor", canInstantiateFireFloor);
    v("directionTurnFireFirst", directionTurnFireFirst);
    v("timeTurnFireFirst", timeTurnFireFirst);
    v("throwMesh", throwMesh);
}

void EnnemyController::SetTaunt(bool on) {
    if (anim) anim->SetBool("Taunt", on);
}

// ---------------------------------------------------------------- frame

void EnnemyController::Start() {
    FindTarget();
    // Hidden until ThrowObject shows it in the hand.
    if (Entity* m = throwMesh.Get()) m->SetActive(false);
}

void EnnemyController::Update() {
    if (Engage() && !UpdateVariant() && throwObject) UpdateThrowObjectEnnemy();
}

float EnnemyController::ShotWindUp() const {
    // The gun and shuriken flags win over throwObject. A plain thrower answers 1 + 1.5 = 2.5
    // seconds, the time from the start of ThrowObject to the release.
    if (throwObject && !gunEnnemy && !shurikenMode) return kThrowWindUp;
    return AttackSteps::ShotWindUp();
}

void EnnemyController::UpdateThrowObjectEnnemy() {
    // ThrowObject lasts many frames; without the isAttacking test a second throw could start on
    // top of the first.
    if (AttackTimerElapsed() && !isAttacking) StartCoroutine(ThrowObject());
}

// ---------------------------------------------------------------- deaths

void EnnemyController::CountKill() {
    if (GameState* g = gm.Get(); g && g->uiManager) g->uiManager->PlayBonus();
}

void EnnemyController::BecomeRagdoll() {
    RemoveLimbSlicer();
    // The animator goes before the bones are freed, or it would keep posing them against the
    // physics.
    if (anim) anim->SetEnabled(false);
    isDie = true;
    // This frees the root's own body too, so both callers follow up with DropRootBody.
    for (Rigidbody* rb : GetEntity()->GetComponentsInChildren<Rigidbody>()) rb->isKinematic = false;
}

void EnnemyController::DropRootBody() {
    // Switched off at once as well: a later physics step of this frame must not bring a second
    // contact (and a second death) through a body that is already going.
    Entity* self = GetEntity();
    if (auto* rb = self->GetComponent<Rigidbody>()) {
        rb->SetEnabled(false);
        GetWorld().Destroy(rb);
    }
    if (auto* col = self->GetComponent<Collider>()) {
        col->SetEnabled(false);
        GetWorld().Destroy(col);
    }
}

void EnnemyController::DieNotWithSlice() {
    BecomeRagdoll();
    DropRootBody();
    CountKill();
}

void EnnemyController::DiePushByPlayer(const vec3& posPush, float forcePush, float forceUp) {
    BecomeRagdoll();
    const std::vector<Rigidbody*> bodies = GetEntity()->GetComponentsInChildren<Rigidbody>();
    // The root's own body is expected at index 0, and DropRootBody is about to remove it, so a
    // push there would be lost. With fewer than two bodies the enemy just collapses.
    if (bodies.size() > 1) {
        // Away from the pusher and a little upward; the first bone's body takes the blow.
        const vec3 p = GetTransform().Position() + vec3(0, Random::Range(1.f, 2.f), 0);
        // With the enemy at (0, 0, 3), the pusher at the origin and a random height of 1, p is (0,
        // 1, 3) and push is about (0, 0.32, 0.95). A forcePush of 100 and a forceUp of 1 then give
        // an impulse of about (0, 32.6, 94.9). The added height also keeps the direction from
        // being zero when both stand on the same spot.
        const vec3 push = math::Normalized(p - posPush);
        bodies[1]->AddForce(push * forcePush + math::kUp * forceUp, ForceMode::Impulse);
    }
    DropRootBody();
    CountKill();
}

void EnnemyController::OnCollisionEnter(const Collision& collision) {
    Entity* other = collision.entity.Get();
    // A corpse no longer reacts: its ragdoll bones still touch things, but it has died once. An
    // enemy the limb slicer has just cut is going too (its own pieces may still touch it): its
    // removal counts the kill.
    if (!other || isDie || GetEntity()->PendingDestroy()) return;
    if (other->CompareTag("Ground")) return;
    // Touching a hostage kills the hostage and leaves this enemy alive; a dead hostage is ignored.
    if (auto* h = other->GetComponentInParent<Hostage>()) {
        if (!h->isDie) h->DieNotWithSlice();
        return;
    }
    if (other == weaponMesh.Get()) return;
    const std::string line = "la " + other->Name() + " et " + GetEntity()->Name();
    Log::Info(line);
    // An enemy passes through its own shuriken unharmed, while one launched by another enemy falls
    // through to the deaths below.
    if (auto* shuriken = other->GetComponent<BouncyMissile>(); shuriken && shuriken->ennemyLauncher) {
        if (shuriken->ennemyLauncher.Get() == this) return;
    } else if (std::find(objectsToFall.begin(), objectsToFall.end(), other) != objectsToFall.end()) {
        return;
    }
    // A living player knocks the enemy away with a random force between 80 and 200. A dead player
    // counts as any other object and leads to the plain ragdoll.
    if (auto* player = other->GetComponent<PlayerController>(); player && !player->isDie) {
        Log::Info(line);
        DiePushByPlayer(player->GetTransform().Position(), static_cast<float>(Random::Range(80, 200)), 1);
        return;
    }
    DieNotWithSlice();
}

void EnnemyController::OnDestroy() {
    GameState* g = gm.Get();
    if (g && g->quitting) return;
    // A ragdoll corpse has been counted already.
    if (!isDie) CountKill();
    // The ragdoll deaths do not drop the weapon, so a corpse that still holds it lets go here.
    if (!weaponIsFall) FallWeapon();
    isDie = true;
}

// ---------------------------------------------------------------- attacks

Missile* EnnemyController::Spawn(const quat& rotation) {
    const Template* tpl = missileShoot.Get();
    Entity* muzzle = launchProj.Get();
    if (!tpl || !muzzle) return nullptr;
    Entity* e = GetWorld().Instantiate(tpl, muzzle->transform.Position(), rotation);
    Missile* m = e ? e->GetComponent<Missile>() : nullptr;
    // Lets the missile know who fired it.
    if (m) m->ennemyLauncher = this;
    // The sound depends on the entity alone, so it plays even when the template has no Missile and
    // null is returned.
    if (e) sounds::Play(sounds::kShot, 0.7f);
    return m;
}

// Timeline from the start: the rock shows at 1 s, leaves at 2.5 s, and the attack ends at 3.5 s,
// when lastTimeAttack is stamped. The references are read again after each wait because the
// objects may have gone meanwhile.
Routine EnnemyController::ThrowObject() {
    isAttacking = true;
    if (anim) anim->SetBool("Attack", true);
    co_await WaitForSeconds(kThrowShowRock);
    if (Entity* m = throwMesh.Get()) m->SetActive(true);
    co_await WaitForSeconds(kThrowRelease);
    Spawn(GetTransform().Rotation());
    if (anim) anim->SetBool("Attack", false);
    if (Entity* m = throwMesh.Get()) m->SetActive(false);
    co_await WaitForSeconds(kThrowRecovery);
    isAttacking = false;
    lastTimeAttack = Now();
}

// ---------------------------------------------------------------- limb slicer

void EnnemyController::RemoveLimbSlicer() {
    Entity* self = GetEntity();
    World& world = GetWorld();
    if (auto* sliceable = self->GetComponent<LimbSliceable>()) world.Destroy(sliceable);
    // Passing true takes in the parts on switched-off children as well, so none is left on the
    // corpse.
    for (LimbPart* part : self->GetComponentsInChildren<LimbPart>(true)) world.Destroy(part);
    if (auto* ragdoll = self->GetComponent<LimbRagdoll>()) world.Destroy(ragdoll);
}

}  // namespace game
