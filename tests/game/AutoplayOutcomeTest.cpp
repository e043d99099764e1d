// The bot's last outcome: what a program playing many levels in one process reads instead of its
// own stdout. It must say exactly what the printed line says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/autoplay/AutoplayBot.h"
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
        // The old world goes first: a world made while another lives restores that one as current
        // when it ends, which would leave a dangling current world behind for later tests.
        world.reset();
        world = std::make_unique<engine::World>();
        Progress(6, 7);
        DateManager::Instance().money = 250;
        BuildLevel();
        GameDate::gm = gm;
        Frames(2);
        ASSERT_FALSE(AutoplayBot::LastOutcome()) << "nothing is reported while the level runs";
        player->nbrKill = 4;  // after the player's start, which zeroes it
        if (c.win)
            player->Win();  // the game's own win: it moves the progress on at the end of the frame
        else
            gm->gameLose = true;
        ::testing::internal::CaptureStdout();
        Frames(8);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const auto& outcome = AutoplayBot::LastOutcome();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, c.result);
        EXPECT_EQ(outcome->level, 7) << "the level played: the stored index plus one";
        EXPECT_EQ(outcome->kills, 4);
        EXPECT_FLOAT_EQ(outcome->coins, 250);
        EXPECT_EQ(outcome->frames, 2 + 1 + 5) << "the outcome frame and five more";
        EXPECT_EQ(printed, AutoplayBot::Line(*outcome) + "\n") << "one line, the one kept";
        EXPECT_TRUE(world->QuitRequested());
        const auto line = nlohmann::json::parse(printed);
        EXPECT_EQ(line["result"], c.result);
        EXPECT_EQ(line["level"], 7);
        EXPECT_EQ(line["frames"], outcome->frames);
        if (c.win) {
            EXPECT_EQ(DateManager::Instance().Level(), 7) << "a reported win has moved the progress on";
        }
    }
}

// A loss below the ground is a fall, whatever was nearest; a loss on it names the nearest thing.
TEST_F(AutoplayOutcome, ALossBelowTheGroundIsReportedAsAFall) {
    struct Case {
        float y;
        bool fall;
    };
    for (const Case& c : {Case{-5.f, true}, Case{0.f, false}}) {
        SCOPED_TRACE(c.y);
        AutoplayBot::ForgetLastOutcome();
        world.reset();
        world = std::make_unique<engine::World>();
        Progress(6, 7);
        BuildLevel();
        GameDate::gm = gm;
        Frames(2);
        player->GetTransform().SetPosition(engine::vec3(0, c.y, 2));
        gm->gameLose = true;
        ::testing::internal::CaptureStdout();
        Frames(8);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const auto& outcome = AutoplayBot::LastOutcome();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, "lose");
        EXPECT_EQ(outcome->cause == "fall", c.fall) << outcome->cause;
        EXPECT_EQ(nlohmann::json::parse(printed).value("cause", "") == "fall", c.fall) << printed;
    }
}

// A level whose win has begun but not run to its end (a boss's two-second win sequence, here
// never finished) is no win yet: the run that stops there reports a timeout.
TEST_F(AutoplayOutcome, AWinIsReportedOnlyOnceItHasMovedTheProgressOn) {
    Progress(6, 7);
    BuildLevel();
    GameDate::gm = gm;
    Frames(2);
    gm->gameWin = true;
    Frames(20);
    EXPECT_FALSE(AutoplayBot::LastOutcome());
    EXPECT_FALSE(world->QuitRequested());
    ::testing::internal::CaptureStdout();
    world.reset();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(AutoplayBot::LastOutcome());
    EXPECT_EQ(AutoplayBot::LastOutcome()->result, "timeout");
    EXPECT_EQ(printed, AutoplayBot::Line(*AutoplayBot::LastOutcome()) + "\n");
    EXPECT_EQ(DateManager::Instance().Level(), 6);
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
