// The planner answers many threats without playing the steps (fliers passing well clear, guns
// still winding up past the horizon, blades and shots out of reach of the line). Each answer must
// be what the step loop finds: the same hit, the same cut, and the same room wherever the planner
// weighs room (below 0.5), never more room than there was elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "game/autoplay/AutoplayPlanner.h"

namespace game {
namespace {

using engine::vec3;

constexpr float kRoomWeighed = 0.5f;  // the planner scores room only below this

vec3 Direction(float turns) {
    const float a = 2 * 3.14159265f * turns;
    return {std::sin(a), 0, std::cos(a)};
}

std::string Describe(const BotThreat& t, const BotPath& p) {
    std::ostringstream o;
    o << "kind " << int(t.kind) << " at (" << t.position.x << ", " << t.position.y << ", " << t.position.z
      << ") velocity (" << t.velocity.x << ", " << t.velocity.z << ") owner (" << t.owner.x << ", " << t.owner.z
      << ") owned " << t.owned << " firesIn " << t.firesIn << " speed " << t.speed << " ownerSpeed " << t.ownerSpeed
      << " spin " << t.spin << " | line (" << p.first.x << ", " << p.first.z << ") turns at " << p.turnAt << " to ("
      << p.then.x << ", " << p.then.z << ")";
    return o.str();
}

// Plays `threat` against `path` both ways and compares what the planner uses of the answers.
void ExpectSameAnswer(const BotThreat& threat, const BotPath& path, float speed = 6) {
    const vec3 from(0);
    float cutFast = -1, gapFast = 0, cutSteps = -1, gapSteps = 0;
    const float fast = AutoplayPlanner::TimeToHit(threat, from, path, speed, &cutFast, &gapFast);
    const float steps = AutoplayPlanner::TimeToHitByStepping(threat, from, path, speed, &cutSteps, &gapSteps);
    const std::string what = Describe(threat, path);
    ASSERT_EQ(fast, steps) << "hit: " << what;
    ASSERT_EQ(cutFast, cutSteps) << "cut: " << what;
    if (gapSteps < kRoomWeighed) {
        ASSERT_EQ(gapFast, gapSteps) << "room the planner weighs: " << what;
    } else {
        ASSERT_GE(gapFast, kRoomWeighed) << "room enough: " << what;
        ASSERT_LE(gapFast, gapSteps) << "never more room than there was: " << what;
    }
}

// Lines the planner tries: straight ones, and ones that step aside and turn.
BotPath RandomPath(std::mt19937& rng) {
    std::uniform_int_distribution<int> heading(0, 31), turnHeading(0, 11), shape(0, 2);
    switch (shape(rng)) {
        case 0: {
            const vec3 h = Direction(heading(rng) / 32.f);
            return {h, 1e9f, h};
        }
        default:
            return {Direction(turnHeading(rng) / 12.f), shape(rng) == 1 ? 0.2f : 0.45f,
                    Direction(turnHeading(rng) / 12.f)};
    }
}

vec3 Around(std::mt19937& rng, float within, float lowY, float highY) {
    std::uniform_real_distribution<float> turn(0, 1), y(lowY, highY);
    const float r = within * std::sqrt(turn(rng));
    const vec3 d = Direction(turn(rng));
    return {d.x * r, y(rng), d.z * r};
}

BotThreat RandomThreat(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0, 1);
    BotThreat t;
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0: {  // a straight flier, mostly coming the player's way, sometimes thrown by an enemy
            t.kind = BotThreat::Kind::Straight;
            t.position = Around(rng, 14, 0.3f, 2);
            const vec3 toward = glm::normalize(vec3(-t.position.x, 0, -t.position.z) + Around(rng, 0.6f, 0, 0));
            t.velocity = toward * (2 + 14 * unit(rng));
            t.owned = unit(rng) < 0.25f;
            t.owner = t.position + Around(rng, 1, 0, 0);
            if (unit(rng) < 0.3f) {  // a ricochet's later leg
                t.from = 0.6f * unit(rng);
                t.until = t.from + unit(rng);
            }
            break;
        }
        case 1:  // a homing missile in flight
            t.kind = BotThreat::Kind::Homing;
            t.position = Around(rng, 12, 0.5f, 2);
            t.velocity = glm::normalize(-t.position) * (4 + 6 * unit(rng));
            t.turnRate = 1 + 4 * unit(rng);
            t.homingAfter = unit(rng);
            break;
        case 2: {  // a shot still to leave, around and past the horizon
            t.kind = BotThreat::Kind::Shot;
            t.owner = Around(rng, 12, 0, 0);
            t.ownerFacing = Direction(unit(rng));
            t.position = t.owner + Around(rng, 1.8f, 1, 1.6f);
            t.firesIn = 2.2f * unit(rng);
            t.speed = 4 + 10 * unit(rng);
            t.yaw = 30 * (unit(rng) - 0.5f);
            t.ownerTurn = 8 * unit(rng);
            t.owned = unit(rng) < 0.9f;
            t.ownerVelocity = unit(rng) < 0.3f ? Around(rng, 4, 0, 0) : vec3(0);
            if (unit(rng) < 0.3f) {
                t.homes = true;
                t.turnRate = 1 + 4 * unit(rng);
                t.homingAfter = unit(rng);
            }
            break;
        }
        default: {  // an enemy's blade, held or spun, its enemy standing or running at the player
            t.kind = BotThreat::Kind::Blade;
            t.owned = true;
            t.owner = Around(rng, 9, 0, 0);
            t.ownerFacing = Direction(unit(rng));
            t.radius = 0.1f;
            // Weapons of every length, down to one that hardly leaves the hand: then being cut, not
            // the weapon, is what brings the enemy and the player closest.
            const float length = unit(rng) < 0.2f ? 0.15f : 1.4f;
            t.position = t.owner + Around(rng, length / 2, 0.8f, 1.4f);
            t.tip = t.position + Around(rng, length / 2, -0.3f, 0.3f);
            t.spin = unit(rng) < 0.2f ? 1 + unit(rng) : 0.f;
            t.ownerTurn = 10 * unit(rng);
            t.ownerSpeed = unit(rng) < 0.5f ? 2 + 4 * unit(rng) : 0.f;
            t.ownerStopsWithin = unit(rng) < 0.5f ? 1.f : 0.f;
            break;
        }
    }
    return t;
}

