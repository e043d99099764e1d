/*
 * Runs an enemy's attacks from per-frame steps and coroutines, reading the fields of the concrete
 * enemy through Self. FindTarget comes first, since it stores the game manager and the target the
 * rest depends on. Each frame Engage decides whether the enemy may act and turns it; UpdateVariant
 * is valid only after Engage returned true, because the moves dereference the target unchecked.
 * Ranged steps start a coroutine, melee steps move the entity directly. lastTimeAttack and
 * isAttacking are the shared state that spaces attacks and keeps the ranged routines from
 * overlapping.
 */
#include "game/enemies/AttackSteps.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/Tween.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/Hostage.h"
#include "game/player/PlayerController.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

namespace {
constexpr int kDebrisLayer = 13;

// The turn is multiplied on the right, so it is about the shooter's own up axis: an enemy pitched
// toward another floor fans its shots in its tilted plane.
quat Yaw(const quat& r, float degrees) {
    return r * math::AngleAxis(degrees, math::kUp);
}
// The straight shot keeps the shooter's rotation exactly.
quat Turned(const quat& r, float degrees) {
    return degrees == 0 ? r : Yaw(r, degrees);
}
}  // namespace

// A pair spread of 10 gives -10 and 10 for two shots; three shots ignore it. Other counts give an
// empty list, so the attack runs its course without spawning anything.
std::vector<float> AttackTimings::VolleyYaws(int count, float pairSpread) {
    switch (count) {
        case 1:
            return {0};
        case 2:
            return {-pairSpread, pairSpread};
        case 3:
            return {0, -20, 20};
        default:
            return {};
    }
}

template <class Self>
float AttackSteps<Self>::Now() const {
    return static_cast<float>(GetWorld().time.time);
}

template <class Self>
bool AttackSteps<Self>::AttackTimerElapsed() const {
    const Self& s = Me();
    // The comparison is strict: with a last attack at 12 and an interval of 3, the next is due
    // just after 15.
    return Now() > s.lastTimeAttack + s.timeBetweenAttack;
}

template <class Self>
float AttackSteps<Self>::DistanceToTarget() const {
    Entity* t = Me().target.Get();
    // No target reads as distance 0, which would pass for being in reach, so Engage checks the
    // target before it asks.
    return t ? glm::distance(GetTransform().Position(), t->transform.Position()) : 0.f;
}

template <class Self>
float AttackSteps<Self>::ShotWindUp() const {
    const Self& s = Me();
    if (!s.gunEnnemy && !s.shurikenMode && !s.flammeEnnemy) return 0;
    if (s.firstAttackWithoutWait) return 0;
    if (s.gunEnnemy) return kGunWindUp;
    return s.shurikenMode ? s.timeLaunch : kFireWindUp;
}

// ---------------------------------------------------------------- frame

template <class Self>
void AttackSteps<Self>::FindTarget() {
    Self& s = Me();
    s.gm = GetWorld().template FindObjectOfType<GameState>();
    // A hostage takes precedence over the player. With neither present the target keeps its
    // earlier value.
    if (Hostage* h = s.hostage.Get())
        s.target = h->GetEntity();
    else if (GameState* g = s.gm.Get(); g && g->currentPlayer)
        s.target = g->currentPlayer->GetEntity();
    if (s.firstAttackWithoutWait && s.anim) s.anim->SetBool("Attack", true);
    // Backdating makes the first attack due at once for intervals under 50: at time 2 it stores
    // -48, and with an interval of 3 the test is 2 > -45. While the level waits, Engage overwrites
    // this unless attackInstantly is set.
    if (s.shootInstantly) s.lastTimeAttack = Now() - 50;
    // The ninja's dash multiplies this stored speed, not the current one, so retriggering does not
    // compound: from 4 it gives 8 each time, never 16.
    s.initialSpeed = s.speedRun;
}

