/*
 * Runs the robot boss as a per-frame check plus one coroutine. Once the level has started, Update
 * looks for a living player in detection range, then calls Turn and UpdateGunEnnemy, which either
 * walks or starts LaunchMissile. The frame loop and the coroutine share isAttacking and
 * lastTimeAttack: LaunchMissile sets them, UpdateGunEnnemy reads them to space the volleys. Die
 * stops the coroutine first, then leaves the wreck and the loose weapon in the world before the
 * robot's entity is destroyed.
 */
#include "game/enemies/RobotController.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/PlayerController.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(RobotController);

namespace {
// Layer given to the dropped weapon; the wreck's pieces keep the layers of their template.
constexpr int kDebrisLayer = 13;
}

void RobotController::Fields(FieldVisitor& v) {
    v("gm", gm);
    v("anim", anim);
    v("missileShoot", missileShoot);
    v("timeBetweenAttack", timeBetweenAttack);
    v("lastTimeAttack", lastTimeAttack);
    v("timeBeforeLaunchProj", timeBeforeLaunchProj);
    v("timeToCompleteAttack", timeToCompleteAttack);
    v("rangeDetectPlayer", rangeDetectPlayer);
    v("nbrMissileShootSameTime", nbrMissileShootSameTime);
    v("speedRotation", speedRotation);
    v("speedMovement", speedMovement);
    v("isDie", isDie);
    v("launchProj", launchProj);
    v("launchProj2", launchProj2);
    v("muzzleFlash", muzzleFlash);
    v("muzzleFlash2", muzzleFlash2);
    v("weaponMesh", weaponMesh);
    v("isAttacking", isAttacking);
    v("rangeToShoot", rangeToShoot);
    v("attackInstantly", attackInstantly);
    v("firstAttackWithoutWait", firstAttackWithoutWait);
    v("objectInstantiateWhenDie", objectInstantiateWhenDie);
    v("hideWeaponWhenLaunch", hideWeaponWhenLaunch);
}

float RobotController::Now() const { return static_cast<float>(GetWorld().time.time); }

// Gives 0 when there is no player, which would pass as within range, so callers check for a player
// first, as Update does.
float RobotController::DistanceToPlayer() const {
    const GameState* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    return p ? glm::distance(GetTransform().Position(), p->GetTransform().Position()) : 0.f;
}

void RobotController::SetTaunt(bool on) {
    if (anim) anim->SetBool("Taunt", on);
}

void RobotController::Start() { gm = GetWorld().FindObjectOfType<GameState>(); }

void RobotController::Update() {
    GameState* g = gm.Get();
    if (!g || !g->gameStart) {
        // The attack clock follows the time until the level starts. With timeBetweenAttack 3 and a
        // start at second 10, the first volley begins after second 13. With attackInstantly the
        // clock is left alone, so the wait may already be over at the start.
        if (!attackInstantly) lastTimeAttack = Now();
        return;
    }
    if (isDie) return;
    if (anim) anim->SetFloat("Speed", GetWorld().time.timeScale);
    PlayerController* player = g->currentPlayer.Get();
    if (player && !player->isDie && DistanceToPlayer() < rangeDetectPlayer) {
        Turn(GetWorld().time.deltaTime);
        UpdateGunEnnemy();
    } else if (anim && anim->GetBool("run")) {
        anim->SetBool("run", false);
    }
}

// Needs gm and its current player to exist; Update has checked both. The turn covers a share of
// the remaining angle, so it slows as the robot comes to face the player.
void RobotController::Turn(float dt) {
    Transform& self = GetTransform();
    const vec3 pos = self.Position();
    const vec3 at = gm->currentPlayer->GetTransform().Position();
    // Level ground: stay upright; a player on another floor makes the robot pitch toward it.
    vec3 aim(at.x, pos.y, at.z);
    if (std::abs(pos.y - at.y) > 2) aim = at;
    const vec3 direction = aim - pos;
    // With the player at the same spot there is no direction to look along, so the rotation is
    // kept.
    if (glm::dot(direction, direction) < 1e-12f) return;
    self.SetRotation(math::Slerp(self.Rotation(), math::LookRotation(direction), dt * speedRotation));
}

void RobotController::UpdateGunEnnemy() {
    const float d = DistanceToPlayer();
    if (d <= rangeToShoot) {
        // The range test governs the start of a volley, not its course: if the player steps out of
        // range during one, the robot walks after it while the coroutine goes on.
        if (Now() > lastTimeAttack + timeBetweenAttack && !isAttacking) StartCoroutine(LaunchMissile());
        if (anim && anim->GetBool("run")) anim->SetBool("run", false);
        return;
    }
    if (anim && !anim->GetBool("run")) anim->SetBool("run", true);
    Transform& self = GetTransform();
    // The height difference is part of this direction, so the robot also climbs or sinks toward a
    // player at another height. The vector is in world axes, hence Space::World below.
    const vec3 toward = math::Normalized(gm->currentPlayer->GetTransform().Position() - self.Position());
    self.Translate(toward * speedMovement * GetWorld().time.deltaTime, Space::World);
}

