#include "game/enemies/EnnemyController.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbRagdoll.h"
#include "engine/slicing/LimbSliceable.h"
#include "game/core/GameManager.h"
#include "game/core/GameUi.h"
#include "game/effects/GameSounds.h"
#include "game/level/Hostage.h"
#include "game/player/PlayerController.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(EnnemyController);

namespace {
constexpr int kDebrisLayer = 13;
}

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

float EnnemyController::Now() const {
    return static_cast<float>(GetWorld().time.time);
}

bool EnnemyController::AttackTimerElapsed() const {
    return Now() > lastTimeAttack + timeBetweenAttack;
}

float EnnemyController::DistanceToTarget() const {
    Entity* t = target.Get();
    return t ? glm::distance(GetTransform().Position(), t->transform.Position()) : 0.f;
}

void EnnemyController::SetTaunt(bool on) {
    if (anim) anim->SetBool("Taunt", on);
}

// ---------------------------------------------------------------- frame

void EnnemyController::Start() {
    gm = GetWorld().FindObjectOfType<GameManager>();
    if (Hostage* h = hostage.Get())
        target = h->GetEntity();
    else if (GameManager* g = gm.Get(); g && g->currentPlayer)
        target = g->currentPlayer->GetEntity();
    if (firstAttackWithoutWait && anim) anim->SetBool("Attack", true);
    if (shootInstantly) lastTimeAttack = Now() - 50;
    if (Entity* m = throwMesh.Get()) m->SetActive(false);
    initialSpeed = speedRun;
}

void EnnemyController::Update() {
    GameManager* g = gm.Get();
    if (!g || !g->gameStart) {
        // Waiting for the level: the attack timer starts when the level does.
        if (!attackInstantly) lastTimeAttack = Now();
        return;
    }
    Entity* t = target.Get();
    if (isDie || !t) return;
    const float d = DistanceToTarget();
    PlayerController* player = g->currentPlayer.Get();
    const bool playerAlive = player && !player->isDie;
    const bool engaged = d < rangeDetectPlayer && (playerAlive || hostage);
    if (!engaged) {
        if (!gunEnnemy && (swordEnnemy || ninjaEnnemy || spinEnnemy) && anim && anim->GetBool("run"))
            anim->SetBool("run", false);
        return;
    }
    const float dt = GetWorld().time.deltaTime;
    if (spinEnnemy)
        GetTransform().Rotate(dirr * dt * speeddT, Space::World);
    else if (flammeEnnemy && isAttacking)
        DropFireFloor();  // the fire routine turns the enemy itself
    else
        TurnTowardTarget(dt);

    if (gunEnnemy)
        UpdateGunEnnemy();
    else if (swordEnnemy)
        UpdateSwordEnnemy();
    else if (shurikenMode)
        UpdateShurikenEnnemy();
    else if (ninjaEnnemy)
        UpdateNinjaEnnemy();
    else if (spinEnnemy)
        UpdateSpinEnnemy();
    else if (flammeEnnemy)
        UpdateFlammeEnnemy();
    else if (throwObject)
        UpdateThrowObjectEnnemy();
}

void EnnemyController::TurnTowardTarget(float dt) {
    Transform& self = GetTransform();
    const vec3 pos = self.Position();
    const vec3 targetPos = target->transform.Position();
    // Level ground: stay upright. A target on another floor makes the enemy pitch toward it.
    vec3 aim(targetPos.x, pos.y, targetPos.z);
    if (std::abs(pos.y - targetPos.y) > 2) aim = targetPos;
    const vec3 direction = aim - pos;
    if (glm::dot(direction, direction) < 1e-12f) return;
    self.SetRotation(math::Slerp(self.Rotation(), math::LookRotation(direction), dt * speedRotation));
}

