#include "game/autoplay/AutoplayPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace game {

using namespace engine;

namespace {

// The player's body: a capsule standing on the player's position.
constexpr float kBodyRadius = 0.35f;
constexpr float kBodyLow = 0.35f;
constexpr float kBodyHigh = 1.35f;
// Room kept between a projectile and the body: the frame steps are coarse and aims drift.
constexpr float kMargin = 0.35f;
// Lines passing a threat closer than this (beyond the margin) lose score, by this much a unit.
constexpr float kRoomWanted = 0.5f;
constexpr float kRoomWeight = 8.f;
// Candidate lines are scored on the progress they make in this long.
constexpr float kProgressTime = 0.5f;
// How far ahead a line may not enter a keep-out.
constexpr float kKeepoutHorizon = 0.3f;

float DistanceToBody(vec3 point, vec3 feet) {
    const float y = std::clamp(point.y, feet.y + kBodyLow, feet.y + kBodyHigh);
    return glm::length(point - vec3(feet.x, y, feet.z));
}

vec3 Flat(vec3 v) { return {v.x, 0, v.z}; }

// The shortest distance between the segment a..b and the body's axis (a vertical segment), by
// the closest points of two segments.
float SegmentToBody(vec3 a, vec3 b, vec3 feet) {
    const vec3 p(feet.x, feet.y + kBodyLow, feet.z);
    const vec3 d1 = b - a, d2(0, kBodyHigh - kBodyLow, 0), r = a - p;
    const float aa = glm::dot(d1, d1), ee = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (aa < 1e-8f) {
        t = std::clamp(f / ee, 0.f, 1.f);
    } else {
        const float c = glm::dot(d1, r), bb = glm::dot(d1, d2), denom = aa * ee - bb * bb;
        s = denom > 1e-8f ? std::clamp((bb * f - c * ee) / denom, 0.f, 1.f) : 0.f;
        t = (bb * s + f) / ee;
        if (t < 0) {
            t = 0;
            s = std::clamp(-c / aa, 0.f, 1.f);
        } else if (t > 1) {
            t = 1;
            s = std::clamp((bb - c) / aa, 0.f, 1.f);
        }
    }
    return glm::length((a + d1 * s) - (p + d2 * t));
}

// The blade: from a little right of the body, ahead, as far as the hand and blade reach.
constexpr float kBladeSide = 0.42f;
constexpr float kBladeHalfWidth = 0.15f;
constexpr float kBladeFrom = 0.3f;
constexpr float kBladeDoubt = 0.1f;
constexpr float kBladeReach = 1.0f;  // the tip swings from 1.0 to 1.7 ahead as the arm runs

// The last time the planner's step loops reach: the steps add up `kStep` in float, so the count
// is whatever that sum gives, and every shortcut must agree with it.
float LastStepTime() {
    static const float last = [] {
        float at = 0;
        for (float t = 0; t <= AutoplayPlanner::kHorizon; t += AutoplayPlanner::kStep) at = t;
        return at;
    }();
    return last;
}

// Whether a shot still to leave does so within the steps played: the step loop lets it leave on
// the first step where `t + 1e-4` is no longer below `firesIn`, and that sum only grows with `t`.
bool LeavesWithinHorizon(float firesIn) { return !(LastStepTime() + 1e-4f < firesIn); }

// The closest flat approach over the horizon (and a step beyond) between a point leaving `at` with
// the constant velocity `velocity` and a player leaving `from` along `path`: per leg of the line,
// two straight pieces closing in. The steps sample these times, so none comes closer.
float LeastFlatApproach(vec3 at, vec3 velocity, vec3 from, const BotPath& path, float speed) {
    constexpr float kHorizon = AutoplayPlanner::kHorizon, kStep = AutoplayPlanner::kStep;
    const float ends[3] = {0, std::clamp(path.turnAt, 0.f, kHorizon + kStep), kHorizon + kStep};
    float least = std::numeric_limits<float>::max();
    for (int leg = 0; leg < 2; ++leg) {
        const float t0 = ends[leg], t1 = ends[leg + 1];
        if (t1 <= t0) continue;
        const vec3 heading = leg == 0 ? path.first : path.then;
        const vec3 r0 = Flat(at + velocity * t0 - path.At(from, speed, t0));
        const vec3 w = Flat(velocity - heading * speed);
        const float ww = glm::dot(w, w);
        const float u = ww > 1e-12f ? std::clamp(-glm::dot(r0, w) / ww, 0.f, t1 - t0) : 0.f;
        least = std::min(least, glm::length(r0 + w * u));
    }
    return least;
}

// Room added to the bounds below for float rounding: far more than a few dozen steps can drift.
constexpr float kBoundSlack = 0.01f;

// How far (flat) an enemy of body radius `radius` can stand from the player and still be cut or
// run into: one figure for `Cuts` and the shortcuts, so that they ask exactly the same.
float CutReach(float radius) { return kBladeReach + kBladeSide + kBladeHalfWidth + 2 * radius; }

// Whether an enemy of body radius `radius` at `enemy` is too far from a player at `me` to be cut
// or run into: the first test of `Cuts`.
bool BeyondCutReach(vec3 me, vec3 enemy, float radius) {
    const vec3 rel = Flat(enemy - me);
    const float within = CutReach(radius);
    return glm::dot(rel, rel) > within * within;
}

// A threat's enemy as it stands at the start: its flat facing, and the weapon's ends (a shot's
// muzzle first) in its frame, x to its right, y up, z ahead, with how far the weapon reaches from
// it. Shared by the step loop and the shortcuts, so that both see the same figures.
struct EnemyFrame {
    vec3 facing{0, 0, 1};
    vec3 a{0}, b{0};
    float extent = 0;
};

EnemyFrame FrameOf(const BotThreat& threat) {
    EnemyFrame f;
    f.facing = math::Normalized(Flat(threat.ownerFacing));
    if (glm::length(f.facing) < 1e-4f) f.facing = vec3(0, 0, 1);
    auto local = [&](const vec3& world) {
        const vec3 r = world - threat.owner;
        return vec3(glm::dot(r, vec3(f.facing.z, 0, -f.facing.x)), r.y, glm::dot(r, f.facing));
    };
    f.a = local(threat.position);
    f.b = local(threat.tip);
    // How far the weapon reaches from its enemy: beyond that (and the room wanted) the exact test
    // cannot matter.
    f.extent = std::max({threat.spin, glm::length(Flat(f.a)), glm::length(Flat(f.b))});
    return f;
}

}  // namespace