template <class Self>
bool AttackSteps<Self>::Engage() {
    Self& s = Me();
    GameState* g = s.gm.Get();
    if (!g || !g->gameStart) {
        // Waiting for the level: the attack timer starts when the level does.
        if (!s.attackInstantly) s.lastTimeAttack = Now();
        return false;
    }
    Entity* t = s.target.Get();
    if (s.isDie || !t) return false;
    const float d = DistanceToTarget();
    PlayerController* player = g->currentPlayer.Get();
    const bool playerAlive = player && !player->isDie;
    // A hostage keeps the enemy engaged even when the player is dead.
    const bool engaged = d < s.rangeDetectPlayer && (playerAlive || s.hostage);
    if (!engaged) {
        // An enemy that loses its target's range would otherwise keep its run animation while
        // standing still.
        if (!s.gunEnnemy && (s.swordEnnemy || s.ninjaEnnemy || s.spinEnnemy) && s.anim &&
            s.anim->GetBool("run"))
            s.anim->SetBool("run", false);
        return false;
    }
    const float dt = GetWorld().time.deltaTime;
    if (s.spinEnnemy)
        GetTransform().Rotate(s.dirr * dt * s.speeddT, Space::World);
    else if (s.flammeEnnemy && s.isAttacking)
        DropFireFloor();  // the fire routine turns the enemy itself
    else
        TurnTowardTarget(dt);
    return true;
}

template <class Self>
bool AttackSteps<Self>::UpdateVariant() {
    // The order is a priority: the first flag set wins, so an enemy flagged both gun and sword
    // acts as a gun.
    const Self& s = Me();
    if (s.gunEnnemy)
        UpdateGunEnnemy();
    else if (s.swordEnnemy)
        UpdateSwordEnnemy();
    else if (s.shurikenMode)
        UpdateShurikenEnnemy();
    else if (s.ninjaEnnemy)
        UpdateNinjaEnnemy();
    else if (s.spinEnnemy)
        UpdateSpinEnnemy();
    else if (s.flammeEnnemy)
        UpdateFlammeEnnemy();
    else
        return false;
    return true;
}

template <class Self>
void AttackSteps<Self>::TurnTowardTarget(float dt) {
    Transform& self = GetTransform();
    const vec3 pos = self.Position();
    const vec3 targetPos = Me().target->transform.Position();
    // Level ground: stay upright. A target on another floor makes the enemy pitch toward it.
    vec3 aim(targetPos.x, pos.y, targetPos.z);
    // A height gap of 1.5 keeps the aim level; a gap of 3 uses the target's real height.
    if (std::abs(pos.y - targetPos.y) > 2) aim = targetPos;
    const vec3 direction = aim - pos;
    // Directly on top of the target there is no direction to look along, so the rotation is left
    // alone.
    if (glm::dot(direction, direction) < 1e-12f) return;
    // The step is a share of the remaining angle: speedRotation 5 at a dt of 0.02 covers a tenth
    // of it, so the turn slows as it closes in.
    self.SetRotation(math::Slerp(self.Rotation(), math::LookRotation(direction), dt * Me().speedRotation));
}

template <class Self>
void AttackSteps<Self>::DropFireFloor() {
    Self& s = Me();
    ParticleSystem* flame = s.muzzleFlash.Get();
    if (!flame) return;
    const Transform& ft = flame->GetTransform();
    // A negative result means the name was not found; layer 0 then stands in so that the mask
    // stays valid.
    const int defaultLayer = ProjectSettings::Get().LayerFromName("Default");
    RaycastHit hit;
    if (!Physics::Raycast(ft.Position(), ft.Forward(), hit, 20,
                          LayerMask::Layer(defaultLayer < 0 ? 0 : defaultLayer),
                          QueryTriggerInteraction::Ignore))
        return;
    // Engage calls this throughout the fire attack, so the flag that LaunchFire opens for the
    // sweep is what limits where patches appear; the interval limits how many.
    if (Now() <= s.lastTimeInstantiateFire + s.timeBetweenInstantiateFire || !s.canInstantiateFireFloor)
        return;
    const Template* patch = s.fireFXShoot.Get();
    if (!patch || !patch->Root()) return;
    GetWorld().Instantiate(patch, hit.point + vec3(0, 0.1f, 0), patch->Root()->transform.Rotation());
    // Reached only when a patch was spawned, so a miss does not use up the interval.
    s.lastTimeInstantiateFire = Now();
}

