/*
 * Checks where RectTransform puts rectangles and how Canvas fits a window, replaces a bad
 * reference size and orders root canvases. The canvas is 720 by 1280 with y growing upward from
 * the bottom-left corner. A rectangle's unscaled size is the anchor span times the parent's size,
 * plus sizeDelta. Its pivot sits at the matching point between the anchors, moved by
 * anchoredPosition, and scale then acts about that pivot.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/TemplateLoader.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

// The expected rectangle is a lower corner and a size, not two corners. The label goes into the
// failure messages because a table runs many rows through the same checks.
void ExpectRect(const Rect& r, vec2 min, vec2 size, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3) << what;
}

using RectTransformTest = UiFixture;

TEST_F(RectTransformTest, PlacementInTheReferenceCanvas) {
    struct Case {
        const char* what;
        vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        float scale;
        vec2 min, size;
    };
    // In the margins row the anchors span the canvas, so the size is 720 - 20 by 1280 - 40. The
    // pivot lands on (360, 640), and half of 700 by 1240 back from there gives (10, 20). In the
    // half scale row the corner is 360 - 0.5 * 200 * 0.5 = 310.
    const Case cases[] = {
        {"defaults: centred 100x100", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, 1, {310, 590}, {100, 100}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}, 1, {10, 20}, {50, 60}},
        {"stretched over the canvas", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, 1, {0, 0}, {720, 1280}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, 1, {10, 20}, {700, 1240}},
        {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, 1, {610, 1170}, {100, 100}},
        {"bar along the bottom", {0, 0}, {1, 0}, {.5f, 0}, {0, 30}, {0, 80}, 1, {0, 30}, {720, 80}},
        {"offset pivot moves with anchoredPosition", {.5f, .5f}, {.5f, .5f}, {0, 1}, {5, 5}, {40, 20}, 1, {365, 625}, {40, 20}},
        {"half scale shrinks about the pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200}, .5f, {310, 590}, {100, 100}},
        {"scale about a corner pivot", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 50}, 2, {100, 100}, {200, 100}},
        {"zero scale: a closed panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 300}, 0, {360, 640}, {0, 0}},
    };
    for (const Case& c : cases) {
        Entity* e = world.CreateEntity(c.what, canvas);
        auto* rt = e->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        // Scale lives on the entity's transform, yet CanvasRect has to include it. At scale 0 the
        // size vanishes and the corner falls on the pivot, (360, 640).
        e->transform.SetLocalScale(vec3(c.scale, c.scale, 1));
        ExpectRect(rt->CanvasRect(), c.min, c.size, c.what);
    }
}

TEST_F(RectTransformTest, NestingComposesScalesAndSkipsPlainEntities) {
    Entity* parent = world.CreateEntity("Parent", canvas);
    Place(parent, {100, 100}, {200, 200});
    parent->transform.SetLocalScale(vec3(2, 2, 1));
    // A grouping entity without a RectTransform occupies its parent's rectangle.
    Entity* group = world.CreateEntity("Group", parent);
    // The child's offset and size are in the parent's units, which the parent's scale doubles: 100
    // + 2 * 10 = 120 for the corner, 2 * 20 = 40 for the size. The group must add no offset or
    // scale of its own.
    Entity* child = world.CreateEntity("Child", group);
    auto* rt = Place(child, {10, 10}, {20, 20});
    ExpectRect(parent->GetComponent<RectTransform>()->CanvasRect(), {100, 100}, {400, 400}, "parent");
    ExpectRect(RectTransform::LayoutOf(*group).CanvasRect(), {100, 100}, {400, 400}, "group");
    ExpectRect(rt->CanvasRect(), {120, 120}, {40, 40}, "child");

    // A child stretched over its parent follows the parent's size, not its own.
    auto* stretched = world.CreateEntity("Stretched", parent)->AddComponent<RectTransform>();
    stretched->anchorMin = vec2(0);
    stretched->anchorMax = vec2(1);
    stretched->sizeDelta = vec2(-20);
    ExpectRect(stretched->CanvasRect(), {120, 120}, {360, 360}, "stretched");
    // Size is measured before scaling: 200 - 20 = 180, which the parent's scale turns into 360 on
    // the canvas.
    EXPECT_NEAR(stretched->Size().x, 180, 1e-3);

    // Local points and canvas points map both ways; the pivot can be moved to a canvas point.
    const vec2 local = rt->CanvasToLocal({130, 150});
    EXPECT_NEAR(local.x, 5, 1e-4);
    EXPECT_NEAR(local.y, 15, 1e-4);
    rt->SetCanvasPosition({300, 200});
    EXPECT_NEAR(rt->CanvasPosition().x, 300, 1e-3);
    EXPECT_NEAR(rt->CanvasPosition().y, 200, 1e-3);
    EXPECT_NEAR(rt->anchoredPosition.x, 100, 1e-3);  // (300 - 100) / 2
    EXPECT_NEAR(rt->anchoredPosition.y, 50, 1e-3);
}

TEST_F(RectTransformTest, SetSizeCollapsesAnchorsAndKeepsThePivot) {
    auto* rt = world.CreateEntity("Bar", canvas)->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {.5f, 0};
    rt->sizeDelta = {-100, 50};
    const vec2 pivotBefore = rt->CanvasPosition();
    // The anchors must collapse for sizeDelta to equal the size; with x anchors still spanning the
    // canvas, 64 would mean 720 + 64. The pivot stays at x = 360, so the left edge becomes 360 -
    // 32 = 328.
    rt->SetSize({64, 32});
    EXPECT_EQ(rt->anchorMax, rt->anchorMin);
    EXPECT_EQ(rt->sizeDelta, vec2(64, 32));
    EXPECT_NEAR(rt->CanvasPosition().x, pivotBefore.x, 1e-3);
    EXPECT_NEAR(rt->CanvasPosition().y, pivotBefore.y, 1e-3);
    ExpectRect(rt->CanvasRect(), {328, 0}, {64, 32}, "after SetSize");
}

TEST(CanvasFitTest, LetterboxesTheReferenceLayoutIntoAnyWindow) {
    struct Case {
        vec2 window;
        float scale;
        vec2 origin;
    };
    // The scale is the smaller of width / 720 and height / 1280, and the space left over is split
    // evenly. For 1920 by 1080 it is 1080 / 1280 = 0.84375, so the layout is 607.5 wide and starts
    // at (1920 - 607.5) / 2 = 656.25.
    const Case cases[] = {
        {{720, 1280}, 1, {0, 0}},
        {{1080, 1920}, 1.5f, {0, 0}},
        {{800, 1280}, 1, {40, 0}},         // wider: bars left and right
        {{720, 1480}, 1, {0, 100}},        // taller: bars top and bottom
        {{1920, 1080}, 0.84375f, {656.25f, 0}},  // a landscape desktop window
    };
    for (const Case& c : cases) {
        // Window points count y downward and canvas points upward, so the conversion has to flip y
        // as well as scale it.
        const CanvasViewport v = Canvas::Fit(c.window);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(v.origin.x, c.origin.x, 1e-3);
        EXPECT_NEAR(v.origin.y, c.origin.y, 1e-3);
        // The window's top-left corner of the layout is the canvas's top-left (0, 1280), and
        // the window centre is the canvas centre.
        const vec2 topLeft = v.WindowToCanvas({v.origin.x, c.window.y - v.origin.y - v.size.y});
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, 1280, 1e-3);
        const vec2 centre = v.WindowToCanvas(c.window * 0.5f);
        EXPECT_NEAR(centre.x, 360, 1e-3);
        EXPECT_NEAR(centre.y, 640, 1e-3);
        const vec2 back = v.CanvasToWindow({360, 640});
        EXPECT_NEAR(back.x, c.window.x / 2, 1e-3);
        EXPECT_NEAR(back.y, c.window.y / 2, 1e-3);
    }
    // A point in a side bar lies outside the canvas.
    EXPECT_LT(Canvas::Fit({800, 1280}).WindowToCanvas({10, 640}).x, 0);
    // A minimised window has no layout: nothing maps into the canvas.
    const CanvasViewport none = Canvas::Fit({0, 0});
    EXPECT_EQ(none.scale, 0);
    EXPECT_FALSE(Rect({0, 0}, {720, 1280}).Contains(none.WindowToCanvas({0, 0})));
}

TEST_F(RectTransformTest, UnusableReferenceResolutionIsReportedAndReplaced) {
    auto tpl = TemplateLoader::FromJson(
        R"({"name": "Odd", "components": [{"type": "Canvas", "fields": {"referenceResolution": [0, -5]}}]})", "odd canvas");
    ASSERT_TRUE(tpl);
    // Capturing starts after the template has loaded, so the errors checked below come from
    // Instantiate and not from parsing.
    LogCapture cap;
    Entity* e = world.Instantiate(tpl.get());
    ASSERT_TRUE(e);
    EXPECT_TRUE(cap.ContainsError("Odd"));
    EXPECT_TRUE(cap.ContainsError("referenceResolution"));
    // Neither 0 nor -5 can be the side of a canvas, so the whole pair gives way to the default.
    EXPECT_EQ(e->GetComponent<Canvas>()->ReferenceSize(), Canvas::kReferenceResolution);
    ExpectRect(RectTransform::LayoutOf(*e).CanvasRect(), {0, 0}, {720, 1280}, "canvas rect");
}

TEST(CanvasOrderTest, RootCanvasesInDrawingOrderWithOrWithoutTheUiSystem) {
    for (bool withSystems : {true, false}) {
        World w(withSystems);
        w.CreateEntity("A")->AddComponent<Canvas>()->sortingOrder = 2;
        Entity* b = w.CreateEntity("B");
        b->AddComponent<Canvas>();
        w.CreateEntity("Nested", b)->AddComponent<Canvas>()->sortingOrder = 9;  // part of B
        w.CreateEntity("C")->AddComponent<Canvas>();
        Entity* off = w.CreateEntity("Off");
        off->AddComponent<Canvas>();
        off->SetActive(false);
        w.CreateEntity("Disabled")->AddComponent<Canvas>()->SetEnabled(false);
        Entity* late = w.CreateEntity("Late");
        Canvas* lateCanvas = late->AddComponent<Canvas>();
        lateCanvas->sortingOrder = -1;
        std::vector<std::string> names;
        for (Canvas* c : Canvas::RootCanvases(w)) names.push_back(c->GetEntity()->Name());
        // Lower sortingOrder comes first: Late at -1, B and C at the default 0 in order of
        // creation, then A at 2. Nested, inactive and disabled canvases are left out.
        EXPECT_EQ(names, (std::vector<std::string>{"Late", "B", "C", "A"})) << withSystems;
        // A canvas switched off and on again keeps its place in the scene order.
        lateCanvas->sortingOrder = 0;
        // Late now ties with B and C at 0. If ties followed the order of enabling, B would drop
        // behind Late, so this tells scene order apart from registration order.
        b->GetComponent<Canvas>()->SetEnabled(false);
        b->GetComponent<Canvas>()->SetEnabled(true);
        names.clear();
        for (Canvas* c : Canvas::RootCanvases(w)) names.push_back(c->GetEntity()->Name());
        EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "Late", "A"})) << withSystems;
    }
}

}  // namespace
}  // namespace engine::test