bool AutoplayPlanner::Cuts(vec3 me, vec3 heading, vec3 enemy, float radius, bool runningIntoCounts) {
    if (BeyondCutReach(me, enemy, radius)) return false;
    const vec3 rel = Flat(enemy - me);
    if (runningIntoCounts && glm::length(rel) < kBodyRadius + radius) return true;
    const vec3 right(heading.z, 0, -heading.x);
    const float ahead = glm::dot(rel, heading), side = glm::dot(rel, right);
    // Trusted only clear of the hilt and of the blade's edges: the arm swings as it runs.
    return ahead > kBladeFrom && ahead < kBladeReach + radius - kBladeDoubt &&
           side > kBladeSide - kBladeHalfWidth - radius + kBladeDoubt &&
           side < kBladeSide + kBladeHalfWidth + radius - kBladeDoubt;
}

// An enemy's blade, or a shot of its still to leave, against a line that keeps its distance: the
// blade stays within `extent` of its enemy, who runs at most `ownerSpeed`; the shot leaves
// `muzzle` from the shooter's place and then flies `speed`. When at every step the player is out
// of reach of cutting the enemy and further off than the threat can be plus the room wanted, the
// step loop would find no hit and no cut and report at least that room, and the planner weighs
// room only below it. A step that finds room to spare vouches for the next few as well: the
// player and the threat close in by at most their two speeds a step.
bool AutoplayPlanner::StaysOutOfReach(const BotThreat& threat, vec3 from, const BotPath& path, float speed,
                                      float muzzle, float extent) {
    const bool blade = threat.kind == BotThreat::Kind::Blade;
    const float reach = kBodyRadius + threat.radius + kMargin;
    // Blade: the enemy and its blade close in from where the enemy stands, from the first step.
    // Shot: from the shooter's place, once it has left.
    const float within = CutReach(threat.ownerRadius);
    const float clear = (blade ? std::max(within, extent + reach + kRoomWanted) : muzzle + reach + kRoomWanted) +
                        kBoundSlack;
    const float grows = (blade ? threat.ownerSpeed : threat.speed) * kStep * 1.001f;
    const float playerStep = speed * kStep * 1.001f;
    const float shooterStep = glm::length(Flat(threat.ownerVelocity)) * kStep * 1.001f;
    // Steps after this one that `margin` (room to spare now) still covers when both close in by
    // `perStep` a step.
    auto covered = [](float margin, float perStep) { return int(std::min(margin / perStep * 0.999f, 1000.f)); };
    bool closing = blade;  // a shot closes in once it has left
    int steps = 0;         // steps it has closed in so far
    int cutClear = 0, roomClear = 0;  // steps ahead already known to pass
    for (float t = 0; t <= kHorizon; t += kStep) {
        // A shot's enemy may be cut while it winds up; a blade's enemy comes within `clear` first.
        if (!blade && threat.owned) {
            if (cutClear > 0) {
                --cutClear;
            } else {
                const vec3 rel = Flat(threat.owner + threat.ownerVelocity * t - path.At(from, speed, t));
                const float margin = glm::length(rel) - within - kBoundSlack;
                if (!(margin > 0)) return false;
                cutClear = covered(margin, playerStep + shooterStep);
            }
        }
        if (!closing && t + 1e-4f < threat.firesIn) continue;
        closing = true;
        // However the enemy turned, it has not run, nor the shot flown, further than this.
        const float r = clear + grows * float(steps++);
        if (roomClear > 0) {
            --roomClear;
            continue;
        }
        const float margin = glm::length(Flat(path.At(from, speed, t) - threat.owner)) - r;
        if (!(margin > 0)) return false;
        roomClear = covered(margin, playerStep + grows);
    }
    return true;
}

