#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PreferenceStore.h"
#include "game/drawing/SwordMesh.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"
#include "game/ui/UIPlayer.h"

namespace game {
namespace {

using namespace engine;
namespace fs = std::filesystem;

// What a model looks like: every mesh, material, placement and size below it.
std::string Look(const Entity& e) {
    std::string s;
    // The true argument takes in inactive parts as well. After start-up one skin and one sword are
    // shown, so without it the hidden models would contribute nothing and all look alike.
    for (const MeshFilter* f : e.GetComponentsInChildren<MeshFilter>(true)) {
        const Entity* part = f->GetEntity();
        const vec3 p = part->transform.LocalPosition(), k = part->transform.LocalScale();
        s += f->mesh.path + "|";
        if (const auto* r = part->GetComponent<MeshRenderer>())
            for (const auto& m : r->materials) s += m.path + ",";
        // Position and scale are local, so a model gives the same text wherever its parent stands.
        // to_string keeps six decimals, so smaller differences do not count.
        s += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "," +
             std::to_string(k.x) + "," + std::to_string(k.y) + "," + std::to_string(k.z) + ";";
    }
    return s;
}

// Notes, when the entity it sits on wakes, which colliders below it are still on.
class WakeProbe : public Component {
    STILLCUT_COMPONENT(WakeProbe)
public:
    bool woke = false;
    std::vector<std::string> onAtWake;
    void OnEnable() override {
        woke = true;
        for (const Collider* c : GetEntity()->GetComponentsInChildren<Collider>(true))
            if (c->Enabled()) onAtWake.push_back(c->GetEntity()->Path());
    }
};
STILLCUT_REGISTER_COMPONENT(WakeProbe);

class PlayerContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // directory. The remove_all below clears what an earlier run with the same id left behind.
        dir = fs::temp_directory_path() / ("stillcut-playercontent-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        DateManager::Instance().UseStore(&store);
        DateManager::Instance().Reset();
        GameDate::Reset();
        // The layer names the templates use, whatever another test of this program read first.
        ASSERT_TRUE(ProjectSettings::Get().Load(std::string(STILLCUT_ASSETS_DIR) + "/ProjectSettings.json"));
    }
    void TearDown() override {
        // The world goes first, while the store and the managers its components use are still in
        // place. The singleton outlives the fixture, so the store is detached from it before the
        // fixture's member is destroyed.
        world.reset();
        DateManager::Instance().UseStore(nullptr);
        DateManager::Instance().Reset();
        GameDate::Reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    PreferenceStore store;
    std::unique_ptr<World> world;
};

TEST_F(PlayerContentTest, TemplateHoldsFortySkinsEachWithFortyDistinctSwordsAndADrawnWeaponHolder) {
    LogCapture cap;
    auto tpl = Template::Load("Player/Player");
    ASSERT_TRUE(tpl && tpl->Root());
    world = std::make_unique<World>();
    Entity* root = world->Instantiate(tpl.get());
    ASSERT_TRUE(root);
    world->Frame(1 / 30.f);
    EXPECT_FALSE(cap.ContainsError("")) << "the template and its animators load cleanly";

    EXPECT_EQ(root->Name(), "Player");
    EXPECT_TRUE(root->CompareTag("Player"));
    EXPECT_TRUE(root->GetComponent<Rigidbody>());
    EXPECT_TRUE(root->GetComponent<CapsuleCollider>());
    auto* player = root->GetComponent<PlayerController>();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->flyFX);
    EXPECT_TRUE(player->jetpackAnchor);
    ASSERT_TRUE(player->lightningEffect);
    EXPECT_TRUE(player->lightningEffect->GetComponent<ParticleSystem>());
    EXPECT_FALSE(player->lightningEffect->ActiveSelf());
    EXPECT_FALSE(player->rangeCut.empty());
    EXPECT_TRUE(player->cutMaterial);
    ASSERT_EQ(player->skinChose.size(), size_t(DateManager::kItemCount));

    // Start-up shows only the selected skin with the selected sword; the hidden skins are there,
    // light, until first shown.
    for (int s = 0; s < DateManager::kItemCount; ++s) {
        SCOPED_TRACE(s);
        Entity* skin = player->skinChose[size_t(s)].Get();
        ASSERT_TRUE(skin);
        EXPECT_EQ(skin->ActiveSelf(), s == 0);
        EXPECT_EQ(skin->Deferred() != nullptr, s != 0);
        EXPECT_EQ(skin->ChildCount() == 0 && skin->Components().empty(), s != 0);
    }
    ASSERT_EQ(player->swordMesh.size(), 1u);
    EXPECT_EQ(player->swordMesh[0]->currentWeapon.Get(), player->swordMesh[0]->swordsMesh[0].Get());