void EnnemyController::DropFireFloor() {
    ParticleSystem* flame = muzzleFlash.Get();
    if (!flame) return;
    const Transform& ft = flame->GetTransform();
    const int defaultLayer = ProjectSettings::Get().LayerFromName("Default");
    RaycastHit hit;
    if (!Physics::Raycast(ft.Position(), ft.Forward(), hit, 20,
                          LayerMask::Layer(defaultLayer < 0 ? 0 : defaultLayer),
                          QueryTriggerInteraction::Ignore))
        return;
    if (Now() <= lastTimeInstantiateFire + timeBetweenInstantiateFire || !canInstantiateFireFloor) return;
    const Template* patch = fireFXShoot.Get();
    if (!patch || !patch->Root()) return;
    GetWorld().Instantiate(patch, hit.point + vec3(0, 0.1f, 0), patch->Root()->transform.Rotation());
    lastTimeInstantiateFire = Now();
}

void EnnemyController::MoveTowardTarget(float dt) {
    Transform& self = GetTransform();
    const vec3 toward = math::Normalized(target->transform.Position() - self.Position());
    self.Translate(toward * speedRun * dt, Space::World);
}

// ---------------------------------------------------------------- variants

void EnnemyController::UpdateGunEnnemy() {
    if (AttackTimerElapsed() && !isAttacking) StartCoroutine(LaunchMissile());
}

void EnnemyController::UpdateShurikenEnnemy() {
    if (AttackTimerElapsed() && !isAttacking) StartCoroutine(LaunchShuriken());
}

void EnnemyController::UpdateFlammeEnnemy() {
    if (AttackTimerElapsed() && !isAttacking) StartCoroutine(LaunchFire());
}

void EnnemyController::UpdateThrowObjectEnnemy() {
    if (AttackTimerElapsed() && !isAttacking) StartCoroutine(ThrowObject());
}

void EnnemyController::UpdateSwordEnnemy() {
    Animator* a = anim.Get();
    const float d = DistanceToTarget();
    if (d <= 1) {
        if (a && a->GetBool("run")) a->SetBool("run", false);
        if (AttackTimerElapsed()) {
            if (a) a->Play("Attack");
            lastTimeAttack = Now();
        }
        return;
    }
    if (a && !a->GetBool("run")) a->SetBool("run", true);
    if (a) a->SetFloat("Speed", GetWorld().time.timeScale);
    Transform& self = GetTransform();
    self.Translate(self.Forward() * speedRun * GetWorld().time.deltaTime, Space::World);
}

void EnnemyController::UpdateSpinEnnemy() {
    Animator* a = anim.Get();
    if (DistanceToTarget() > 1) {
        if (a && !a->GetBool("run")) a->SetBool("run", true);
        if (a) a->SetFloat("Speed", GetWorld().time.timeScale);
    } else if (a && a->GetBool("run")) {
        a->SetBool("run", false);
    }
    // The top keeps pressing into its target.
    MoveTowardTarget(GetWorld().time.deltaTime);
}

void EnnemyController::UpdateNinjaEnnemy() {
    Animator* a = anim.Get();
    if (DistanceToTarget() > 10) {
        if (a && a->GetInteger("attack") > 0) {
            a->SetInteger("attack", 0);
            speedRun = initialSpeed;
        }
        if (a && !a->GetBool("run")) a->SetBool("run", true);
        if (a) a->SetFloat("Speed", GetWorld().time.timeScale);
    } else if (AttackTimerElapsed()) {
        // The dash lasts until the target is out of reach again.
        speedRun = initialSpeed * 2;
        if (a) a->SetInteger("attack", 1);
        lastTimeAttack = Now();
    }
    MoveTowardTarget(GetWorld().time.deltaTime);
}

// ---------------------------------------------------------------- deaths

void EnnemyController::CountKill() {
    if (GameManager* g = gm.Get(); g && g->uiManager) g->uiManager->PlayBonus();
}

void EnnemyController::BecomeRagdoll() {
    RemoveLimbSlicer();
    if (anim) anim->SetEnabled(false);
    isDie = true;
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
    if (bodies.size() > 1) {
        // Away from the pusher and a little upward; the first bone's body takes the blow.
        const vec3 p = GetTransform().Position() + vec3(0, Random::Range(1.f, 2.f), 0);
        const vec3 push = math::Normalized(p - posPush);
        bodies[1]->AddForce(push * forcePush + math::kUp * forceUp, ForceMode::Impulse);
    }
    DropRootBody();
    CountKill();
}