TEST(AutoplayPlannerShortcuts, AnswerAsTheStepsDoForThreatsAllAroundTheLine) {
    std::mt19937 rng(20261225);
    for (int i = 0; i < 20000; ++i) {
        const BotThreat threat = RandomThreat(rng);
        ExpectSameAnswer(threat, RandomPath(rng));
        if (HasFatalFailure()) return;
    }
}

// Lines that turn at the same time after the same first leg share what each threat does on it:
// every line, whichever played the first leg first, gets what playing it alone gives.
TEST(AutoplayPlannerShortcuts, LinesSharingAFirstLegAnswerAsEachAlone) {
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        const BotThreat threat = RandomThreat(rng);
        const vec3 first = Direction(std::uniform_int_distribution<int>(0, 11)(rng) / 12.f);
        const float turnAt = i % 2 ? 0.2f : 0.45f;
        FirstLeg shared;
        for (int j = 0; j < 12; ++j) {
            const BotPath path{first, turnAt, Direction(j / 12.f)};
            float cutShared = -1, gapShared = 0, cutAlone = -1, gapAlone = 0;
            const float withShared = AutoplayPlanner::TimeToHit(threat, vec3(0), path, 6, &cutShared, &gapShared, shared);
            const float alone = AutoplayPlanner::TimeToHit(threat, vec3(0), path, 6, &cutAlone, &gapAlone);
            ASSERT_EQ(withShared, alone) << Describe(threat, path);
            ASSERT_EQ(cutShared, cutAlone) << Describe(threat, path);
            ASSERT_EQ(gapShared, gapAlone) << Describe(threat, path);
        }
    }
}

// A gun whose shot leaves right at the end of what is played: the last step is the boundary the
// shortcut for guns still winding up must respect, whatever the rounding of the summed steps.
TEST(AutoplayPlannerShortcuts, AShotLeavingOnTheLastStepIsStillPlayed) {
    BotThreat shot;
    shot.kind = BotThreat::Kind::Shot;
    shot.owned = true;
    shot.owner = vec3(0, 0, 9);  // ahead of the player, out of the blade's reach on a short line
    shot.ownerFacing = vec3(0, 0, -1);
    shot.position = vec3(0, 1.2f, 8.6f);
    shot.speed = 30;  // fast enough to reach the player the step it leaves or the next
    const BotPath atIt{vec3(0, 0, 1), 1e9f, vec3(0, 0, 1)};
    bool someHit = false, someClear = false;
    for (float firesIn = 1.1f; firesIn < 1.3f; firesIn += 0.0005f) {
        shot.firesIn = firesIn;
        for (const BotPath& path : {atIt, BotPath{vec3(0, 0, -1), 1e9f, vec3(0, 0, -1)},
                                    BotPath{vec3(1, 0, 0), 0.45f, vec3(0, 0, 1)}}) {
            ExpectSameAnswer(shot, path);
            if (HasFatalFailure()) return;
            const float hit = AutoplayPlanner::TimeToHit(shot, vec3(0), path, 6);
            someHit = someHit || hit >= 0;
            someClear = someClear || hit < 0;
        }
    }
    EXPECT_TRUE(someHit) << "shots leaving before the end reach the player";
    EXPECT_TRUE(someClear) << "shots leaving after the end do not";
}

