// The tutorial guide's steps and what it keeps under "Guide"; the rope that grows to its point,
// waves and collapses; the jetpack's floor; the pulse that runs in frozen time; hover; copies of
// a kept entity arriving with a reloaded scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/PreferenceStore.h"
#include "game/effects/DestorySelf.h"
#include "game/effects/GrappleEffect.h"
#include "game/effects/Hover.h"
#include "game/effects/ScaleTo.h"
#include "game/level/FlyManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/ui/GuidePanel.h"

namespace game {
namespace {

using engine::Entity;
using engine::vec3;

constexpr float kFrame = 1.0f / 30.0f;

class SmallBehaviours : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("stillcut-small-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        DateManager::Instance().UseStore(&store);
        DateManager::Instance().Reset();
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world.reset();
        DateManager::Instance().UseStore(nullptr);
        DateManager::Instance().Reset();
        std::filesystem::remove_all(dir);
    }

    // A guide panel with its two hints, woken at the given level index.
    GuidePanel* Guide(int level) {
        DateManager::Instance().Level(level);
        Entity* panel = world->CreateEntity("GuidePanel");
        panel->SetActive(false);
        Entity* hint0 = world->CreateEntity("Guid0", panel);
        Entity* hint1 = world->CreateEntity("Guid1", panel);
        hint0->SetActive(false);
        hint1->SetActive(false);
        GuidePanel* guide = panel->AddComponent<GuidePanel>();
        guide->guid0 = hint0;
        guide->guid1 = hint1;
        panel->SetActive(true);  // wakes it
        return guide;
    }

