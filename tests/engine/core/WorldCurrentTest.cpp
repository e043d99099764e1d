#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// The current world is the most recently created one still alive, whatever order worlds go in:
// a fixture that makes its new world before dropping the old one must not leave a freed world
// current once both are gone.
TEST(WorldCurrent, IsTheNewestLiveWorldWhateverOrderWorldsGoIn) {
    World* before = World::CurrentOrNull();
    auto a = std::make_unique<World>(false);
    auto b = std::make_unique<World>(false);
    EXPECT_EQ(World::CurrentOrNull(), b.get());
    a.reset();  // the older one first
    EXPECT_EQ(World::CurrentOrNull(), b.get());
    b.reset();
    EXPECT_EQ(World::CurrentOrNull(), before);

    auto c = std::make_unique<World>(false);
    auto d = std::make_unique<World>(false);
    auto e = std::make_unique<World>(false);
    d.reset();  // one from the middle
    EXPECT_EQ(World::CurrentOrNull(), e.get());
    e.reset();
    EXPECT_EQ(World::CurrentOrNull(), c.get());
    c.reset();
    EXPECT_EQ(World::CurrentOrNull(), before);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Records, when it is destroyed, whether its scene was going away at the time.
class EndWatcher : public Component {
    STILLCUT_COMPONENT(EndWatcher)
public:
    bool* sawUnloading = nullptr;
    void OnDestroy() override {
        if (sawUnloading) *sawUnloading = GetEntity()->GetScene() && GetEntity()->GetScene()->Unloading();
    }
};

TEST(SceneUnloading, TellsAnEndInPlayFromTheSceneGoingAway) {
    bool inPlay = true, atTheEnd = false;
    {
        World world(false);
        Entity* a = world.CreateEntity("A");
        a->AddComponent<EndWatcher>()->sawUnloading = &inPlay;
        Entity* b = world.CreateEntity("B");
        b->AddComponent<EndWatcher>()->sawUnloading = &atTheEnd;
        world.Frame(1 / 30.f);
        world.Destroy(a);
        world.Frame(1 / 30.f);
        EXPECT_FALSE(world.ActiveScene().Unloading());
    }
    EXPECT_FALSE(inPlay);
    EXPECT_TRUE(atTheEnd);
}

}  // namespace
}  // namespace engine
