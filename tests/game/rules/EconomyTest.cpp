#include <gtest/gtest.h>

#include "game/rules/Economy.h"

using namespace game::economy;

TEST(Economy, CoinsPerKillTiers) {
    const std::pair<int, float> cases[] = {{0, 20},   {1, 20},   {49, 20},  {50, 30},        {99, 30},
                                           {100, 40}, {129, 40}, {130, 50}, {1000000000, 50}};
    for (auto [n, coins] : cases) EXPECT_EQ(CoinsPerKill(n), coins) << n;
}

// What one kill pays on a level of each kind, from each base rate and from a fractional rate
// (its whole part counts).
TEST(Economy, KillRateByLevelKind) {
    struct Case {
        float rate;
        LevelKind kind;
        float expected;
    };
    const Case cases[] = {
        {20, LevelKind::Plain, 20},    {20, LevelKind::Mission, 20}, {20, LevelKind::Boss, 30},
        {20, LevelKind::Bonus, 60},    {30, LevelKind::Boss, 45},    {30, LevelKind::Bonus, 90},
        {40, LevelKind::Boss, 60},     {50, LevelKind::Boss, 75},    {50, LevelKind::Bonus, 150},
        {20.7f, LevelKind::Plain, 20}, {20.7f, LevelKind::Boss, 30}, {20.7f, LevelKind::Bonus, 60},
        {0.5f, LevelKind::Bonus, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(KillRate(c.rate, c.kind), c.expected)
            << c.rate << " kind " << static_cast<int>(c.kind);
}

TEST(Economy, WinRewards) {
    struct Case {
        float rate;
        int kills;
        float base;
        float triple;
    };
    const Case cases[] = {
        {20, 0, 10, 30},      // nothing killed still pays the 10
        {20, 7, 150, 450},    // 7 kills at 20: (10 + 140), tripled by the video
        {30, 3, 100, 300},    // a boss level at the first tier
        {60, 12, 730, 2190},  // a bonus level
        {0.5f, 3, 11, 34},    // a fractional rate: each reward truncates its own product
        {0, 5, 10, 30},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(BaseReward(c.rate, c.kills), c.base) << c.rate << " x " << c.kills;
        EXPECT_FLOAT_EQ(TripleReward(c.rate, c.kills), c.triple) << c.rate << " x " << c.kills;
    }
}

TEST(Economy, OnlyTheFirstThreeLevelsWonPayTheTripleForFree) {
    const std::pair<int, bool> cases[] = {{-1, false}, {0, true},   {1, true},   {2, true},
                                          {3, false},  {56, false}, {187, false}};
    for (auto [won, free] : cases) EXPECT_EQ(TripledForFree(won), free) << won;
}
