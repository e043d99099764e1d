#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbRagdoll.h"
#include "engine/slicing/LimbSliceEdge.h"
#include "engine/slicing/LimbSliceable.h"
#include "game/enemies/EnnemyController.h"

namespace game {
namespace {

using namespace engine;

// A trigger blade 4 units long across the enemy's path, its plane through `height`.
Entity* Blade(World& world, float height) {
    Entity* e = world.CreateEntity("Blade");
    e->transform.SetPosition(vec3(0, height, -5));
    auto* box = e->AddComponent<BoxCollider>();
    box->size = vec3(0.2f, 0.02f, 4);
    box->isTrigger = true;
    e->AddComponent<LimbSliceEdge>();
    return e;
}

// Every enemy template carries the limb slicer's components: a blade through its waist cuts it
// into pieces and removes it; once the ragdoll death has stripped those components, nothing does.
TEST(EnemyLimbSlice, EveryEnemyTemplateIsCutByTheBladeUnlessStripped) {
    for (const char* path : {"Enemies/SwordRunner", "Enemies/Gunner", "Enemies/HomingGunner", "Enemies/Ninja",
                             "Enemies/SpinTop", "Enemies/Thrower", "Enemies/Watcher", "Enemies/GiantBoss"}) {
        for (bool stripped : {false, true}) {
            SCOPED_TRACE(std::string(path) + (stripped ? " stripped" : ""));
            LogCapture cap;
            World world;
            world.time.fixedDeltaTime = 0.02f;
            auto tpl = Template::Load(path);
            ASSERT_TRUE(tpl);
            Ref<Entity> enemy = world.Instantiate(tpl.get(), vec3(0), quat(1, 0, 0, 0));
            ASSERT_TRUE(enemy);
            auto* slicer = enemy->GetComponent<LimbSliceable>();
            ASSERT_NE(slicer, nullptr);
            ASSERT_NE(enemy->GetComponent<LimbRagdoll>(), nullptr);
            ASSERT_NE(enemy->GetComponent<EnnemyController>(), nullptr);
            const auto bodies = enemy->GetComponentsInChildren<Rigidbody>();
            ASSERT_GT(bodies.size(), 1u) << "the root's body, then the bones'";
            EXPECT_EQ(bodies[0]->GetEntity(), enemy.Get());
            EXPECT_EQ(bodies[1]->GetEntity()->Name(), "Body") << "the first bone receives the push";
            for (Rigidbody* rb : bodies) EXPECT_TRUE(rb->isKinematic) << rb->GetEntity()->Path();
            const auto parts = enemy->GetComponentsInChildren<LimbPart>();
            EXPECT_EQ(parts.size(), 6u);
            for (LimbPart* part : parts) EXPECT_NE(part->GetEntity()->GetComponent<MeshFilter>(), nullptr);

            const float waist = enemy->Find("Body")->transform.Position().y;
            Entity* blade = Blade(world, waist);
            for (int i = 0; i < 5; ++i) world.Frame(0.02f);
            EXPECT_NEAR(enemy->transform.Position().y, 0, 1e-6f)
                << "the kinematic root stays where it is put";
            if (stripped) {
                world.Destroy(slicer);
                world.Destroy(enemy->GetComponent<LimbRagdoll>());
                for (LimbPart* part : parts) world.Destroy(part);
                world.Frame(0.02f);
            }
            blade->transform.SetPosition(vec3(0, waist, 0));
            world.Frame(0.02f);
            EXPECT_EQ(static_cast<bool>(enemy), stripped);
            size_t pieces = 0;
            // The pieces are on the templates' piece layer; the weapon and the loose parts the enemy
            // drops as it goes are debris of their own.
            for (const auto& root : world.ActiveScene().Roots())
                pieces += root->GetComponent<MeshFilter>() && root.get() != enemy.Get() && root->Layer() == 9;
            // Loose parts: the waist crosses the Body and both arms (two halves each), the head and legs stay
            // whole.
            EXPECT_EQ(pieces, stripped                                                  ? 0u
                              : tpl->Root()->GetComponent<LimbRagdoll>()->ragdollPieces ? 9u
                                                                                        : 2u);
            EXPECT_EQ(cap.Count(LogLevel::Error), 0) << (cap.lines.empty() ? "" : cap.lines.front().text);
        }
    }
}

}  // namespace
}  // namespace game
