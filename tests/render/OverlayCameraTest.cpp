// An overlay camera draws its layers' lines and meshes over the canvas, keeping the canvas where
// it draws nothing (the weapon panel's drawing preview).

#include <gtest/gtest.h>

#include <optional>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/render/RenderTestSupport.h"

namespace stillcut_test {
namespace {

using engine::Entity;
using engine::vec3;

// Builds a small world with two cameras, an opaque full-screen canvas panel and three lines, turns
// it into a draw list and checks both the list and the rendered pixels. The main camera looks at
// the origin and the overlay camera at a spot 100 units below, so each has a different line at its
// centre. The canvas hides what the main camera sees, which leaves the overlay's stroke as the
// only line that can show.
TEST_F(RenderTest, OverlayCameraDrawsItsLayersOverTheCanvas) {
    std::optional<engine::World> world;
    world.emplace();
    Entity* mainCam = world->CreateEntity("Main Camera");
    mainCam->SetTag("MainCamera");
    mainCam->transform.SetPosition(vec3(0, 0, -5));
    mainCam->AddComponent<engine::Camera>();
    Entity* overCam = world->CreateEntity("Preview");
    overCam->transform.SetPosition(vec3(0, -100, -5));
    auto* over = overCam->AddComponent<engine::Camera>();
    over->overlay = true;
    // Layer 15 only: the line on layer 0 half a unit below the stroke is near enough to be seen,
    // so the mask is what must keep it out.
    over->cullingMask = engine::LayerMask::Layer(15);

    Entity* canvas = world->CreateEntity("Canvas");
    canvas->AddComponent<engine::Canvas>();
    Entity* panel = world->CreateEntity("Panel", canvas);
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->anchorMin = {0, 0};
    // Anchors at opposite corners with a zero size delta stretch the panel over the whole canvas.
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    panel->AddComponent<engine::Image>()->color = {0, 1, 0, 1};

    auto line = [&](const char* name, int layer, float y, engine::Color colour) {
        Entity* e = world->CreateEntity(name);
        e->SetLayer(layer);
        auto* l = e->AddComponent<engine::LineRenderer>();
        l->SetPositions({vec3(-3, y, 0), vec3(3, y, 0)});
        l->SetWidth(0.4f);
        l->SetColor(colour);
    };
    line("Preview stroke", 15, -100, {1, 0, 0, 1});
    line("Not the preview's layer", 0, -100.5f, {0, 0, 1, 1});
    line("Level line", 0, 0, {1, 1, 0, 1});
    world->Frame(1 / 30.f);

    engine::SceneRenderer scene;
    engine::DrawList list;
    scene.Build(*world, list);
    ASSERT_TRUE(list.overlay);
    EXPECT_EQ(list.overlay->lines.size(), 1u) << "only its own layers";
    // All three are listed, even the two 100 units below the main camera: the list is filtered by
    // layer here, not by what is in view.
    EXPECT_EQ(list.lines.size(), 3u) << "the main camera draws every layer";
    EXPECT_EQ(engine::Camera::Main(), mainCam->GetComponent<engine::Camera>()) << "never the main camera";

    const engine::Bitmap image = Render(list);
    // Yellow here would mean the level line came through the canvas, green that the overlay was
    // drawn beneath it.
    EXPECT_TRUE(Near(CanvasPixel(image, 360, 640), {1, 0, 0, 1}, 4)) << "the stroke over the canvas";
    EXPECT_TRUE(Near(CanvasPixel(image, 360, 800), {0, 1, 0, 1}, 4)) << "the canvas elsewhere";

    // Without an active overlay camera the list carries none.
    overCam->SetActive(false);
    scene.Build(*world, list);
    // The same list is built again, so the stroke from the first build must be gone; an unset
    // overlay and an empty one both pass.
    EXPECT_TRUE(!list.overlay || list.overlay->lines.empty());
    world.reset();
}

}  // namespace
}  // namespace stillcut_test
