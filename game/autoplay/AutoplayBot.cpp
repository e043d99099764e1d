#include "game/autoplay/AutoplayBot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/core/ProjectSettings.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/autoplay/GroundRoute.h"
#include "game/stage/GameDate.h"
#include "game/core/GameManager.h"
#include "engine/physics/SphereCollider.h"
#include "game/enemies/BallThrower.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/enemies/EnnemyController.h"
#include "game/enemies/RobotController.h"
#include "game/level/ButtonActivate.h"
#include "game/level/ExchageCodeArea.h"
#include "game/level/ExchageCodePlayer.h"
#include "game/level/LevelManager.h"
#include "game/level/FinishLine.h"
#include "game/level/FireFloor.h"
#include "game/level/Hostage.h"
#include "game/level/Trap.h"
#include "game/enemies/TankMovement.h"
#include "game/enemies/TrapThrowMissile.h"
#include "game/player/PlayerController.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "game/progress/DateManager.h"
#include "game/projectiles/BounceBall.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "game/ui/UIManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_SYSTEM(AutoplayBot, -200);

namespace {
// The bot sits above the game: the game does not know it, so it reads --autoplay itself.
const bool kAutoplayBoot = [] {
    AddBootHook([](const Options& options) { AutoplayBot::Enable(options.autoplay, options.autoplayStay); });
    return true;
}();
}  // namespace

namespace {
bool gEnabled = false;
bool gStay = false;
std::optional<AutoplayBot::Outcome> gLastOutcome;
// Every this many frames the thumb comes off the stick for one frame, as a player's does.
constexpr long kPlanEvery = 45;
// Frames let run after the outcome at least; a win is reported only once it has run to its end
// (a boss level's win sequence takes two seconds more), so every "win" has moved the progress on.
constexpr long kSettleFrames = 5;
vec3 Flat(vec3 v) { return {v.x, 0, v.z}; }

// Frames after which a spot found without ground is looked at again.
constexpr long kGroundRecheck = 30;
// A fever pad this close is taken on the way to an enemy farther off, for so many frames at most.
constexpr float kFeverDetour = 6.f;
constexpr long kFeverPatience = 60;
// A player lost this far below the ground's top fell off it.
constexpr float kFallDepth = -1.f;

// On a course, an enemy this close is fought before running on.
constexpr float kCourseFightRange = 9.f;
// Between waves the bot waits within this distance of where it started.
constexpr float kHomeRadius = 2.f;
// A ninja dashes within its dash range (and a little beyond, since the player comes on); its blade
// then runs between these points of its frame (x to its right, y up, z ahead), as the enemy
// animator's dash pose holds it.
constexpr float kDashRange = EnnemyController::kNinjaDashRange + 0.5f;
constexpr vec3 kDashBladeFrom{0.4f, 1.57f, 0.94f};
constexpr vec3 kDashBladeTo{0.4f, 1.36f, 2.12f};
// A fire breather's flame: how far its line is cast (as the breather casts it), where it meets
// the ground when that cannot be read, and the ground a spot of it sets alight.
constexpr float kFlameRay = 20.f;
constexpr float kFlameReach = 4.1f;
constexpr float kFlameSpot = 1.5f;

std::uint64_t Key(const Object& o) { return (std::uint64_t(o.Id().index) << 32) | o.Id().generation; }

// What an enemy launches, read from its projectile template.
template <class E>
const Missile* Launched(const E& e) {
    if (Template* t = e.missileShoot.Get(); t && t->Root()) return t->Root()->GetComponent<Missile>();
    return nullptr;
}

// The enemy's kind, for reports.
const char* Kind(const EnnemyController& e) {
    if (e.gunEnnemy) return "gun";
    if (e.swordEnnemy) return "sword";
    if (e.shurikenMode) return "shuriken";
    if (e.ninjaEnnemy) return "ninja";
    if (e.spinEnnemy) return "spin";
    if (e.flammeEnnemy) return "fire";
    if (e.throwObject) return "throw";
    return "watcher";
}

// The ground cache's key of the quarter-unit cell (x, z).
std::uint64_t GroundCell(int x, int z) {
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z);
}

// A point is standable when ground lies below it, and no wall or pillar stands on it: a still
// collider rising higher than this above the feet is not walked through (crates, barrels and
// fences are lower, and cut; whatever moves, an enemy or a piece, is no wall).
constexpr float kWallHeight = 1.1f;
bool GroundBelow(const vec3& p) {
    RaycastHit hit;
    return Physics::Raycast(p + vec3(0, 4, 0), vec3(0, -1, 0), hit, 6.f, LayerMask::Layer(0),
                            QueryTriggerInteraction::Ignore) &&
           (hit.rigidbody || hit.point.y < p.y + kWallHeight);
}
}  // namespace

AutoplayBot::AutoplayBot(World& world) : world_(world) {}

AutoplayBot::~AutoplayBot() {
    if (gEnabled && !reported_ && frames_ > 0) Report("timeout");
}

