#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/level/WorldFollowLabel.h"
#include "game/stage/GameDate.h"
#include "game/ui/UIManager.h"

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

// A label that meets the banner steps straight up or down out of it, margin kept, to the nearer
// side that keeps it whole on the screen; one that does not meet it, or an empty banner, stays.
TEST(WorldFollowLabel, StepsClearOfTheBannerToTheNearerSideThatFits) {
    const vec2 screen(720, 1280);
    const Rect banner({150, 585}, {420, 110});  // the hostage-saved banner, mid-screen
    struct Case {
        const char* what;
        Rect label;
        Rect shownBanner;
        vec2 shift;
    };
    const Case cases[] = {
        {"over its upper half", Rect({260, 660}, {200, 80}), banner, {0, 695 + 10 - 660}},
        {"over its lower half", Rect({260, 540}, {200, 80}), banner, {0, 585 - 10 - 620}},
        {"beside it, within the margin", Rect({575, 600}, {120, 60}), banner, {0, 585 - 10 - 660}},
        {"clear beside it", Rect({590, 600}, {120, 60}), banner, {0, 0}},
        {"clear above it", Rect({260, 710}, {200, 80}), banner, {0, 0}},
        {"banner gone (scaled to nothing)", Rect({260, 620}, {200, 80}), Rect({360, 640}, {0, 0}), {0, 0}},
        {"nearer up, but only down fits", Rect({0, 1180}, {200, 100}), Rect({0, 1150}, {720, 110}),
         {0, 1150 - 10 - 1280}},
        {"nearer down, but only up fits", Rect({0, 0}, {200, 100}), Rect({0, 20}, {720, 110}),
         {0, 130 + 10 - 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vec2 shift = WorldFollowLabel::ClearOf(c.label, c.shownBanner, screen, 10);
        EXPECT_NEAR(shift.x, c.shift.x, 1e-3f);
        EXPECT_NEAR(shift.y, c.shift.y, 1e-3f);
    }
}

// In play: a hostage's bubble over the middle of the screen, where the hostage-saved banner shows,
// moves off it while the banner shows and comes back once it is hidden.
TEST(WorldFollowLabel, NeverLiesOnTheShownHostageSavedBanner) {
    World world;
    Entity* cam = world.CreateEntity("Main Camera");
    cam->SetTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    // The game's banner, on its own canvas; the managers that name it do not run here.
    Entity* hud = world.CreateEntity("Canvas");
    hud->AddComponent<Canvas>();
    Entity* bannerEntity = world.CreateEntity("HostageSaved", hud);
    auto* bannerRect = bannerEntity->AddComponent<RectTransform>();
    bannerRect->sizeDelta = {420, 110};
    auto* banner = bannerEntity->AddComponent<Image>();
    Entity* managers = world.CreateEntity("Managers");
    managers->SetActive(false);
    auto* gm = managers->AddComponent<GameManager>();
    auto* ui = managers->AddComponent<UIManager>();
    gm->uiManager = ui;
    ui->hostageSaved = banner;
    GameDate::gm = gm;

    Entity* anchor = world.CreateEntity("Hostage");
    anchor->transform.SetPosition(camera->GetTransform().Position() + camera->GetTransform().Forward() * 10.0f);
    Entity* talk = world.CreateEntity("Talk");
    talk->AddComponent<Canvas>();
    Entity* bubble = world.CreateEntity("Bubble", talk);
    auto* rect = bubble->AddComponent<RectTransform>();
    rect->sizeDelta = {200, 80};
    bubble->AddComponent<Image>();
    bubble->AddComponent<WorldFollowLabel>()->anchor = anchor;
    auto meets = [](const Rect& a, const Rect& b) {
        return a.min.x < b.Max().x && a.Max().x > b.min.x && a.min.y < b.Max().y && a.Max().y > b.min.y;
    };
    for (bool shown : {true, false, true}) {
        SCOPED_TRACE(shown ? "banner shown" : "banner hidden");
        banner->SetEnabled(shown);
        world.Frame(1 / 30.f);
        const Rect r = rect->CanvasRect();
        EXPECT_EQ(meets(r, bannerRect->CanvasRect()), !shown);
        EXPECT_GE(r.min.y, 0);
        EXPECT_LE(r.Max().y, Canvas::kReferenceResolution.y);
    }
    GameDate::gm = nullptr;
}

}  // namespace
}  // namespace game
