#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "game/autoplay/FieldScan.h"

namespace game {
namespace {

using engine::Component;
using engine::Entity;
using engine::World;

class Shooter : public Component {
    STILLCUT_COMPONENT(Shooter)
};
// A kind of a kind: listed under both, as a missile that bounces is also a missile.
class Sniper : public Shooter {
    STILLCUT_COMPONENT(Sniper)
};
class Spike : public Component {
    STILLCUT_COMPONENT(Spike)
};
class Scenery : public Component {
    STILLCUT_COMPONENT(Scenery)
};

using Scan = FieldScan<Shooter, Sniper, Spike>;

// The bot's choices depend on the order it reads things in, so each list must be exactly what a
// search of the world for that one kind returns.
void ExpectSameAsSearch(World& world, const Scan& scan) {
    EXPECT_EQ(scan.Of<Shooter>(), world.FindObjectsOfType<Shooter>());
    EXPECT_EQ(scan.Of<Sniper>(), world.FindObjectsOfType<Sniper>());
    EXPECT_EQ(scan.Of<Spike>(), world.FindObjectsOfType<Spike>());
}

TEST(FieldScanTest, ListsEachKindInTheWorldsOrderAndFollowsChangesBetweenScans) {
    World world{false};
    world.time.fixedDeltaTime = 1;
    Entity* a = world.CreateEntity("A");
    a->AddComponent<Scenery>();
    a->AddComponent<Sniper>();
    a->AddComponent<Shooter>();
    Entity* child = world.CreateEntity("Child", a);
    child->AddComponent<Spike>();
    child->AddComponent<Sniper>();
    Entity* hidden = world.CreateEntity("Hidden");
    hidden->AddComponent<Shooter>();
    Entity* under = world.CreateEntity("Under", hidden);
    under->AddComponent<Spike>();
    hidden->SetActive(false);
    Entity* b = world.CreateEntity("B");
    Spike* spike = b->AddComponent<Spike>();
    b->AddComponent<Shooter>();

    Scan scan;
    scan.Scan(world);
    ExpectSameAsSearch(world, scan);
    ASSERT_EQ(scan.Of<Shooter>().size(), 4u);  // sniper, shooter on A, sniper on the child, B's
    EXPECT_EQ(scan.Of<Shooter>()[0]->GetEntity(), a);
    EXPECT_EQ(scan.Of<Shooter>()[2]->GetEntity(), child);

    // A second scan starts afresh: what was switched off, removed or added since is seen.
    hidden->SetActive(true);
    child->SetActive(false);
    world.DestroyImmediate(spike);
    world.CreateEntity("C")->AddComponent<Sniper>();
    scan.Scan(world);
    ExpectSameAsSearch(world, scan);
    EXPECT_EQ(scan.Of<Spike>().size(), 1u);  // only the one under Hidden
    EXPECT_EQ(scan.Of<Spike>().front()->GetEntity(), under);
}

TEST(FieldScanTest, ComponentDestroyedThisFrameIsLeftOutAsASearchLeavesItOut) {
    World world{false};
    world.time.fixedDeltaTime = 1;
    Entity* e = world.CreateEntity("E");
    Shooter* first = e->AddComponent<Shooter>();
    Shooter* second = e->AddComponent<Sniper>();
    world.Destroy(first);
    Scan scan;
    scan.Scan(world);
    ExpectSameAsSearch(world, scan);
    world.Frame(0.02f);
    scan.Scan(world);
    ExpectSameAsSearch(world, scan);
    EXPECT_EQ(scan.Of<Shooter>(), std::vector<Shooter*>{second});
}

}  // namespace
}  // namespace game