void AutoplayBot::Enable(bool on, bool stay) {
    gEnabled = on;
    gStay = stay;
}
bool AutoplayBot::Enabled() { return gEnabled; }
const std::optional<AutoplayBot::Outcome>& AutoplayBot::LastOutcome() { return gLastOutcome; }
void AutoplayBot::ForgetLastOutcome() { gLastOutcome.reset(); }

std::string AutoplayBot::Line(const Outcome& o) {
    nlohmann::ordered_json line = {
        {"level", o.level}, {"result", o.result}, {"frames", o.frames}, {"kills", o.kills}, {"coins", o.coins}};
    if (!o.cause.empty()) line["cause"] = o.cause;
    return line.dump();
}

namespace {

// A held blade: dangerous wherever it is; it comes along as its enemy turns and runs at the player.
BotThreat BladeThreat(const EnnemyController& e, Entity& weapon, const vec3& player, bool engaged) {
    const Transform& self = e.GetTransform();
    const vec3 at = self.Position();
    const vec3 f = math::Normalized(Flat(self.Forward())), r(f.z, 0, -f.x);
    BotThreat b;
    b.kind = BotThreat::Kind::Blade;
    const vec3 half = weapon.transform.Forward() * (weapon.transform.LossyScale().z / 2);
    b.position = weapon.transform.Position() - half;
    b.tip = weapon.transform.Position() + half;
    b.radius = 0.1f;
    if (engaged && (e.ninjaEnnemy || e.spinEnnemy || e.swordEnnemy)) b.ownerSpeed = e.speedRun;
    if (engaged && !e.spinEnnemy) b.ownerTurn = e.speedRotation;
    if (e.swordEnnemy) {
        b.ownerStopsWithin = EnnemyController::kSwordReach;
        // A runner's blade swings as far ahead as it swings behind: take it at its most forward.
        auto ahead = [&](vec3 p) { return p + f * std::max(0.f, -2 * glm::dot(p - at, f)); };
        b.position = ahead(b.position);
        b.tip = ahead(b.tip);
    }
    // A ninja within range dashes at twice its speed as soon as its timer allows, its blade held
    // straight ahead at chest height (the enemy animator's dash pose).
    if (engaged && e.ninjaEnnemy && glm::distance(at, player) <= kDashRange) {
        b.ownerSpeed = EnnemyController::kNinjaDashSpeedFactor * e.initialSpeed;
        const float k = self.LossyScale().y;
        b.position = at + (r * kDashBladeFrom.x + vec3(0, kDashBladeFrom.y, 0) + f * kDashBladeFrom.z) * k;
        b.tip = at + (r * kDashBladeTo.x + vec3(0, kDashBladeTo.y, 0) + f * kDashBladeTo.z) * k;
    }
    if (e.spinEnnemy) b.spin = std::max(glm::length(Flat(b.position - at)), glm::length(Flat(b.tip - at)));
    b.owned = true;
    b.owner = at;
    b.ownerFacing = self.Forward();
    b.ownerRadius = 0.35f * self.LossyScale().x;
    return b;
}

// A sword runner within its reach of the player stops and strikes as soon as its timer allows:
// its arm comes up level and sweeps the blade across its front (the enemy animator's strike, the
// body turning with it), reaching arm and blade ahead of the shoulder. Each of these blades, at
// its angle of the sweep, counts once the runner stands within striking distance, or at once
// while a strike runs.
constexpr float kStrikeSweep[] = {-100.f, -50.f, 0.f, 50.f, 100.f};

// How long a strike runs: the length of the clip its animator state plays (0 without one).
double StrikeSeconds(const EnnemyController& e) {
    Animator* a = e.anim.Get();
    const AnimatorController* c = a ? a->Controller() : nullptr;
    const int state = c ? c->FindState(EnnemyController::kStrikeState) : -1;
    const int clip = state >= 0 ? c->states[size_t(state)].clip : -1;
    return clip >= 0 ? c->clips[size_t(clip)].length : 0.0;
}

void StrikeThreats(const EnnemyController& e, const Entity& weapon, const BotThreat& blade, double now,
                   BotSituation& s) {
    const auto* follow = weapon.GetComponent<WeaponFollowPosAndRot>();
    const Entity* hand = follow ? follow->target.Get() : nullptr;
    const Entity* shoulder = hand ? hand->Parent() : nullptr;
    if (!shoulder) return;
    const Transform& self = e.GetTransform();
    const vec3 f = math::Normalized(Flat(self.Forward())), r(f.z, 0, -f.x);
    const vec3 pivot = shoulder->transform.Position();
    const float arm = glm::distance(pivot, hand->transform.Position());
    const float length = weapon.transform.LossyScale().z;
    const bool striking = now - double(e.lastTimeAttack) < StrikeSeconds(e);
    for (float angle : kStrikeSweep) {
        const float rad = glm::radians(angle);
        const vec3 dir = f * std::cos(rad) + r * std::sin(rad);
        BotThreat strike = blade;
        strike.position = pivot + dir * arm;
        strike.tip = strike.position + dir * length;
        strike.strikesWithin = striking ? 0.f : EnnemyController::kSwordReach;
        strike.what = blade.what;
        s.threats.push_back(std::move(strike));
    }
}

// What flies: straight, homing, thrown, or bouncing.
BotThreat ProjectileThreat(Missile& m) {
    const Transform& t = m.GetTransform();
    BotThreat threat;
    threat.position = t.Position();
    threat.radius = 0.3f;
    threat.what = m.GetEntity()->Name();
    if (auto* homing = dynamic_cast<FollowerMissile*>(&m)) {
        threat.kind = BotThreat::Kind::Homing;
        threat.velocity = t.Forward() * m.speed;
        threat.turnRate = homing->speedRotation;
        threat.homingAfter = homing->canFollow ? 0.f : homing->waitTimeBeforeFollowMin;
    } else if (dynamic_cast<BouncyMissile*>(&m) || (m.isThrowingObject && m.isFall)) {
        auto* rb = m.GetEntity()->GetComponent<Rigidbody>();
        threat.velocity = rb ? rb->Velocity() : vec3(0);
    } else {
        threat.velocity = (m.isThrowingObject ? m.forwardForThrowingObj : t.Forward()) * m.speed;
    }
    return threat;
}

}  // namespace