// Counts other than 1, 2 and 3 give an empty list, and the launcher then fires nothing.
std::vector<float> RobotController::VolleyYaws(int count) {
    switch (count) {
        case 3: return {0, -20, 20};
        case 2: return {-10, 10};
        case 1: return {0};
        default: return {};
    }
}

void RobotController::SpawnVolley(Entity* launcher) {
    const Template* tpl = missileShoot.Get();
    if (!launcher || !tpl) return;
    GameState* g = gm.Get();
    Entity* player = g && g->currentPlayer ? g->currentPlayer->GetEntity() : nullptr;
    for (float yaw : VolleyYaws(nbrMissileShootSameTime)) {
        // Multiplying on the right turns the missile about the robot's own up axis, so the fan
        // tilts along with a robot that is pitched toward another floor.
        const quat r = GetTransform().Rotation() * math::AngleAxis(yaw, math::kUp);
        Entity* e = GetWorld().Instantiate(tpl, launcher->transform.Position(), r);
        // Missiles without a FollowerMissile get no target and keep just the heading they were
        // spawned with.
        if (auto* homing = e ? e->GetComponent<FollowerMissile>() : nullptr) homing->targetToFollow = player;
    }
}

Routine RobotController::LaunchMissile() {
    // Raised before the first wait, so that UpdateGunEnnemy does not start a second volley during
    // this one.
    isAttacking = true;
    if (anim) anim->SetBool("attacking", true);
    // Skipping the wind-up works for one volley: the flag is cleared here and later volleys wait.
    if (!firstAttackWithoutWait)
        co_await WaitForSeconds(timeBeforeLaunchProj);
    else
        firstAttackWithoutWait = false;
    Entity* weapon = weaponMesh.Get();
    if (hideWeaponWhenLaunch && weapon) weapon->SetActive(false);
    if (muzzleFlash2) muzzleFlash2->Play();
    if (muzzleFlash) muzzleFlash->Play();
    for (Entity* launcher : {launchProj.Get(), launchProj2.Get()})
        if (Entity* holder = launcher ? launcher->Parent() : nullptr) Tween::PunchScale(holder, vec3(0.1f), 1);
    // Each launcher fires the full count, so nbrMissileShootSameTime 3 with two launchers makes
    // six missiles.
    SpawnVolley(launchProj.Get());
    if (launchProj2) SpawnVolley(launchProj2.Get());
    co_await WaitForSeconds(timeToCompleteAttack);
    if (anim) anim->SetBool("attacking", false);
    // The interval runs from the end of the recovery. With wind-up 0.5, recovery 1 and interval 2,
    // a volley begun at second 10 fires at 10.5 and ends at 11.5, and the next begins after 13.5.
    lastTimeAttack = Now();
    isAttacking = false;
    if (hideWeaponWhenLaunch)
        if (Entity* w = weaponMesh.Get()) w->SetActive(true);
}

void RobotController::Die() {
    // Several of the robot's colliders can meet the blade in one step: it dies once.
    if (isDie) return;
    // A volley in its wind-up fires nothing: the routine would otherwise resume later this frame,
    // before the robot's removal at its end.
    StopAllCoroutines();
    // Both steps come before Destroy: the wreck copies the robot's transform, and the weapon must
    // have left the robot's hierarchy by the time the robot is removed.
    Wreck();
    DropWeapon();
    if (GameState* g = gm.Get())
        if (GameUi* ui = g->uiManager.Get()) ui->PlayBonus();
    isDie = true;
    GetWorld().Destroy(GetEntity());
}

void RobotController::Wreck() {
    const Template* tpl = objectInstantiateWhenDie.Get();
    if (!tpl) return;
    const Transform& self = GetTransform();
    Entity* wreck = GetWorld().Instantiate(tpl, self.Position(), self.Rotation());
    if (!wreck) return;
    // Instantiate is given just a position and a rotation, so the robot's scale is copied
    // separately.
    wreck->transform.SetLocalScale(self.LocalScale());
    // The whole tree is listed before anything is detached, because SetParent changes the child
    // lists that the recursion walks through.
    std::vector<Ref<Entity>> pieces;
    auto collect = [&](auto&& self_, Entity& e) -> void {
        pieces.emplace_back(&e);
        for (const auto& child : e.Children()) self_(self_, *child);
    };
    collect(collect, *wreck);
    for (const Ref<Entity>& ref : pieces) {
        Entity* piece = ref.Get();
        if (!piece) continue;
        // The wreck's root is in the list too, so nested pieces all end up without a parent and
        // can fly apart independently.
        piece->SetParent(nullptr);
        if (auto* rb = piece->GetComponent<Rigidbody>()) {
            const vec3 spin(static_cast<float>(Random::Range(-360, 360)), static_cast<float>(Random::Range(-360, 360)),
                            static_cast<float>(Random::Range(-360, 360)));
            rb->AddTorque(spin, ForceMode::Impulse);
        }
    }
}

void RobotController::DropWeapon() {
    Entity* weapon = weaponMesh.Get();
    if (!weapon) return;
    // A weapon hidden mid-volley drops all the same; one that already has a body keeps it.
    weapon->SetActive(true);
    WeaponFollowPosAndRot::MakeLooseDebris(*weapon, 0.01f, false);
    weapon->SetLayer(kDebrisLayer);
    weapon->SetParent(nullptr);
}

}  // namespace game