template <class Self>
void AttackSteps<Self>::MoveTowardTarget(float dt) {
    Transform& self = GetTransform();
    // Follows the line to the target, height included, rather than the facing: a spinning top's
    // forward axis turns constantly and would lead it in circles.
    const vec3 toward = math::Normalized(Me().target->transform.Position() - self.Position());
    self.Translate(toward * Me().speedRun * dt, Space::World);
}

// ---------------------------------------------------------------- variants

template <class Self>
void AttackSteps<Self>::UpdateGunEnnemy() {
    // The timer is restarted only when the routine ends, so it stays elapsed during the attack;
    // isAttacking is what stops a new routine from starting every frame.
    if (AttackTimerElapsed() && !Me().isAttacking) this->StartCoroutine(LaunchMissile());
}

template <class Self>
void AttackSteps<Self>::UpdateShurikenEnnemy() {
    if (AttackTimerElapsed() && !Me().isAttacking) this->StartCoroutine(LaunchShuriken());
}

template <class Self>
void AttackSteps<Self>::UpdateFlammeEnnemy() {
    if (AttackTimerElapsed() && !Me().isAttacking) this->StartCoroutine(LaunchFire());
}

template <class Self>
void AttackSteps<Self>::UpdateSwordEnnemy() {
    Self& s = Me();
    Animator* a = s.anim.Get();
    const float d = DistanceToTarget();
    if (d <= kSwordReach) {
        if (a && a->GetBool("run")) a->SetBool("run", false);
        if (AttackTimerElapsed()) {
            if (a) a->Play(kStrikeState);
            // The interval runs from the start of the strike, not from the end of its clip.
            s.lastTimeAttack = Now();
        }
        return;
    }
    if (a && !a->GetBool("run")) a->SetBool("run", true);
    if (a) a->SetFloat("Speed", GetWorld().time.timeScale);
    Transform& self = GetTransform();
    // Runs along its facing, so it reaches the target only because Engage keeps turning it, and it
    // curves while that turn catches up.
    self.Translate(self.Forward() * s.speedRun * GetWorld().time.deltaTime, Space::World);
}

template <class Self>
void AttackSteps<Self>::UpdateSpinEnnemy() {
    Animator* a = Me().anim.Get();
    if (DistanceToTarget() > kSwordReach) {
        if (a && !a->GetBool("run")) a->SetBool("run", true);
        if (a) a->SetFloat("Speed", GetWorld().time.timeScale);
    } else if (a && a->GetBool("run")) {
        a->SetBool("run", false);
    }
    // The top keeps pressing into its target.
    MoveTowardTarget(GetWorld().time.deltaTime);
}

template <class Self>
void AttackSteps<Self>::UpdateNinjaEnnemy() {
    Self& s = Me();
    Animator* a = s.anim.Get();
    if (DistanceToTarget() > kNinjaDashRange) {
        // An attack value above 0 marks a dash in progress, so the speed is restored once on
        // leaving the range.
        if (a && a->GetInteger("attack") > 0) {
            a->SetInteger("attack", 0);
            s.speedRun = s.initialSpeed;
        }
        if (a && !a->GetBool("run")) a->SetBool("run", true);
        if (a) a->SetFloat("Speed", GetWorld().time.timeScale);
    } else if (AttackTimerElapsed()) {
        // The dash lasts until the target is out of reach again.
        s.speedRun = s.initialSpeed * kNinjaDashSpeedFactor;
        if (a) a->SetInteger("attack", 1);
        s.lastTimeAttack = Now();
    }
    MoveTowardTarget(GetWorld().time.deltaTime);
}

// ---------------------------------------------------------------- weapon