template <class E>
std::optional<BotThreat> AutoplayBot::ShotThreat(const E& e, double now, bool engaged) {
    // A shot about to leave: from the gun's muzzle, the shuriken thrower's or the thrower's hand.
    bool throws = false;
    if constexpr (requires { e.throwObject; }) throws = e.throwObject;
    const bool gun = e.gunEnnemy, shuriken = !gun && e.shurikenMode, thrower = !gun && !shuriken && throws;
    if (!gun && !shuriken && !thrower) return std::nullopt;
    double& started = attackStarted_[Key(e)];
    if (!e.isAttacking) started = -1;
    else if (started < 0) started = now;
    if (!engaged) return std::nullopt;
    const float windUp = e.ShotWindUp();
    const double leaves = e.isAttacking ? started + windUp
                                        : std::max(now, double(e.lastTimeAttack + e.timeBetweenAttack)) + windUp;
    if (leaves < now) return std::nullopt;  // already fired: its projectile is in flight
    BotThreat shot;
    shot.kind = BotThreat::Kind::Shot;
    const vec3 at = e.GetTransform().Position();
    Entity* muzzle = e.launchProj.Get();
    shot.position = muzzle ? muzzle->transform.Position() : at + vec3(0, 1.2f, 0);
    shot.owned = true;
    shot.owner = at;
    shot.ownerFacing = e.GetTransform().Forward();
    shot.ownerTurn = e.speedRotation;
    shot.ownerRadius = 0.35f * e.GetTransform().LossyScale().x;
    shot.firesIn = float(leaves - now);
    const Missile* launched = Launched(e);
    if (!launched) return std::nullopt;
    shot.speed = launched->speed;
    // A shuriken leaves at its floor speed, whatever its missile speed says.
    if (auto* bouncy = dynamic_cast<const BouncyMissile*>(launched)) shot.speed = bouncy->minVelocity;
    if (shot.speed <= 0) return std::nullopt;
    if (auto* homing = dynamic_cast<const FollowerMissile*>(launched)) {
        shot.homes = true;
        shot.turnRate = homing->speedRotation;
        shot.homingAfter = homing->waitTimeBeforeFollowMin;
    }
    return shot;
}

template <class E>
std::vector<float> AutoplayBot::VolleySpread(const E& e) {
    // A throw is one object; a gun's volley (or a shuriken thrower's) spreads its projectiles as
    // the attack routine does (a boss's two-missile spread is drawn anew each volley: the middle
    // of its range stands for it).
    if (!e.gunEnnemy && !e.shurikenMode) return {0};
    const bool bossPair = e.gunEnnemy && e.isBossFollowMissile;
    const float bossSpread = (EnnemyController::kBossSpreadMin + EnnemyController::kBossSpreadMax - 1) / 2.f;
    std::vector<float> yaws =
        EnnemyController::VolleyYaws(e.nbrMissileShootSameTime, bossPair ? bossSpread : EnnemyController::kPairSpread);
    if (yaws.empty()) yaws = {0};
    return yaws;
}