// The step loop, resumable: lines that turn at the same time after the same first leg share
// everything a threat does before the turn, so a line's steps can stop there and go on from the
// stored state for each second leg, with the very same figures as one uninterrupted loop.
class ThreatSteps {
public:
    ThreatSteps(const BotThreat& threat, vec3 from, float speed) : ThreatSteps(threat, from, speed, FrameOf(threat)) {}
    // With the threat's enemy frame already worked out (`FrameOf`).
    ThreatSteps(const BotThreat& threat, vec3 from, float speed, const EnemyFrame& frame)
        : threat_(threat), from_(from), speed_(speed), frame_(frame) {
        pos_ = threat.position;
        vel_ = threat.velocity;
        owner_ = threat.owner;
        facing_ = frame_.facing;
        flying_ = threat.kind != BotThreat::Kind::Shot;
        homes_ = threat.kind == BotThreat::Kind::Homing || threat.homes;
        // Each physics step turns a homing missile by a share of the remaining turn; a frame holds
        // several steps.
        homingShare_ = !homes_ ? 0.f : 1 - std::pow(1 - std::min(1.f, 0.02f * threat.turnRate), kStep / 0.02f);
    }

    // Plays the steps from where they stand, while before `until` seconds, or to the end.
    void Run(const BotPath& path, float until = std::numeric_limits<float>::infinity());

    // What `TimeToHit` answers: when it hits (-1: not), when it is cut, the least room.
    float Report(float* cutAt, float* gap) const {
        if (gap) *gap = closest_;
        if (cutAt && cut_ >= 0) *cutAt = cut_;
        return when_;
    }

private:
    static constexpr float kHorizon = AutoplayPlanner::kHorizon, kStep = AutoplayPlanner::kStep;
    void End(float when) {
        over_ = true;
        when_ = when;
    }

