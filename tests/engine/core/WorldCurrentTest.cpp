// Which world is current when worlds end in another order than they began (a test fixture that
// replaces its world makes the new one before the old one goes).

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"

namespace engine {
namespace {

TEST(WorldCurrent, TheNewestLiveWorldIsCurrentWhateverTheOrderOfDestruction) {
    World* outer = World::CurrentOrNull();
    auto a = std::make_unique<World>(false);
    auto b = std::make_unique<World>(false);
    EXPECT_EQ(World::CurrentOrNull(), b.get());
    a.reset();  // the older one first
    EXPECT_EQ(World::CurrentOrNull(), b.get());
    b.reset();
    EXPECT_EQ(World::CurrentOrNull(), outer) << "never the world already gone";

    auto c = std::make_unique<World>(false);
    auto d = std::make_unique<World>(false);
    auto e = std::make_unique<World>(false);
    d.reset();  // one in the middle
    EXPECT_EQ(World::CurrentOrNull(), e.get());
    e.reset();
    EXPECT_EQ(World::CurrentOrNull(), c.get());
    c.reset();
    EXPECT_EQ(World::CurrentOrNull(), outer);
}

}  // namespace
}  // namespace engine