BotSituation AutoplayBot::Read(World& world, PlayerController& player) {
    // Nothing below adds, removes or switches entities: one walk serves the whole frame's reading.
    field_.Scan(world);
    BotSituation s;
    s.player = player.GetTransform().Position();
    s.playerSpeed = player.speed;
    s.lastStick = lastStick_;
    // The ground of a level stays where it is: each spot is looked up once, on a grid finer
    // than a step.
    s.standable = [this](const vec3& p) {
        const int x = int(std::floor(p.x * 4)), z = int(std::floor(p.z * 4));
        const std::uint64_t cell = GroundCell(x, z);
        auto it = ground_.find(cell);
        if (it == ground_.end() || (it->second > 0 && frames_ - it->second > kGroundRecheck)) {
            const long seen = GroundBelow(vec3((x + 0.5f) / 4, p.y, (z + 0.5f) / 4)) ? 0 : std::max(1L, frames_);
            it = ground_.insert_or_assign(cell, seen).first;
        }
        return it->second == 0;
    };
    // Known ground only: a cell missing, or a no-ground answer due to be looked at again, is unknown.
    s.groundKnown = [this](const vec3& p) -> std::optional<bool> {
        const auto it = ground_.find(GroundCell(int(std::floor(p.x * 4)), int(std::floor(p.z * 4))));
        if (it == ground_.end() || (it->second > 0 && frames_ - it->second > kGroundRecheck)) return std::nullopt;
        return it->second == 0;
    };
    float closest = std::numeric_limits<float>::max();
    closest_.clear();
    auto near = [&](const vec3& p, const std::string& what) {
        const float d = glm::length(Flat(p - s.player));
        if (d < closest) {
            closest = d;
            closest_ = what;
        }
    };

    float best = std::numeric_limits<float>::max();
    growing_ = false;
    for (EnnemyController* e : field_.Of<EnnemyController>()) {
        if (e->isDie) {
            // A ragdoll's attack runs to its end: the throw or the volley still leaves its hand.
            if (!e->isAttacking) continue;
            if (auto shot = ShotThreat(*e, world.time.time, true)) {
                shot->owned = false;
                shot->ownerTurn = 0;
                shot->what = e->GetEntity()->Name() + " (" + Kind(*e) + ", dead) shot";
                for (float yaw : VolleySpread(*e)) {
                    s.threats.push_back(*shot);
                    s.threats.back().yaw = yaw;
                }
            }
            continue;
        }
        const vec3 at = e->GetTransform().Position();
        float& size = sizes_[Key(*e)];
        const float scale = e->GetTransform().LossyScale().y;
        growing_ = growing_ || std::abs(scale - size) > 1e-4f;
        size = scale;
        const std::string name = e->GetEntity()->Name() + " (" + Kind(*e) + ")";
        near(at, name);
        const float d = glm::length(Flat(at - s.player));
        if (d < best) {
            best = d;
            s.target = at;
            s.hasTarget = true;
        }
        const bool engaged = glm::distance(at, s.player) < e->rangeDetectPlayer;
        Entity* weapon = e->weaponMesh.Get();
        if (weapon && weapon->GetComponent<Collider>()) {
            near(weapon->transform.Position(), name + " weapon");
            BotThreat b = BladeThreat(*e, *weapon, s.player, engaged);
            b.what = name + " weapon";
            if (engaged && e->swordEnnemy) StrikeThreats(*e, *weapon, b, world.time.time, s);
            s.threats.push_back(std::move(b));
        }
        if (auto shot = ShotThreat(*e, world.time.time, engaged)) {
            shot->what = name + " shot";
            for (float yaw : VolleySpread(*e)) {
                s.threats.push_back(*shot);
                s.threats.back().yaw = yaw;
            }
        }
    }
    for (RobotController* r : field_.Of<RobotController>()) {
        if (r->isDie) continue;
        const vec3 at = r->GetTransform().Position();
        near(at, r->GetEntity()->Name() + " (robot)");
        const float d = glm::length(Flat(at - s.player));
        if (d < best) {
            best = d;
            s.target = at;
            s.hasTarget = true;
        }
        ReadRobot(*r, world.time.time, s);
    }
    for (Missile* m : field_.Of<Missile>()) {
        if (dynamic_cast<BouncyMissile*>(m)) continue;  // with its ricochets, below
        s.threats.push_back(ProjectileThreat(*m));
        near(s.threats.back().position, s.threats.back().what);
    }
    const size_t before = s.threats.size();
    ReadSecondFamily(world, s);
    for (size_t i = before; i < s.threats.size(); ++i) near(s.threats[i].position, s.threats[i].what);
    ReadHazards(s);
    ReadHostages(s);
    return s;
}

namespace {
// A robot dies at the first touch of the blade anywhere on its body, which is about this wide
// (times its scale); body contact does nothing to it.
constexpr float kRobotRadius = 0.75f;
// The blade reaches this far from the player's middle (ahead and to the right); a hostage's body
// and a little room come on top.
constexpr float kHostageKeepout = 2.4f;
}  // namespace

