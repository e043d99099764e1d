#include <gtest/gtest.h>

#include <memory>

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
