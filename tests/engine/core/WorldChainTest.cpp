// Worlds on one thread form a chain: the newest is current, and one that ends hands "current" back.
// They need not end in the reverse order of their creation.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"

namespace engine {
namespace {

TEST(WorldChain, AWorldThatEndsFirstIsNeverCurrentAgain) {
    World* before = World::CurrentOrNull();
    {
        auto first = std::make_unique<World>(false);
        auto second = std::make_unique<World>(false);
        EXPECT_EQ(World::CurrentOrNull(), second.get());
        first.reset();  // replaced while the newer one lives on
        EXPECT_EQ(World::CurrentOrNull(), second.get());
        second.reset();
        EXPECT_EQ(World::CurrentOrNull(), before) << "not the world that ended first";
    }
    {
        auto a = std::make_unique<World>(false);
        auto b = std::make_unique<World>(false);
        auto c = std::make_unique<World>(false);
        b.reset();
        c.reset();
        EXPECT_EQ(World::CurrentOrNull(), a.get());
        a.reset();
        EXPECT_EQ(World::CurrentOrNull(), before);
    }
}

}  // namespace
}  // namespace engine