void AutoplayBot::ReadRobot(RobotController& r, double now, BotSituation& s) {
    double& started = attackStarted_[Key(r)];
    if (!r.isAttacking) started = -1;
    else if (started < 0) started = now;
    const Transform& self = r.GetTransform();
    const vec3 at = self.Position();
    const float d = glm::distance(at, s.player);
    if (d >= r.rangeDetectPlayer) return;
    const float windUp = r.firstAttackWithoutWait ? 0.f : r.timeBeforeLaunchProj;
    double leaves;
    if (r.isAttacking) {
        leaves = started + windUp;
    } else {
        // It fires once the timer has run out and it stands within range; a player coming on
        // brings it into range sooner, so a little beyond counts.
        if (d > r.rangeToShoot + 3) return;
        leaves = std::max(now, double(r.lastTimeAttack + r.timeBetweenAttack)) + windUp;
    }
    if (leaves < now) return;  // fired: the missiles fly
    const Template* tpl = r.missileShoot.Get();
    const Missile* launched = tpl && tpl->Root() ? tpl->Root()->GetComponent<Missile>() : nullptr;
    if (!launched || launched->speed <= 0) return;
    BotThreat shot;
    shot.kind = BotThreat::Kind::Shot;
    shot.owned = true;
    shot.owner = at;
    shot.ownerFacing = self.Forward();
    shot.ownerTurn = r.speedRotation;
    shot.ownerRadius = kRobotRadius * self.LossyScale().x;
    if (!r.isAttacking && d > r.rangeToShoot)
        shot.ownerVelocity = math::Normalized(Flat(s.player - at)) * r.speedMovement;
    shot.firesIn = float(leaves - now);
    shot.speed = launched->speed;
    if (auto* homing = dynamic_cast<const FollowerMissile*>(launched)) {
        shot.homes = true;
        shot.turnRate = homing->speedRotation;
        shot.homingAfter = homing->waitTimeBeforeFollowMin;
    }
    shot.what = r.GetEntity()->Name() + " (robot) shot";
    for (Entity* launcher : {r.launchProj.Get(), r.launchProj2.Get()}) {
        if (!launcher) continue;
        shot.position = launcher->transform.Position();
        for (float yaw : RobotController::VolleyYaws(r.nbrMissileShootSameTime)) {
            s.threats.push_back(shot);
            s.threats.back().yaw = yaw;
        }
    }
}

void AutoplayBot::ReadHostages(BotSituation& s) {
    for (Hostage* h : field_.Of<Hostage>()) {
        if (h->isDie) continue;
        BotThreat keep;
        keep.kind = BotThreat::Kind::Keepout;
        keep.position = h->GetTransform().Position();
        keep.radius = kHostageKeepout;
        keep.what = h->GetEntity()->Name() + " (hostage)";
        s.threats.push_back(std::move(keep));
    }
}

template <class T>
void AutoplayBot::ReadTurret(const T& t, double now, BotSituation& s) {
    // A turret's attack routine spawns its volley after a wind-up (none for a rifle, none on a
    // first attack without wait) once the player is within its firing range.
    double& started = attackStarted_[Key(t)];
    if (!t.isAttacking) started = -1;
    else if (started < 0) started = now;
    if (t.isDie) return;
    const Transform& self = t.GetTransform();
    const vec3 at = self.Position();
    const float d = glm::distance(at, s.player);
    float range = t.rangeDetectPlayer;
    if constexpr (requires { t.rangeToShoot; }) range = std::min(range, t.rangeToShoot);
    if (d >= t.rangeDetectPlayer || (!t.isAttacking && d > range)) return;
    const float windUp = t.ShotWindUp();
    const double leaves = t.isAttacking ? started + windUp
                                        : std::max(now, double(t.lastTimeAttack + t.timeBetweenAttack)) + windUp;
    if (leaves < now) return;
    Entity* muzzle = t.launchProj.Get();
    const Template* tpl = t.missileShoot.Get();
    if (!muzzle || !tpl || !tpl->Root()) return;
    BotThreat shot;
    shot.kind = BotThreat::Kind::Shot;
    shot.position = muzzle->transform.Position();
    shot.owned = true;
    shot.owner = at;
    shot.ownerFacing = self.Forward();
    shot.ownerTurn = t.speedRotation;
    shot.ownerRadius = 0.5f * std::min(self.LossyScale().x, self.LossyScale().z);
    shot.firesIn = float(leaves - now);
    std::vector<float> spread;
    if (const Missile* m = tpl->Root()->GetComponent<Missile>()) {
        shot.speed = m->speed;
        if (auto* homing = dynamic_cast<const FollowerMissile*>(m)) {
            shot.homes = true;
            shot.turnRate = homing->speedRotation;
            shot.homingAfter = homing->waitTimeBeforeFollowMin;
        }
        spread = EnnemyController::VolleyYaws(t.nbrMissileShootSameTime);
    } else if (tpl->Root()->GetComponent<BounceBall>()) {
        // A ball leaves at the throw's impulse over its mass, and rolls on at about that.
        float force = 0;
        if constexpr (requires { t.forceThrow; }) force = t.forceThrow;
        const auto* rb = tpl->Root()->GetComponent<Rigidbody>();
        shot.speed = force / (rb && rb->mass > 0 ? rb->mass : 1.f);
        shot.radius = 0.45f;
        if (t.nbrMissileShootSameTime == 1) spread = {0};
    }
    if (shot.speed <= 0) return;
    shot.what = t.GetEntity()->Name() + " (turret) shot";
    for (float yaw : spread) {
        s.threats.push_back(shot);
        s.threats.back().yaw = yaw;
    }
}