template <class Self>
void AttackSteps<Self>::FallWeapon() {
    Self& s = Me();
    // Parts get a new box collider on each pass, so a second run would stack them; the flag set at
    // the end prevents that.
    if (s.weaponIsFall) return;
    if (Entity* weapon = s.weaponMesh.Get()) {
        WeaponFollowPosAndRot::MakeLooseDebris(*weapon, 0.01f, false);
        weapon->SetLayer(kDebrisLayer);
        weapon->SetParent(nullptr);
    }
    for (const Ref<Entity>& ref : s.objectsToFall) {
        Entity* part = ref.Get();
        if (!part) continue;
        part->SetLayer(kDebrisLayer);
        // A part that already has a body keeps it.
        if (!part->GetComponent<Rigidbody>()) part->AddComponent<Rigidbody>();
        auto* box = part->AddComponent<BoxCollider>();
        // A new box wraps the part's mesh, as a collider added in the editor would.
        if (auto* filter = part->GetComponent<MeshFilter>(); filter && filter->GetMesh()) {
            box->center = filter->GetMesh()->GetBounds().center;
            box->size = filter->GetMesh()->GetBounds().Size();
        }
        part->SetParent(nullptr);
    }
    s.weaponIsFall = true;
}

// ---------------------------------------------------------------- attacks

template <class Self>
void AttackSteps<Self>::RecoilPunch() {
    Entity* muzzle = Me().launchProj.Get();
    // The punch goes to the muzzle's parent; without a muzzle or a parent there is simply no
    // recoil.
    if (Entity* holder = muzzle ? muzzle->Parent() : nullptr) Tween::PunchScale(holder, vec3(0.5f), 1);
}

template <class Self>
Routine AttackSteps<Self>::LaunchMissile() {
    Self& s = Me();
    // Set before the first wait, so the next frame step already sees the attack running.
    s.isAttacking = true;
    if (s.anim) s.anim->SetBool("Attack", true);
    // Skipping the wind-up is a one-time matter: the flag is cleared here and later attacks wait.
    if (!s.firstAttackWithoutWait)
        co_await WaitForSeconds(kGunWindUp);
    else
        s.firstAttackWithoutWait = false;
    if (s.muzzleFlash) s.muzzleFlash->Play();
    RecoilPunch();
    // Read after the wind-up, during which Engage goes on turning the enemy, so the volley leaves
    // along the facing at the moment of firing.
    const quat r = GetTransform().Rotation();
    const float spread = s.nbrMissileShootSameTime == 2 && s.isBossFollowMissile
                             ? static_cast<float>(Random::Range(kBossSpreadMin, kBossSpreadMax))
                             : kPairSpread;
    std::vector<Missile*> volley;
    for (float yaw : VolleyYaws(s.nbrMissileShootSameTime, spread)) volley.push_back(s.Spawn(Turned(r, yaw)));
    // The cast filters the volley: projectiles that do not home, and null results, are passed
    // over.
    for (Missile* m : volley)
        if (auto* homing = dynamic_cast<FollowerMissile*>(m)) homing->targetToFollow = s.target;
    co_await WaitForSeconds(kGunRecovery);
    s.isAttacking = false;
    // The interval counts from the end of the recovery: with timeBetweenAttack at 2, a regular
    // cycle lasts about 0.75 + 0.5 + 2 = 3.25 seconds.
    s.lastTimeAttack = Now();
    if (s.anim) s.anim->SetBool("Attack", false);
}

