#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/level/WorldFollowLabel.h"

namespace game {
namespace {

using namespace engine;

// A speech bubble over a point of the world: where the camera sees it, kept whole on the screen
// whatever its pivot, hidden while the point is off the screen or behind the camera.
TEST(WorldFollowLabel, SitsWhereTheCameraSeesItsAnchorWholeOnScreenAndOnlyWhileItIsSeen) {
    World world;
    Entity* cam = world.CreateEntity("Main Camera");
    cam->SetTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    Entity* anchor = world.CreateEntity("Hostage");
    Entity* canvas = world.CreateEntity("Talk");
    canvas->AddComponent<Canvas>();
    Entity* bubble = world.CreateEntity("Bubble", canvas);
    auto* rect = bubble->AddComponent<RectTransform>();
    rect->sizeDelta = {200, 50};
    auto* image = bubble->AddComponent<Image>();
    auto* follow = bubble->AddComponent<WorldFollowLabel>();
    follow->anchor = anchor;
    follow->offset = {0, 1, 0};
    const vec2 screenSize = Canvas::kReferenceResolution;
    // The height at which the anchor's point (offset included) is seen at canvas height `y`.
    auto seenAt = [&](float x, float y, float depth) {
        const vec3 low = camera->WorldToScreenPoint({0, 0, depth});
        const vec3 high = camera->WorldToScreenPoint({0, 1, depth});
        const vec3 side = camera->WorldToScreenPoint({1, 0, depth});
        return vec3((x - low.x) / (side.x - low.x), (y - low.y) / (high.y - low.y), depth) - follow->offset;
    };
    struct Case {
        vec3 at;
        vec2 pivot;
        bool shown;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f}, true, "in view"},
        {seenAt(360, 1270, 10), {0.5f, 0.5f}, true, "just under the top edge"},
        {seenAt(360, 1270, 10), {0.5f, 0}, true, "just under the top edge, the bubble above its point"},
        {seenAt(710, 640, 10), {0.5f, 0.5f}, true, "just inside the right edge"},
        {seenAt(20, 15, 10), {0, 1}, true, "in the bottom-left corner, the bubble hanging below-right"},
        {seenAt(360, 1300, 10), {0.5f, 0.5f}, false, "just above the top edge"},
        {{0, 30, 10}, {0.5f, 0.5f}, false, "far above the top edge"},
        {seenAt(-30, 640, 10), {0.5f, 0.5f}, false, "off the left edge"},
        {{0, 0, -10}, {0.5f, 0.5f}, false, "behind the camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rect->pivot = c.pivot;
        anchor->transform.SetPosition(c.at);
        world.Frame(1 / 30.f);
        EXPECT_EQ(image->Enabled(), c.shown);
        if (!c.shown) continue;
        const Rect r = rect->CanvasRect();
        EXPECT_GE(r.min.x, -0.5f);
        EXPECT_GE(r.min.y, -0.5f);
        EXPECT_LE(r.min.x + r.size.x, screenSize.x + 0.5f);
        EXPECT_LE(r.min.y + r.size.y, screenSize.y + 0.5f);
        // As near its point as the screen lets it be: the point is within the bubble's reach.
        const vec3 seen = camera->WorldToScreenPoint(c.at + follow->offset);
        EXPECT_LE(std::abs(rect->CanvasPosition().x - seen.x), r.size.x);
        EXPECT_LE(std::abs(rect->CanvasPosition().y - seen.y), r.size.y);
    }
    // With room around it, the bubble's pivot is exactly on its point.
    rect->pivot = {0.5f, 0.5f};
    anchor->transform.SetPosition({0, 0, 10});
    world.Frame(1 / 30.f);
    const vec3 seen = camera->WorldToScreenPoint(vec3(0, 0, 10) + follow->offset);
    EXPECT_NEAR(rect->CanvasPosition().x, seen.x, 0.5f);
    EXPECT_NEAR(rect->CanvasPosition().y, seen.y, 0.5f);
}

}  // namespace
}  // namespace game