void AutoplayBot::ReadSecondFamily(World& world, BotSituation& s) {
    const double now = world.time.time;
    // Billet enemies shoot as enemies do; nothing of them but their log can be touched.
    for (BilletEnnemy* b : field_.Of<BilletEnnemy>()) {
        if (b->isDie) continue;
        const bool engaged = glm::distance(b->GetTransform().Position(), s.player) < b->rangeDetectPlayer;
        if (auto shot = ShotThreat(*b, now, engaged)) {
            shot->what = b->GetEntity()->Parent() ? b->GetEntity()->Parent()->Name() + " (billet) shot"
                                                  : std::string("billet shot");
            for (float yaw : VolleySpread(*b)) {
                s.threats.push_back(*shot);
                s.threats.back().yaw = yaw;
            }
        }
    }
    for (TankMovement* t : field_.Of<TankMovement>()) ReadTurret(*t, now, s);
    for (TrapThrowMissile* t : field_.Of<TrapThrowMissile>()) ReadTurret(*t, now, s);
    for (BallThrower* t : field_.Of<BallThrower>()) ReadTurret(*t, now, s);

    // Shurikens: their line, and where it ricochets within the horizon, the mirrored line from
    // the wall on.
    // Walls and floors, props, enemies and large cut pieces: whatever a shuriken bounces off.
    const LayerMask walls{LayerMask::Layer(0).value | LayerMask::Layer(9).value | LayerMask::Layer(10).value |
                          LayerMask::Layer(12).value};
    for (BouncyMissile* m : field_.Of<BouncyMissile>()) {
        BotThreat leg = ProjectileThreat(*m);
        leg.radius = 0.4f;
        vec3 from = leg.position, v = leg.velocity;
        float t0 = 0;
        for (int bounce = 0; bounce < 3; ++bounce) {
            const float speed = glm::length(v);
            if (speed < 1e-3f) break;
            const vec3 dir = v / speed;
            RaycastHit hit;
            const float reach = speed * (AutoplayPlanner::kHorizon - t0);
            if (reach <= 0 || !Physics::Raycast(from + dir * 0.4f, dir, hit, reach, walls, QueryTriggerInteraction::Ignore)) {
                s.threats.push_back(leg);
                break;
            }
            const float tHit = t0 + (hit.distance + 0.4f) / speed;
            leg.until = tHit;
            s.threats.push_back(leg);
            const vec3 n = glm::length(hit.normal) > 1e-4f ? glm::normalize(hit.normal) : -dir;
            const vec3 out = glm::dot(dir, n) < 0 ? glm::reflect(dir, n) : dir;
            v = out * std::max(speed, m->minVelocity);
            from = hit.point + n * 0.4f;
            t0 = tHit;
            leg.position = from - v * tHit;  // where a line through the ricochet point was at 0
            leg.velocity = v;
            leg.from = tHit;
            leg.until = 1e9f;
        }
    }
    // Balls roll along the ground: taken at body height, by their flat velocity.
    for (BounceBall* b : field_.Of<BounceBall>()) {
        BotThreat ball;
        const vec3 p = b->GetTransform().Position();
        ball.position = vec3(p.x, std::clamp(p.y, 0.4f, 1.0f), p.z);
        if (auto* rb = b->GetEntity()->GetComponent<Rigidbody>()) ball.velocity = Flat(rb->Velocity());
        float r = 0.4f;
        if (auto* sphere = b->GetEntity()->GetComponent<SphereCollider>())
            r = sphere->radius * b->GetTransform().LossyScale().x;
        ball.radius = r;
        ball.what = b->GetEntity()->Name();
        if (p.y > -2) s.threats.push_back(ball);  // one that fell off the level is gone
    }
}

