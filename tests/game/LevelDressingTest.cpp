// The jetpack pickup, the cage cranes' ropes and where the levels place them: the templates hold
// what their behaviours read, a worn jetpack stays on the back (its hover stopped), a rope held on
// a target follows it and snaps back when it goes, and in a real run the jetpack's floor carries
// the player past the ground's edge.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "game/effects/GrappleEffect.h"
#include "game/effects/GrappleHold.h"
#include "game/effects/Hover.h"
#include "game/level/FlyManager.h"
#include "game/level/Jail.h"
#include "game/player/PlayerController.h"
#include "tests/game/RunSupport.h"

namespace game {
namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 30.0f;

TEST(LevelDressing, LevelsPlaceJetpacksAndCranesThatHoldWhatTheyRead) {
    std::vector<int> jetpackLevels, craneLevels;
    for (int n = 1; n <= 188; ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        auto tpl = Template::Load(path);
        ASSERT_TRUE(tpl && tpl->Root()) << path;
        const auto packs = tpl->Root()->GetComponentsInChildren<FlyManager>(true);
        if (!packs.empty()) jetpackLevels.push_back(n);
        for (FlyManager* fly : packs) {
            SCOPED_TRACE(path);
            Entity* model = fly->flyObject.Get();
            Entity* floor = fly->floorToMoveWithPlayer.Get();
            ASSERT_TRUE(model && floor);
            EXPECT_FALSE(model->GetComponentsInChildren<MeshRenderer>().empty()) << "a jetpack one can see";
            EXPECT_FALSE(floor->ActiveSelf()) << "the floor waits for the wearer";
            EXPECT_TRUE(floor->GetComponentsInChildren<MeshRenderer>(true).empty()) << "the floor is unseen";
            auto* solid = floor->GetComponent<BoxCollider>();
            ASSERT_TRUE(solid);
            EXPECT_FALSE(solid->isTrigger);
            // Its top just under the ground's (y 0): it never lifts the wearer off the ground nor
            // lets it drop when the ground ends.
            const float top = floor->transform.Position().y + solid->size.y * floor->transform.LossyScale().y / 2;
            EXPECT_LE(top, 0.0f);
            EXPECT_GT(top, -0.1f);
            auto* touch = fly->GetEntity()->GetComponent<BoxCollider>();
            ASSERT_TRUE(touch);
            EXPECT_TRUE(touch->isTrigger) << "the pickup is walked through, not into";
        }
        const auto holds = tpl->Root()->GetComponentsInChildren<GrappleHold>(true);
        if (!holds.empty()) craneLevels.push_back(n);
        for (GrappleHold* hold : holds) {
            SCOPED_TRACE(path + ": " + hold->GetEntity()->Path());
            Entity* cage = hold->target.Get();
            ASSERT_TRUE(cage);
            EXPECT_TRUE(cage->GetComponent<Jail>()) << "a crane's rope holds a hostage's cage";
            ASSERT_TRUE(hold->GetEntity()->GetComponent<GrappleEffect>());
            ASSERT_TRUE(hold->GetEntity()->GetComponent<LineRenderer>());
            // The rope hangs straight down from the arm's tip to the cage's roof.
            const vec3 from = hold->GetEntity()->transform.Position();
            const vec3 to = cage->transform.TransformPoint(hold->targetOffset);
            EXPECT_NEAR(from.x, to.x, 0.05f);
            EXPECT_NEAR(from.z, to.z, 0.05f);
            EXPECT_GT(from.y, to.y + 0.5f);
        }
    }
    EXPECT_FALSE(jetpackLevels.empty());
    ASSERT_FALSE(craneLevels.empty());
    EXPECT_EQ(craneLevels.front(), 13) << "every hostage level has its cranes, the first one too";
}

TEST(LevelDressing, AWornJetpackStopsFloatingAndStaysOnTheBack) {
    World world;
    auto tpl = Template::Load("Pickups/Jetpack");
    ASSERT_TRUE(tpl && tpl->Root());
    Entity* pickup = world.Instantiate(tpl.get(), vec3(1, 0, 5), quat(1, 0, 0, 0));
    Entity* playerEntity = world.CreateEntity("Player");
    auto* body = playerEntity->AddComponent<BoxCollider>();
    auto* player = playerEntity->AddComponent<PlayerController>();
    player->SetEnabled(false);  // only its flags and anchor are read
    Entity* anchor = world.CreateEntity("JetpackAnchor", playerEntity);
    anchor->transform.SetLocalPosition({0, 1.35f, -0.32f});
    player->jetpackAnchor = anchor;
    auto* fly = pickup->GetComponent<FlyManager>();
    ASSERT_TRUE(fly);
    Entity* model = fly->flyObject.Get();
    ASSERT_TRUE(model && model->GetComponent<Hover>());
    for (int i = 0; i < 20; ++i) world.Frame(kFrame);
    const vec3 waiting = model->transform.Position();
    EXPECT_GT(waiting.y, 0.5f) << "it floats over its pad";

    fly->OnTriggerEnter(body);
    EXPECT_FALSE(model->GetComponent<Hover>()->canWobble);
    for (int i = 0; i < 30; ++i) {
        playerEntity->transform.SetPosition({1.0f + 0.2f * float(i), 0, 5});
        world.Frame(kFrame);
        ASSERT_LT(glm::length(model->transform.Position() - anchor->transform.Position()), 1e-4f) << i;
        ASSERT_LT(std::abs(glm::dot(model->transform.Rotation(), anchor->transform.Rotation())) - 1, 1e-4f);
    }
}

class HeldRope : public ::testing::Test {
protected:
    World world;
    Entity* cage = nullptr;
    GrappleEffect* rope = nullptr;
    GrappleHold* hold = nullptr;
    LineRenderer* line = nullptr;