template <class Self>
Routine AttackSteps<Self>::LaunchShuriken() {
    Self& s = Me();
    s.isAttacking = true;
    // The state is played directly instead of through the bool, so there is nothing to reset at
    // the end.
    if (s.anim) s.anim->Play("Attack");
    if (!s.firstAttackWithoutWait)
        co_await WaitForSeconds(s.timeLaunch);
    else
        s.firstAttackWithoutWait = false;
    const quat r = GetTransform().Rotation();
    std::vector<Missile*> volley;
    for (float yaw : VolleyYaws(s.nbrMissileShootSameTime)) volley.push_back(s.Spawn(Turned(r, yaw)));
    // Each velocity follows the projectile's own forward axis, which carries its yaw, so the fan
    // of the volley is kept in flight.
    for (Missile* m : volley)
        if (auto* shuriken = dynamic_cast<BouncyMissile*>(m))
            shuriken->initialVelocity = shuriken->GetTransform().Forward() * shuriken->minVelocity;
    // These are the counts for which VolleyYaws returns shots, so an empty volley shows no flash
    // or recoil.
    if (s.nbrMissileShootSameTime >= 1 && s.nbrMissileShootSameTime <= 3) {
        if (s.muzzleFlash) s.muzzleFlash->Play();
        RecoilPunch();
    }
    s.lastTimeAttack = Now();
    s.isAttacking = false;
}

template <class Self>
Routine AttackSteps<Self>::LaunchFire() {
    Self& s = Me();
    s.isAttacking = true;
    // Must be closed before the first wait, because Engage tries to drop ground fire as soon as
    // isAttacking is set.
    s.canInstantiateFireFloor = false;
    if (s.anim) s.anim->SetBool("Attack", true);
    if (!s.firstAttackWithoutWait)
        co_await WaitForSeconds(kFireWindUp);
    else
        s.firstAttackWithoutWait = false;
    if (s.muzzleFlash) s.muzzleFlash->Play();
    co_await WaitForSeconds(kFireCatch);
    s.canInstantiateFireFloor = true;
    Transform& self = GetTransform();
    // Both ends of the sweep are measured from this one rotation, so the target's later movement
    // does not bend it.
    const quat r = self.Rotation();
    const quat rotationIni = Yaw(r, s.directionTurnFireFirst);
    const quat rotationFinal = Yaw(r, -s.directionTurnFireFirst);
    const quat iniRotate = r;
    // The sweep: one way over timeTurnFireFirst, then back past the start over twice as long.
    struct Leg {
        quat from, to;
        float waitTime;
    };
    // With a turn of 40 and a time of 1, the first leg covers 40 degrees in 1 second and the
    // second 80 degrees in 2, so the pace stays the same.
    const Leg legs[2] = {{iniRotate, rotationIni, s.timeTurnFireFirst},
                         {rotationIni, rotationFinal, 2 * s.timeTurnFireFirst}};
    for (const Leg& leg : legs) {
        float elapsedTime = 0;
        // A leg time of zero skips the loop, and with it the division; the rotation then jumps
        // straight to the leg's end.
        while (elapsedTime < leg.waitTime) {
            self.SetRotation(math::Lerp(leg.from, leg.to, elapsedTime / leg.waitTime));
            elapsedTime += GetWorld().time.deltaTime;
            co_await NextFrame{};
        }
        // The loop leaves without applying a fraction of 1, so the end is set exactly and the next
        // leg starts without a jump.
        self.SetRotation(leg.to);
    }
    if (s.muzzleFlash) s.muzzleFlash->Stop();
    RecoilPunch();
    // isAttacking stays true through the recovery and the taunt, so ground fire has to be shut off
    // separately here.
    s.canInstantiateFireFloor = false;
    if (s.anim) s.anim->SetBool("Attack", false);
    co_await WaitForSeconds(kFireRecovery);
    if (s.anim) s.anim->SetBool("Taunt", true);
    // Counted in real time, so slow motion does not stretch the taunt.
    co_await WaitForSecondsRealtime(kFireTaunt);
    if (s.anim) s.anim->SetBool("Taunt", false);
    // Held until now so that Engage does not turn the enemy toward its target during the taunt.
    s.isAttacking = false;
    s.lastTimeAttack = Now();
}

// The member bodies exist only in this source file, so each enemy class using the template needs
// its instantiation here or its calls will not link.
template class AttackSteps<EnnemyController>;
template class AttackSteps<BilletEnnemy>;

}  // namespace game