void AutoplayBot::ReadHazards(BotSituation& s) {
    // A fire floor grows to at most 1.7 times its 1.1-wide box: read it at that size from the
    // start, as the circle round the box's corners.
    for (FireFloor* f : field_.Of<FireFloor>()) {
        if (!f->Burning()) continue;
        s.hazards.push_back({f->GetTransform().Position(), 0.55f * 1.7f * 1.42f + 0.15f, f->GetEntity()->Name()});
        const float d = glm::length(Flat(s.hazards.back().at - s.player));
        if (d < 2.5f) closest_ = f->GetEntity()->Name();
    }
    // Traps do not harm the player; the spikes themselves are not stepped on.
    for (Trap* t : field_.Of<Trap>())
        s.hazards.push_back({t->GetTransform().Position(), 0.7f, t->GetEntity()->Name()});
    // A jump pad throws the player up and on, a portal sets it down elsewhere: lines the planner
    // cannot follow, so the bot keeps off both, round the box's corners as for fire. Trap, fever
    // and sonic buttons are walked over like the floor.
    for (ButtonActivate* b : field_.Of<ButtonActivate>()) {
        if (!b->jumpPlatform && !b->portalMode) continue;
        const auto* box = b->GetEntity()->GetComponent<BoxCollider>();
        const vec3 half = box ? box->size * b->GetTransform().LossyScale() * 0.5f : vec3(0.65f);
        s.hazards.push_back({b->GetTransform().Position(), std::hypot(half.x, half.z) + 0.15f, b->GetEntity()->Name()});
    }
    // A fire breather's flame, of either family, while it attacks.
    for (EnnemyController* e : field_.Of<EnnemyController>()) ReadFlame(*e, s);
    for (BilletEnnemy* e : field_.Of<BilletEnnemy>()) ReadFlame(*e, s);
}

template <class E>
void AutoplayBot::ReadFlame(const E& e, BotSituation& s) {
    if (e.isDie || !e.flammeEnnemy || !e.isAttacking) return;
    const Transform& t = e.GetTransform();
    const vec3 at = t.Position();
    const vec3 f = math::Normalized(Flat(t.Forward())), r(f.z, 0, -f.x);
    // Fire is laid where the flame's own line meets the ground, as the breather casts it: a
    // breather held high lays it far off. Without a flame or ground ahead, about 4.1 ahead.
    vec3 ahead = f * kFlameReach;
    if (const ParticleSystem* flame = e.muzzleFlash.Get()) {
        const Transform& ft = flame->GetTransform();
        const int layer = ProjectSettings::Get().LayerFromName("Default");
        RaycastHit hit;
        if (Physics::Raycast(ft.Position(), ft.Forward(), hit, kFlameRay, LayerMask::Layer(layer < 0 ? 0 : layer),
                             QueryTriggerInteraction::Ignore))
            ahead = Flat(hit.point - at);
    }
    const float along = glm::dot(ahead, f), aside = glm::dot(ahead, r);
    // The sweep turns the breather itself, its own angle either way from where it began: from its
    // facing now, the flame can still reach twice that to either side. Spots every 15 degrees
    // at most, so that the patches between them are covered too.
    const float sweep = 2 * std::abs(e.directionTurnFireFirst);
    const int spots = std::max(2, int(std::ceil(sweep / 15.f)));
    for (int k = -spots; k <= spots; ++k) {
        const float rad = glm::radians(sweep * float(k) / float(spots));
        const vec3 dir = f * std::cos(rad) + r * std::sin(rad), side(dir.z, 0, -dir.x);
        s.hazards.push_back({at + dir * along + side * aside, kFlameSpot, e.GetEntity()->Name() + " (fire) flame"});
    }
}

template void AutoplayBot::ReadFlame(const EnnemyController&, BotSituation&);
template void AutoplayBot::ReadFlame(const BilletEnnemy&, BotSituation&);