    void SetUp() override {
        cage = world.CreateEntity("Cage");
        cage->transform.SetPosition({2, 0, 6});
        Entity* tip = world.CreateEntity("Rope");
        tip->transform.SetPosition({2, 4, 6});
        line = tip->AddComponent<LineRenderer>();
        rope = tip->AddComponent<GrappleEffect>();
        rope->Segments = 20;
        rope->Strength = 0;
        hold = tip->AddComponent<GrappleHold>();
        hold->target = cage;
        hold->targetOffset = {0, 2.5f, 0};
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) world.Frame(kFrame);
    }
    vec3 Last() const { return line->GetPosition(line->PositionCount() - 1); }
};

TEST_F(HeldRope, ReachesItsTargetFollowsItAndSnapsBackWhenItGoes) {
    struct Case {
        const char* name;
        float heldFor;  // seconds the rope hangs before the cage goes
        bool destroy;   // destroyed rather than switched off (a cut)
    };
    const Case cases[] = {{"cut soon", 1, false}, {"cut after a long level", 120, false}, {"destroyed", 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Run(0.6f);
        ASSERT_EQ(line->PositionCount(), 20);
        // One segment short of the roof, straight below the tip.
        EXPECT_NEAR(Last().y, 4 - 1.5f * 19 / 20, 1e-3f);
        EXPECT_NEAR(Last().x, 2, 1e-4f);
        cage->transform.SetPosition({3, 0, 6});
        Run(c.heldFor);
        EXPECT_NEAR(Last().x, 2 + 1.0f * 19 / 20, 1e-3f) << "the rope follows its cage";
        if (c.destroy) world.Destroy(cage);
        else cage->SetActive(false);
        Run(1.0f);
        for (int i = 0; i < line->PositionCount(); ++i) {
            const vec3 p = line->GetPosition(i);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            EXPECT_LT(glm::length(p - vec3(2, 4, 6)), 1e-3f) << "point " << i << " still hangs down";
        }
    }
}

const nlohmann::json* Find(const nlohmann::json& dump, const std::string& path) {
    return testing::FindEntity(dump["scenes"][0]["entities"], path);
}

TEST(LevelDressingRun, TheJetpacksFloorCarriesThePlayerPastTheGroundsEdge) {
    // Level 29: the pickup waits just ahead of the start, up and a little right. The player walks
    // into it, then straight right off the 16-wide ground and on for two seconds more; without
    // the jetpack that walk ends in the kill zone.
    const fs::path dir = fs::temp_directory_path() / ("stillcut-jetpack-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "s.jsonl", taken = dir / "taken.json", out = dir / "out.json";
    std::ofstream(script) << "{\"frame\": 1, \"joystick\": [0.154, 0.988]}\n"
                          // The dumps hold what is read of them.
                          << testing::DumpLine(29, taken, {"Level29/Pickups/JetpackPickup"})
                          << "{\"frame\": 30, \"joystick\": [1, 0]}\n"
                          << testing::DumpLine(130, out, {"Player", "GameManager", "Level29/Pickups/JetpackPickup"},
                                               {"PlayerController", "GameManager"});
    ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 131 --pref lvlV20=28 --pref lvlGA=29 --data-dir " +
                                   (dir / "data").string() + " --script " + script.string()),
              0);
    auto read = [](const fs::path& f) {
        std::ifstream in(f);
        return nlohmann::json::parse(in);
    };
    const auto before = read(taken), after = read(out);
    fs::remove_all(dir);
    const std::string pickup = "Level29/Pickups/JetpackPickup";
    const auto* fly0 = Find(before, pickup);
    ASSERT_TRUE(fly0);
    EXPECT_EQ(testing::ComponentFields(*fly0, "FlyManager")["canFly"], true) << "the walk did not reach the pickup";

    const auto* player = Find(after, "Player");
    const auto* gm = Find(after, "GameManager");
    const auto* floor = Find(after, pickup + "/Floor");
    const auto* model = Find(after, pickup + "/Jetpack");
    ASSERT_TRUE(player && gm && floor && model);
    EXPECT_EQ(testing::ComponentFields(*player, "PlayerController")["isDie"], false);
    EXPECT_EQ(testing::ComponentFields(*gm, "GameManager")["gameLose"], false);
    const auto& p = (*player)["position"];
    EXPECT_GT(p[0].get<float>(), 12.f) << "well past the edge at x 8";
    EXPECT_NEAR(p[1].get<float>(), 0.f, 0.15f) << "running at the ground's height";
    EXPECT_EQ((*floor)["active"], true);
    EXPECT_NEAR((*floor)["position"][0].get<float>(), p[0].get<float>(), 1e-3f);
    EXPECT_NEAR((*floor)["position"][2].get<float>(), p[2].get<float>(), 1e-3f);
    // On the back: behind the player (it runs along +X) at shoulder height.
    EXPECT_NEAR((*model)["position"][0].get<float>(), p[0].get<float>() - 0.32f, 0.05f);
    EXPECT_NEAR((*model)["position"][1].get<float>(), p[1].get<float>() + 1.35f, 0.05f);
}

}  // namespace
}  // namespace game