    std::set<std::string> skinLooks, swordLooks;
    for (int s = 0; s < DateManager::kItemCount; ++s) {
        SCOPED_TRACE(s);
        Entity* skin = player->skinChose[size_t(s)].Get();
        ASSERT_TRUE(skin);
        // Shown as a selection shows it, then hidden again: what it was built with stays.
        skin->SetActive(true);
        skin->SetActive(false);
        EXPECT_EQ(skin->Deferred(), nullptr);
        EXPECT_EQ(skin->Name(), "Skin" + std::to_string(s));
        auto* anim = skin->GetComponent<Animator>();
        ASSERT_TRUE(anim);
        ASSERT_TRUE(anim->Controller());
        for (const char* state : {"Die1", "Win1", "HostageKilled1", "HostageKilled2"})
            EXPECT_GE(anim->Controller()->FindState(state), 0) << state;
        EXPECT_TRUE(anim->HasParameter("Speed") && anim->HasParameter("Run") && anim->HasParameter("inAir"));
        const auto hands = skin->GetComponentsInChildren<SwordMesh>(true);
        ASSERT_EQ(hands.size(), 1u);
        SwordMesh* hand = hands[0];
        ASSERT_EQ(hand->swordsMesh.size(), size_t(DateManager::kItemCount));
        ASSERT_TRUE(hand->homeMadeWeapon);
        EXPECT_EQ(hand->homeMadeWeapon->Parent(), hand->GetEntity());
        std::string hand0;
        for (int w = 0; w < DateManager::kItemCount; ++w) {
            Entity* model = hand->swordsMesh[size_t(w)].Get();
            ASSERT_TRUE(model) << w;
            EXPECT_EQ(model->Name(), "Sword" + std::to_string(w));
            EXPECT_EQ(model->Parent(), hand->GetEntity());
            if (s == 0) swordLooks.insert(Look(*model));
        }
        // The skin's own look, without the swords it holds.
        std::string look;
        for (const MeshFilter* f : skin->GetComponentsInChildren<MeshFilter>(true))
            if (!f->GetEntity()->IsChildOf(hand->GetEntity())) look += Look(*f->GetEntity());
        skinLooks.insert(look);
    }
    EXPECT_EQ(skinLooks.size(), size_t(DateManager::kItemCount)) << "every skin looks different";
    EXPECT_EQ(swordLooks.size(), size_t(DateManager::kItemCount)) << "every sword looks different";
}

TEST_F(PlayerContentTest, SelectingTheLastSkinAndSwordShowsThem) {
    store.SetInt("skinSelect", 39);
    store.SetInt("weaponSelect", 39);
    // The values were written straight to the store, so the manager has to reload them before the
    // first frame picks the models.
    DateManager::Instance().LoadDate();
    world = std::make_unique<World>();
    Entity* root = world->Instantiate(Template::Load("Player/Player").get());
    ASSERT_TRUE(root);
    world->Frame(1 / 30.f);
    auto* player = root->GetComponent<PlayerController>();
    EXPECT_TRUE(player->skinChose[39]->ActiveSelf());
    EXPECT_FALSE(player->skinChose[0]->ActiveSelf());
    ASSERT_EQ(player->swordMesh.size(), 1u);
    SwordMesh* hand = player->swordMesh[0].Get();
    EXPECT_TRUE(hand->GetEntity()->IsChildOf(player->skinChose[39].Get()));
    EXPECT_EQ(hand->currentWeapon->Name(), "Sword39");
    // Being active in the hierarchy needs the sword and all its parents active, so this covers the
    // hand and the skin as well.
    EXPECT_TRUE(hand->currentWeapon->ActiveInHierarchy());
}

// The shop's preview under the camera: every skin shown as the shop shows it, the hidden ones built
// only then, each wearing the selected sword (only that one) or the drawn weapon, and nothing of it
// ever on in the physics world, colliders of skins built late and of the drawn copy included.
TEST_F(PlayerContentTest, TheShopPreviewShowsEachSkinWithTheChosenWeaponAndNoColliderOn) {
    store.SetInt("skinSelect", 5);
    store.SetInt("weaponSelect", 9);
    DateManager::Instance().LoadDate();
    world = std::make_unique<World>();
    PhysicsSystem* physics = PhysicsSystem::Of(world.get());
    ASSERT_TRUE(physics);
    Entity* root = world->Instantiate(Template::Load("UI/ShopPreview").get());
    ASSERT_TRUE(root);
    world->Frame(1 / 30.f);
    auto* preview = root->GetComponent<UIPlayer>();
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->skinChose.size(), size_t(DateManager::kItemCount));
    // Start-up builds only the template's skin 0 and the one it shows. The others, built while
    // the stage shows, must have their colliders off before they wake: one woken on would join
    // the physics world, if only for that frame.
    std::vector<WakeProbe*> probes;
    for (int s = 0; s < DateManager::kItemCount; ++s) {
        Entity* skin = preview->skinChose[size_t(s)].Get();
        ASSERT_TRUE(skin) << s;
        EXPECT_EQ(skin->Deferred() != nullptr, s != 0 && s != 5) << s;
        if (skin->Deferred()) probes.push_back(skin->AddComponent<WakeProbe>());
    }

