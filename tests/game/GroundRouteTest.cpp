// The bot's way round gaps: straight when the ground is there all along, else toward the way
// round, and never a point it cannot walk to straight.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/autoplay/GroundRoute.h"

namespace game {
namespace {

using engine::vec3;

struct Box {
    float x0, x1, z0, z1;
};

GroundRoute::Standable Ground(std::vector<Box> boxes) {
    return [boxes](const vec3& p) {
        for (const Box& b : boxes)
            if (p.x >= b.x0 && p.x <= b.x1 && p.z >= b.z0 && p.z <= b.z1) return true;
        return false;
    };
}

TEST(GroundRoute, HeadsStraightOrRoundWhatIsNotGround) {
    const vec3 from(0, 0, 0), to(0, 0, 20);
    struct Case {
        const char* what;
        std::vector<Box> ground;
        bool straight;      // the target itself comes back
        float side;         // else: the way round starts on this side of x (sign)
    };
    const std::vector<Case> cases = {
        {"one field", {{-8, 8, -4, 30}}, true, 0},
        {"a gap right across, its bridge on the right",
         {{-8, 8, -4, 9}, {4, 8, 9, 12}, {-8, 8, 12, 30}}, false, +1},
        {"a gap right across, its bridge on the left",
         {{-8, 8, -4, 9}, {-8, -4, 9, 12}, {-8, 8, 12, 30}}, false, -1},
        {"a hole in the middle, room on both sides", {{-8, 8, -4, 8}, {-8, -3, 8, 14}, {3, 8, 8, 14}, {-8, 8, 14, 30}},
         false, 0},
        {"no way over at all", {{-8, 8, -4, 9}, {-8, 8, 12, 30}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto standable = Ground(c.ground);
        const vec3 at = GroundRoute::Toward(from, to, standable);
        if (c.straight) {
            EXPECT_EQ(at, to);
            continue;
        }
        EXPECT_NE(at, to);
        EXPECT_TRUE(GroundRoute::Clear(from, at, standable)) << "the point headed for is walked to straight";
        EXPECT_GT(at.z, from.z) << "the way round goes on";
        if (c.side != 0) {
            EXPECT_GT(at.x * c.side, 1.f) << at.x;
        }
        EXPECT_EQ(at.y, to.y);
    }
}

TEST(GroundRoute, ClearNeedsRoomForTheBodyAlongTheWay) {
    // A strip 0.8 wide is ground under the line, but not beside it.
    const auto narrow = Ground({{-8, 8, -4, 5}, {-0.4f, 0.4f, 5, 10}, {-8, 8, 10, 30}});
    EXPECT_FALSE(GroundRoute::Clear(vec3(0), vec3(0, 0, 20), narrow));
    const auto wide = Ground({{-8, 8, -4, 5}, {-2, 2, 5, 10}, {-8, 8, 10, 30}});
    EXPECT_TRUE(GroundRoute::Clear(vec3(0), vec3(0, 0, 20), wide));
}

}  // namespace
}  // namespace game