void EnnemyController::FallWeapon() {
    if (weaponIsFall) return;
    if (Entity* weapon = weaponMesh.Get()) {
        WeaponFollowPosAndRot::MakeLooseDebris(*weapon, 0.01f, false);
        weapon->SetLayer(kDebrisLayer);
        weapon->SetParent(nullptr);
    }
    for (const Ref<Entity>& ref : objectsToFall) {
        Entity* part = ref.Get();
        if (!part) continue;
        part->SetLayer(kDebrisLayer);
        if (!part->GetComponent<Rigidbody>()) part->AddComponent<Rigidbody>();
        auto* box = part->AddComponent<BoxCollider>();
        // A new box wraps the part's mesh, as a collider added in the editor would.
        if (auto* filter = part->GetComponent<MeshFilter>(); filter && filter->GetMesh()) {
            box->center = filter->GetMesh()->GetBounds().center;
            box->size = filter->GetMesh()->GetBounds().Size();
        }
        part->SetParent(nullptr);
    }
    weaponIsFall = true;
}

void EnnemyController::OnCollisionEnter(const Collision& collision) {
    Entity* other = collision.entity.Get();
    // A corpse no longer reacts: its ragdoll bones still touch things, but it has died once. An
    // enemy the limb slicer has just cut is going too (its own pieces may still touch it): its
    // removal counts the kill.
    if (!other || isDie || GetEntity()->PendingDestroy()) return;
    if (other->CompareTag("Ground")) return;
    if (auto* h = other->GetComponentInParent<Hostage>()) {
        if (!h->isDie) h->DieNotWithSlice();
        return;
    }
    if (other == weaponMesh.Get()) return;
    const std::string line = "la " + other->Name() + " et " + GetEntity()->Name();
    Log::Info(line);
    if (auto* shuriken = other->GetComponent<BouncyMissile>(); shuriken && shuriken->ennemyLauncher) {
        if (shuriken->ennemyLauncher.Get() == this) return;
    } else if (std::find(objectsToFall.begin(), objectsToFall.end(), other) != objectsToFall.end()) {
        return;
    }
    if (auto* player = other->GetComponent<PlayerController>(); player && !player->isDie) {
        Log::Info(line);
        DiePushByPlayer(player->GetTransform().Position(), static_cast<float>(Random::Range(80, 200)), 1);
        return;
    }
    DieNotWithSlice();
}

void EnnemyController::OnDestroy() {
    GameManager* g = gm.Get();
    if (g && g->quitting) return;
    // A ragdoll corpse has been counted already.
    if (!isDie) CountKill();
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
    if (m) m->ennemyLauncher = this;
    if (e) sounds::Play(sounds::kShot, 0.7f);
    return m;
}

void EnnemyController::RecoilPunch() {
    Entity* muzzle = launchProj.Get();
    if (Entity* holder = muzzle ? muzzle->Parent() : nullptr) Tween::PunchScale(holder, vec3(0.5f), 1);
}

namespace {
quat Yaw(const quat& r, float degrees) {
    return r * math::AngleAxis(degrees, math::kUp);
}
// The straight shot keeps the shooter's rotation exactly.
quat Turned(const quat& r, float degrees) { return degrees == 0 ? r : Yaw(r, degrees); }
}  // namespace

std::vector<float> EnnemyController::VolleyYaws(int count, float pairSpread) {
    switch (count) {
        case 1: return {0};
        case 2: return {-pairSpread, pairSpread};
        case 3: return {0, -20, 20};
        default: return {};
    }
}

Routine EnnemyController::LaunchMissile() {
    isAttacking = true;
    if (anim) anim->SetBool("Attack", true);
    if (!firstAttackWithoutWait)
        co_await WaitForSeconds(kGunWindUp);
    else
        firstAttackWithoutWait = false;
    if (muzzleFlash) muzzleFlash->Play();
    RecoilPunch();
    const quat r = GetTransform().Rotation();
    const float spread = nbrMissileShootSameTime == 2 && isBossFollowMissile
                             ? static_cast<float>(Random::Range(kBossSpreadMin, kBossSpreadMax))
                             : kPairSpread;
    std::vector<Missile*> volley;
    for (float yaw : VolleyYaws(nbrMissileShootSameTime, spread)) volley.push_back(Spawn(Turned(r, yaw)));
    for (Missile* m : volley)
        if (auto* homing = dynamic_cast<FollowerMissile*>(m)) homing->targetToFollow = target;
    co_await WaitForSeconds(0.5f);
    isAttacking = false;
    lastTimeAttack = Now();
    if (anim) anim->SetBool("Attack", false);
}

