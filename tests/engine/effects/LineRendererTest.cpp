/*
 * Checks the point list of a LineRenderer: resizing, world and local space, and calls with a bad
 * index or count, which log an error and leave the line as it was.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"

using namespace engine;

TEST(LineRenderer, PositionsCountAndSpaces) {
    World world;
    Entity* e = world.CreateEntity("Rope");
    e->transform.SetPosition(vec3(0, 2, 0));
    e->transform.SetLocalScale(vec3(2));
    auto* line = e->AddComponent<LineRenderer>();
    EXPECT_EQ(line->PositionCount(), 0);
    line->SetPositionCount(100);  // the rope's segment count
    EXPECT_EQ(line->PositionCount(), 100);
    EXPECT_EQ(line->GetPosition(99), vec3(0));
    line->SetPosition(1, vec3(1, 0, 0));
    std::vector<vec3> world_;
    line->WorldPositions(world_);
    EXPECT_EQ(world_[1], vec3(1, 0, 0));  // world space by default
    line->useWorldSpace = false;
    line->WorldPositions(world_);
    // The local point (1, 0, 0) is doubled by the entity's scale and then moved up by its
    // position: (2, 0, 0) + (0, 2, 0).
    EXPECT_EQ(world_[1], vec3(2, 2, 0));
    // Shrinking keeps the points that remain, so index 1 still holds what was set.
    line->SetPositionCount(2);
    EXPECT_EQ(line->GetPosition(1), vec3(1, 0, 0));

    LogCapture cap;
    line->SetPosition(2, vec3(5));
    line->SetPositionCount(-1);
    EXPECT_TRUE(cap.ContainsError("LineRenderer Rope: position index 2 is outside 0..1"));
    EXPECT_TRUE(cap.ContainsError("position count -1 is negative"));
    EXPECT_EQ(line->PositionCount(), 2);
    // Reading outside the list gives the zero vector.
    EXPECT_EQ(line->GetPosition(7), vec3(0));

    line->SetWidth(0.3f);
    line->SetColor(Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(line->endWidth, 0.3f);
    EXPECT_EQ(line->endColor, Color(1, 0, 0, 1));
    // The rope shows only when a shot hits: the enabled flag.
    line->SetEnabled(false);
    EXPECT_FALSE(line->IsActiveAndEnabled());
}