    std::filesystem::path dir;
    engine::PreferenceStore store;
    std::unique_ptr<engine::World> world;
};

TEST_F(SmallBehaviours, GuideStartsFromTheSecondLevelUntilFinishedAndKeepsItsStep) {
    struct Case {
        const char* name;
        int level;
        int stored;  // -1: no "Guide" key yet
        bool firstHint;
        int storedAfter;  // -1: still absent
    };
    const Case cases[] = {
        {"fresh install, first level", 0, -1, false, -1},
        {"fresh install, second level", 1, -1, true, 0},
        {"quit on the second hint", 7, 1, true, 0},
        {"finished", 7, 2, false, 2},
        {"a value the game never writes", 7, 5, false, 5},
        {"a negative value", 7, -3, false, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<engine::World>();
        if (c.stored != -1) store.SetInt("Guide", c.stored);
        else store.DeleteKey("Guide");
        GuidePanel* guide = Guide(c.level);
        EXPECT_EQ(guide->guid0->ActiveSelf(), c.firstHint);
        EXPECT_FALSE(guide->guid1->ActiveSelf());
        if (c.storedAfter == -1)
            EXPECT_FALSE(store.HasKey("Guide"));
        else
            EXPECT_EQ(store.GetInt("Guide"), c.storedAfter);
    }
}

TEST_F(SmallBehaviours, DismissingBothHintsEndsTheGuideForGood) {
    GuidePanel* guide = Guide(1);
    ASSERT_TRUE(guide->guid0->ActiveSelf());
    guide->EndGuideZero();
    EXPECT_FALSE(guide->guid0->ActiveSelf());
    EXPECT_TRUE(guide->guid1->ActiveSelf());
    EXPECT_EQ(guide->_state, GUIDE_STATE::ONE);
    EXPECT_EQ(store.GetInt("Guide"), 1);
    guide->EndGuideOne();
    EXPECT_FALSE(guide->guid1->ActiveSelf());
    EXPECT_EQ(guide->_state, GUIDE_STATE::END);
    EXPECT_EQ(store.GetInt("Guide"), 2);
    // The next level's panel shows nothing.
    world = std::make_unique<engine::World>();
    GuidePanel* next = Guide(2);
    EXPECT_FALSE(next->guid0->ActiveSelf());
    EXPECT_FALSE(next->guid1->ActiveSelf());
}

class RopeTest : public SmallBehaviours {
protected:
    GrappleEffect* rope = nullptr;
    engine::LineRenderer* line = nullptr;

    void SetUp() override {
        SmallBehaviours::SetUp();
        Entity* e = world->CreateEntity("Rope");
        line = e->AddComponent<engine::LineRenderer>();
        rope = e->AddComponent<GrappleEffect>();
        rope->Segments = 10;
        world->Frame(kFrame);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) world->Frame(kFrame);
    }
};

TEST_F(RopeTest, GrowsStraightToItsPointWithEmptyCurvesAndCollapsesWhenStopped) {
    rope->Strength = 0;  // no jitter: the straight rope is exact
    const vec3 target{0, 0, 8};
    rope->DoGrapple(target);
    ASSERT_EQ(line->PositionCount(), 10);
    // Reach = clock x 2 at 3 a second: the point is reached after 1/6 s.
    Run(0.1f);
    const float early = line->GetPosition(9).z;
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(early, 8.0f * 0.9f - 0.5f);
    Run(0.3f);
    // t stops one segment short of the point: the last position is 9/10 of the way.
    for (int i = 0; i < 10; ++i) {
        const vec3 p = line->GetPosition(i);
        EXPECT_NEAR(p.z, 8.0f * float(i) / 10.0f, 1e-4f) << i;
        EXPECT_NEAR(p.x, 0, 1e-5f);
        EXPECT_NEAR(p.y, 0, 1e-5f);
    }
    rope->StopGrapple();
    Run(1.0f);
    EXPECT_TRUE(line->Enabled());
    EXPECT_NEAR(line->GetPosition(9).z, 0.0f, 1e-4f) << "the rope did not shrink back onto the entity";
}

TEST_F(RopeTest, WavesFollowTheirCurvesAndVanishAsTheyFade) {
    rope->Strength = 0;
    rope->Curve = engine::AnimationCurve::Constant(1.0f);  // a wave of height 1 everywhere
    rope->MagnitudeOverDistance = engine::AnimationCurve::Constant(1.0f);
    rope->MagnitudeOverTime = engine::AnimationCurve::Linear(0, 1, 1, 0);  // gone after 1 s of rope clock
    rope->DoGrapple({0, 0, 6});
    Run(0.1f);
    EXPECT_GT(std::abs(line->GetPosition(5).y), 0.3f);
    EXPECT_GT(std::abs(line->GetPosition(5).x), 0.3f);
    Run(0.5f);  // the rope clock runs at 3 a second
    EXPECT_NEAR(line->GetPosition(5).y, 0.0f, 1e-4f);
    EXPECT_NEAR(line->GetPosition(5).x, 0.0f, 1e-4f);
    // Sag: pulled down by the gravity curves only.
    rope->GravityOverDistance = engine::AnimationCurve::Constant(-2.0f);
    rope->GravityOverTime = engine::AnimationCurve::Constant(1.0f);
    Run(kFrame);
    EXPECT_NEAR(line->GetPosition(5).y, -2.0f * rope->Gravity, 1e-4f);
}

TEST_F(RopeTest, ZeroLengthNoSegmentsAndAMissedShotDrawNothingBroken) {
    rope->DoGrapple(rope->GetTransform().Position());  // a rope to its own origin
    Run(0.5f);
    for (int i = 0; i < line->PositionCount(); ++i) {
        const vec3 p = line->GetPosition(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
    rope->Segments = 0;
    rope->DoGrapple({0, 0, 5});
    Run(0.2f);
    EXPECT_EQ(line->PositionCount(), 0);
    // Nothing in front of it: the shot hides the rope.
    rope->DoGrapple();
    EXPECT_FALSE(line->Enabled());
}

TEST_F(SmallBehaviours, JetpackFloorFollowsTheWearerAndGoesWhenTheWearerDies) {
    Entity* playerEntity = world->CreateEntity("Player");
    auto* collider = playerEntity->AddComponent<engine::BoxCollider>();
    PlayerController* player = playerEntity->AddComponent<PlayerController>();
    player->SetEnabled(false);  // only its flags and anchor are read here
    Entity* anchor = world->CreateEntity("JetpackAnchor", playerEntity);
    anchor->transform.SetLocalPosition({0, 1.35f, -0.32f});
    player->jetpackAnchor = anchor;

    Entity* pickup = world->CreateEntity("Jetpack");
    Entity* model = world->CreateEntity("Model", pickup);
    Entity* floor = world->CreateEntity("Floor");
    floor->transform.SetPosition({0, 3, 0});
    floor->SetActive(false);
    FlyManager* fly = pickup->AddComponent<FlyManager>();
    fly->flyObject = model;
    fly->floorToMoveWithPlayer = floor;
    world->Frame(kFrame);
    EXPECT_FALSE(floor->ActiveSelf());

    fly->OnTriggerEnter(collider);
    EXPECT_TRUE(fly->canFly);
    EXPECT_TRUE(floor->ActiveSelf());
    playerEntity->transform.SetPosition({4, 3, 7});
    world->Frame(kFrame);
    EXPECT_EQ(floor->transform.Position(), vec3(4, 3, 7));  // under the player, at its own height
    EXPECT_EQ(model->transform.Position(), anchor->transform.Position());

    // A second touch, by anyone, changes nothing.
    Entity* other = world->CreateEntity("Other");
    auto* otherCollider = other->AddComponent<engine::BoxCollider>();
    other->AddComponent<PlayerController>()->SetEnabled(false);
    fly->OnTriggerEnter(otherCollider);
    EXPECT_EQ(fly->playerToFollow.Get(), player);

    player->isDie = true;
    playerEntity->transform.SetPosition({5, 3, 9});
    world->Frame(kFrame);
    EXPECT_FALSE(floor->ActiveSelf());
    EXPECT_EQ(floor->transform.Position(), vec3(4, 3, 7));
    EXPECT_EQ(model->transform.Position(), anchor->transform.Position());
}

TEST_F(SmallBehaviours, ScalePulsesInFrozenTimeAndHoverWithoutWobbleOnlySpins) {
    Entity* marker = world->CreateEntity("Marker");
    ScaleTo* pulse = marker->AddComponent<ScaleTo>();
    pulse->scaleTo = vec3(2);
    pulse->time = 0.5f;
    Entity* coin = world->CreateEntity("Coin");
    coin->transform.SetLocalPosition({1, 2, 3});
    Hover* hover = coin->AddComponent<Hover>();
    hover->WobbleAmount = vec3(0);
    world->time.timeScale = 0;  // the thumb is lifted
    world->Frame(kFrame);
    hover->ResetHover();
    float biggest = 1, smallestAfter = 2;
    for (int i = 0; i < 45; ++i) {  // 1.5 s of real time
        world->Frame(kFrame);
        biggest = std::max(biggest, marker->transform.LocalScale().x);
        if (i > 30) smallestAfter = std::min(smallestAfter, marker->transform.LocalScale().x);
    }
    EXPECT_GT(biggest, 1.9f) << "no pulse while frozen";
    EXPECT_LT(smallestAfter, 1.9f) << "the pulse never came back";
    // Frozen scaled time: the hover neither spun nor moved.
    EXPECT_EQ(coin->transform.LocalPosition(), vec3(1, 2, 3));
    world->time.timeScale = 1;
    const engine::quat before = coin->transform.LocalRotation();
    for (int i = 0; i < 10; ++i) world->Frame(kFrame);
    EXPECT_EQ(coin->transform.LocalPosition(), vec3(1, 2, 3));
    EXPECT_NE(coin->transform.LocalRotation(), before);

    // A pulse of no length still yields frames: the world keeps running.
    engine::LogCapture cap;
    Entity* broken = world->CreateEntity("Broken");
    broken->AddComponent<ScaleTo>()->time = 0;
    for (int i = 0; i < 5; ++i) world->Frame(kFrame);
    EXPECT_TRUE(cap.Contains("too short"));
}

TEST_F(SmallBehaviours, AKeptEntityIsNotCopiedByAReloadedScene) {
    Entity* first = world->CreateEntity("Music");
    first->AddComponent<DontDestoryEntity>();
    world->Frame(kFrame);
    ASSERT_EQ(first->GetScene(), &world->PersistentScene());
    Entity* second = world->CreateEntity("Music");  // the scene's copy, after a reload
    second->AddComponent<DontDestoryEntity>();
    world->Frame(kFrame);
    world->Frame(kFrame);
    int alive = 0;
    for (DontDestoryEntity* d : world->FindObjectsOfType<DontDestoryEntity>(true)) {
        ++alive;
        EXPECT_EQ(d->GetEntity(), first);
    }
    EXPECT_EQ(alive, 1);
}

}  // namespace
}  // namespace game