    const BotThreat& threat_;
    vec3 from_;
    float speed_;
    EnemyFrame frame_;  // a blade's ends or a shot's muzzle in its enemy's frame
    float homingShare_ = 0;
    bool homes_ = false;
    // Where the steps stand.
    float t_ = 0;
    float closest_ = std::numeric_limits<float>::max();
    vec3 pos_{0}, vel_{0}, owner_{0}, facing_{0, 0, 1};
    bool flying_ = true;
    bool striking_ = false;  // a blade that strikes within reach has begun its strike
    float firedAt_ = 0;
    // How they ended.
    bool over_ = false;
    float when_ = -1;
    float cut_ = -1;
};

void ThreatSteps::Run(const BotPath& path, float until) {
    const BotThreat& threat = threat_;
    const bool blade = threat.kind == BotThreat::Kind::Blade;
    const float reach = kBodyRadius + threat.radius + kMargin;
    const vec3 a = frame_.a, b = frame_.b;
    const float extent = frame_.extent;
    for (float& t = t_; !over_ && t <= kHorizon; t += kStep) {
        if (t >= until) return;  // stopped before this step: `Run` goes on from it
        const vec3 me = path.At(from_, speed_, t);
        const vec3 heading = path.HeadingAt(t);
        const vec3 enemy = blade ? owner_ : threat.owner + threat.ownerVelocity * t;
        // Running into an enemy kills it as a ragdoll, and a ragdoll's attack still runs to its
        // end: only the blade, which removes the enemy, stops a shot on its way.
        // (Most steps are beyond reach: that first test of `Cuts` is asked here without the call.)
        if (threat.owned && !BeyondCutReach(me, enemy, threat.ownerRadius) &&
            AutoplayPlanner::Cuts(me, heading, enemy, threat.ownerRadius, blade)) {
            cut_ = t;
            return End(-1);  // the enemy falls before its weapon or its shot gets there
        }
        if (blade) {
            // The weapon keeps its place in its enemy's frame as the enemy turns and runs.
            const vec3 right(facing_.z, 0, -facing_.x);
            auto place = [&](const vec3& l) { return owner_ + right * l.x + vec3(0, l.y, 0) + facing_ * l.z; };
            const float apart = glm::length(Flat(me - owner_)) - extent - (kBodyRadius + threat.radius + kMargin);
            striking_ = striking_ || threat.strikesWithin <= 0 || glm::length(Flat(me - owner_)) <= threat.strikesWithin;
            if (!striking_) {
                closest_ = std::min(closest_, std::max(apart, kRoomWanted));  // no blade there yet
            } else if (apart >= kRoomWanted) {
                closest_ = std::min(closest_, apart);
            } else if (threat.spin > 0) {
                const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
                const bool level = lo < me.y + kBodyHigh + kBodyRadius && hi > me.y + kBodyLow - kBodyRadius;
                if (level) {
                    const float room = glm::length(Flat(me - owner_)) - (threat.spin + kBodyRadius + kMargin);
                    closest_ = std::min(closest_, room);
                    if (room < 0) return End(t);
                }
            } else {
                const float room = SegmentToBody(place(a), place(b), me) - (kBodyRadius + threat.radius + kMargin);
                closest_ = std::min(closest_, room);
                if (room < 0) return End(t);
            }
            const vec3 want = Flat(me - owner_);
            const float d = glm::length(want);
            if (d > 1e-4f && threat.ownerTurn > 0) {
                const vec3 turned = glm::mix(facing_, want / d, std::min(1.f, kStep * threat.ownerTurn));
                const float n = glm::length(turned);
                facing_ = n > 1e-4f ? turned / n : want / d;
            }
            if (d > 1e-4f && threat.ownerSpeed > 0) {
                if (d > threat.ownerStopsWithin)
                    owner_ += (threat.ownerStopsWithin > 0 ? facing_ : want / d) * (threat.ownerSpeed * kStep);
            }
            continue;
        }
        if (!flying_) {
            // The shooter keeps turning toward the player until it fires along its facing.
            const vec3 want = Flat(me - owner_);
            if (glm::length(want) > 1e-4f)
                facing_ = math::Normalized(glm::mix(facing_, glm::normalize(want), std::min(1.f, kStep * threat.ownerTurn)));
            if (glm::length(facing_) < 1e-4f) facing_ = vec3(0, 0, 1);
            if (t + 1e-4f < threat.firesIn) continue;
            const vec3 right(facing_.z, 0, -facing_.x);
            pos_ = owner_ + right * a.x + vec3(0, a.y, 0) + facing_ * a.z;  // the muzzle, carried round
            const float yaw = glm::radians(threat.yaw);
            vel_ = (facing_ * std::cos(yaw) + right * std::sin(yaw)) * threat.speed;
            flying_ = true;
            firedAt_ = t;
        }
        if (t < threat.from || t > threat.until) {
            pos_ += vel_ * kStep;
            continue;
        }
        const float room = DistanceToBody(pos_, me) - reach;
        closest_ = std::min(closest_, room);
        if (room < 0) return End(t);
        if (homes_ && t - firedAt_ >= threat.homingAfter) {
            const vec3 want = me - pos_;
            const float v = glm::length(vel_);
            if (glm::length(want) > 1e-4f && v > 1e-4f) {
                vel_ = glm::normalize(glm::mix(vel_ / v, glm::normalize(want), homingShare_)) * v;
            }
        }
        pos_ += vel_ * kStep;
        if (pos_.y < 0.02f) return End(-1);  // into the ground: it explodes there
    }
    if (!over_) End(-1);
}

