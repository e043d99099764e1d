// Destroying many entities between two frames: every lifecycle handler still runs exactly once,
// nothing destroyed starts, and the survivors keep their order. The counts are large enough that a
// search of the pending lists per destroyed component would show as a hang.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

struct Counts {
    int awake = 0, enable = 0, disable = 0, start = 0, update = 0, destroy = 0;
};
std::map<int, Counts> gCounts;
std::vector<int> gStartOrder;
int gNextId = 0;  // the id the next Counter takes as it wakes (Awake runs inside AddComponent)

class Counter : public Component {
    STILLCUT_COMPONENT(Counter)
public:
    int id = 0;
    std::function<void()> onStart;
    void Awake() override {
        id = gNextId;
        ++gCounts[id].awake;
    }
    void OnEnable() override { ++gCounts[id].enable; }
    void OnDisable() override { ++gCounts[id].disable; }
    void Start() override {
        ++gCounts[id].start;
        gStartOrder.push_back(id);
        if (onStart) onStart();
    }
    void Update() override { ++gCounts[id].update; }
    void OnDestroy() override { ++gCounts[id].destroy; }
};

Routine Forever() {
    for (;;) co_await NextFrame{};
}

class MassDestroyTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCounts.clear();
        gStartOrder.clear();
        world.time.fixedDeltaTime = 1;
    }
    void TearDown() override {
        gCounts.clear();
        gStartOrder.clear();
    }
    Counter* Make(int id, Entity* parent = nullptr) {
        Entity* e = world.CreateEntity("E", parent);
        gNextId = id;
        return e->AddComponent<Counter>();
    }
    World world{false};
};

TEST_F(MassDestroyTest, DestroyingManyBeforeAFrameRunsEveryHandlerOnceAndStartsNoneOfThem) {
    constexpr int kCount = 20000;
    std::vector<Counter*> made;
    for (int i = 0; i < kCount; ++i) {
        Counter* c = Make(i);
        // A routine on every tenth one: destroying its owner must stop it.
        if (i % 10 == 0) c->StartCoroutine(Forever());
        made.push_back(c);
    }
    // Two thirds go before the first frame: half of those at once, half at the end of the frame.
    for (int i = 0; i < kCount; ++i) {
        if (i % 3 == 0) world.DestroyImmediate(made[i]->GetEntity());
        if (i % 3 == 1) world.Destroy(made[i]->GetEntity());
    }
    world.Frame(1 / 30.f);
    world.Frame(1 / 30.f);

    std::vector<int> expectedOrder;
    size_t survivingRoutines = 0;
    for (int i = 0; i < kCount; ++i) {
        survivingRoutines += i % 10 == 0 && i % 3 == 2;
        const Counts& c = gCounts[i];
        ASSERT_EQ(c.awake, 1) << i;
        ASSERT_EQ(c.enable, 1) << i;
        switch (i % 3) {
            case 0:  // gone before any frame
                ASSERT_EQ(c.start, 0) << i;
                ASSERT_EQ(c.update, 0) << i;
                ASSERT_EQ(c.disable, 1) << i;
                ASSERT_EQ(c.destroy, 1) << i;
                break;
            case 1:  // a destroy at the end of the first frame: it ran that frame only
                ASSERT_EQ(c.start, 1) << i;
                ASSERT_EQ(c.update, 1) << i;
                ASSERT_EQ(c.disable, 1) << i;
                ASSERT_EQ(c.destroy, 1) << i;
                expectedOrder.push_back(i);
                break;
            default:
                ASSERT_EQ(c.start, 1) << i;
                ASSERT_EQ(c.update, 2) << i;
                ASSERT_EQ(c.disable, 0) << i;
                ASSERT_EQ(c.destroy, 0) << i;
                expectedOrder.push_back(i);
        }
    }
    EXPECT_EQ(gStartOrder, expectedOrder);
    // Only the survivors' routines are left.
    EXPECT_EQ(world.Routines().RunningCount(), survivingRoutines);
}

TEST_F(MassDestroyTest, AStartThatDestroysOthersWaitingOrQueuedStartsNoneOfThem) {
    // d woke on an entity then switched off: it waits in the pending list until it is active.
    Entity* hidden = world.CreateEntity("Hidden");
    Counter* d = Make(3, hidden);
    hidden->SetActive(false);
    Entity* later = world.CreateEntity("Later");
    Counter* w = Make(4, later);
    later->SetActive(false);
    world.Frame(1 / 30.f);
    EXPECT_TRUE(gStartOrder.empty());

    // g's Start destroys d (waiting ahead of it) and f (queued after it), and spawns one more that
    // starts in the same pass.
    Counter* g = Make(10);
    Counter* f = Make(11);
    g->onStart = [&] {
        world.DestroyImmediate(d->GetEntity());
        world.DestroyImmediate(f->GetEntity());
        Make(13);
    };
    world.Frame(1 / 30.f);
    EXPECT_EQ(gStartOrder, (std::vector<int>{10, 13}));
    EXPECT_EQ(gCounts[3].start, 0);
    EXPECT_EQ(gCounts[3].destroy, 1);
    EXPECT_EQ(gCounts[11].start, 0);
    EXPECT_EQ(gCounts[11].destroy, 1);
    // The one still waiting starts once it is active, and only once.
    later->SetActive(true);
    world.Frame(1 / 30.f);
    world.Frame(1 / 30.f);
    EXPECT_EQ(gCounts[4].start, 1);
    EXPECT_EQ(gCounts[4].update, 2);
    EXPECT_EQ(w->Started(), true);
}

}  // namespace
}  // namespace engine

namespace engine::test {

TEST_F(PhysicsTest, DestroyingManyFreshBodiesBeforeAStepLeavesTheOthersSimulated) {
    Ground();
    std::vector<Entity*> boxes;
    for (int i = 0; i < 3000; ++i) boxes.push_back(Box("B", vec3(i % 50, 1 + i / 50 * 1.5f, 0), vec3(0.5f), true));
    // Most go before the system has built them; the rest fall to the ground.
    for (int i = 0; i < 3000; ++i)
        if (i % 50 != 7) world.DestroyImmediate(boxes[i]);
    EXPECT_EQ(physics->BulletObjectCount(), 1 + 60);
    Steps(1);
    for (int i = 7; i < 3000; i += 50) EXPECT_LT(boxes[i]->transform.Position().y, 1 + i / 50 * 1.5f) << i;
}

}  // namespace engine::test