// A sword runner far off: on a line away from it, it never gets near; on a line at it the steps
// must be played, and they find the cut or the hit the shortcut could not promise away.
TEST(AutoplayPlannerShortcuts, ABladeRunningAtTheLineIsPlayedAndOneLeftBehindIsNot) {
    BotThreat sword;
    sword.kind = BotThreat::Kind::Blade;
    sword.owned = true;
    sword.owner = vec3(0, 0, 7);
    sword.ownerFacing = vec3(0, 0, -1);
    sword.position = sword.owner + vec3(0.4f, 1.1f, -0.3f);
    sword.tip = sword.owner + vec3(0.4f, 1.1f, -1.5f);
    sword.radius = 0.1f;
    sword.ownerSpeed = 5;
    sword.ownerTurn = 6;
    sword.ownerStopsWithin = 1;
    const BotPath away{vec3(0, 0, -1), 1e9f, vec3(0, 0, -1)}, at{vec3(0, 0, 1), 1e9f, vec3(0, 0, 1)};
    float cut = -1, gap = 0;
    EXPECT_LT(AutoplayPlanner::TimeToHit(sword, vec3(0), away, 6, &cut, &gap), 0);
    EXPECT_LT(cut, 0);
    EXPECT_GE(gap, kRoomWeighed) << "left well behind";
    const float hit = AutoplayPlanner::TimeToHit(sword, vec3(0), at, 6, &cut, &gap);
    EXPECT_TRUE(hit >= 0 || cut >= 0) << "running at it meets its blade or cuts it";
    ExpectSameAnswer(sword, away);
    ExpectSameAnswer(sword, at);

    // An enemy whose weapon hardly leaves its hand, standing where the player's blade reaches
    // furthest: the cut comes from further off than the weapon does.
    BotThreat fist = sword;
    fist.owner = vec3(0.8f, 0, 1.2f);  // ahead and to the right, the blade's side
    fist.position = fist.tip = fist.owner + vec3(0, 1.1f, 0);
    fist.ownerSpeed = 0;
    fist.ownerTurn = 0;
    const float standing = 0;
    EXPECT_LT(AutoplayPlanner::TimeToHit(fist, vec3(0), at, standing, &cut, &gap), 0);
    EXPECT_EQ(cut, 0) << "cut at once";
    ExpectSameAnswer(fist, at, standing);
}

// The planner drops a line once its score can no longer beat the best one's. Whole situations
// (threats all around, fire on the floor, ground with an edge, some of it not looked up yet) must
// get the same plan as when every line is scored to the end, and the same ground looked up that
// was not known: what a look-up finds stays known for later frames.
TEST(AutoplayPlannerShortcuts, DroppingLinesThatCannotWinChangesNoPlanAndNoLookUp) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> unit(0, 1);
    using Cell = std::pair<int, int>;
    auto cellOf = [](const vec3& p) { return Cell{int(std::floor(p.x * 4)), int(std::floor(p.z * 4))}; };
    long calls[2] = {0, 0};  // look-ups made, known ground included
    for (int i = 0; i < 1500; ++i) {
        BotSituation s;
        s.lastStick = {Direction(unit(rng)).x, Direction(unit(rng)).z};
        s.hasTarget = unit(rng) < 0.8f;
        s.target = Around(rng, 12, 0, 0);
        const int threats = std::uniform_int_distribution<int>(0, 8)(rng);
        for (int k = 0; k < threats; ++k) s.threats.push_back(RandomThreat(rng));
        if (unit(rng) < 0.3f) s.hazards.push_back({Around(rng, 5, 0, 0), 0.7f + unit(rng), "fire"});
        // Ground ends at an edge a few units off; a third of the cells are not known yet.
        const vec3 edgeNormal = Direction(unit(rng));
        const float edgeAt = 1 + 5 * unit(rng);
        auto ground = [=](const vec3& p) { return glm::dot(p, edgeNormal) < edgeAt; };
        auto unknown = [&](const vec3& p) {
            const Cell c = cellOf(p);
            return (c.first * 7 + c.second * 3) % 3 == 0;
        };
        std::set<Cell> lookedUp[2];
        BotPlan plans[2];
        for (int pruning = 0; pruning < 2; ++pruning) {
            s.standable = [&, pruning](const vec3& p) {
                ++calls[pruning];
                if (unknown(p)) lookedUp[pruning].insert(cellOf(p));
                return ground(p);
            };
            s.groundKnown = nullptr;  // nothing known: every line is scored to the end
            if (pruning)
                s.groundKnown = [&](const vec3& p) -> std::optional<bool> {
                    if (unknown(p)) return std::nullopt;
                    return ground(p);
                };
            plans[pruning] = AutoplayPlanner::Choose(s);
        }
        ASSERT_EQ(plans[1].stick, plans[0].stick) << "situation " << i;
        ASSERT_EQ(plans[1].hitIn, plans[0].hitIn) << "situation " << i;
        ASSERT_EQ(plans[1].danger, plans[0].danger) << "situation " << i;
        ASSERT_EQ(lookedUp[1], lookedUp[0]) << "situation " << i;
    }
    // Lines were dropped: fewer lines reached their ground.
    EXPECT_LT(calls[1], calls[0]);
}

}  // namespace
}  // namespace game