FirstLeg::FirstLeg() = default;
FirstLeg::~FirstLeg() = default;
FirstLeg::FirstLeg(FirstLeg&&) noexcept = default;
FirstLeg& FirstLeg::operator=(FirstLeg&&) noexcept = default;

namespace {

// `TimeToHit`, for a line whose first leg other lines share: `firstLeg` keeps what the threat does
// on it once played (none: nothing shared).
float Answer(const BotThreat& threat, vec3 from, const BotPath& path, float speed, float* cutAt, float* gap,
             FirstLeg* firstLeg) {
    constexpr float kHorizon = AutoplayPlanner::kHorizon, kStep = AutoplayPlanner::kStep;
    // The shortcuts below answer without the steps where they provably find what the steps would:
    // no hit, the same cut, and either the same room or more room than the planner weighs.
    auto clear = [&](float room) {
        if (gap) *gap = room;
        return -1.f;
    };
    const float reach = kBodyRadius + threat.radius + kMargin;
    if (threat.kind == BotThreat::Kind::Straight && !threat.homes && !threat.owned) {
        // A straight flier and a player on a line of two legs close in along two straight pieces:
        // when even their closest flat approach over the horizon leaves more than the room wanted
        // (and a margin for the steps' rounding), no step below can hit, and beyond the room
        // wanted the planner does not weigh how much more there is.
        const float least = LeastFlatApproach(threat.position, threat.velocity, from, path, speed);
        const float bound = least - reach - 0.05f;
        if (bound >= kRoomWanted) return clear(bound);
    }
    if (threat.kind == BotThreat::Kind::Shot && !LeavesWithinHorizon(threat.firesIn)) {
        // Most guns are still winding up past the horizon: their facing and muzzle do not matter
        // then, only whether the line cuts the shooter on the way (no room is measured before a
        // shot leaves).
        const float none = std::numeric_limits<float>::max();
        if (!threat.owned) return clear(none);
        // A shooter that walks (or stands) nowhere near the line cannot be cut on it.
        const float within = CutReach(threat.ownerRadius);
        if (LeastFlatApproach(threat.owner, threat.ownerVelocity, from, path, speed) > within + kBoundSlack)
            return clear(none);
        for (float t = 0; t <= kHorizon; t += kStep) {
            const vec3 enemy = threat.owner + threat.ownerVelocity * t;
            if (AutoplayPlanner::Cuts(path.At(from, speed, t), path.HeadingAt(t), enemy, threat.ownerRadius, false)) {
                if (cutAt) *cutAt = t;
                return clear(none);
            }
        }
        return clear(none);
    }
    const EnemyFrame frame = FrameOf(threat);
    if (threat.kind == BotThreat::Kind::Blade || threat.kind == BotThreat::Kind::Shot) {
        if (AutoplayPlanner::StaysOutOfReach(threat, from, path, speed, glm::length(Flat(frame.a)), frame.extent))
            return clear(kRoomWanted);  // at least that much, and the planner weighs no more
    }
    if (!firstLeg || threat.kind == BotThreat::Kind::Keepout)
        return AutoplayPlanner::TimeToHitByStepping(threat, from, path, speed, cutAt, gap);
    if (!firstLeg->steps) {
        firstLeg->steps = std::make_unique<ThreatSteps>(threat, from, speed, frame);
        firstLeg->steps->Run(path, path.turnAt);
    }
    ThreatSteps steps = *firstLeg->steps;
    steps.Run(path);
    return steps.Report(cutAt, gap);
}

}  // namespace

