#pragma once
// A small cutting scene built in code: a player with one skin whose weapon has one cutting edge
// (a trigger box one unit in front of the character, at waist height), a dormant game manager
// whose hit particles are the confetti effect, and helpers to place cuttable crates.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SliceDetection.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace game {

class SliceScene : public ::testing::Test {
protected:
    static constexpr int kCuttable = 12;
    const engine::vec3 kEdgePos{0, 1, 1};

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("stillcut-slice-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        DateManager::Instance().UseStore(&store);
        DateManager::Instance().Reset();
        DateManager::Instance().LoadDate();
        GameDate::Reset();
        SliceDetection::WireLimbSlicer();
        world = std::make_unique<engine::World>();
        world->time.fixedDeltaTime = 0.02f;

        engine::Entity* gmEntity = world->CreateEntity("GameManager");
        gmEntity->SetActive(false);  // its level loading is not under test
        gm = gmEntity->AddComponent<GameManager>();
        gm->hitParticleSword = engine::Asset<engine::Template>(std::string("Effects/Confetti"));

        engine::Entity* p = world->CreateEntity("Player");
        p->SetLayer(8);
        player = p->AddComponent<PlayerController>();
        player->gm = gm;
        player->cuttableLayer = engine::LayerMask::Layer(kCuttable);
        player->cutMaterial = engine::Asset<engine::Material>(std::string("Materials/CutDefault"));
        player->rangeCut = {engine::vec3(1, 1, 1)};
        engine::Entity* skin = world->CreateEntity("Skin0", p);
        player->skinChose = {engine::Ref<engine::Entity>(skin)};
        holder = world->CreateEntity("Holder", skin);
        holder->transform.SetLocalPosition(kEdgePos);
        engine::Entity* e = world->CreateEntity("Edge", holder);
        auto* box = e->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = engine::vec3(2, 0.05f, 0.5f);
        edge = e->AddComponent<SliceDetection>();
        world->Frame(0.02f);  // starts: the player finds its edge, the edge its player
    }
    void TearDown() override {
        world.reset();
        DateManager::Instance().UseStore(nullptr);
        DateManager::Instance().Reset();
        GameDate::Reset();
        std::filesystem::remove_all(dir);
    }

    // A unit cube of mesh on the cuttable layer, with a box collider.
    engine::Entity* Crate(const std::string& name, engine::vec3 pos, engine::vec3 scale = engine::vec3(1)) {
        engine::Entity* c = world->CreateEntity(name);
        c->SetLayer(kCuttable);
        c->SetTag("Cuttable");
        c->transform.SetLocalPosition(pos);
        c->transform.SetLocalScale(scale);
        c->AddComponent<engine::MeshFilter>()->SetMesh(engine::MakePrimitive("cube"));
        c->AddComponent<engine::MeshRenderer>();
        c->AddComponent<engine::BoxCollider>();
        return c;
    }
    // Runs frames until the scaled clock is past `t`.
    void RunUntil(float t) {
        while (world->time.time <= t) world->Frame(0.02f);
    }
    // Root entities whose name starts with `prefix`.
    std::vector<engine::Entity*> RootsNamed(const std::string& prefix) {
        std::vector<engine::Entity*> out;
        for (const auto& root : world->ActiveScene().Roots())
            if (root->Name().rfind(prefix, 0) == 0) out.push_back(root.get());
        return out;
    }

    std::filesystem::path dir;
    engine::PreferenceStore store;
    std::unique_ptr<engine::World> world;
    engine::Ref<GameManager> gm;
    engine::Ref<PlayerController> player;
    engine::Entity* holder = nullptr;
    engine::Ref<SliceDetection> edge;
};

}  // namespace game
