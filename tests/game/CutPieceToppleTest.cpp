#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ProjectSettings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/LimbSliceable.h"
#include "tests/game/SliceTestScene.h"

namespace game {
namespace {

using namespace engine;

// What is left below a cut must not stand where the enemy stood: a pair of legs or a turret's
// base upright reads as a live guard. Every piece below the cut, once it has settled on the
// ground, lies tilted well away from upright.
class CutPieceTopple : public SliceScene {
protected:
    void SetUp() override {
        ASSERT_TRUE(ProjectSettings::Get().Load(std::string(STILLCUT_ASSETS_DIR) + "/ProjectSettings.json"));
        SliceScene::SetUp();
        Entity* ground = world->CreateEntity("Ground");
        ground->transform.SetPosition(vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = vec3(60, 1, 60);
    }
    // Three seconds of play: enough for any piece to fall over and come to rest.
    void Settle() {
        for (int i = 0; i < 150; ++i) world->Frame(0.02f);
    }
    // Tilted well over, or (`flatCounts`) a chunk no taller than it is wide: never a block standing
    // upright taller than wide, as a leg stands.
    static void ExpectLying(const Entity& piece, bool flatCounts = false) {
        const float upright = piece.transform.Up().y;
        if (flatCounts) {
            const Collider* c = piece.GetComponent<Collider>();
            ASSERT_NE(c, nullptr);
            const vec3 size = c->GetBounds().Size();
            if (size.y <= std::max(size.x, size.z)) return;
        }
        EXPECT_LT(upright, std::cos(glm::radians(45.0f)))
            << piece.Name() << " still stands (its up axis is " << glm::degrees(std::acos(std::min(1.0f, upright)))
            << " degrees from upright)";
    }
};

// Enemies cut at the waist by the limb slicer: one cut into two rigid halves, one that falls
// apart limb by limb (whose legs are pieces of their own), the giant boss likewise.
TEST_F(CutPieceTopple, EveryPieceBelowAnEnemysWaistLiesDown) {
    float x = 0;  // each enemy on clear ground of its own, away from what the one before dropped
    for (const char* path : {"Enemies/SwordRunner", "Enemies/Ninja", "Enemies/Watcher", "Enemies/GiantBoss"}) {
        for (float facing : {0.0f, 180.0f}) {
            SCOPED_TRACE(std::string(path) + " facing " + std::to_string(static_cast<int>(facing)));
            auto tpl = Template::Load(path);
            ASSERT_TRUE(tpl);
            x += 8;
            Ref<Entity> enemy = world->Instantiate(tpl.get(), vec3(x, 0, 3.5f), math::Euler(0, facing, 0));
            world->Frame(0.02f);
            const float waist = enemy->Find("Body")->transform.Position().y;
            auto* slicer = enemy->GetComponent<LimbSliceable>();
            ASSERT_NE(slicer, nullptr);
            const auto pieces = slicer->Cut(vec3(x, waist, 2.5f), vec3(0, 1, 0), nullptr);
            ASSERT_FALSE(pieces.empty());
            // In play the cut comes in a frame's contacts and the enemy is gone by the next step.
            world->DestroyImmediate(enemy.Get());
            std::vector<Ref<Entity>> below;
            for (Entity* piece : pieces) {
                const std::string& name = piece->Name();
                if (name.ends_with("_lower") || name.starts_with("Leg")) below.emplace_back(piece);
            }
            ASSERT_FALSE(below.empty());
            Settle();
            for (const Ref<Entity>& piece : below) {
                ASSERT_TRUE(piece);
                ExpectLying(*piece, true);
            }
            for (Entity* piece : pieces) world->DestroyImmediate(piece);
        }
    }
}

// Turrets are cut by the blade's mesh slicer: their lower half is a block of the base.
TEST_F(CutPieceTopple, ACutTurretsBaseLiesDown) {
    for (const char* name : {"MissileTrap", "RifleTurret", "BallThrower", "Tank"}) {
        SCOPED_TRACE(name);
        auto tpl = Template::Load(std::string("Enemies/") + name);
        ASSERT_TRUE(tpl);
        Ref<Entity> turret = world->Instantiate(tpl.get(), vec3(0, 0, 1.3f), quat(1, 0, 0, 0));
        // Stand it on the ground with the edge's plane (y = 1) through its middle.
        const Bounds b = turret->GetComponent<Collider>()->GetBounds();
        const float height = b.Size().y;
        turret->transform.SetPosition(vec3(0, 1 - b.center.y + 0, 1.3f));
        Entity* ground = world->CreateEntity("Plinth");
        ground->transform.SetPosition(vec3(0, 1 - height / 2 - 0.5f, 1.3f));
        ground->AddComponent<BoxCollider>()->size = vec3(20, 1, 20);
        Physics::SyncTransforms();
        player->Slice(0);
        EXPECT_FALSE(turret->ActiveSelf());
        const auto lower = RootsNamed(std::string(name) + "_lower");
        ASSERT_EQ(lower.size(), 1u);
        const Ref<Entity> piece(lower[0]);
        ASSERT_NE(piece->GetComponent<Rigidbody>(), nullptr);
        Settle();
        ASSERT_TRUE(piece);
        ExpectLying(*piece);
        for (Entity* p : RootsNamed(std::string(name) + "_")) world->DestroyImmediate(p);
        world->DestroyImmediate(ground);
        world->DestroyImmediate(turret.Get());
    }
}

}  // namespace
}  // namespace game
