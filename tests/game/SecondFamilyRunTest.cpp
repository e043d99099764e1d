// The real program on a level holding every kind of the second family near the player's start:
// its dumps show their projectiles in flight, a shuriken coming off a wall, and a base's newcomer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <nlohmann/json.hpp>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void Walk(const json& list, const std::function<void(const json&)>& fn) {
    for (const auto& e : list) {
        fn(e);
        if (e.contains("children")) Walk(e["children"], fn);
    }
}

const json* Component(const json& e, const std::string& type) {
    if (!e.contains("components")) return nullptr;
    for (const auto& c : e["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

fs::path DumpPath(const fs::path& dir, int frame) {
    std::ostringstream name;
    name << "d" << frame << ".json";
    return dir / name.str();
}

// Placed facing the player's start; with `component`, its first attack comes as soon as the
// player is in range (the run is short: a shuriken ends it before the timers would run out).
json Place(const std::string& tpl, const std::string& name, std::vector<float> at, const std::string& component = "") {
    json e = {{"include", tpl}, {"name", name}, {"position", at}, {"rotation", {0, 180, 0}}};
    if (!component.empty())
        e["overrides"] = {{component,
                           {{"attackInstantly", true}, {"lastTimeAttack", -100}, {"firstAttackWithoutWait", true}}}};
    return e;
}

TEST(SecondFamilyRun, TheDumpsShowEveryKindsProjectilesInFlight) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-second-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path assets = dir / "assets";
    // The game's own assets, but for a first level of our own.
    testing::LinkGameAssetsBut(assets);
    const json level = {
        {"name", "Level1"},
        {"components",
         {{{"type", "LevelManager"},
           {"fields", {{"isWaveLevel", true}, {"wave1", {"Far"}}, {"wave2", json::array()},
                       {"finalWave", json::array()}, {"colorMatCutInThisLvl", "Materials/CutOrange"}}}}}},
        {"children",
         {{{"name", "Ground"}, {"tag", "Ground"}, {"layer", "Default"}, {"position", {0, -0.5, 20}},
           {"scale", {16, 1, 60}},
           {"components", {{{"type", "MeshFilter"}, {"fields", {{"mesh", "cube"}}}},
                           {{"type", "MeshRenderer"}, {"fields", {{"materials", {"Materials/Ground"}}}}},
                           {{"type", "BoxCollider"}}}}},
          {{"include", "Props/ArenaWall"}, {"name", "WallL"}, {"position", {-8.25, 0.6, 20}}, {"scale", {0.5, 1.2, 60}}},
          {{"include", "Props/ArenaWall"}, {"name", "WallR"}, {"position", {8.25, 0.6, 20}}, {"scale", {0.5, 1.2, 60}}},
          // The one wave member stands far off and only turns: the level keeps running.
          Place("Enemies/Watcher", "Far", {0, 0, 48}),
          Place("Enemies/ShurikenThrower", "Shuriken", {4, 0, 13}, "EnnemyController"),
          Place("Enemies/BallThrower", "Balls", {-4, 0.45, 12}, "BallThrower"),
          Place("Enemies/MissileTrap", "Trap", {0, 0.4, 18}, "TrapThrowMissile"),
          Place("Enemies/Tank", "Tank", {-3, 0.45, 24}, "TankMovement"),
          Place("Enemies/RifleTurret", "Rifle", {3, 0.5, 20}, "TrapThrowMissile"),
          Place("Enemies/BilletGunner", "Billet", {-6, 0, 16}, "Enemy:BilletEnnemy"),
          Place("Enemies/EnemyBase", "Base", {6, 1.1, 12})}}};
    std::ofstream(assets / "Levels" / "Level1.json") << level.dump();

    // Time runs while the thumb drags: a light drag backwards, the player barely moving.
    std::ofstream script(dir / "run.jsonl");
    script << R"({"frame": 3, "joystick": [0.0, -0.05]})" << "\n";
    // A few dozen dumps are plenty to catch each kind in flight; each holds only the components read.
    const int first = 40, every = 16, last = 392;
    const json read = {"BouncyMissile", "BounceBall", "Missile", "EnnemyController"};
    for (int f = first; f <= last; f += every)
        script << json{{"frame", f}, {"dump", DumpPath(dir, f).string()}, {"components", read}}.dump() << "\n";
    script.close();
    std::ostringstream args;
    args << "--headless --scene 1 --frames " << last + 1 << " --assets " << assets.string() << " --data-dir "
         << (dir / "data").string() << " --pref lvlV20=0 --script " << (dir / "run.jsonl").string();
    ASSERT_EQ(testing::RunStillcut(args.str()), 0);

    int shurikens = 0, balls = 0, unlaunched = 0, newcomers = 0, offTheWall = 0;
    for (int f = first; f <= last; f += every) {
        const json dump = json::parse(testing::ReadFile(DumpPath(dir, f)));
        for (const auto& scene : dump["scenes"])
            Walk(scene["entities"], [&](const json& e) {
                if (const json* m = Component(e, "BouncyMissile")) {
                    ++shurikens;
                    const float x = e["position"][0], vx = (*m)["fields"]["lastFrameVelocity"][0];
                    // Near a side wall and heading back in: it came off the wall.
                    if (std::abs(x) > 6.5f && x * vx < 0) ++offTheWall;
                }
                if (Component(e, "BounceBall")) ++balls;
                // The turrets' and the billet's missiles have no launcher; the wave's Watcher fires none.
                if (const json* m = Component(e, "Missile"); m && (*m)["fields"]["ennemyLauncher"].is_null()) ++unlaunched;
                if (e["name"] == "SwordRunner" && Component(e, "EnnemyController")) ++newcomers;
            });
    }
    EXPECT_GT(shurikens, 0);
    EXPECT_GT(offTheWall, 0);
    EXPECT_GT(balls, 0);
    EXPECT_GT(unlaunched, 0);
    EXPECT_GT(newcomers, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
