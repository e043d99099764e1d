#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/platform/PreferenceStore.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/AutoplayPlanner.h"

namespace game {
namespace {

using engine::vec2;
using engine::vec3;

BotThreat Straight(vec3 at, vec3 velocity) {
    BotThreat t;
    t.position = at;
    t.velocity = velocity;
    return t;
}

TEST(AutoplayPlanner, TimeToHitFollowsEachKindOfThreat) {
    const vec3 me(0), ahead(0, 0, 1), left(-1, 0, 0);
    // A missile at chest height flying at us along -Z from 7 units: closing at 6 + 7.
    const BotThreat missile = Straight({0, 1, 7}, {0, 0, -7});
    EXPECT_NEAR(AutoplayPlanner::TimeToHit(missile, me, ahead, 6), (7 - 1.0f) / 13, 0.05f);
    EXPECT_LT(AutoplayPlanner::TimeToHit(missile, me, left, 6), 0) << "stepping aside clears its line";
    EXPECT_LT(AutoplayPlanner::TimeToHit(Straight({0, 1, 3}, {0, 0, 7}), me, left, 6), 0) << "flying away";
    EXPECT_LT(AutoplayPlanner::TimeToHit(Straight({0, 1, 3}, {0, -7, -3}), me, left, 6), 0)
        << "a missile diving into the ground ends there";

    // A homing missile behind us turns and catches a player who stands in its way...
    BotThreat homing = Straight({2.5f, 1, -1}, {0, 0, 6});
    homing.kind = BotThreat::Kind::Homing;
    homing.turnRate = 2.5f;
    EXPECT_GE(AutoplayPlanner::TimeToHit(homing, me, vec3(1, 0, 0), 6), 0);
    // ...but not while it still flies straight.
    homing.homingAfter = 5;
    EXPECT_LT(AutoplayPlanner::TimeToHit(homing, me, left, 6), 0);

    // A gunner 6 units ahead about to fire: running at it meets the shot, unless the blade gets
    // there first; a late shot is beaten by the blade.
    BotThreat shot;
    shot.kind = BotThreat::Kind::Shot;
    shot.position = {0.4f, 1.2f, 5.5f};
    shot.speed = 7;
    shot.owned = true;
    shot.owner = {0.4f, 0, 6};  // where our right-hand blade lines up with it
    shot.ownerFacing = {0, 0, -1};
    shot.firesIn = 0.2f;
    EXPECT_GE(AutoplayPlanner::TimeToHit(shot, me, ahead, 6), 0);
    shot.firesIn = 1.0f;
    EXPECT_LT(AutoplayPlanner::TimeToHit(shot, me, ahead, 6), 0);
    // Running into a shooter square on only knocks it down: its ragdoll still fires.
    BotThreat square = shot;
    square.owner = {0, 0, 3};
    square.position = {0, 1.2f, 2.5f};
    square.firesIn = 0.4f;
    EXPECT_GE(AutoplayPlanner::TimeToHit(square, me, ahead, 6), 0);
    // It leaves along its shooter's facing: turned away it misses a player standing off its line,
    // unless the shooter turns round in time; a volley's side shot finds a player its middle misses.
    const vec3 aside(-2, 0, 1);
    shot.firesIn = 0.2f;
    shot.ownerFacing = {1, 0, 0};
    EXPECT_LT(AutoplayPlanner::TimeToHit(shot, aside, ahead, 0), 0);
    shot.ownerTurn = 20;
    EXPECT_GE(AutoplayPlanner::TimeToHit(shot, aside, ahead, 0), 0);
    shot.ownerTurn = 0;
    shot.ownerFacing = {0, 0, -1};
    EXPECT_LT(AutoplayPlanner::TimeToHit(shot, {3, 0, 0}, ahead, 0), 0);
    shot.yaw = -28;  // negative turns toward the shooter's left: +X for a shooter facing -Z
    EXPECT_GE(AutoplayPlanner::TimeToHit(shot, {3, 0, 0}, ahead, 0), 0);
}

TEST(AutoplayPlanner, BladesHitUnlessTheirEnemyIsCutFirst) {
    const vec3 me(0), ahead(0, 0, 1);
    BotThreat blade;
    blade.kind = BotThreat::Kind::Blade;
    blade.owned = true;
    blade.owner = {0.4f, 0, 4};
    // Held out to the enemy's side, away from our line: our blade reaches its body first.
    blade.position = {0, 1, 4};
    blade.tip = {-1.2f, 1, 4};
    EXPECT_LT(AutoplayPlanner::TimeToHit(blade, me, ahead, 6), 0);
    // Pointed at us and longer than our reach: it gets there first.
    blade.position = {0.4f, 1, 3.6f};
    blade.tip = {0.4f, 1, 1.6f};
    EXPECT_GE(AutoplayPlanner::TimeToHit(blade, me, ahead, 6), 0);
    // A spinning enemy sweeps a circle wider than our reach.
    blade.spin = 2.2f;
    blade.position = {0.4f, 0.6f, 4};
    blade.tip = {2.2f, 0.6f, 4};
    EXPECT_GE(AutoplayPlanner::TimeToHit(blade, me, ahead, 6), 0);

    struct Case { vec3 enemy; bool cut; const char* why; };
    for (const Case& c : {Case{{0.4f, 0, 1.2f}, true, "ahead, on the blade's side"},
                          Case{{0, 0, 0.5f}, true, "run into"},
                          Case{{-1.2f, 0, 1}, false, "ahead on the left, clear of the blade"},
                          Case{{0.4f, 0, -1.2f}, false, "behind"},
                          Case{{0.4f, 0, 2.2f}, false, "out of reach"}})
        EXPECT_EQ(AutoplayPlanner::Cuts(me, ahead, c.enemy, 0.35f), c.cut) << c.why;
}

TEST(AutoplayPlanner, ChoosesASafeLineTowardTheTarget) {
    BotSituation s;
    s.hasTarget = true;
    s.target = {5, 0, 0};
    BotPlan p = AutoplayPlanner::Choose(s);
    EXPECT_NEAR(p.stick.x, 1, 1e-3);
    EXPECT_NEAR(glm::length(p.stick), 1, 1e-4) << "full deflection: time runs at its fastest for us";
    EXPECT_LT(p.hitIn, 0);

    // A missile comes along our line: the plan leaves it and still gains on the target.
    s.threats.push_back(Straight({4, 1, 0}, {-7, 0, 0}));
    p = AutoplayPlanner::Choose(s);
    EXPECT_LT(p.hitIn, 0);
    EXPECT_GT(p.stick.x, 0) << "still toward the target";
    EXPECT_GT(std::abs(p.stick.y), 0.3f) << "off the missile's line";

    // Ground only on the left: the plan stays on it rather than walk off.
    s.threats.clear();
    s.standable = [](const vec3& at) { return at.x < 1; };
    p = AutoplayPlanner::Choose(s);
    EXPECT_LT(p.stick.x, 0.3f);

    // Nothing to chase: onward into the level.
    BotSituation empty;
    EXPECT_NEAR(AutoplayPlanner::Choose(empty).stick.y, 1, 1e-3);
}

// The real program, one level a run, as tools/autoplay.sh plays them. `storedLevel`, when given,
// receives the level index the run left in its progress store ("lvlV20").
nlohmann::json PlayLevel(int level, int frames, int* storedLevel = nullptr) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stillcut-bot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string cmd = std::string(STILLCUT_BINARY) + " --headless --scene 1 --autoplay --frames " +
                            std::to_string(frames) + " --data-dir " + dir.string() +
                            " --pref lvlV20=" + std::to_string(level - 1) + " 2>/dev/null";
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return nullptr;
    std::string text;
    char buf[512];
    while (fgets(buf, sizeof buf, out)) text += buf;
    const int status = pclose(out);
    if (storedLevel) {
        engine::PreferenceStore store;
        *storedLevel = store.Open(dir.string()) ? store.GetInt("lvlV20", -1) : -1;
    }
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    return nlohmann::json::parse(text, nullptr, false);
}

TEST(AutoplayRun, ReportsARunCutShortAsATimeout) {
    const auto line = PlayLevel(4, 90);  // the boss intro alone takes longer
    ASSERT_TRUE(line.is_object());
    EXPECT_EQ(line["level"], 4);
    EXPECT_EQ(line["result"], "timeout");
    EXPECT_EQ(line["frames"], 90);
    EXPECT_TRUE(line.contains("kills") && line.contains("coins"));
}

// The opening levels teach the game: the bot, playing like a careful player, wins each of them,
// boss level (4) included, and reports the level it played rather than the one a win leads to.
// A reported win is a completed one: the progress store has moved on to the next level.
TEST(AutoplayRun, WinsTheOpeningLevels) {
    for (int level : {1, 2, 3, 4}) {
        int stored = -1;
        const auto line = PlayLevel(level, 2700, &stored);
        ASSERT_TRUE(line.is_object()) << level;
        EXPECT_EQ(line["level"], level);
        EXPECT_EQ(line["result"], "win") << line.dump();
        EXPECT_EQ(stored, level) << "lvlV20 after winning level " << level;
        EXPECT_GT(line["kills"].get<int>(), 0) << level;
        EXPECT_FALSE(line.contains("cause")) << "only a loss names a cause";
    }
}

}  // namespace
}  // namespace game
