// A sword runner's strike as the planner plays it: the blade swept level across the runner's front
// hurts only once the runner stands within striking distance of the player, and from then on; a
// line that cuts the runner on the way in is not hit by a strike that has not begun.
#include <gtest/gtest.h>

#include "game/autoplay/AutoplayPlanner.h"

namespace game {
namespace {

using namespace engine;

// A runner standing at the origin, facing +z, its strike blade straight ahead of its right
// shoulder at chest height.
BotThreat Strike(float within) {
    BotThreat t;
    t.kind = BotThreat::Kind::Blade;
    t.position = {0.35f, 1.75f, 0.6f};
    t.tip = {0.35f, 1.75f, 1.6f};
    t.radius = 0.1f;
    t.owned = true;
    t.owner = {0, 0, 0};
    t.ownerFacing = {0, 0, 1};
    t.strikesWithin = within;
    return t;
}

TEST(AutoplayStrike, ARunnersStrikeHurtsOnlyOnceItStandsWithinStrikingDistance) {
    struct Case {
        vec3 from, heading;
        float within;
        bool hit, cut;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 1.5f}, {1, 0, 0}, 1, false, false, "passing 1.5 ahead: the strike does not begin"},
        {{0, 0, 1.5f}, {1, 0, 0}, 0, true, false, "the same pose held all along would reach it"},
        {{0, 0, 0.95f}, {1, 0, 0}, 1, true, false, "already within a unit: struck at once"},
        {{0.42f, 0, 3}, {0, 0, -1}, 1, false, true, "coming in on the blade side: cut before the strike"},
        {{0.42f, 0, 3}, {0, 0, -1}, 0, true, false, "the same line against a blade held out all along"},
        {{1.2f, 0, 0.5f}, {-1, 0, 0}, 1, true, false, "walking in from the side: struck once within"},
    };
    for (const Case& c : cases) {
        const BotThreat threat = Strike(c.within);
        float cut = -1;
        const BotPath line{c.heading, 1e9f, c.heading};
        const float hit = AutoplayPlanner::TimeToHit(threat, c.from, line, 6, &cut);
        EXPECT_EQ(hit >= 0, c.hit) << c.why << " (hit at " << hit << ")";
        EXPECT_EQ(cut >= 0, c.cut) << c.why << " (cut at " << cut << ")";
        // The planner's shortcuts must answer as the steps do.
        float cutStepped = -1;
        const float stepped = AutoplayPlanner::TimeToHitByStepping(threat, c.from, line, 6, &cutStepped);
        EXPECT_EQ(stepped, hit) << c.why;
        EXPECT_EQ(cutStepped, cut) << c.why;
    }
}

}  // namespace
}  // namespace game
