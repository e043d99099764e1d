// The scene's light as a player sees it: a character's shadow on the ground, the shadow square
// that stays put as the camera follows, fog and the sky gradient, drawn offscreen and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/camera/Camera.h"
#include "engine/camera/SceneLighting.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/geometry/Material.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/ShadowMap.h"
#include "tests/render/RenderTestSupport.h"

namespace stillcut_test {
namespace {

using engine::DrawList;
using engine::Entity;

int Brightness(glm::u8vec4 p) {
    return int(p.r) + int(p.g) + int(p.b);
}

// A character-sized box standing on a wide ground, seen from above and behind as in play, lit
// from the side so its shadow falls on ground the camera sees.
class ShadowSceneTest : public RenderTest {
protected:
    std::optional<engine::World> world;
    engine::SceneRenderer scene;
    DrawList list;
    engine::SceneLighting* lighting = nullptr;
    engine::Camera* camera = nullptr;

    void SetUp() override {
        RenderTest::SetUp();
        world.emplace();
        Entity* cam = world->CreateEntity("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform.SetPosition({0, 10, -8});
        cam->transform.SetEulerAngles({50, 0, 0});
        camera = cam->AddComponent<engine::Camera>();
        camera->fieldOfView = 50;
        Solid("Ground", {0, -0.05f, 0}, {30, 0.1f, 30}, {0.55f, 0.75f, 0.4f, 1});
        Solid("Character", {0, 0.9f, 0}, {0.5f, 1.8f, 0.5f}, {0.2f, 0.4f, 0.9f, 1});
        Entity* light = world->CreateEntity("Light");
        light->transform.SetEulerAngles({50, 90, 0});  // travels down and toward +X
        lighting = light->AddComponent<engine::SceneLighting>();
        lighting->fog = false;
        lighting->rimStrength = 0;
    }
    void TearDown() override { world.reset(); }

    void Solid(const std::string& name, glm::vec3 position, glm::vec3 size, glm::vec4 colour) {
        Entity* e = world->CreateEntity(name);
        e->transform.SetPosition(position);
        e->transform.SetLocalScale(size);
        e->AddComponent<engine::MeshFilter>()->SetMesh(engine::MakePrimitive("cube"));
        auto material = std::make_shared<engine::Material>();
        material->color = colour;
        e->AddComponent<engine::MeshRenderer>()->SetMaterials({material});
    }
    // The canvas pixel showing a world point.
    glm::u8vec4 PixelAt(const engine::Bitmap& image, glm::vec3 world) const {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        return CanvasPixel(image, int(p.x), int(p.y));
    }
    engine::Bitmap Draw(bool shadows) {
        lighting->shadows = shadows;
        world->Frame(1.0f / 30.0f);
        scene.Build(*world, list);
        return Render(list);
    }
};

TEST_F(ShadowSceneTest, TheGroundBesideACharacterIsDarkerWithShadowsOnAndOpenGroundIsNot) {
    engine::LogCapture cap;
    const engine::Bitmap off = Draw(false);
    const engine::Bitmap on = Draw(true);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
    EXPECT_TRUE(list.lighting.shadows);
    // 1.8 tall, light 50 degrees up: the shadow reaches about 1.5 beyond the box toward +X.
    const glm::vec3 inShadow{0.9f, 0, 0}, open{-2.0f, 0, 0}, farOpen{3.5f, 0, 2.0f};
    const int litGround = Brightness(PixelAt(off, inShadow));
    EXPECT_LT(Brightness(PixelAt(on, inShadow)), litGround * 3 / 4) << "no shadow under the character";
    // Ground the character does not shade keeps its light: no shadow acne, no dark square.
    for (glm::vec3 p : {open, farOpen})
        EXPECT_NEAR(Brightness(PixelAt(on, p)), Brightness(PixelAt(off, p)), 6) << p.x << "," << p.z;
    // The character itself is not darkened by its own shadow on the face turned to the light
    // (its left face, seen from the camera at an angle, is turned away and stays as it was).
    EXPECT_NEAR(Brightness(PixelAt(on, {0, 1.6f, -0.25f})), Brightness(PixelAt(off, {0, 1.6f, -0.25f})), 6);
}

TEST_F(ShadowSceneTest, StrengthZeroLeavesTheShadowedGroundAsLitAndNoLightingIsPlain) {
    lighting->shadowStrength = 0;
    const engine::Bitmap off = Draw(false);
    const engine::Bitmap on = Draw(true);
    EXPECT_NEAR(Brightness(PixelAt(on, {0.9f, 0, 0})), Brightness(PixelAt(off, {0.9f, 0, 0})), 6);
    // Without a lighting component the frame falls back to the plain defaults: no shadows, no sky.
    lighting->GetEntity()->SetActive(false);
    world->Frame(1.0f / 30.0f);
    scene.Build(*world, list);
    EXPECT_FALSE(list.lighting.shadows);
    EXPECT_FALSE(list.sky.gradient);
}

// A frame whose casters and light are the last frame's keeps the shadow map as drawn (a frozen
// level); the moment a caster moves, the map is drawn again and the shadow follows it.
TEST_F(ShadowSceneTest, TheShadowMapIsRedrawnOnlyWhenACasterMoves) {
    const engine::Bitmap first = Draw(true);
    EXPECT_FALSE(renderer->Stats().shadowMapKept);
    EXPECT_GT(renderer->Stats().shadowBatches, 0);
    const engine::Bitmap again = Draw(true);
    EXPECT_TRUE(renderer->Stats().shadowMapKept);
    EXPECT_EQ(renderer->Stats().shadowBatches, 0);
    EXPECT_EQ(again.rgba, first.rgba) << "a kept map must draw the same frame";
    const glm::vec3 oldShadow{0.9f, 0, 0}, newShadow{0.9f, 0, 3.0f};
    const int shaded = Brightness(PixelAt(first, oldShadow)), open = Brightness(PixelAt(first, newShadow));
    ASSERT_LT(shaded, open * 3 / 4);
    world->Find("Character")->transform.SetPosition({0, 0.9f, 3.0f});
    const engine::Bitmap moved = Draw(true);
    EXPECT_FALSE(renderer->Stats().shadowMapKept);
    EXPECT_NEAR(Brightness(PixelAt(moved, oldShadow)), open, 12) << "the old shadow stayed";
    EXPECT_LT(Brightness(PixelAt(moved, newShadow)), open * 3 / 4) << "no shadow at the new place";
}

// The shadow's edge is soft: from 10% to 90% of the way between shade and light it spans about
// three texels of the map (a single 2 x 2 filtered lookup would give one), and the shade inside
// is even. A coarse map makes the texels wide enough to measure on screen.
TEST_F(ShadowSceneTest, TheShadowEdgeSoftensOverAboutThreeTexels) {
    lighting->shadowMapSize = 128;
    // A long wall instead of the character: its shadow's side edge runs along the light, across
    // the map's texel columns, far from the shadow's ends.
    world->Find("Character")->transform.SetLocalScale({0.5f, 1.8f, 6.0f});
    const engine::Bitmap on = Draw(true);
    const float texel = 2.0f * std::max(1.0f, std::ceil(list.lighting.shadowRadius)) / 128.0f;
    const float x = 1.0f;  // inside the shadow's length, which reaches about 1.5 past the wall
    auto at = [&](float z) { return Brightness(PixelAt(on, {x, 0, z})); };
    const int shade = at(1.5f), light = at(3.0f + 6.0f * texel);
    ASSERT_LT(shade, light * 3 / 4) << "no shadow beside the wall";
    EXPECT_NEAR(at(0.0f), shade, 6) << "the shade is uneven";
    // Walk out of the shade across the edge at z = 3 and note where it crosses 10% and 90%.
    std::optional<float> low, high;
    for (float z = 1.5f; z < 3.0f + 6.0f * texel; z += texel / 16.0f) {
        const float t = float(at(z) - shade) / float(light - shade);
        if (!low && t > 0.1f) low = z;
        if (!high && t > 0.9f) high = z;
    }
    ASSERT_TRUE(low && high);
    const float width = (*high - *low) / texel;
    EXPECT_GT(width, 1.5f) << "the edge is hard";
    EXPECT_LT(width, 3.6f) << "the edge is smeared";
}

// While the camera follows the player the shadow square only moves in whole texels, so a shadow's
// edge lands on the same texels frame after frame instead of crawling: a fixed world point keeps
// the same fraction of a texel, whatever the focus; and the square's size moves in whole units.
TEST(ShadowViewProjectionTest, FocusMovesInWholeTexelsAndSizeInWholeUnits) {
    engine::Lighting l;
    l.direction = glm::normalize(glm::vec3(0.4f, -1.0f, 0.6f));
    l.shadowRadius = 16.0f;
    const int size = 1024;
    const glm::vec4 probe{3.0f, 0.5f, -2.0f, 1.0f};
    auto texels = [&](const engine::Lighting& at) {
        return glm::vec2(engine::ShadowViewProjection(at, size) * probe) * (float(size) * 0.5f);
    };
    const glm::vec2 base = texels(l);
    bool moved = false;
    for (int i = 1; i <= 60; ++i) {
        engine::Lighting follow = l;
        follow.shadowFocus = glm::vec3(0.013f * float(i), 0.0f, 0.029f * float(i));  // a camera gliding on
        const glm::vec2 d = texels(follow) - base;
        EXPECT_NEAR(d.x, std::round(d.x), 2e-3f) << i;
        EXPECT_NEAR(d.y, std::round(d.y), 2e-3f) << i;
        moved |= glm::length(d) >= 1.0f;
    }
    EXPECT_TRUE(moved) << "the square never followed the focus";
    for (float radius : {15.2f, 15.9f}) {
        engine::Lighting near = l;
        near.shadowRadius = radius;
        EXPECT_EQ(engine::ShadowViewProjection(near, size), engine::ShadowViewProjection(l, size)) << radius;
    }
    // A light along the up axis and a zero light still give a usable matrix.
    for (glm::vec3 dir : {glm::vec3(0, -1, 0), glm::vec3(0)}) {
        engine::Lighting odd = l;
        odd.direction = dir;
        const glm::mat4 m = engine::ShadowViewProjection(odd, size);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(m[i][j]));
    }
}

class SkyAndFogTest : public RenderTest {};

TEST_F(SkyAndFogTest, HorizonBehindLevelViewFogHidesFarThingsAndNearOnesKeepTheirColour) {
    DrawList list;
    list.camera = FrontCamera();
    list.sky = {true, {0.1f, 0.3f, 1.0f}, {0.9f, 0.85f, 0.5f}, {0.2f, 0.2f, 0.3f}};
    CubeMesh cube(0.5f);
    const glm::vec4 red{0.9f, 0.1f, 0.1f, 1};
    auto add = [&](glm::vec3 at) {
        engine::MeshDraw d;
        d.geometry = cube.Geometry();
        d.material.colour = red;
        d.material.lit = false;
        d.model = glm::translate(glm::mat4(1.0f), at);
        list.AddMesh(d);
    };
    add({-0.6f, 0, 0});    // 5 from the eye, left of the middle
    add({8.0f, 0, 95.0f});  // 100 from the eye, right of the middle
    list.lighting.fogColour = list.sky.horizon;
    list.lighting.fogStart = 20;
    list.lighting.fogEnd = 60;
    const engine::Bitmap image = Render(list);
    // The camera looks level: the middle row is the horizon, the top edge leans to the zenith,
    // the bottom edge to the nadir.
    const glm::u8vec4 horizon = CanvasPixel(image, 700, 640);
    EXPECT_TRUE(Near(horizon, glm::vec4(list.sky.horizon, 1), 4));
    const glm::u8vec4 top = CanvasPixel(image, 700, 1279), bottom = CanvasPixel(image, 700, 0);
    EXPECT_GT(int(top.b), int(horizon.b) + 40);
    EXPECT_LT(Brightness(bottom), Brightness(horizon) - 100);
    // Near cube: its own colour. Far cube: all fog, the horizon's colour.
    const int nearRed = CountPixels(image, {90, 500}, {335, 780}, [&](glm::u8vec4 p) { return Near(p, red, 3); });
    EXPECT_GT(nearRed, 1000);
    const int farRed = CountPixels(image, {400, 600}, {500, 680}, [&](glm::u8vec4 p) { return p.r > 150 && p.g < 120; });
    EXPECT_EQ(farRed, 0);
    // With the fog off the far cube shows red again: it is the fog, not the distance, that hid it.
    list.lighting.fogEnd = 0;
    const engine::Bitmap clear = Render(list);
    EXPECT_GT(CountPixels(clear, {400, 600}, {500, 680}, [&](glm::u8vec4 p) { return Near(p, red, 3); }), 10);
}

// The sky is painted only where no opaque mesh stands, over whatever colour the camera would
// clear to, and under the transparent meshes, which still blend over it.
TEST_F(SkyAndFogTest, SkyFillsWhatOpaqueMeshesLeaveAndTransparentOnesBlendOverIt) {
    DrawList list;
    list.camera = FrontCamera();
    list.camera.clearColour = {1, 0, 1, 1};  // magenta must show nowhere
    const glm::vec3 flat{0.3f, 0.6f, 0.9f};
    list.sky = {true, flat, flat, flat};
    CubeMesh cube(0.5f);
    auto add = [&](glm::vec3 at, glm::vec4 colour) {
        engine::MeshDraw d;
        d.geometry = cube.Geometry();
        d.material.colour = colour;
        d.material.lit = false;
        d.material.transparent = colour.a < 1;
        d.model = glm::translate(glm::mat4(1.0f), at);
        list.AddMesh(d);
    };
    const glm::vec4 red{0.9f, 0.1f, 0.1f, 1};
    add({-0.6f, 0, 0}, red);
    add({0.6f, 0, 0}, {1, 1, 1, 0.5f});  // half white over the sky
    const engine::Bitmap image = Render(list);
    EXPECT_EQ(CountPixels(image, {0, 0}, {720, 1280}, [](glm::u8vec4 p) { return p.r > 200 && p.g < 60 && p.b > 200; }), 0);
    EXPECT_TRUE(Near(CanvasPixel(image, 700, 1200), glm::vec4(flat, 1), 3));
    EXPECT_TRUE(Near(CanvasPixel(image, 230, 640), red, 3));
    EXPECT_TRUE(Near(CanvasPixel(image, 490, 640), glm::vec4((flat + glm::vec3(1)) * 0.5f, 1), 4));
}

}  // namespace
}  // namespace stillcut_test
