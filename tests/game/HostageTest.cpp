/*
 * Drives hostages, their safe area and the cage marker through a small scene built in code,
 * stepping frames by hand. HostageScene extends the shared enemy scene with an analytics counter
 * and a banner, and MakeHostage wires a hostage to its captor before switching it on. Tests then
 * start the level, kill, destroy or move something, advance a few frames and read the flags on the
 * hostage and the game manager. The fail counter shows whether the losing sequence ran once, more
 * than once or not at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/geometry/MeshRenderer.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/Hostage.h"
#include "game/level/HostageSafeArea.h"
#include "game/level/Jail.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// Counts the fail events the hostage-killed sequence reports.
class CountingAnalytics final : public AnalyticsSdk {
public:
    int fails = 0;
    void Initialize() override {}
    // The comparison adds 1 for a Fail and 0 for other statuses, so starts and completions leave
    // the count alone.
    void ProgressionEvent(ProgressionStatus status, std::string_view) override { fails += status == ProgressionStatus::Fail; }
};

// The enemy scene with the services the outcome sequences report to, the hostage-saved banner and
// hostages built like the template: a kinematic root body with a capsule, a ragdoll bone, the
// safe marker and a speech bubble.
class HostageScene : public EnemyScene {
public:
    // Registered by pointer in the constructor. The destructor clears the services before this
    // member is destroyed and before the base scene goes, so nothing torn down later can reach it
    // through Services.
    CountingAnalytics analytics;
    Image* banner = nullptr;

    HostageScene() {
        Services::Set(nullptr, &analytics, nullptr, nullptr, nullptr);
        banner = world.CreateEntity("HostageSaved", ui->GetEntity())->AddComponent<Image>();
        // Starts hidden, so finding it enabled later proves that the saved sequence ran.
        banner->SetEnabled(false);
        ui->hostageSaved = banner;
    }
    ~HostageScene() { Services::Clear(); }

    // Builds the hostage on an inactive root and activates it last, so its components first become
    // active with the fields, the captor link and the changes from `setup` in place. `setup` runs
    // after the defaults and can override them.
    Hostage* MakeHostage(const std::string& name, const vec3& at, EnnemyController* captor = nullptr,
                         const std::function<void(Hostage&)>& setup = {}) {
        Entity* root = world.CreateEntity(name);
        root->SetActive(false);
        root->transform.SetPosition(at);
        auto* rb = root->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        root->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
        Entity* bone = world.CreateEntity("Body", root);
        bone->transform.SetLocalPosition({0, 1.2f, 0});
        // Kinematic like the root while the hostage lives; the ragdoll test expects death to
        // release both bodies.
        bone->AddComponent<Rigidbody>()->isKinematic = true;
        bone->AddComponent<BoxCollider>()->size = {0.5f, 0.6f, 0.3f};
        auto* h = root->AddComponent<Hostage>();
        h->speedRotation = 5;
        h->enemyThreaten = captor;
        h->safeObj = world.CreateEntity("Safe", root);
        h->talkObj = world.CreateEntity("Bubble", root);
        // Links the captor back as well, the two-way relation the level templates keep.
        if (captor) captor->hostage = h;
        // An empty std::function, the default, tests false and is skipped; calling it would throw.
        if (setup) setup(*h);
        root->SetActive(true);
        return h;
    }
};

// Each case gets a fresh scene, lets the hostage stand unsaved for three frames, removes the
// captor in one way and then allows one frame for the hostage to notice. isSave and the banner are
// checked apart because a captor killed after a loss still frees the hostage but shows no banner.
TEST(Hostage, IsSavedWhenItsCaptorDiesOrIsGone) {
    enum class Captor { None, Ragdoll, CutApart, KilledAfterLoss };
    struct Case {
        const char* what;
        Captor captor;
        bool saved;
        bool banner;
    };
    const Case cases[] = {
        {"no captor: it only has to survive", Captor::None, false, false},
        {"captor killed as a ragdoll", Captor::Ragdoll, true, true},
        {"captor cut apart (destroyed)", Captor::CutApart, true, true},
        {"captor killed after the level is lost", Captor::KilledAfterLoss, true, false},
    };
    for (const Case& c : cases) {
        HostageScene s;
        s.player->GetTransform().SetPosition({0, 0, -20});
        EnnemyController* captor =
            c.captor == Captor::None ? nullptr : s.MakeEnemy("Captor", {0, 0, 6}, 180);
        Hostage* h = s.MakeHostage("Hostage", {0, 0, 3}, captor);
        s.StartLevel();
        s.Frames(3);
        EXPECT_FALSE(h->isSave) << c.what;
        switch (c.captor) {
            case Captor::None: break;
            case Captor::Ragdoll: captor->DieNotWithSlice(); break;
            case Captor::CutApart:
                // Destruction is deferred: the captor still exists while the next frame runs and
                // goes at its end. The hostage can therefore see the loss only in the frame after,
                // which is the shared Frames(1) below the switch.
                s.world.Destroy(captor->GetEntity());
                s.Frames(1);  // gone at the end of this frame
                EXPECT_FALSE(h->isSave) << c.what << ": the captor still stood during the frame";
                break;
            case Captor::KilledAfterLoss:
                // The loss is set before the kill; in the other order the banner would be due.
                s.gm->gameLose = true;
                captor->DieNotWithSlice();
                break;
        }
        s.Frames(1);
        EXPECT_EQ(h->isSave, c.saved) << c.what;
        EXPECT_EQ(s.banner->Enabled(), c.banner) << c.what;
        // Checked only for saved hostages, whose safe marker has to be switched off.
        if (c.saved) {
            EXPECT_FALSE(h->safeObj->ActiveSelf()) << c.what;
        }
        EXPECT_FALSE(h->isDie) << c.what;
    }
}

TEST(Hostage, FacesItsCaptorOrThePlayerAndReactsOnceWhenThePlayerComesNear) {
    HostageScene s;
    auto sad = EnemyScene::MarkerTemplate("Sad");
    s.gm->emojiSad = {Asset<Template>(sad)};
    // From the hostages at the origin this is about 58 units away (the root of 900 + 2500). The
    // later position {0, 5, 20} is about 20.6 away, well inside the 40.
    s.player->GetTransform().SetPosition({-30, 0, 50});  // beyond 40 units
    EnnemyController* captor = s.MakeEnemy("Captor", {8, 0, 0}, 0);
    Hostage* watching = s.MakeHostage("Watching", {0, 0, 0}, captor);
    Hostage* calling = s.MakeHostage("Calling", {0, 0, 0}, nullptr, [](Hostage& h) { h.lookPlayer = true; });
    s.Frames(5);
    EXPECT_EQ(s.CountNamed("Sad"), 0) << "not before the level runs";
    s.StartLevel();
    s.Seconds(2);
    EXPECT_EQ(s.CountNamed("Sad"), 0) << "the player is too far";
    // The captor stands on the positive x axis, so a hostage that has finished turning has a
    // forward x close to 1.
    EXPECT_NEAR(watching->GetTransform().Forward().x, 1, 1e-2f) << "turned toward its captor";
    const vec3 toPlayer = glm::normalize(vec3(-30, 0, 50));
    // A dot product above 0.999 between unit vectors allows an error of roughly 2.5 degrees.
    EXPECT_GT(glm::dot(calling->GetTransform().Forward(), toPlayer), 0.999f);
    // MakeHostage assigns no animator, so a null one is accepted; if there is one, its flag must
    // be set.
    EXPECT_TRUE(calling->anim == nullptr || calling->anim->GetBool("lookPlayer"));
    s.player->GetTransform().SetPosition({0, 5, 20});
    s.Frames(3);
    // Three frames pass with the player near, so a reaction repeated each frame would give more
    // than two markers.
    ASSERT_EQ(s.CountNamed("Sad"), 2) << "one each, once";
    EXPECT_NEAR(s.Named("Sad")[0]->transform.Position().y, Hostage::kEmojiHeight, 1e-4f);
    // The player is now 5 units up, yet the forward vector must stay level: only the horizontal
    // direction counts for turning.
    EXPECT_NEAR(calling->GetTransform().Forward().y, 0, 1e-4f) << "it turns at its own height";
}

// Being saved blocks DieNotWithSlice but not destruction: the first leaves isDie and gameLose
// false, the second loses the level with a single fail event.
TEST(Hostage, SavedHostageSurvivesContactsButNotTheBlade) {
    HostageScene s;
    auto happy = EnemyScene::MarkerTemplate("Happy");
    s.gm->emojiHappy = {Asset<Template>(happy)};
    EnnemyController* captor = s.MakeEnemy("Captor", {0, 0, 6}, 180);
    Hostage* h = s.MakeHostage("Hostage", {0, 0, 3}, captor);
    s.StartLevel();
    s.Frames(1);
    captor->DieNotWithSlice();
    s.Frames(1);
    ASSERT_TRUE(h->isSave);
    EXPECT_EQ(s.CountNamed("Happy"), 1);
    h->DieNotWithSlice();  // what a missile or an enemy's body does
    s.Frames(1);
    EXPECT_FALSE(h->isDie);
    EXPECT_FALSE(s.gm->gameLose);
    s.world.Destroy(h->GetEntity());  // cut apart
    s.Frames(1);
    EXPECT_TRUE(s.gm->gameLose);
    EXPECT_EQ(s.analytics.fails, 1);
}

// Two hostages die before any frame runs, and one is then destroyed as well. These three triggers
// must still end in one fail event and a dead player.
TEST(Hostage, DiesAsARagdollAndLosesTheLevelOnce) {
    HostageScene s;
    Hostage* a = s.MakeHostage("A", {0, 0, 3});
    Hostage* b = s.MakeHostage("B", {2, 0, 3});
    s.StartLevel();
    s.Frames(1);
    a->DieNotWithSlice();
    b->DieNotWithSlice();  // the same frame
    // Read without advancing a frame: the flags, the loss and the hidden marker and bubble have to
    // take effect inside the DieNotWithSlice call itself.
    EXPECT_TRUE(a->isDie);
    EXPECT_TRUE(s.gm->gameLose);
    EXPECT_FALSE(a->safeObj->ActiveSelf());
    EXPECT_FALSE(a->talkObj->ActiveSelf());
    // Covers the root body and the "Body" bone, both built kinematic.
    for (Rigidbody* rb : a->GetEntity()->GetComponentsInChildren<Rigidbody>())
        EXPECT_FALSE(rb->isKinematic) << "the ragdoll falls";
    s.world.Destroy(a->GetEntity());  // touched, then destroyed
    s.Frames(2);
    EXPECT_EQ(s.analytics.fails, 1) << "one hostage-killed sequence";
    EXPECT_TRUE(s.player->isDie);
}

TEST(Hostage, CutApartByTheMeshSlicerCountsAsKilledOnce) {
    // The mesh slicer switches the source off and leaves its pieces; nothing destroys it.
    HostageScene s;
    Hostage* h = s.MakeHostage("Hostage", {0, 0, 3});
    s.StartLevel();
    s.Frames(1);
    // Switching the entity off during a running level counts as the kill, and at once: the flags
    // are read before the next frame.
    h->GetEntity()->SetActive(false);
    EXPECT_TRUE(h->isDie);
    EXPECT_TRUE(s.gm->gameLose);
    s.Frames(2);
    // Switching on, off again and destroying repeats the triggers on a hostage already dead; the
    // count below must stay at 1.
    h->GetEntity()->SetActive(true);
    h->GetEntity()->SetActive(false);
    s.world.Destroy(h->GetEntity());
    s.Frames(2);
    EXPECT_EQ(s.analytics.fails, 1);
}

// Quitting or reloading also removes hostages, which elsewhere in these tests means a kill. Here
// the level is running and not yet lost, so a hostage that mistook teardown for a kill would raise
// the fail count.
TEST(Hostage, TearingTheSceneDownIsNoKill) {
    struct Case {
        const char* what;
        std::function<void(HostageScene&)> end;
    };
    const Case cases[] = {
        {"the application quits", [](HostageScene& s) { s.world.Quit(); }},
        {"the game scene reloads", [](HostageScene& s) {
             // The load is requested here and the single frame after it lets the change of scene
             // happen before the checks.
             s.world.SetSceneList({"Scenes/Startup"});
             s.world.LoadScene(0);
             s.Frames(1);
         }},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<HostageScene>();
        s->MakeHostage("Hostage", {0, 0, 3});
        // Marked saved by hand, as no captor is present. A saved hostage also loses the level when
        // destroyed, so it needs the same exemption during teardown.
        s->MakeHostage("Saved", {2, 0, 3})->isSave = true;
        s->StartLevel();
        s->Frames(1);
        // A Ref tests false once its object is destroyed, which a raw pointer could not show. It
        // confirms that the scene really went, so the zero below is not due to nothing having
        // happened.
        const Ref<GameManager> gm(s->gm);
        c.end(*s);
        EXPECT_FALSE(gm) << c.what << ": the scene is gone";
        EXPECT_EQ(s->analytics.fails, 0) << c.what;
    }
}

TEST(Hostage, TalksInPhrasesFromItsList) {
    HostageScene s;
    Entity* canvas = s.world.CreateEntity("Bubbles");
    Text* label = s.world.CreateEntity("Talk", canvas)->AddComponent<Text>();
    Hostage* h = s.MakeHostage("Hostage", {0, 0, 3}, nullptr, [&](Hostage& x) {
        // Set inside `setup`, before activation, so the hostage already knows that it talks when
        // it first runs.
        x.canTalk = true;
        x.txt_talk = label;
        x.listTalk = {"救命！", "快救我！"};
    });
    Hostage* quiet = s.MakeHostage("Quiet", {2, 0, 3});
    s.Frames(1);
    EXPECT_TRUE(h->talkObj->ActiveSelf());
    EXPECT_FALSE(quiet->talkObj->ActiveSelf()) << "shown only to a hostage that talks";
    // The bubble shows from the first frame, but its text comes later: still empty here and one of
    // the phrases after 1.2 seconds more.
    EXPECT_TRUE(label->text.empty());
    s.Seconds(1.2f);
    // Accepts either phrase, so the test does not depend on which one is picked.
    EXPECT_TRUE(label->text == "救命！" || label->text == "快救我！") << label->text;
}

// Moves two enemies in and out of a trigger and reads both the count and the floor material. An
// enemy can stop counting in three ways: walking out, being destroyed inside or dying inside.
TEST(HostageSafeArea, DangerLookWhileEnemiesAreInside) {
    HostageScene s;
    auto safe = std::make_shared<Material>();
    auto danger = std::make_shared<Material>();
    Entity* areaEntity = s.world.CreateEntity("SafeArea");
    areaEntity->SetActive(false);
    areaEntity->transform.SetPosition({0, 0.5f, 0});
    auto* trigger = areaEntity->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    // Centred at height 0.5, the box spans -2 to 2 in x and z and 0 to 1 in y. Enemies at x = -1
    // and 1 are therefore inside at z = 0 and well outside at z = 10.
    trigger->size = {4, 1, 4};
    auto* floor = areaEntity->AddComponent<MeshRenderer>();
    auto* area = areaEntity->AddComponent<HostageSafeArea>();
    area->safeMat = Asset<Material>(safe);
    area->danger = Asset<Material>(danger);
    area->safeMesh = floor;
    areaEntity->SetActive(true);
    s.Frames(2);
    // Materials are compared by address: the floor must show the very object assigned to the area,
    // not an equal one.
    EXPECT_EQ(floor->MaterialFor(0), safe.get());

    auto enemy = [&](const std::string& name, float x) {
        EnnemyController* e = s.MakeEnemy(name, {x, 0, 10});
        // Takes the enemy's box colliders out of play, so the count of 2 below has to come from
        // its other colliders, one per enemy.
        for (BoxCollider* box : e->GetEntity()->GetComponentsInChildren<BoxCollider>()) box->SetEnabled(false);
        return e;
    };
    EnnemyController* a = enemy("A", -1);
    EnnemyController* b = enemy("B", 1);
    // Changes z alone, so the two enemies keep their separate x positions and do not overlap.
    auto walk = [&](EnnemyController* e, float z) {
        vec3 p = e->GetTransform().Position();
        e->GetTransform().SetPosition({p.x, p.y, z});
    };
    walk(a, 0);
    walk(b, 0);
    s.Frames(3);
    EXPECT_EQ(area->enterEnemyNum, 2);
    EXPECT_EQ(floor->MaterialFor(0), danger.get());
    // The count falls from 2 to 1, and the danger look has to last until it reaches 0.
    walk(a, 10);
    s.Frames(3);
    EXPECT_EQ(floor->MaterialFor(0), danger.get()) << "one is still inside";
    walk(b, 10);
    s.Frames(3);
    EXPECT_EQ(area->enterEnemyNum, 0);
    EXPECT_EQ(floor->MaterialFor(0), safe.get());

    // An enemy cut apart inside: its collider is gone without leaving.
    walk(a, 0);
    s.Frames(3);
    EXPECT_EQ(floor->MaterialFor(0), danger.get());
    // The enemy vanishes while inside, without walking out, so the area must notice the missing
    // collider itself or the count would stay at 1.
    s.world.Destroy(a->GetEntity());
    s.Frames(2);
    EXPECT_EQ(area->enterEnemyNum, 0);
    EXPECT_EQ(floor->MaterialFor(0), safe.get());

    // One that dies inside: its corpse may lie there, harmless.
    walk(b, 0);
    s.Frames(3);
    EXPECT_EQ(floor->MaterialFor(0), danger.get());
    // Unlike the destroyed enemy, this one keeps its entity and position inside the box; its death
    // alone has to bring the count back to 0.
    b->DieNotWithSlice();
    s.Frames(2);
    EXPECT_EQ(area->enterEnemyNum, 0);
    EXPECT_EQ(floor->MaterialFor(0), safe.get());
}

// The cage is only referenced by the hostage: with one assigned, three frames of a running level
// leave the reference valid and the hostage alive.
TEST(Jail, IsAPlainMarker) {
    HostageScene s;
    Hostage* h = s.MakeHostage("Hostage", {0, 0, 0}, nullptr, [&](Hostage& x) {
        x.jail = s.world.CreateEntity("Cage")->AddComponent<Jail>();
    });
    s.StartLevel();
    s.Frames(3);
    EXPECT_TRUE(h->jail);
    EXPECT_FALSE(h->isDie);
}

}  // namespace
}  // namespace game
