/*
 * Moves an anchor through four places in a small hand-built world, runs one frame for each, and
 * compares the bubble's canvas position with the camera's own projection of the anchor, limited so
 * that the whole bubble fits.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/level/WorldFollowLabel.h"

namespace game {
namespace {

using namespace engine;

// A speech bubble over a point of the world: where the camera sees it, kept whole on the screen,
// hidden while the point is behind the camera.
TEST(WorldFollowLabel, SitsWhereTheCameraSeesItsAnchorAndStaysOnScreen) {
    World world;
    Entity* cam = world.CreateEntity("Main Camera");
    // The label is not handed a camera, so it has to find this one by itself.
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
    // The tracked point is one unit above the anchor, so the expected position below adds the same
    // offset before projecting.
    follow->offset = {0, 1, 0};
    struct Case {
        vec3 at;
        bool shown;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 10}, true, "in view"},
        {{3, 0, 10}, true, "off to the side"},
        {{0, 30, 10}, true, "far above the top edge"},
        {{0, 0, -10}, false, "behind the camera"},
    };
    for (const Case& c : cases) {
        anchor->transform.SetPosition(c.at);
        world.Frame(1 / 30.f);
        EXPECT_EQ(image->Enabled(), c.shown) << c.why;
        // A hidden bubble has no meaningful place on the screen, so its position is not checked.
        if (!c.shown) continue;
        const vec3 seen = camera->WorldToScreenPoint(c.at + follow->offset);
        const vec2 p = rect->CanvasPosition();
        // The limits keep half the bubble's size from each edge of the 720 by 1280 canvas: 200 / 2
        // = 100 gives 100 to 620 across, and 50 / 2 = 25 gives 25 to 1255 up. The anchor far above
        // the top edge therefore ends at y 1255.
        const vec2 want(std::clamp(seen.x, 100.f, 620.f), std::clamp(seen.y, 25.f, 1255.f));
        EXPECT_NEAR(p.x, want.x, 0.5f) << c.why;
        EXPECT_NEAR(p.y, want.y, 0.5f) << c.why;
    }
}

}  // namespace
}  // namespace game