float AutoplayPlanner::TimeToHitByStepping(const BotThreat& threat, vec3 from, const BotPath& path, float speed,
                                           float* cutAt, float* gap) {
    if (threat.kind == BotThreat::Kind::Keepout) {
        // Nothing comes at the player here: it only has to turn away in time, and it plans again
        // every frame, so only the next few steps of a line count.
        float closest = std::numeric_limits<float>::max();
        auto done = [&](float when) {
            if (gap) *gap = closest;
            return when;
        };
        const float already = glm::length(Flat(from - threat.position));
        for (float t = 0; t <= kKeepoutHorizon; t += kStep) {
            const float d = glm::length(Flat(path.At(from, speed, t) - threat.position));
            closest = std::min(closest, d - threat.radius);
            if (d < threat.radius && d < already - 1e-3f) return done(t);
        }
        return done(-1);
    }
    ThreatSteps steps(threat, from, speed);
    steps.Run(path);
    return steps.Report(cutAt, gap);
}

float AutoplayPlanner::TimeToHit(const BotThreat& threat, vec3 from, const BotPath& path, float speed,
                                 float* cutAt, float* gap) {
    return Answer(threat, from, path, speed, cutAt, gap, nullptr);
}

float AutoplayPlanner::TimeToHit(const BotThreat& threat, vec3 from, const BotPath& path, float speed, float* cutAt,
                                 float* gap, FirstLeg& shared) {
    return Answer(threat, from, path, speed, cutAt, gap, &shared);
}

namespace {

struct Scored {
    float score = -std::numeric_limits<float>::max();
    BotPath path;
    float hit = -1;
    float cut = -1;  // when the line first cuts an enemy before any hit; -1: never
    float room = std::numeric_limits<float>::max();  // the least room left to any threat
    std::string danger;
};

}  // namespace