    // `weapon`: the name of the one thing the shown skin's hand holds.
    auto expectShown = [&](int shownSkin, const std::string& weapon) {
        SCOPED_TRACE("skin " + std::to_string(shownSkin) + ", " + weapon);
        for (int s = 0; s < DateManager::kItemCount; ++s)
            EXPECT_EQ(preview->skinChose[size_t(s)]->ActiveInHierarchy(), s == shownSkin) << s;
        for (const Collider* c : root->GetComponentsInChildren<Collider>(true))
            EXPECT_FALSE(c->Enabled()) << c->GetEntity()->Path();
        EXPECT_EQ(physics->ColliderCount(), 0u) << "a preview collider joined the physics world";
        ASSERT_EQ(preview->swordMesh.size(), 1u);
        const SwordMesh* hand = preview->swordMesh[0].Get();
        ASSERT_TRUE(hand);
        EXPECT_TRUE(hand->GetEntity()->IsChildOf(preview->skinChose[size_t(shownSkin)].Get()));
        std::vector<std::string> held;
        for (const auto& child : hand->GetEntity()->Children())
            if (child->ActiveInHierarchy()) held.push_back(child->Name());
        EXPECT_EQ(held, std::vector<std::string>{weapon});
    };
    expectShown(5, "Sword9");

    // Every skin once, in an order that shows built and unbuilt ones alike, each sword once.
    for (int k = 0; k < DateManager::kItemCount; ++k) {
        const int skin = (k * 13 + 5) % DateManager::kItemCount, sword = (k * 7) % DateManager::kItemCount;
        DateManager::Instance().SkinSelect(skin);
        DateManager::Instance().WeaponSelect(sword);
        preview->UpdatePlayerSkinWeapon();
        world->Frame(1 / 30.f);
        expectShown(skin, "Sword" + std::to_string(sword));
        EXPECT_EQ(preview->skinChose[size_t(skin)]->Deferred(), nullptr);
    }

    for (const WakeProbe* probe : probes) {
        SCOPED_TRACE(probe->GetEntity()->Name());
        EXPECT_TRUE(probe->woke);
        EXPECT_EQ(probe->onAtWake, std::vector<std::string>{});
    }

    // The drawn weapon: its copy in the hand brings a collider of its own, switched off too.
    Entity* drawn = world->CreateEntity("Drawn");
    drawn->AddComponent<BoxCollider>();
    drawn->SetActive(false);
    GameDate::homeMadeWeapon = drawn;
    GameDate::homeMadeWeaponChange = true;
    for (int skin : {31, 2}) {
        DateManager::Instance().SkinSelect(skin);
        preview->UpdatePlayerSkinWeapon();
        world->Frame(1 / 30.f);
        expectShown(skin, "HomeMadeWeapon");
    }
    GameDate::homeMadeWeapon = nullptr;
    GameDate::homeMadeWeaponChange = false;
}

// The real program: from the start-up scene to the game by itself, then a scripted drag.
struct RunResult {
    // The raw value from std::system, to be read through WIFEXITED and WEXITSTATUS.
    int status;
    // One entry for each requested frame, in the same order. A missing file gives a null value and
    // broken JSON a discarded one, so is_object() is false for both.
    std::vector<nlohmann::json> dumps;
};