void AutoplayBot::FrameStart(World& world) {
    if (!gEnabled || reported_) return;
    ++frames_;
    GameManager* gm = GameDate::gm.Get();
    PlayerController* player = gm ? gm->currentPlayer.Get() : nullptr;
    if (!gm || !player) return;  // still on the start-up scene
    if (!playStart_) {
        playStart_ = std::chrono::steady_clock::now();
        playStartFrame_ = frames_;
    }
    // A boss level's waiting character hands out a code: copy it, then thank, as a player does.
    UIManager* ui = UIManager::Of(gm);
    Entity* codePanel = ui ? ui->exchageCodePanel.Get() : nullptr;
    const bool handingOut = codePanel && codePanel->ActiveInHierarchy();
    if (handingOut && outcomeFrame_ < 0) {
        Input::SetJoystickOverride(std::nullopt);
        Button* next = copied_ ? ui->btn_Thakes.Get() : ui->btn_copy.Get();
        if (next) Input::QueueClick(next->GetEntity()->Path());
        copied_ = true;
        return;
    }
    if (outcomeFrame_ < 0) {
        kills_ = player->nbrKill;  // the kill that ends a level still counts; none after it
        // A boss level with a waiting character is won only after the walk to it and the thanks.
        if ((gm->gameWin && !WaitingCharacter(*gm)) || gm->gameLose) {
            outcomeFrame_ = frames_;
            // Dead below the ground: the player fell off it (into the kill zone), whatever flew by.
            if (gm->gameLose && player->GetTransform().Position().y < kFallDepth) closest_ = "fall";
        }
        else  // a win advances the progress to the next level at the end of the frame that decides it
            level_ = Progress().Level() + 1;
    }
    if (outcomeFrame_ >= 0) {
        Input::SetJoystickOverride(std::nullopt);
        const bool ended = gm->gameWin ? gm->WinCompleted() : true;
        if (ended && frames_ - outcomeFrame_ >= kSettleFrames) {
            Report(gm->gameWin ? "win" : "lose");
            if (!gStay) world.RequestQuit();
        }
        return;
    }
    if (frames_ % kPlanEvery == 0 && gm->gameStart) {
        Input::SetJoystickOverride(std::nullopt);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    Drive(world, *gm, *player);
    thinkSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void AutoplayBot::Drive(World& world, const GameManager& gm, PlayerController& player) {
    BotSituation s = Read(world, player);
    if (!gm.gameStart) start_ = s.player;
    if (const Entity* waiting = WaitingCharacter(gm)) {
        // The boss is down and the bridge is out: the ground has changed, and the way is over it.
        if (!bridgeSeen_) ground_.clear();
        bridgeSeen_ = true;
        s.hasTarget = true;
        s.target = waiting->transform.Position();
    } else if (FinishLine* line = field_.Of<FinishLine>().empty() ? nullptr : field_.Of<FinishLine>().front()) {
        // A course is won at its finish line: run there, a little past the line. An enemy close by
        // is fought first (as in a wave): a shooter left behind would chase the player with faster
        // shots.
        const vec3 at = line->GetTransform().Position();
        const bool inTheWay = s.hasTarget && glm::length(Flat(s.target - s.player)) < kCourseFightRange;
        if (!inTheWay) s.target = vec3(at.x + std::clamp(s.player.x - at.x, -5.f, 5.f), at.y, at.z + 1.5f);
        s.hasTarget = true;
        s.target = GroundRoute::Toward(s.player, s.target, s.standable);
        const BotPlan plan = AutoplayPlanner::Choose(s);
        lastStick_ = plan.stick;
        Input::SetJoystickOverride(plan.stick);
        return;
    } else if (const LevelManager* lvl = gm.currentLvl.Get(); gm.gameStart && lvl && lvl->isTransitionWave) {
        // A wave is cleared and the next one is on its way (on real time): wait for it where the
        // player stands rather than walk on toward whatever is left, into where it will appear.
        Input::SetJoystickOverride(std::nullopt);
        return;
    } else if (gm.gameStart && !s.hasTarget && glm::length(Flat(start_ - s.player)) > kHomeRadius) {
        // Between waves: back toward the start, out of the way of wherever the next wave appears.
        s.hasTarget = true;
        s.target = start_;
    } else if (gm.gameStart && (!s.hasTarget || growing_)) {
        // Then the thumb comes off and the level waits until the next wave has grown to its size
        // (that tween runs on real time): only then can its weapons be read.
        Input::SetJoystickOverride(std::nullopt);
        return;
    }
    // A fever pad a step away, nearer than the enemy: its doubled blade is worth the detour, for
    // a moment (a pad not reached soon is left alone).
    if (s.hasTarget && gm.gameStart && !player.feverMode) {
        const float toTarget = glm::length(Flat(s.target - s.player));
        for (ButtonActivate* b : field_.Of<ButtonActivate>()) {
            if (!b->activateFeverMode) continue;
            long& spent = feverTried_[Key(*b)];
            const vec3 at = b->GetTransform().Position();
            const float d = glm::length(Flat(at - s.player));
            if (spent < kFeverPatience && d < kFeverDetour && d + 2.f < toTarget) {
                ++spent;
                s.target = at;
                break;
            }
        }
    }
    // A gap or a pit between the player and its target: head round it.
    if (s.hasTarget) s.target = GroundRoute::Toward(s.player, s.target, s.standable);
    const BotPlan plan = AutoplayPlanner::Choose(s);
    lastStick_ = plan.stick;
    Input::SetJoystickOverride(plan.stick);
}

const Entity* AutoplayBot::WaitingCharacter(const GameManager& gm) {
    if (!gm.gameWin) return nullptr;
    const LevelManager* lvl = gm.currentLvl.Get();
    const ExchageCodeArea* area = lvl && lvl->canShowCode ? lvl->exchageCodeArea.Get() : nullptr;
    if (!area || !area->GetEntity()->ActiveInHierarchy() || !area->qiao || !area->qiao->ActiveInHierarchy())
        return nullptr;
    const ExchageCodePlayer* waiting = area->GetEntity()->GetComponentInChildren<ExchageCodePlayer>();
    return waiting && waiting->Enabled() ? waiting->GetEntity() : nullptr;
}

void AutoplayBot::Report(const std::string& result) {
    reported_ = true;
    gLastOutcome = Outcome{level_, result, frames_, kills_, Progress().Money(),
                           result == "lose" ? closest_ : std::string(), thinkSeconds_};
    if (playStart_) {
        gLastOutcome->playing = std::chrono::duration<double>(std::chrono::steady_clock::now() - *playStart_).count();
        gLastOutcome->playFrames = frames_ - playStartFrame_;
    }
    std::printf("%s\n", Line(*gLastOutcome).c_str());
    std::fflush(stdout);
}

}  // namespace game
