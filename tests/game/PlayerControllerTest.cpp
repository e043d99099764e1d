/*
 * Checks the player's rules in two layers: the pure functions for time scale and yaw against
 * tables, then a live PlayerController in a small world stepped frame by frame. Each fixture test
 * calls Build itself, so preferences written beforehand are loaded into the new world. Input
 * arrives through a joystick override that stays in force until it is changed, and results are
 * read from the world clock, the animator, transforms and the game manager's flags. The progress
 * store, GameDate, Input and the haptics backend are shared by the whole process, so they are set
 * before each test and put back after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/input/Haptics.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Joystick.h"
#include "game/core/GameManager.h"
#include "game/drawing/SwordMesh.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

using namespace engine;
namespace fs = std::filesystem;

// The scale is the deflection held between 0.4 and 1, while the physics step depends on the raw
// deflection: 0.01 below 0.4 and 0.02 from there on.
TEST(PlayerRules, TimeScaleFollowsTheDeflectionFlooredAtPointFour) {
    struct Case {
        float deflection, timeScale, step;
    };
    // 0.39 and 0.4 give the same time scale of 0.4 but different steps, which pins the step's
    // threshold to the deflection itself. 1.41, roughly a full diagonal, must be capped at 1.
    const Case cases[] = {{0.0f, 0.4f, 0.01f},  {0.1f, 0.4f, 0.01f}, {0.2f, 0.4f, 0.01f},
                          {0.39f, 0.4f, 0.01f}, {0.4f, 0.4f, 0.02f}, {0.7f, 0.7f, 0.02f},
                          {1.0f, 1.0f, 0.02f},  {1.41f, 1.0f, 0.02f}};
    for (const Case& c : cases) {
        const auto rule = PlayerController::TimeRuleFor(c.deflection);
        EXPECT_FLOAT_EQ(rule.timeScale, c.timeScale) << c.deflection;
        EXPECT_FLOAT_EQ(rule.fixedDeltaTime, c.step) << c.deflection;
    }
}

TEST(PlayerRules, TargetYawIsTheStickAngleFromForwardPlusTheCameraYawInWholeDegrees) {
    struct Case {
        vec2 direction;
        float cameraYaw, yaw;
    };
    // Yaw is measured from forward (+y) towards +x, so the direction for an angle is (sin, cos),
    // not the usual (cos, sin).
    const float r = glm::radians(359.7f);
    // Fractions are dropped, not rounded: 45.9 gives 45 and 359.7 gives 359. The sum is not
    // wrapped either: a stick at 270 with the camera at 180 gives 450.
    const Case cases[] = {{{0, 1}, 0, 0},         {{1, 0}, 0, 90},
                          {{0, -1}, 0, 180},      {{-1, 0}, 0, 270},
                          {{-1, 1}, 0, 315},      {{1, 0}, 30, 120},
                          {{0, 0.2f}, 45.9f, 45}, {{std::sin(r), std::cos(r)}, 0, 359},
                          {{0, 1}, 359.7f, 359},  {{-1, 0}, 180, 450}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlayerController::TargetYaw(c.direction, c.cameraYaw), c.yaw)
            << c.direction.x << "," << c.direction.y << " cam " << c.cameraYaw;
}

// A small player built in code: three skins, each with a hand holding three catalogue swords and
// a holder for the drawn weapon; a game manager whose flags the tests set by hand.
class PlayerTest : public ::testing::Test {
protected:
    // Both counts double as the first index past the end in the fallback cases, so changing them
    // also changes the expected error texts, which spell out 3.
    static constexpr int kSkins = 3;
    static constexpr int kSwords = 3;

    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders; the removal that follows clears anything left under the same name.
        dir = fs::temp_directory_path() / ("stillcut-player-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        // The store has to be open before the manager is pointed at it, and the Reset then drops
        // whatever an earlier test left in the singleton.
        DateManager::Instance().UseStore(&store);
        DateManager::Instance().Reset();
        GameDate::Reset();
        Input::Reset();
        // The callback captures the fixture, so TearDown must take it out before this object dies.
        Haptics::SetBackend([this](HapticImpact k) { impacts.push_back(k); });
    }
    void TearDown() override {
        // The world goes first, while the store and the other shared state its components may use
        // are still in place.
        world.reset();
        Haptics::SetBackend(nullptr);
        Input::Reset();
        // The manager outlives the fixture but the store is a member of it, so the pointer has to
        // be cleared here.
        DateManager::Instance().UseStore(nullptr);
        DateManager::Instance().Reset();
        GameDate::Reset();
        fs::remove_all(dir);
    }
    // Loads the preferences and makes a fresh world, so a test writes its preferences first. It
    // may be called again within one test: the entity and component pointers below are then
    // replaced, and those taken from the previous world must not be used again.
    void Build() {
        DateManager::Instance().LoadDate();
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        world->time.fixedDeltaTime = 0.02f;
        // The manager's own start-up (level loading) is not under test: it never wakes.
        Entity* gmEntity = world->CreateEntity("GameManager");
        // Deactivated before the component is added; the other way round the manager could wake on
        // being added.
        gmEntity->SetActive(false);
        gm = gmEntity->AddComponent<GameManager>();
        Entity* canvas = world->CreateEntity("Canvas");
        canvas->SetActive(false);
        ui = canvas->AddComponent<UIManager>();
        codePanel = world->CreateEntity("ExchageCodePanel");
        codePanel->SetActive(false);
        ui->exchageCodePanel = codePanel;
        joystick = world->CreateEntity("Joystick")->AddComponent<Joystick>();
        camera = world->CreateEntity("Main Camera")->AddComponent<Camera>();

        ground = world->CreateEntity("Ground");
        // The box is 1 high and centred at -0.5, so the floor's surface lies at y = 0.
        ground->transform.SetLocalPosition(vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = vec3(100, 1, 100);

        Entity* p = world->CreateEntity("Player");
        p->SetLayer(8);
        auto* capsule = p->AddComponent<CapsuleCollider>();
        // Half of 1.8 below a centre at 0.85 puts the capsule's lower end 0.05 under the entity's
        // origin, so a player resting on the floor has its origin at about y = 0.05.
        capsule->center = vec3(0, 0.85f, 0);
        capsule->height = 1.8f;
        capsule->radius = 0.35f;
        auto* rb = p->AddComponent<Rigidbody>();
        // Physics may move the body but not tip or spin it; the facing is left to the controller's
        // Rotate.
        rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
        player = p->AddComponent<PlayerController>();
        // Wired by hand before the first frame runs, in place of the references a scene would
        // supply.
        player->gm = gm;
        player->uIManager = ui;
        player->joystick = joystick;
        player->cam = camera;
        player->speed = 6;
        trail = world->CreateEntity("Trail", p)->AddComponent<ParticleSystem>();
        player->flyFX = trail;
        for (int s = 0; s < kSkins; ++s) {
            Entity* skin = world->CreateEntity("Skin" + std::to_string(s), p);
            skin->AddComponent<Animator>()->controller =
                Asset<AnimatorController>(std::string("Animators/Character"));
            Entity* body = world->CreateEntity("Body", skin);
            // The entity names and nesting matter: Hand() finds the sword holder by the path
            // "Body/ArmR/HandR".
            for (const char* bone : {"Head", "ArmL"}) world->CreateEntity(bone, body);
            for (const char* bone : {"LegL", "LegR"}) world->CreateEntity(bone, skin);
            Entity* arm = world->CreateEntity("ArmR", body);
            arm->transform.SetLocalPosition(vec3(0.45f, 1.3f, 0));
            Entity* hand = world->CreateEntity("HandR", arm);
            hand->transform.SetLocalPosition(vec3(0, -0.6f, 0));
            // Differs from the drawn weapon's layer 15, so a test can tell whether a copy took
            // over the hand's layer.
            hand->SetLayer(11);
            auto* holder = hand->AddComponent<SwordMesh>();
            for (int w = 0; w < kSwords; ++w) {
                Entity* sword = world->CreateEntity("Sword" + std::to_string(w), hand);
                sword->SetLayer(11);
                AddBlade(sword);
                // The position in this list is the weapon index that the weaponSelect preference
                // refers to.
                holder->swordsMesh.emplace_back(sword);
            }
            holder->homeMadeWeapon = world->CreateEntity("HomeMadeWeapon", hand);
            player->skinChose.emplace_back(skin);
        }
        // One frame lets the controller start up; after it the skin, the animator and the current
        // weapon are already chosen, and tests read them straight after Build.
        Frames(1);
    }
    // A unit cube shown as a blade 0.1 x 1 x 0.05 rising from the model's origin.
    Entity* AddBlade(Entity* model) {
        // The scale sits on the child, so the weapon above it keeps a scale of 1 and a box fitted
        // in the weapon's own space measures 0.1 x 1 x 0.05, centred at y = 0.5.
        Entity* blade = world->CreateEntity("Blade", model);
        blade->transform.SetLocalPosition(vec3(0, 0.5f, 0));
        blade->transform.SetLocalScale(vec3(0.1f, 1, 0.05f));
        blade->AddComponent<MeshFilter>()->mesh = Asset<Mesh>(std::string("cube"));
        return blade;
    }
    // Closes the input frame after each world frame, as a running game would. At time scale 1, a
    // default frame of 1/30 s holds one or two physics steps of 0.02 s, so tests of distance
    // measure fixed time instead of counting frames.
    void Frames(int n, float dt = 1 / 30.f) {
        for (int i = 0; i < n; ++i) {
            world->Frame(dt);
            Input::EndFrame();
        }
    }
    Entity* Skin(int s) { return player->skinChose[size_t(s)].Get(); }
    SwordMesh* Hand(int s) { return Skin(s)->Find("Body/ArmR/HandR")->GetComponent<SwordMesh>(); }
    // Read afresh on each call because a skin change swaps the animator.
    Animator* Anim() { return player->playerAnimator.Get(); }
    float Yaw() { return player->GetTransform().EulerAngles().y; }
    // Where the character stands on the ground plane (the body settles on the floor by itself).
    vec2 Ground() {
        const vec3 p = player->GetTransform().Position();
        return vec2(p.x, p.z);
    }

    fs::path dir;
    PreferenceStore store;
    std::unique_ptr<World> world;
    // These point into the current world, which owns the objects; they dangle once it is reset,
    // until Build assigns them again.
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    Entity* codePanel = nullptr;
    Joystick* joystick = nullptr;
    Camera* camera = nullptr;
    PlayerController* player = nullptr;
    ParticleSystem* trail = nullptr;
    Entity* ground = nullptr;
    // Collects the impacts of the whole test; Build does not empty it.
    std::vector<HapticImpact> impacts;
};

TEST_F(PlayerTest, NothingHappensBeforeTheLevelStarts) {
    Build();
    // With the game running, this deflection would give a time scale of 0.4 and a step of 0.01, so
    // the unchanged 1 and 0.02 below show that the stick is ignored.
    Input::SetJoystickOverride(vec2(0.2f, 0));
    Frames(5);
    EXPECT_FLOAT_EQ(world->time.timeScale, 1);
    EXPECT_FLOAT_EQ(world->time.fixedDeltaTime, 0.02f);
    EXPECT_FALSE(player->isMoving);
    EXPECT_NEAR(glm::length(Ground()), 0, 1e-4);
}

// A lifted thumb is a case of its own: time stops at 0, although the rule for a deflection of 0
// would give 0.4.
TEST_F(PlayerTest, TheTimeScaleFollowsTheThumbAndFreezesWhenItIsLifted) {
    Build();
    gm->gameStart = true;
    Frames(1);
    EXPECT_EQ(world->time.timeScale, 0) << "no drag, no time";
    EXPECT_EQ(Anim()->GetFloat("Speed"), 0);
    struct Case {
        vec2 stick;
        float timeScale, step;
    };
    // The deflection is the stick's length, not its larger axis: (0.3, 0.4) has length 0.5 and
    // gives 0.5, and (0.6, 0.8) gives 1.
    const Case cases[] = {{{0.2f, 0}, 0.4f, 0.01f}, {{0, -0.1f}, 0.4f, 0.01f}, {{0.7f, 0}, 0.7f, 0.02f},
                          {{0, 1}, 1, 0.02f},       {{0.6f, 0.8f}, 1, 0.02f},  {{0.3f, 0.4f}, 0.5f, 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y);
        Input::SetJoystickOverride(c.stick);
        Frames(2);
        EXPECT_NEAR(world->time.timeScale, c.timeScale, 1e-5);
        EXPECT_FLOAT_EQ(world->time.fixedDeltaTime, c.step);
        EXPECT_NEAR(Anim()->GetFloat("Speed"), c.timeScale, 1e-5);
        EXPECT_TRUE(Anim()->GetBool("Run"));
        EXPECT_TRUE(player->isMoving);
        EXPECT_NEAR(player->inputX, c.stick.x, 1e-5);
        EXPECT_NEAR(player->inputY, c.stick.y, 1e-5);
        // No override means no thumb on the stick, which has to clear the inputs and the run flag
        // as well as stop time.
        Input::SetJoystickOverride(std::nullopt);
        Frames(1);
        EXPECT_EQ(world->time.timeScale, 0);
        EXPECT_EQ(Anim()->GetFloat("Speed"), 0);
        EXPECT_FALSE(Anim()->GetBool("Run"));
        EXPECT_FALSE(player->isMoving);
        EXPECT_EQ(player->inputX, 0);
        EXPECT_EQ(player->inputY, 0);
    }
    // Sonic mode adds 1 to the animation speed: 0.7 + 1 = 1.7.
    player->sonicMode = true;
    Input::SetJoystickOverride(vec2(0.7f, 0));
    Frames(1);
    EXPECT_NEAR(Anim()->GetFloat("Speed"), 1.7f, 1e-5) << "sonic mode runs the legs faster";
}

TEST_F(PlayerTest, MovesInWorldSpaceAtTheStepLengthAndStopsWhenTheThumbLifts) {
    Build();
    gm->gameStart = true;
    struct Case {
        vec2 stick;
        vec3 direction;
        float yaw;
    };
    // The move keeps the stick's exact direction and length, while the yaw loses its fraction:
    // (-0.6, 0.8) points to about 323.13 degrees and the player faces 323. A stick of 0.2 is not
    // normalised, so it moves at 0.2 x 6 = 1.2 units per second of game time.
    const Case cases[] = {{{0, 1}, {0, 0, 1}, 0},
                          {{1, 0}, {1, 0, 0}, 90},
                          {{0, -0.2f}, {0, 0, -0.2f}, 180},
                          {{-0.6f, 0.8f}, {-0.6f, 0, 0.8f}, 323}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y);
        Input::SetJoystickOverride(c.stick);
        Frames(1);  // this frame's update decides; the steps of the next frames move
        const vec2 from = Ground();
        // Distance is compared with the fixed time that passed, because the time scale changes how
        // many steps fit in 20 frames.
        const double stepsFrom = world->time.fixedTime;
        Frames(20);
        const float moved = float(world->time.fixedTime - stepsFrom);
        // Without any step both positions would be equal and the distance check would prove
        // nothing.
        ASSERT_GT(moved, 0);
        const vec2 expected = from + vec2(c.direction.x, c.direction.z) * player->speed * moved;
        EXPECT_NEAR(glm::distance(Ground(), expected), 0, 1e-3);
        EXPECT_NEAR(Yaw(), c.yaw, 1e-2);
        Input::SetJoystickOverride(std::nullopt);
        Frames(1);
        // Taken one frame after the lift, once the time scale is 0; with no steps running the
        // position must then match exactly.
        const vec3 stopped = player->GetTransform().Position();
        Frames(10);
        EXPECT_EQ(player->GetTransform().Position(), stopped) << "frozen with the thumb lifted";
    }
}

// Rotate is called directly, so deltaTime is set by hand. The turn covers deltaTime x
// rotationSpeed of the remaining angle: 0.01 x 50 = 0.5 goes from 90 halfway to 0, which is 45.
// The camera's pitch of 50 must have no effect.
TEST_F(PlayerTest, RotationAddsTheCameraYawAndTurnsByStepTimesRotationSpeed) {
    Build();
    camera->GetTransform().SetEulerAngles(vec3(50, 90, 0));
    world->time.deltaTime = 0.02f;
    player->Rotate(vec2(0, 1));
    EXPECT_NEAR(Yaw(), 90, 1e-3) << "0.02 s x 50 turns all the way";
    camera->GetTransform().SetEulerAngles(vec3(50, 0, 0));
    world->time.deltaTime = 0.01f;
    player->Rotate(vec2(0, 1));
    EXPECT_NEAR(Yaw(), 45, 1e-3) << "0.01 s x 50 covers half the angle";
    player->Rotate(vec2(0, 0));
    EXPECT_NEAR(Yaw(), 45, 1e-3) << "no direction, no turn";
    // 0.01 x 500 = 5 is far past a full turn to the target, so the fraction must be capped at 1;
    // the player lands on the truncated 359 without overshooting.
    player->rotationSpeed = 500;
    player->Rotate(vec2(std::sin(glm::radians(359.7f)), std::cos(glm::radians(359.7f))));
    EXPECT_NEAR(Yaw(), 359, 1e-2);
}

TEST_F(PlayerTest, ShowsTheSelectedSkinAndSwordAndFallsBackForIndicesWithoutAModel) {
    // Written before Build, which loads the preferences into the manager.
    store.SetInt("skinSelect", 1);
    store.SetInt("weaponSelect", 2);
    Build();
    for (int s = 0; s < kSkins; ++s) EXPECT_EQ(Skin(s)->ActiveSelf(), s == 1) << s;
    EXPECT_EQ(player->playerAnimator.Get(), Skin(1)->GetComponent<Animator>());
    ASSERT_EQ(player->swordMesh.size(), 1u);
    SwordMesh* hand = Hand(1);
    EXPECT_EQ(player->swordMesh[0].Get(), hand);
    EXPECT_EQ(hand->currentWeapon.Get(), hand->swordsMesh[2].Get());
    for (int w = 0; w < kSwords; ++w) EXPECT_EQ(hand->swordsMesh[size_t(w)]->ActiveSelf(), w == 2) << w;
    EXPECT_FALSE(hand->homeMadeWeapon->ActiveSelf());

    struct Case {
        int skin, weapon, shownSkin, shownWeapon;
        const char* error;
    };
    // An index without a model falls back to 0 for that choice only: skin 2 with weapon 3 still
    // shows skin 2, holding sword 0. Both ends are tried for skins, -1 and one past the last.
    const Case cases[] = {{2, 0, 2, 0, nullptr},
                          {0, 1, 0, 1, nullptr},
                          {kSkins, 1, 0, 1, "skin 3 has no model"},
                          {-1, 1, 0, 1, "skin -1 has no model"},
                          {2, kSwords, 2, 0, "weapon 3 has no model"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skin << "/" << c.weapon);
        // The skin is changed in the store and the weapon in the manager's memory, and one refresh
        // has to pick up both.
        store.SetInt("skinSelect", c.skin);
        DateManager::Instance().weaponSelect = c.weapon;
        LogCapture cap;
        player->UpdatePlayerSkinWeapon();
        EXPECT_TRUE(cap.Contains("更新人物的皮肤：" + std::to_string(c.skin)));
        EXPECT_TRUE(cap.Contains("人物的皮肤：Skin" + std::to_string(c.shownSkin)));
        if (c.error) {
            EXPECT_TRUE(cap.ContainsError(c.error));
        } else {
            EXPECT_FALSE(cap.ContainsError(""));
        }
        for (int s = 0; s < kSkins; ++s) EXPECT_EQ(Skin(s)->ActiveSelf(), s == c.shownSkin) << s;
        EXPECT_EQ(player->playerAnimator.Get(), Skin(c.shownSkin)->GetComponent<Animator>());
        // The list is replaced on each refresh; if it grew, swords of hidden skins would stay in
        // it.
        ASSERT_EQ(player->swordMesh.size(), 1u);
        EXPECT_EQ(player->swordMesh[0].Get(), Hand(c.shownSkin));
        SwordMesh* h = Hand(c.shownSkin);
        EXPECT_EQ(h->currentWeapon.Get(), h->swordsMesh[size_t(c.shownWeapon)].Get());
        for (int w = 0; w < kSwords; ++w)
            EXPECT_EQ(h->swordsMesh[size_t(w)]->ActiveSelf(), w == c.shownWeapon);
    }
}

TEST_F(PlayerTest, TheDrawnWeaponReplacesTheSwordWithOneCopyAndTheCatalogueSwordComesBack) {
    Build();
    SwordMesh* hand = Hand(0);
    // The flag alone is not enough: without a drawn weapon to copy, the refresh must leave the
    // catalogue sword in the hand.
    GameDate::homeMadeWeaponChange = true;
    {
        player->UpdatePlayerSkinWeapon();  // no drawn weapon yet: the sword stays
        EXPECT_EQ(hand->currentWeapon.Get(), hand->swordsMesh[0].Get());
        EXPECT_TRUE(hand->swordsMesh[0]->ActiveSelf());
        EXPECT_FALSE(hand->homeMadeWeapon->ActiveSelf());
    }
    Entity* drawn = world->CreateEntity("DrawnWeapon");
    drawn->SetLayer(15);
    // An offset and a scale other than the defaults, so that the copy's reset to position 0 and
    // scale 1 can be seen.
    drawn->transform.SetLocalPosition(vec3(3, 4, 5));
    drawn->transform.SetLocalScale(vec3(2));
    Entity* piece = world->CreateEntity("Tube0", drawn);
    piece->SetLayer(15);
    GameDate::homeMadeWeapon = drawn;
    player->UpdatePlayerSkinWeapon();
    player->UpdatePlayerSkinWeapon();  // twice in one frame
    Frames(1);
    Entity* holder = hand->homeMadeWeapon.Get();
    EXPECT_TRUE(holder->ActiveSelf());
    EXPECT_EQ(hand->currentWeapon.Get(), holder);
    for (auto& sword : hand->swordsMesh) EXPECT_FALSE(sword->ActiveSelf());
    ASSERT_EQ(holder->ChildCount(), 1) << "one copy, whatever the number of refreshes";
    Entity* copy = holder->Child(0);
    EXPECT_EQ(copy->Name(), "DrawnWeapon");
    EXPECT_EQ(copy->transform.LocalPosition(), vec3(0));
    EXPECT_EQ(copy->transform.LocalScale(), vec3(1));
    EXPECT_EQ(copy->Layer(), 11) << "the hand's layer";
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->Child(0)->Layer(), 15) << "its pieces keep theirs";
    EXPECT_EQ(drawn->Parent(), nullptr) << "the drawn weapon itself stays where it is";

    // The drawn weapon cleared: a refresh changes nothing.
    world->Destroy(drawn);
    // The flag is still set but its source is gone. The copy in the hand does not depend on the
    // original, so it has to survive the refresh.
    Frames(1);
    player->UpdatePlayerSkinWeapon();
    Frames(1);
    EXPECT_EQ(holder->ChildCount(), 1);
    EXPECT_EQ(hand->currentWeapon.Get(), holder);

    // With the flag cleared the catalogue choice counts again, and the holder is hidden even
    // though it was in use.
    GameDate::homeMadeWeaponChange = false;
    DateManager::Instance().weaponSelect = 1;
    player->UpdatePlayerSkinWeapon();
    EXPECT_FALSE(holder->ActiveSelf());
    EXPECT_TRUE(hand->swordsMesh[1]->ActiveSelf());
    EXPECT_EQ(hand->currentWeapon.Get(), hand->swordsMesh[1].Get());
}

TEST_F(PlayerTest, DeathStopsThePlayerAndStartsTheLoss) {
    Build();
    gm->gameStart = true;
    // A deflection of 0.2 runs time at 0.4 with a step of 0.01, so the scale of 1 after Die is a
    // real change and the step of 0.01 is a leftover.
    Input::SetJoystickOverride(vec2(0, 0.2f));
    Frames(2);
    player->Die();
    EXPECT_TRUE(player->isDie);
    EXPECT_EQ(Anim()->CurrentState(), "Die1");
    EXPECT_EQ(world->time.timeScale, 1);
    EXPECT_TRUE(gm->gameLose);
    const vec2 at = Ground();
    // The stick is still held forward, so standing still shows that a dead player ignores it.
    Frames(10);
    EXPECT_NEAR(glm::distance(Ground(), at), 0, 1e-3) << "no more running";
    EXPECT_EQ(world->time.fixedDeltaTime, 0.01f) << "left as the last running frame set it";
    EXPECT_EQ(world->time.timeScale, 1) << "the dead player leaves the time scale alone";
}

TEST_F(PlayerTest, TheTrailEmitsInTheAirAndStopsOnTheGroundExceptInSonicMode) {
    Build();
    gm->gameStart = true;
    Frames(2);
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_FALSE(Anim()->GetBool("inAir"));
    EXPECT_EQ(trail->rateOverDistance, 0);

    // Frozen (thumb lifted) in mid-air: the ray from 3 units up reaches 1.1 units down.
    player->GetTransform().SetPosition(vec3(0, 3, 0));
    // The time scale is 0, so the body hangs where it was put, yet the controller's update still
    // runs and tests the ground.
    Frames(1);
    EXPECT_FALSE(player->IsGrounded());
    EXPECT_TRUE(Anim()->GetBool("inAir"));
    EXPECT_EQ(trail->rateOverDistance, 5);

    player->sonicMode = true;
    // 0.05 is the height at which the capsule's lower end touches the floor.
    player->GetTransform().SetPosition(vec3(0, 0.05f, 0));
    Frames(1);
    EXPECT_FALSE(Anim()->GetBool("inAir"));
    EXPECT_EQ(trail->rateOverDistance, 5) << "sonic mode keeps its trail on the ground";
    player->sonicMode = false;
    Input::SetJoystickOverride(vec2(0, 1));  // the running branch tests the ground too
    Frames(1);
    EXPECT_EQ(trail->rateOverDistance, 0);

    // The ray ignores what is on the "Ignore Raycast" layer, and nothing else of the floor.
    ground->SetLayer(2);
    // Only the floor's layer has changed, so the player counts as airborne because of what the ray
    // may hit, not because of its height.
    Frames(1);
    EXPECT_FALSE(player->IsGrounded());
    EXPECT_TRUE(Anim()->GetBool("inAir"));
}

TEST_F(PlayerTest, DeathAndAKilledHostageDropTheWeaponsAsFreeBodies) {
    struct Case {
        const char* name;
        bool drawn;    // the hand holds a copy of the drawn weapon
        bool hostage;  // HostageKilled instead of Die
    };
    for (const Case c :
         {Case{"hit, catalogue sword", false, false}, Case{"hostage killed, drawn weapon", true, true}}) {
        SCOPED_TRACE(c.name);
        // The drawn-weapon flag and reference outlive a world, so they are cleared before each
        // case builds its own.
        GameDate::Reset();
        Build();
        gm->gameStart = true;
        if (c.drawn) {
            Entity* drawn = world->CreateEntity("DrawnWeapon");
            // The drawn weapon needs a mesh of its own, since the box is fitted to the blade's
            // measurements.
            AddBlade(drawn);
            GameDate::homeMadeWeapon = drawn;
            GameDate::homeMadeWeaponChange = true;
            player->UpdatePlayerSkinWeapon();
        }
        SwordMesh* hand = Hand(0);
        Entity* weapon = hand->currentWeapon.Get();
        ASSERT_TRUE(weapon);
        // For a drawn weapon the holder itself falls, with the copy inside it. The fit therefore
        // has to reach the blade two levels down, and still gives the same box as for a sword.
        EXPECT_EQ(weapon, c.drawn ? hand->homeMadeWeapon.Get() : hand->swordsMesh[0].Get());
        Frames(1);
        // Read before the call, as the weapon leaves the hand during it.
        const vec3 at = weapon->transform.Position();
        if (c.hostage)
            player->HostageKilled();
        else
            player->Die();
        EXPECT_EQ(weapon->Parent(), nullptr) << "detached from the hand";
        EXPECT_NEAR(glm::distance(weapon->transform.Position(), at), 0, 1e-5) << "where it was held";
        auto* box = weapon->GetComponent<BoxCollider>();
        ASSERT_TRUE(box);
        EXPECT_NEAR(glm::distance(box->size, vec3(0.1f, 1, 0.05f)), 0, 1e-4) << "fitted to the blade";
        EXPECT_NEAR(glm::distance(box->center, vec3(0, 0.5f, 0)), 0, 1e-4);
        auto* rb = weapon->GetComponent<Rigidbody>();
        ASSERT_TRUE(rb);
        EXPECT_FALSE(rb->isKinematic);
        // Both ways of dying set the time scale to 1, so 15 frames are half a second of falling.
        Frames(15);
        EXPECT_LT(weapon->transform.Position().y, at.y - 0.1f) << "it falls";
        EXPECT_TRUE(rb->InWorld());
    }
}

// Once gameWin is set, a hit must not lose the game. It completes the win if that has not happened
// yet, and the level goes up by one however many paths lead to it.
TEST_F(PlayerTest, AHitAfterTheWinWinsOnceInsteadOfLosing) {
    struct Case {
        const char* name;
        bool wonBefore;  // Win() already ran (the player's own win path)
        bool panelOpen;  // the exchange-code panel holds the win
        bool wins, dies;
    };
    // An open panel holds everything back: the hit neither wins nor kills, and the level stays at
    // 10 until Win is called later.
    const Case cases[] = {{"boss win pending", false, false, true, true},
                          {"already won", true, false, true, true},
                          {"exchange-code panel open", false, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, because the one before has moved the level on to 11.
        store.SetInt("lvlV20", 10);
        Build();
        gm->gameStart = true;
        if (c.wonBefore) player->Win();
        gm->gameWin = true;
        codePanel->SetActive(c.panelOpen);
        world->time.timeScale = 0;
        player->Die();
        Frames(3);
        EXPECT_EQ(player->isWin, c.wins);
        EXPECT_EQ(player->isDie, c.dies);
        EXPECT_FALSE(gm->gameLose);
        EXPECT_NE(Anim()->CurrentState(), "Die1");
        if (c.wins) {
            EXPECT_EQ(Anim()->CurrentState(), "Win1");
        }
        EXPECT_EQ(DateManager::Instance().Level(), c.wins ? 11 : 10) << "the level advances once";
        // For the panel case this is the first real win, 10 to 11; for the others it is a repeat
        // that must change nothing.
        player->Win();  // a later win path (the panel's thank-you button, the finish line)
        Frames(2);
        EXPECT_EQ(DateManager::Instance().Level(), 11) << "won exactly once";
    }
}

TEST_F(PlayerTest, HostageKilledShakesThePhoneAndPlaysOneOfTwoReactionsAtEvenOdds) {
    Build();
    gm->gameStart = true;
    // Starts frozen, so that the return to 1 below is HostageKilled's doing.
    world->time.timeScale = 0;
    player->HostageKilled();
    EXPECT_EQ(impacts, std::vector<HapticImpact>{HapticImpact::Heavy});
    EXPECT_TRUE(player->isDie);
    EXPECT_EQ(world->time.timeScale, 1);
    const std::string first = Anim()->CurrentState();
    EXPECT_TRUE(first == "HostageKilled1" || first == "HostageKilled2") << first;

    // A character without weapons, so only the draw is repeated.
    auto* bare = world->CreateEntity("Bare")->AddComponent<PlayerController>();
    // Borrows the built player's animator so the chosen reaction can be read back.
    bare->playerAnimator = Anim();
    // A fixed seed makes the count below the same on each run.
    Random::InitState(7);
    int one = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        // Back to a neutral state first, so a call that played nothing would not be counted again
        // under the last result. It also shows that repeated calls on one controller keep drawing.
        Anim()->Play("Idle");
        bare->HostageKilled();
        one += Anim()->CurrentState() == "HostageKilled1";
    }
    // An even draw gives 200 of 400 on average with a standard deviation of 10, so the limits of
    // 160 and 240 lie four deviations away.
    EXPECT_GT(one, n * 0.4);
    EXPECT_LT(one, n * 0.6);
}

}  // namespace
}  // namespace game
