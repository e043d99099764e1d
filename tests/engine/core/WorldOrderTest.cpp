#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace engine {
namespace {

// The current world is the most recent one still alive, whatever order worlds go in: a world
// dropped after its successor was made must not come back as the current one.
TEST(World, CurrentIsTheMostRecentWorldStillAlive) {
    World* outer = World::CurrentOrNull();
    {
        auto first = std::make_unique<World>(false);
        auto second = std::make_unique<World>(false);
        EXPECT_EQ(World::CurrentOrNull(), second.get());
        first.reset();  // out of order
        EXPECT_EQ(World::CurrentOrNull(), second.get());
        second.reset();
        EXPECT_EQ(World::CurrentOrNull(), outer) << "not the world dropped first";
        auto third = std::make_unique<World>(false);
        auto fourth = std::make_unique<World>(false);
        fourth.reset();
        EXPECT_EQ(World::CurrentOrNull(), third.get());
    }
    EXPECT_EQ(World::CurrentOrNull(), outer);
}

}  // namespace
}  // namespace engine