BotPlan AutoplayPlanner::Choose(const BotSituation& s) {
    const vec3 toTarget = Flat(s.target - s.player);
    const float targetDistance = glm::length(toTarget);
    const vec3 last = glm::length(s.lastStick) > 1e-4f ? glm::normalize(vec3(s.lastStick.x, 0, s.lastStick.y))
                                                       : vec3(0, 0, 1);
    // Only what can meet the player within the horizon is played forward.
    std::vector<const BotThreat*> threats;
    for (const BotThreat& t : s.threats) {
        const vec3 at = t.kind == BotThreat::Kind::Blade ? t.owner : t.position;
        float extent = t.radius + 1;
        float speed = glm::length(t.velocity);
        if (t.kind == BotThreat::Kind::Blade) {
            extent += std::max({t.spin, glm::length(t.position - t.owner), glm::length(t.tip - t.owner)});
            speed = t.ownerSpeed;
        } else if (t.kind == BotThreat::Kind::Shot) {
            speed = t.speed;
        }
        if (glm::length(Flat(at - s.player)) < (s.playerSpeed + speed) * kHorizon + extent + kBodyRadius + kMargin)
            threats.push_back(&t);
    }
    // Only fire within reach of the lines' last point scored (0.8 s on) can be walked into: the
    // others fail the test below on every line.
    std::vector<const BotHazard*> hazards;
    for (const BotHazard& h : s.hazards)
        if (glm::length(Flat(h.at - s.player)) <
            h.radius + kBodyRadius + s.playerSpeed * 0.8f * 1.001f + kBoundSlack)
            hazards.push_back(&h);
    Scored best;
    // Which threats have an enemy the line could cut: only they can bring a line the cut's bonus.
    // A shot's shooter walks along its velocity, a blade's enemy runs at most its speed from
    // where it stands; beyond cutting reach of the whole line (as `Answer` bounds it), no step
    // cuts it.
    auto mayCut = [&](const BotThreat& t, const BotPath& path) {
        if (!t.owned) return false;
        const bool blade = t.kind == BotThreat::Kind::Blade;
        const float runs = blade ? t.ownerSpeed * (kHorizon + kStep) * 1.001f : 0.f;
        const float least =
            LeastFlatApproach(t.owner, blade ? vec3(0) : t.ownerVelocity, s.player, path, s.playerSpeed);
        return !(least - runs > CutReach(t.ownerRadius) + kBoundSlack);
    };
    // Walking off the ground loses the level as surely as a hit, only later.
    constexpr float kEdgeTimes[] = {0.25f, 0.5f, 0.8f};
    auto edgeOf = [&](const BotPath& path) {
        if (s.standable)
            for (float t : kEdgeTimes)
                if (!s.standable(path.At(s.player, s.playerSpeed, t))) return t;
        return -1.f;
    };
    // Whether `edgeOf` would look up ground not known yet. A line scored to the end looks its
    // ground up and one hit first does not; what it finds stays known for later frames, so a line
    // is dropped early only when that makes no difference.
    auto edgeLooksUp = [&](const BotPath& path) {
        if (!s.standable) return false;
        if (!s.groundKnown) return true;
        for (float t : kEdgeTimes) {
            const std::optional<bool> known = s.groundKnown(path.At(s.player, s.playerSpeed, t));
            if (!known) return true;
            if (!*known) return false;
        }
        return false;
    };
    // `best` so far is a safe line: one that is hit can no longer beat it, and is dropped at its
    // first hit (the nearest threats are played first, so that comes early). A line whose score
    // can no longer rise above the best one's (its threats only take away, but for a cut's bonus)
    // is dropped as well, before or between its threats: it could not have replaced the best.
    // `firstLegs` (if given): what each threat does on the line's first leg, shared with the other
    // lines that turn at the same time after it.
    auto score = [&](const BotPath& path, std::vector<FirstLeg>* firstLegs = nullptr) {
        Scored r;
        r.path = path;
        // Fire and spikes on the way: worse than a predicted hit, the sooner and the longer the
        // worse. Where the player stands now is the same for every line and is not counted: a
        // player already too close is led out by the shortest way.
        float burnt = 0;
        for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
            const vec3 at = path.At(s.player, s.playerSpeed, t);
            for (const BotHazard* h : hazards)
                if (glm::length(Flat(at - h->at)) < h->radius + kBodyRadius) {
                    burnt += 350 - 100 * t;
                    break;
                }
        }
        float v;
        if (s.hasTarget) {
            const float after = glm::length(Flat(s.target - path.At(s.player, s.playerSpeed, kProgressTime)));
            v = targetDistance - after;
        } else {
            v = path.first.z;  // onward, into the level
        }
        v += 0.3f * glm::dot(path.first, last);  // keep a line rather than dither between equals
        // The most the line can score: every term below but the cut's bonus takes away, and the
        // float sums only keep their order (rounding is monotonic), with the bonus or without.
        // Whether a cut's bonus is within reach is asked only when the answer matters.
        const bool contest = best.score > -std::numeric_limits<float>::max();
        const float mostUncut = v - burnt, mostCut = (v + 10) - burnt;
        int cuts = -1, looksUp = -1;  // not asked yet; neither changes while the line is scored
        auto beaten = [&](float taken) {
            if (!contest || looksUp == 1 || mostUncut - taken > best.score) return false;
            if (mostCut - taken > best.score) {
                if (cuts < 0) {
                    cuts = 0;
                    for (std::size_t i = 0; i < threats.size() && !cuts; ++i)
                        cuts = mayCut(*threats[i], path);
                }
                if (cuts) return false;
            }
            if (looksUp < 0) looksUp = edgeLooksUp(path);
            return !looksUp;
        };
        if (beaten(0)) return r;
        float firstCut = -1;
        for (std::size_t i = 0; i < threats.size(); ++i) {
            const BotThreat* t = threats[i];
            float cut = -1, room = 0;
            const float when = Answer(*t, s.player, path, s.playerSpeed, &cut, &room,
                                      firstLegs ? &(*firstLegs)[i] : nullptr);
            r.room = std::min(r.room, room);
            if (when >= 0 && (r.hit < 0 || when < r.hit)) {
                r.hit = when;
                r.danger = t->what;
                if (best.hit < 0 && contest) return r;
            }
            if (cut >= 0 && (firstCut < 0 || cut < firstCut)) firstCut = cut;
            // A hit to come costs more than any room (it comes within the horizon).
            const float taken = r.hit >= 0 ? 1000 - 200 * r.hit
                                           : std::min(kRoomWeight * std::max(0.f, kRoomWanted - r.room),
                                                      1000 - 200 * (kHorizon + kStep));
            if (beaten(taken)) return r;
        }
        const float edge = edgeOf(path);
        if (firstCut >= 0 && (r.hit < 0 || firstCut < r.hit)) {
            r.cut = firstCut;
            v += 10 - 4 * firstCut;
        }
        // A fall is sure where a predicted hit may not be: worse than any hit.
        if (edge >= 0) v -= 1300 - 50 * edge;
        v -= burnt;
        if (r.hit >= 0) v -= 1000 - 200 * r.hit;
        // Predictions are rough: of two safe lines, the one that passes further off is better.
        else v -= kRoomWeight * std::max(0.f, kRoomWanted - r.room);
        r.score = v;
        return r;
    };
    // The lines' directions are the same every frame: worked out once.
    auto directions = [](int n) {
        std::vector<vec3> out;
        for (int k = 0; k < n; ++k) {
            const float a = 2 * math::kPi * k / n;
            out.emplace_back(std::sin(a), 0, std::cos(a));
        }
        return out;
    };
    static const std::vector<vec3> kStraight = directions(kHeadings), kTurning = directions(kTurnHeadings);

    std::sort(threats.begin(), threats.end(), [&](const BotThreat* x, const BotThreat* y) {
        auto far = [&](const BotThreat* t) { return glm::length(Flat((t->owned ? t->owner : t->position) - s.player)); };
        return far(x) < far(y);
    });
    for (int k = 0; k < kHeadings; ++k) {
        const vec3 h = kStraight[k];
        Scored r = score(BotPath{h, 1e9f, h});
        if (r.score > best.score) best = std::move(r);
    }
    bool near = false;
    for (const BotThreat* t : threats) near = near || glm::length(Flat((t->owned ? t->owner : t->position) - s.player)) < 8;
    // Close to danger a straight line may not do: step aside first, then go in.
    if (near) {
        for (int k = 0; k < kTurnHeadings; ++k)
            for (float turn : {0.2f, 0.45f}) {
                std::vector<FirstLeg> firstLegs(threats.size());
                for (int j = 0; j < kTurnHeadings; ++j) {
                    if (j == k) continue;
                    Scored r = score(BotPath{kTurning[k], turn, kTurning[j]}, &firstLegs);
                    if (r.score > best.score) best = std::move(r);
                }
            }
    }
    BotPlan plan;
    plan.stick = {best.path.first.x, best.path.first.z};
    plan.hitIn = best.hit;
    plan.danger = best.danger;
    return plan;
}

}  // namespace game
