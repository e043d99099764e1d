/*
 * Checks that Material::Create replaces a colour that is not finite and logs an error naming the
 * material, and that a clone can change without touching its source.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/geometry/Material.h"

namespace engine {
namespace {

TEST(Material, CreateChecksColourAndCloneIsIndependent) {
    LogCapture cap;
    auto red = Material::Create("cut red", {1, 0, 0, 1});
    EXPECT_EQ(red->color, glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(red->HasTexture());
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);

    auto broken =
        Material::Create("cut bad", {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1}, "Textures/Wood");
    // One bad channel turns the whole colour white, while the texture path is kept.
    EXPECT_EQ(broken->color, glm::vec4(1));
    EXPECT_TRUE(broken->HasTexture());
    EXPECT_TRUE(cap.ContainsError("'cut bad'"));

    auto copy = red->Clone();
    copy->color.g = 1.0f;
    EXPECT_EQ(red->color.g, 0.0f);
    EXPECT_EQ(copy->name, "cut red");
}

}  // namespace
}  // namespace engine
