// The bot's keep-outs: places its own blade must not touch (hostages).
#include <gtest/gtest.h>

#include "game/autoplay/AutoplayPlanner.h"

namespace game {
namespace {

using namespace engine;

BotThreat Keepout(vec3 at, float radius) {
    BotThreat t;
    t.kind = BotThreat::Kind::Keepout;
    t.position = at;
    t.radius = radius;
    return t;
}

TEST(AutoplayPlanner, KeepoutsRefuseLinesThatComeCloseSoon) {
    const BotThreat hostage = Keepout({0, 0, 3}, 2.4f);
    struct Case {
        vec3 from;
        vec3 heading;
        bool hit;
        const char* why;
    };
    // With radius 2.4 around z = 3 the edge lies at z = 0.6. At speed 6 the first line gets there
    // in 0.1 s and counts, while the second needs 0.6 s and must not.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true, "straight at it: inside within a few steps"},
        {{0, 0, -3}, {0, 0, 1}, false, "still far: it can turn away later"},
        {{0, 0, 0}, {1, 0, 0}, false, "passing beside it"},
        {{0, 0, 1.5f}, {0, 0, -1}, false, "already inside, leaving"},
        {{0, 0, 1.5f}, {0, 0, 1}, true, "already inside, coming closer"},
    };
    for (const Case& c : cases) {
        const float hit = AutoplayPlanner::TimeToHit(hostage, c.from, c.heading, 6);
        // A negative time means no hit, so zero, a hit at the very start, still counts as one.
        EXPECT_EQ(hit >= 0, c.hit) << c.why;
    }
}

TEST(AutoplayPlanner, GoesForItsTargetAroundAHostage) {
    BotSituation s;
    s.hasTarget = true;
    s.target = {0, 0, 8};
    // The circle spans z = 0.1 to 4.9, so it blocks the straight line from the origin to the
    // target at z = 8.
    s.threats.push_back(Keepout({0, 0, 2.5f}, 2.4f));
    const BotPlan p = AutoplayPlanner::Choose(s);
    EXPECT_LT(p.hitIn, 0);
    // Either side will do, since the hostage sits exactly on the line.
    EXPECT_GT(std::abs(p.stick.x), 0.3f) << "around, not through";
}

}  // namespace
}  // namespace game
