#include <gtest/gtest.h>

#include "game/autoplay/AutoplayPlanner.h"

namespace game {
namespace {

using engine::vec3;

// A straight flier far from the player's first leg can still be met on the second: the quick
// test for fliers that pass well clear must look at the whole line, turn included.
TEST(AutoplayPlannerClearPass, FlierMetOnlyAfterTheTurnStillHitsAndAClearPassReportsItsRoom) {
    BotThreat still;  // a flier at rest, chest high, 3 to the right of where the line turns
    still.position = vec3(3, 1, 3);
    still.velocity = vec3(0);
    const float reach = 0.35f + still.radius + 0.35f;  // body, flier, margin
    const vec3 me(0);
    const BotPath ahead{vec3(0, 0, 1), 1e9f, vec3(0, 0, 1)};
    const BotPath turnRight{vec3(0, 0, 1), 0.5f, vec3(1, 0, 0)};

    float gap = -1;
    EXPECT_LT(AutoplayPlanner::TimeToHit(still, me, ahead, 6, nullptr, &gap), 0) << "it passes 3 to the side";
    EXPECT_GT(gap, 0.5f) << "and says there was room";
    EXPECT_LE(gap, 3 - reach + 1e-3f) << "never more room than there was";

    const float when = AutoplayPlanner::TimeToHit(still, me, turnRight, 6, nullptr, &gap);
    EXPECT_NEAR(when, 0.5f + (3 - reach) / 6, AutoplayPlanner::kStep + 1e-3f) << "turning runs into it";
    EXPECT_LT(gap, 0);

    // A flier crossing the second leg from the side, in time to meet it there.
    BotThreat crossing = still;
    crossing.position = vec3(2, 1, 3 + 6 * 0.8f);
    crossing.velocity = vec3(0, 0, -6);
    EXPECT_GE(AutoplayPlanner::TimeToHit(crossing, me, turnRight, 6), 0);
    EXPECT_LT(AutoplayPlanner::TimeToHit(crossing, me, BotPath{vec3(-1, 0, 0), 1e9f, vec3(-1, 0, 0)}, 6), 0)
        << "running the other way clears it";
}

}  // namespace
}  // namespace game