RunResult RunGame(const std::string& args, const std::vector<std::pair<int, std::string>>& lines,
                  const std::vector<int>& dumpFrames) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-playerrun-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream script(dir / "s.jsonl");
    size_t next = 0;
    for (int f : dumpFrames) {
        while (next < lines.size() && lines[next].first <= f) {
            script << "{\"frame\": " << lines[next].first << ", " << lines[next].second << "}\n";
            ++next;
        }
        // The test reads the character alone: each dump holds it and its controller.
        script << "{\"frame\": " << f << ", \"dump\": \""
               << (dir / std::string("d").append(std::to_string(f)).append(".json")).string()
               << "\", \"entities\": [\"Player\"], \"components\": [\"PlayerController\"]}\n";
    }
    script.close();
    const std::string cmd = std::string(STILLCUT_BINARY) + " --headless " + args + " --data-dir " +
                            (dir / "data").string() + " --script " + (dir / "s.jsonl").string() + " >" +
                            (dir / "log.txt").string() + " 2>&1";
    RunResult r{std::system(cmd.c_str()), {}};
    for (int f : dumpFrames) {
        std::ifstream in(dir / std::string("d").append(std::to_string(f)).append(".json"));
        r.dumps.push_back(in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json());
    }
    fs::remove_all(dir);
    return r;
}

// Searches the top level of the first scene. The result points into the dump and lives no longer
// than it does; the keys must exist, since operator[] on a const json does not add them.
const nlohmann::json* Root(const nlohmann::json& dump, const std::string& name) {
    for (const auto& e : dump["scenes"][0]["entities"])
        if (e["name"] == name) return &e;
    return nullptr;
}

const nlohmann::json* Fields(const nlohmann::json& entity, const std::string& type) {
    for (const auto& c : entity["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

TEST(PlayerRun, TheStartUpSceneReachesTheGameAndADragRunsTimeAtTheThumbsSpeed) {
    // Start-up: 0.5 s, 5 s of bar, then 100 frames of counter at 30 frames a second.
    const RunResult boot = RunGame("--frames 300", {}, {150, 299});
    ASSERT_TRUE(WIFEXITED(boot.status) && WEXITSTATUS(boot.status) == 0);
    // 15 + 150 + 100 frames make 265, so frame 150 is still in the start-up scene and frame 299 is
    // in the game.
    EXPECT_EQ(boot.dumps[0]["scenes"][0]["name"], "Startup");
    EXPECT_EQ(boot.dumps[1]["scenes"][0]["name"], "Game");
    EXPECT_TRUE(Root(boot.dumps[1], "Player"));

    const RunResult run =
        RunGame("--scene 1 --frames 60",
                {{5, "\"joystick\": [0.2, 0]"}, {30, "\"joystick\": [0, 0.7]"}, {50, "\"joystick\": null"}},
                {20, 45, 55});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    struct Expect {
        float timeScale, step;
        bool moving;
    };
    // A drag of 0.2 is lifted to the 0.4 floor with the finer step, 0.7 is used as it is, and the
    // lifted thumb stops time while the step stays at 0.02.
    const Expect expect[] = {{0.4f, 0.01f, true}, {0.7f, 0.02f, true}, {0, 0.02f, false}};
    std::vector<float> xs, zs;
    for (size_t i = 0; i < run.dumps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& d = run.dumps[i];
        ASSERT_TRUE(d.is_object());
        EXPECT_NEAR(d["time"]["timeScale"].get<float>(), expect[i].timeScale, 1e-4);
        EXPECT_NEAR(d["time"]["fixedDeltaTime"].get<float>(), expect[i].step, 1e-5);
        const auto* player = Root(d, "Player");
        ASSERT_TRUE(player);
        const auto* f = Fields(*player, "PlayerController");
        ASSERT_TRUE(f);
        EXPECT_EQ((*f)["isMoving"], expect[i].moving);
        EXPECT_EQ((*f)["cam"], "Main Camera");
        EXPECT_EQ((*f)["joystick"], "Canvas/Joystick");
        xs.push_back((*player)["position"][0].get<float>());
        zs.push_back((*player)["position"][2].get<float>());
    }
    // Frames 5 to 20 are 0.5 s, or 0.2 s at scale 0.4; at 0.2 x 6 units a second that is about
    // 0.24 units, well above the limit.
    EXPECT_GT(xs[0], 0.1f) << "the drag to the right moved the character right";
    // Frames 30 to 45 give 0.35 s of scaled time at 4.2 units a second, about 1.5 units.
    EXPECT_GT(zs[1], zs[0] + 0.5f) << "the drag up moved it forward";
    // Frames 45 to 50 run their steps at 0.7 (the lifting frame decides after its steps), then
    // nothing moves: 6 frames x 1/30 s x 0.7 of scaled time at 0.7 x 6 units a second.
    EXPECT_NEAR(zs[2], zs[1] + 6 * (1 / 30.f) * 0.7f * 0.7f * 6, 0.09f);
}

}  // namespace
}  // namespace game