Routine EnnemyController::LaunchShuriken() {
    isAttacking = true;
    if (anim) anim->Play("Attack");
    if (!firstAttackWithoutWait)
        co_await WaitForSeconds(timeLaunch);
    else
        firstAttackWithoutWait = false;
    const quat r = GetTransform().Rotation();
    std::vector<Missile*> volley;
    for (float yaw : VolleyYaws(nbrMissileShootSameTime)) volley.push_back(Spawn(Turned(r, yaw)));
    for (Missile* m : volley)
        if (auto* shuriken = dynamic_cast<BouncyMissile*>(m))
            shuriken->initialVelocity = shuriken->GetTransform().Forward() * shuriken->minVelocity;
    if (nbrMissileShootSameTime >= 1 && nbrMissileShootSameTime <= 3) {
        if (muzzleFlash) muzzleFlash->Play();
        RecoilPunch();
    }
    lastTimeAttack = Now();
    isAttacking = false;
}

Routine EnnemyController::LaunchFire() {
    isAttacking = true;
    canInstantiateFireFloor = false;
    if (anim) anim->SetBool("Attack", true);
    if (!firstAttackWithoutWait)
        co_await WaitForSeconds(0.75f);
    else
        firstAttackWithoutWait = false;
    if (muzzleFlash) muzzleFlash->Play();
    co_await WaitForSeconds(0.2f);
    canInstantiateFireFloor = true;
    Transform& self = GetTransform();
    const quat r = self.Rotation();
    const quat rotationIni = Yaw(r, directionTurnFireFirst);
    const quat rotationFinal = Yaw(r, -directionTurnFireFirst);
    const quat iniRotate = r;
    // The sweep: one way over timeTurnFireFirst, then back past the start over twice as long.
    struct Leg {
        quat from, to;
        float waitTime;
    };
    const Leg legs[2] = {{iniRotate, rotationIni, timeTurnFireFirst},
                         {rotationIni, rotationFinal, 2 * timeTurnFireFirst}};
    for (const Leg& leg : legs) {
        float elapsedTime = 0;
        while (elapsedTime < leg.waitTime) {
            self.SetRotation(math::Lerp(leg.from, leg.to, elapsedTime / leg.waitTime));
            elapsedTime += GetWorld().time.deltaTime;
            co_await NextFrame{};
        }
        self.SetRotation(leg.to);
    }
    if (muzzleFlash) muzzleFlash->Stop();
    RecoilPunch();
    canInstantiateFireFloor = false;
    if (anim) anim->SetBool("Attack", false);
    co_await WaitForSeconds(0.5f);
    if (anim) anim->SetBool("Taunt", true);
    co_await WaitForSecondsRealtime(1.5f);
    if (anim) anim->SetBool("Taunt", false);
    isAttacking = false;
    lastTimeAttack = Now();
}

Routine EnnemyController::ThrowObject() {
    isAttacking = true;
    if (anim) anim->SetBool("Attack", true);
    co_await WaitForSeconds(1);
    if (Entity* m = throwMesh.Get()) m->SetActive(true);
    co_await WaitForSeconds(1.5f);
    Spawn(GetTransform().Rotation());
    if (anim) anim->SetBool("Attack", false);
    if (Entity* m = throwMesh.Get()) m->SetActive(false);
    co_await WaitForSeconds(1);
    isAttacking = false;
    lastTimeAttack = Now();
}

// ---------------------------------------------------------------- limb slicer

void EnnemyController::RemoveLimbSlicer() {
    Entity* self = GetEntity();
    World& world = GetWorld();
    if (auto* sliceable = self->GetComponent<LimbSliceable>()) world.Destroy(sliceable);
    for (LimbPart* part : self->GetComponentsInChildren<LimbPart>(true)) world.Destroy(part);
    if (auto* ragdoll = self->GetComponent<LimbRagdoll>()) world.Destroy(ragdoll);
}

}  // namespace game
