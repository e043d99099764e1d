// The bot's last outcome: what a program playing many levels in one process reads instead of its
// own stdout. It must say exactly what the printed line says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/core/AutoplayBot.h"
#include "tests/game/HudFixture.h"

namespace game::test {
namespace {

class AutoplayOutcome : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        AutoplayBot::ForgetLastOutcome();
        AutoplayBot::Enable(true);
    }
    void TearDown() override {
        AutoplayBot::Enable(false);
        AutoplayBot::ForgetLastOutcome();
        HudFixture::TearDown();
    }
};

TEST_F(AutoplayOutcome, EndOfLevelIsKeptAsPrintedAndTheRunQuits) {
    struct Case {
        bool win;
        const char* result;
    };
    for (const Case& c : {Case{true, "win"}, Case{false, "lose"}}) {
        SCOPED_TRACE(c.result);
        AutoplayBot::ForgetLastOutcome();
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<engine::World>();
        Progress(6, 7);
        DateManager::Instance().money = 250;
        BuildLevel();
        GameDate::gm = gm;
        Frames(2);
        ASSERT_FALSE(AutoplayBot::LastOutcome()) << "nothing is reported while the level runs";
        player->nbrKill = 4;  // after the player's start, which zeroes it
        if (c.win) {
            // A boss's win: decided, but the player's win (and the advance) comes 2 s later.
            gm->gameWin = true;
            Frames(3);
            ASSERT_FALSE(AutoplayBot::LastOutcome()) << "a win is reported once it has completed";
            player->Win();
        } else {
            gm->gameLose = true;
        }
        ::testing::internal::CaptureStdout();
        Frames(8);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const auto& outcome = AutoplayBot::LastOutcome();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, c.result);
        EXPECT_EQ(outcome->level, 7) << "the level played: the stored index plus one";
        EXPECT_EQ(outcome->kills, 4);
        EXPECT_FLOAT_EQ(outcome->coins, 250);
        EXPECT_EQ(outcome->frames, (c.win ? 2 + 3 : 2) + 1 + 5) << "the outcome frame and five more";
        EXPECT_EQ(printed, AutoplayBot::Line(*outcome) + "\n") << "one line, the one kept";
        EXPECT_TRUE(world->QuitRequested());
        const auto line = nlohmann::json::parse(printed);
        EXPECT_EQ(line["result"], c.result);
        EXPECT_EQ(line["level"], 7);
        EXPECT_EQ(line["frames"], outcome->frames);
    }
}

TEST_F(AutoplayOutcome, ARunStoppedBeforeTheEndIsATimeoutAndForgettingClearsIt) {
    BuildLevel();
    GameDate::gm = gm;
    Frames(3);
    ::testing::internal::CaptureStdout();
    world.reset();  // the frame limit ends the run: the bot goes with its world
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const auto& outcome = AutoplayBot::LastOutcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, "timeout");
    EXPECT_EQ(outcome->frames, 3);
    EXPECT_EQ(printed, AutoplayBot::Line(*outcome) + "\n");
    AutoplayBot::ForgetLastOutcome();
    EXPECT_FALSE(AutoplayBot::LastOutcome());
}

}  // namespace
}  // namespace game::test
