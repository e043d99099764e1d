#include "game/autoplay/AutoplayBot.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameDate.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_SYSTEM(AutoplayBot, -200);

namespace {
// The bot sits above the game: the game does not know it, so it reads --autoplay itself.
const bool kAutoplayBoot = [] {
    AddBootHook([](const Options& options) { AutoplayBot::Enable(options.autoplay); });
    return true;
}();
}  // namespace

namespace {
bool gEnabled = false;
std::optional<AutoplayBot::Outcome> gLastOutcome;
// Every this many frames the thumb comes off the stick for one frame, as a player's does.
constexpr long kPlanEvery = 45;
// Frames let run after the outcome at least; a win is reported only once it has run to its end
// (a boss level's win sequence takes two seconds more), so every "win" has moved the progress on.
constexpr long kSettleFrames = 5;
// The thrower's wind-up before its object leaves (seconds of game time); a gun's is the enemy's own.
constexpr float kThrowWindUp = 2.5f;

vec3 Flat(vec3 v) { return {v.x, 0, v.z}; }

// Between waves the bot waits within this distance of where it started.
constexpr float kHomeRadius = 2.f;
// A ninja dashes within this range; its blade then runs between these points of its frame
// (x to its right, y up, z ahead), as the enemy animator's dash pose holds it.
constexpr float kDashRange = 10.5f;
constexpr vec3 kDashBladeFrom{0.4f, 1.57f, 0.94f};
constexpr vec3 kDashBladeTo{0.4f, 1.36f, 2.12f};

std::uint64_t Key(const Object& o) { return (std::uint64_t(o.Id().index) << 32) | o.Id().generation; }

// What an enemy launches, read from its projectile template.
const Missile* Launched(const EnnemyController& e) {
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

// A point is standable when ground lies below it.
bool GroundBelow(const vec3& p) {
    return Physics::Raycast(p + vec3(0, 1, 0), vec3(0, -1, 0), 3.f, LayerMask::Layer(0),
                            QueryTriggerInteraction::Ignore);
}
}  // namespace

AutoplayBot::AutoplayBot(World& world) : world_(world) {}

AutoplayBot::~AutoplayBot() {
    if (gEnabled && !reported_ && frames_ > 0) Report("timeout");
}

void AutoplayBot::Enable(bool on) { gEnabled = on; }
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
        b.ownerStopsWithin = 1;
        // A runner's blade swings as far ahead as it swings behind: take it at its most forward.
        auto ahead = [&](vec3 p) { return p + f * std::max(0.f, -2 * glm::dot(p - at, f)); };
        b.position = ahead(b.position);
        b.tip = ahead(b.tip);
    }
    // A ninja within range dashes at twice its speed as soon as its timer allows, its blade held
    // straight ahead at chest height (the enemy animator's dash pose).
    if (engaged && e.ninjaEnnemy && glm::distance(at, player) <= kDashRange) {
        b.ownerSpeed = 2 * e.initialSpeed;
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

std::optional<BotThreat> AutoplayBot::ShotThreat(const EnnemyController& e, double now, bool engaged) {
    // A shot about to leave: from the gun's muzzle, or the thrower's hand.
    const bool gun = e.gunEnnemy, thrower = !gun && e.throwObject;
    if (!gun && !thrower) return std::nullopt;
    double& started = attackStarted_[Key(e)];
    if (!e.isAttacking) started = -1;
    else if (started < 0) started = now;
    if (!engaged) return std::nullopt;
    const float windUp =
        thrower ? kThrowWindUp : (e.firstAttackWithoutWait ? 0.f : EnnemyController::kGunWindUp);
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
    if (!launched || launched->speed <= 0) return std::nullopt;
    shot.speed = launched->speed;
    if (auto* homing = dynamic_cast<const FollowerMissile*>(launched)) {
        shot.homes = true;
        shot.turnRate = homing->speedRotation;
        shot.homingAfter = homing->waitTimeBeforeFollowMin;
    }
    return shot;
}

std::vector<float> AutoplayBot::VolleySpread(const EnnemyController& e) {
    // A throw is one object; a gun's volley spreads its missiles as the attack routine does (a
    // boss's two-missile spread is drawn anew each volley: the middle of its range stands for it).
    if (!e.gunEnnemy) return {0};
    const float bossSpread = (EnnemyController::kBossSpreadMin + EnnemyController::kBossSpreadMax - 1) / 2.f;
    std::vector<float> yaws = EnnemyController::VolleyYaws(
        e.nbrMissileShootSameTime, e.isBossFollowMissile ? bossSpread : EnnemyController::kPairSpread);
    if (yaws.empty()) yaws = {0};
    return yaws;
}

BotSituation AutoplayBot::Read(World& world, PlayerController& player) {
    BotSituation s;
    s.player = player.GetTransform().Position();
    s.playerSpeed = player.speed;
    s.lastStick = lastStick_;
    // The ground of a level stays where it is: each spot is looked up once, on a grid finer
    // than a step.
    s.standable = [this](const vec3& p) {
        const int x = int(std::floor(p.x * 4)), z = int(std::floor(p.z * 4));
        const std::uint64_t cell = (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z);
        auto it = ground_.find(cell);
        if (it == ground_.end()) it = ground_.emplace(cell, GroundBelow(vec3((x + 0.5f) / 4, p.y, (z + 0.5f) / 4))).first;
        return it->second;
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
    for (EnnemyController* e : world.FindObjectsOfType<EnnemyController>()) {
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
    for (Missile* m : world.FindObjectsOfType<Missile>()) {
        s.threats.push_back(ProjectileThreat(*m));
        near(s.threats.back().position, s.threats.back().what);
    }
    return s;
}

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
    if (outcomeFrame_ < 0) {
        kills_ = player->nbrKill;  // the kill that ends a level still counts; none after it
        if (gm->gameWin || gm->gameLose)
            outcomeFrame_ = frames_;
        else  // a win advances the progress to the next level at the end of the frame that decides it
            level_ = DateManager::Instance().Level() + 1;
    }
    if (outcomeFrame_ >= 0) {
        Input::SetJoystickOverride(std::nullopt);
        const bool ended = gm->gameWin ? gm->WinCompleted() : true;
        if (ended && frames_ - outcomeFrame_ >= kSettleFrames) {
            Report(gm->gameWin ? "win" : "lose");
            world.RequestQuit();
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
    if (gm.gameStart && !s.hasTarget && glm::length(Flat(start_ - s.player)) > kHomeRadius) {
        // Between waves: back toward the start, out of the way of wherever the next wave appears.
        s.hasTarget = true;
        s.target = start_;
    } else if (gm.gameStart && (!s.hasTarget || growing_)) {
        // Then the thumb comes off and the level waits until the next wave has grown to its size
        // (that tween runs on real time): only then can its weapons be read.
        Input::SetJoystickOverride(std::nullopt);
        return;
    }
    const BotPlan plan = AutoplayPlanner::Choose(s);
    lastStick_ = plan.stick;
    Input::SetJoystickOverride(plan.stick);
}

void AutoplayBot::Report(const std::string& result) {
    reported_ = true;
    gLastOutcome = Outcome{level_, result, frames_, kills_, DateManager::Instance().Money(),
                           result == "lose" ? closest_ : std::string(), thinkSeconds_};
    if (playStart_) {
        gLastOutcome->playing = std::chrono::duration<double>(std::chrono::steady_clock::now() - *playStart_).count();
        gLastOutcome->playFrames = frames_ - playStartFrame_;
    }
    std::printf("%s\n", Line(*gLastOutcome).c_str());
    std::fflush(stdout);
}

}  // namespace game
