// From a world to pixels: a fixture template loaded through the real template loader, turned
// into a draw list by the scene renderer and drawn offscreen; and what the draw list holds for
// meshes, sub-meshes, mesh edits, lines, particles and the canvas.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"

namespace stillcut_test {
namespace {

using engine::DrawList;
using engine::Entity;
using engine::World;

// Checks the step from a World to a DrawList, and for the fixture template the step on to pixels.
// SceneRendererTest needs the GL context of RenderTest and points Resources at the fixture assets,
// while SceneListTest reads the list alone and needs no display. In both, entities are set up
// first, World::Frame advances them, and SceneRenderer::Build then fills the list that the test
// inspects. The same SceneRenderer is used across builds, which is how the tests see mesh
// revisions and released ids. TextureLibrary is covered on its own at the end.
class SceneRendererTest : public RenderTest {
protected:
    // Optional so that the world is created after the assets directory is set and destroyed before
    // the resource cache is cleared.
    std::optional<World> world;
    engine::SceneRenderer scene;
    DrawList list;

    void SetUp() override {
        RenderTest::SetUp();
        engine::Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/render");
        world.emplace();
    }
    // GoogleTest runs this even after a skipped SetUp. The assets directory and the cache are
    // shared by the process, so both are put back for the tests that follow.
    void TearDown() override {
        world.reset();
        engine::Resources::ClearCache();
        engine::Resources::SetAssetsDir(STILLCUT_ASSETS_DIR);
    }
};

TEST_F(SceneRendererTest, FixtureTemplateShowsCubeFilledImageAndChineseLabel) {
    // Opened before the template is loaded, so the error count further down covers loading,
    // building and drawing together.
    engine::LogCapture cap;
    const auto tpl = engine::Template::Load("RenderFixture");
    ASSERT_TRUE(tpl);
    ASSERT_TRUE(world->Instantiate(tpl.get()));
    world->Frame(1.0f / 30.0f);
    engine::TextureLibrary library(*renderer);
    scene.Build(*world, list, &library);

    // The camera's own matrices, so screen rays and pixels agree.
    const engine::Camera* camera = engine::Camera::Main();
    ASSERT_TRUE(camera);
    EXPECT_EQ(list.camera.view, camera->View());
    EXPECT_EQ(list.camera.projection, camera->Projection());
    ASSERT_EQ(list.meshes.size(), 1u);
    ASSERT_EQ(list.uiOrder.size(), 2u);
    EXPECT_FALSE(list.uiOrder[0].isText);  // the bar, then the label: hierarchy order
    EXPECT_TRUE(list.uiOrder[1].isText);

    const engine::Bitmap image = Render(list);
    // With the variable set, the picture is also saved to that path for a person to look at. A
    // path that cannot be written logs an error and so fails the count on the next line.
    if (const char* out = std::getenv("STILLCUT_RENDER_TEST_OUT")) engine::PngFile::Write(out, image);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);

    // The cube's face toward the camera (normal -Z), lit as the mesh shader lights it.
    const glm::vec4 red{0xE6 / 255.0f, 0x1A / 255.0f, 0x1A / 255.0f, 1};
    // The light direction is the way the light travels, hence the minus sign. The max keeps a
    // light behind the face from darkening it below ambient.
    const float diffuse = std::max(0.0f, glm::dot(glm::vec3(0, 0, -1), -list.lighting.direction));
    const glm::vec3 shade = list.lighting.ambient + list.lighting.colour * diffuse;
    const glm::vec4 litRed{glm::vec3(red) * shade, 1};
    EXPECT_TRUE(Near(CanvasPixel(image, 360, 640), litRed)) << glm::ivec4(CanvasPixel(image, 360, 640)).r;
    const glm::vec4 sky{0x1A / 255.0f, 0x33 / 255.0f, 0x66 / 255.0f, 1};
    // Both points lie outside the cube and the canvas elements: one in the bottom-left corner, one
    // close to the right edge.
    EXPECT_TRUE(Near(CanvasPixel(image, 5, 5), sky));
    EXPECT_TRUE(Near(CanvasPixel(image, 714, 700), sky));

    // 0.4 of the bar from its left edge is green; the rest shows the sky.
    const glm::vec4 green{0x1A / 255.0f, 0xCC / 255.0f, 0x33 / 255.0f, 1};
    // The bar covers 400 x 100 pixels, so 0.4 of it is 16000 green pixels, ending at x = 260. The
    // tolerance allows 400 either way.
    const int filled =
        CountPixels(image, {100, 1000}, {500, 1100}, [&](glm::u8vec4 p) { return Near(p, green, 4); });
    EXPECT_NEAR(double(filled) / (400.0 * 100.0), 0.4, 0.01);
    EXPECT_TRUE(Near(CanvasPixel(image, 110, 1050), green));
    EXPECT_TRUE(Near(CanvasPixel(image, 490, 1050), sky));

    // The label: real glyphs from the CJK font (no stand-in boxes), white ink inside its box only.
    ASSERT_TRUE(renderer->Glyphs().HasFont());
    for (char32_t c : std::u32string(U"暂停游戏")) EXPECT_TRUE(renderer->Glyphs().HasGlyph(c));
    EXPECT_EQ(engine::TextLayout::Layout(list.uiTexts[0], renderer->Glyphs(), 1.0f).boxes, 0);
    auto isInk = [](glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    // The box holds 520 x 100 = 52000 pixels. The lower limit proves that strokes were drawn, and
    // the upper limit of half the box rules out solid blocks in place of glyphs.
    const int ink = CountPixels(image, {100, 150}, {620, 250}, isInk);
    EXPECT_GT(ink, 1500);
    EXPECT_LT(ink, 520 * 100 / 2);
    // Bands below and above the label box, across the full width, catch text that spills out
    // vertically.
    EXPECT_EQ(CountPixels(image, {0, 0}, {720, 140}, isInk), 0);
    EXPECT_EQ(CountPixels(image, {0, 260}, {720, 330}, isInk), 0);
}

// A mesh made at run time, two sub-meshes (two triangles each side of the origin).
std::shared_ptr<engine::Mesh> TwoPartMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "two parts";
    mesh->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
    // Indices of both sub-meshes point into the one vertex list. Joined in order they take places
    // 0 to 2 and 3 to 5, the ranges that the draws are checked against.
    mesh->subMeshes = {{{0, 1, 2}}, {{3, 4, 5}}};
    return mesh;
}

// Derives from the plain GoogleTest fixture, so these tests run without a window or GL context.
// Build is called without a TextureLibrary here.
class SceneListTest : public ::testing::Test {
protected:
    World world;
    engine::SceneRenderer scene;
    DrawList list;

    void SetUp() override {
        // The tagged, active camera is what makes meshes appear in the list; a test that switches
        // it off gets only the canvas.
        Entity* cam = world.CreateEntity("Camera");
        cam->SetTag("MainCamera");
        cam->transform.SetPosition({0, 0, -5});
        cam->AddComponent<engine::Camera>();
    }
    Entity* MeshEntity(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                       std::vector<std::shared_ptr<engine::Material>> materials) {
        Entity* e = world.CreateEntity(name);
        e->AddComponent<engine::MeshFilter>()->SetMesh(std::move(mesh));
        e->AddComponent<engine::MeshRenderer>()->SetMaterials(std::move(materials));
        return e;
    }
    // Advances the world by a thirtieth of a second and then rebuilds the list. Tests that must
    // not let time pass call scene.Build directly.
    void Build() {
        world.Frame(1.0f / 30.0f);
        scene.Build(world, list);
    }
};

TEST_F(SceneListTest, OneDrawPerSubMeshWithItsMaterialAndOnlyWhatIsShown) {
    const auto mesh = TwoPartMesh();
    const auto red = engine::Material::Create("red", {1, 0, 0, 1});
    const auto glass = engine::Material::Create("glass", {0, 0, 1, 0.5f});
    Entity* shown = MeshEntity("Shown", mesh, {red, glass});
    shown->transform.SetPosition({2, 0, 0});
    MeshEntity("OneMaterial", mesh, {red});  // the last material serves every later sub-mesh
    MeshEntity("Hidden", mesh, {red})->SetActive(false);
    MeshEntity("Disabled", mesh, {red})->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    world.CreateEntity("NoFilter")->AddComponent<engine::MeshRenderer>();
    Build();

    // Shown and OneMaterial give two draws each. The inactive entity, the disabled renderer and
    // the renderer without a MeshFilter add none.
    ASSERT_EQ(list.meshes.size(), 4u);
    const engine::MeshDraw& a = list.meshes[0];
    const engine::MeshDraw& b = list.meshes[1];
    EXPECT_EQ(a.geometry.id, mesh->Id());
    EXPECT_EQ(b.geometry.id, mesh->Id());
    EXPECT_EQ(a.geometry.positions.data(), mesh->vertices.data());  // pointed to, not copied
    // Both draws carry the whole index array of the mesh, 3 + 3 indices, and pick their part
    // through firstIndex and indexCount.
    EXPECT_EQ(a.geometry.indices.size(), 6u);
    EXPECT_EQ(std::make_pair(a.firstIndex, a.indexCount), std::make_pair(0u, 3u));
    EXPECT_EQ(std::make_pair(b.firstIndex, b.indexCount), std::make_pair(3u, 3u));
    EXPECT_EQ(a.material.colour, glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(a.material.transparent);
    EXPECT_EQ(b.material.colour, glm::vec4(0, 0, 1, 0.5f));
    // Nothing but the alpha of 0.5 in the colour marks this material as transparent.
    EXPECT_TRUE(b.material.transparent);
    EXPECT_EQ(a.model, shown->transform.LocalToWorld());
    EXPECT_EQ(list.meshes[3].material.colour, glm::vec4(1, 0, 0, 1));
}

TEST_F(SceneListTest, EditedMeshesGetANewRevisionAndDeadOnesAreReleased) {
    auto mesh = TwoPartMesh();
    const std::uint64_t id = mesh->Id();
    Entity* e = MeshEntity("Piece", mesh, {});
    Build();
    ASSERT_EQ(list.meshes.size(), 2u);
    // The revision tells whether a mesh has changed since the last build, while its id stays the
    // same. Only a difference between revisions is tested, not a particular number.
    const std::uint32_t first = list.meshes[0].geometry.revision;
    EXPECT_EQ(list.meshes[1].material.colour, glm::vec4(1.0f));  // no material: plain white

    struct Step {
        const char* what;
        std::function<void()> edit;
        bool changes;
    };
    // The steps run in order on one mesh, each compared with the revision left by the step before.
    // The first shows that rebuilding alone does not count as a change.
    const Step steps[] = {
        {"nothing", [] {}, false},
        {"marked", [&] { mesh->MarkChanged(); }, true},
        {"normals recomputed", [&] { mesh->RecalculateNormals(); }, true},
        // Edited in place without MarkChanged but with a new shape: noticed all the same.
        {"grown",
         [&] {
             // The first sub-mesh goes from 3 to 6 indices, so the second one, untouched, now
             // starts at index 6 instead of 3.
             mesh->subMeshes[0].indices.insert(mesh->subMeshes[0].indices.end(), {0, 2, 1});
         },
         true},
    };
    std::uint32_t revision = first;
    for (const Step& s : steps) {
        s.edit();
        Build();
        ASSERT_FALSE(list.meshes.empty()) << s.what;
        EXPECT_EQ(list.meshes[0].geometry.revision != revision, s.changes) << s.what;
        revision = list.meshes[0].geometry.revision;
    }
    EXPECT_EQ(list.meshes[0].indexCount, 6u);
    EXPECT_EQ(list.meshes[1].firstIndex, 6u);

    // A copy is another mesh with an id of its own.
    const engine::Mesh copy = *mesh;
    EXPECT_NE(copy.Id(), id);

    world.DestroyImmediate(e);
    // Drops the last owner: the entity is already destroyed, and the edit steps hold the pointer
    // only by reference. The copy was never in the world, so its id must not turn up among the
    // released ones.
    mesh.reset();
    // Release may come some builds after the mesh was last seen. 120 builds, or 4 seconds of world
    // time, is the limit this test sets.
    for (int i = 0; i < 120; ++i) Build();
    // Taking the ids also empties the list, so each dead mesh is reported once.
    EXPECT_EQ(scene.TakeReleasedMeshes(), std::vector<std::uint64_t>{id});
    EXPECT_TRUE(scene.TakeReleasedMeshes().empty());
    EXPECT_EQ(scene.CachedMeshes(), 0u);
}

TEST_F(SceneListTest, LinesAndParticles) {
    Entity* rope = world.CreateEntity("Rope");
    auto* line = rope->AddComponent<engine::LineRenderer>();
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    line->startColor = {1, 1, 1, 1};
    line->endColor = {1, 0, 0, 1};
    // The material colour multiplies both end colours: white becomes (0.5, 0.5, 0.5) and red
    // becomes (0.5, 0, 0).
    line->material = engine::Asset<engine::Material>(engine::Material::Create("half", {0.5f, 0.5f, 0.5f, 1}));
    world.CreateEntity("Short")->AddComponent<engine::LineRenderer>()->SetPositions({{0, 0, 0}});

    Entity* sparks = world.CreateEntity("Sparks");
    sparks->transform.SetPosition({0, 3, 0});
    auto* system = sparks->AddComponent<engine::ParticleSystem>();
    // With no automatic start and a rate of 0, the particles come from Emit alone, which makes the
    // count exact. Zero speed keeps them at the emitter.
    system->playOnAwake = false;
    system->rateOverTime = 0;
    system->startSpeed = 0;
    system->startSize = 0.25f;
    system->additive = true;
    Build();
    system->Emit(5);
    // Builds without another Frame, so the five particles are read just as they were emitted, at y
    // = 3 and with their starting size.
    scene.Build(world, list);

    ASSERT_EQ(list.lines.size(), 1u);  // a single point is no line
    EXPECT_EQ(list.lines[0].pointCount, 3u);
    EXPECT_EQ(list.linePoints[2], glm::vec3(1, 1, 0));
    EXPECT_EQ(list.lines[0].startColour, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(list.lines[0].endColour, glm::vec4(0.5f, 0, 0, 1));
    ASSERT_EQ(list.particleRuns.size(), 1u);
    EXPECT_EQ(list.particleRuns[0].particleCount, 5u);
    EXPECT_EQ(list.particleRuns[0].blend, engine::ParticleBlend::Additive);
    EXPECT_NEAR(list.particles[0].position.y, 3.0f, 1e-4f);
    EXPECT_NEAR(list.particles[0].size, 0.25f, 1e-4f);
}

TEST_F(SceneListTest, CanvasInDrawingOrderWithAlignmentFillAndSlices) {
    auto element = [&](const char* name, Entity* parent, glm::vec2 at, glm::vec2 size) {
        Entity* e = world.CreateEntity(name, parent);
        auto* rt = e->AddComponent<engine::RectTransform>();
        // With anchors and pivot at the bottom-left, the position is the offset from the parent's
        // bottom-left corner and sizeDelta is the size itself. Label at (10, 10) in Panel at (100,
        // 200) therefore starts at (110, 210).
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        return e;
    };
    Entity* top = world.CreateEntity("Top");
    // Created first but sorted higher, so its place at the end of the list can come only from the
    // sorting order.
    top->AddComponent<engine::Canvas>()->sortingOrder = 5;
    Entity* under = world.CreateEntity("Under");
    under->AddComponent<engine::Canvas>();
    element("OnTop", top, {0, 0}, {10, 10})->AddComponent<engine::Image>();
    Entity* panel = element("Panel", under, {100, 200}, {300, 100});
    panel->AddComponent<engine::Image>()->color = {0, 1, 0, 1};
    // An image with zero alpha and a disabled one must both leave no quad, or the count below
    // would be higher than 12.
    element("Invisible", panel, {0, 0}, {5, 5})->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    element("Off", panel, {0, 0}, {5, 5})->AddComponent<engine::Image>()->SetEnabled(false);
    auto* gauge = element("Gauge", panel, {0, 0}, {100, 20})->AddComponent<engine::Image>();
    gauge->type = engine::Image::Type::Filled;
    gauge->fillMethod = engine::Image::FillMethod::Radial360;
    gauge->fillOrigin = 2;
    gauge->SetFillAmount(0.25f);
    auto* frame = element("Frame", panel, {0, 0}, {200, 100})->AddComponent<engine::Image>();
    frame->type = engine::Image::Type::Sliced;
    auto sliced = engine::Sprite::Create("framed", {40, 40});
    sliced->border = {10, 10, 10, 10};
    frame->sprite = engine::Asset<engine::Sprite>(sliced);
    auto* label = element("Label", panel, {10, 10}, {280, 80})->AddComponent<engine::Text>();
    label->text = "<b>金币</b>";
    label->fontStyle = engine::Text::FontStyle::Italic;
    Build();

    // Under first (sorting order 0), its panel before the panel's children; Top last.
    ASSERT_EQ(list.uiQuads.size(), 1u + 1u + 9u + 1u);
    ASSERT_EQ(list.uiOrder.size(), list.uiQuads.size() + 1u);
    const engine::UiQuad& p = list.uiQuads[0];
    EXPECT_EQ(p.min, glm::vec2(100, 200));
    EXPECT_EQ(p.max, glm::vec2(400, 300));
    EXPECT_EQ(p.colour, glm::vec4(0, 1, 0, 1));
    const engine::UiQuad& g = list.uiQuads[1];
    EXPECT_EQ(g.fill, engine::FillMethod::Radial360);
    EXPECT_EQ(g.fillOrigin, 2);
    EXPECT_FLOAT_EQ(g.fillAmount, 0.25f);
    // Nine slices: corners keep the 10-pixel border, the middle stretches over the rest.
    float area = 0;
    // Quads 2 to 10 are the slices. Their areas must add up to the full 200 x 100 frame.
    for (size_t i = 2; i < 11; ++i)
        area +=
            (list.uiQuads[i].max.x - list.uiQuads[i].min.x) * (list.uiQuads[i].max.y - list.uiQuads[i].min.y);
    EXPECT_FLOAT_EQ(area, 200.0f * 100.0f);
    EXPECT_EQ(list.uiQuads[2].max, glm::vec2(110, 210));
    // The border of 10 on a 40-pixel sprite is a quarter of the texture, while on the canvas the
    // corner stays 10 pixels wide.
    EXPECT_EQ(list.uiQuads[2].uv, glm::vec4(0, 0, 0.25f, 0.25f));
    // Entries 0 to 10 are the quads of Under, so its label comes eleventh by index, before the
    // image of Top.
    EXPECT_TRUE(list.uiOrder[11].isText);
    EXPECT_EQ(list.uiQuads.back().max, glm::vec2(10, 10));  // the top canvas's image, last

    ASSERT_EQ(list.uiTexts.size(), 1u);
    EXPECT_TRUE(list.uiTexts[0].italic);
    EXPECT_FALSE(list.uiTexts[0].bold);  // bold comes from the markup, read by the layout
    EXPECT_EQ(list.uiTexts[0].min, glm::vec2(110, 210));

    struct Case {
        engine::Text::Alignment alignment;
        engine::TextAlign horizontal, vertical;
    };
    using A = engine::Text::Alignment;
    using T = engine::TextAlign;
    // The canvas y axis points up, so text at the top has vertical End and text at the bottom has
    // Start.
    const Case cases[] = {
        {A::UpperLeft, T::Start, T::End},        {A::UpperRight, T::End, T::End},
        {A::MiddleCenter, T::Centre, T::Centre}, {A::LowerLeft, T::Start, T::Start},
        {A::LowerCenter, T::Centre, T::Start},
    };
    for (const Case& c : cases) {
        label->alignment = c.alignment;
        scene.Build(world, list);
        EXPECT_EQ(list.uiTexts[0].horizontal, c.horizontal) << int(c.alignment);
        EXPECT_EQ(list.uiTexts[0].vertical, c.vertical) << int(c.alignment);
    }
}

TEST_F(SceneListTest, WithoutACameraOnlyTheCanvasShows) {
    MeshEntity("Cube", TwoPartMesh(), {});
    Entity* canvas = world.CreateEntity("Canvas");
    canvas->AddComponent<engine::Canvas>();
    world.CreateEntity("Backdrop", canvas)->AddComponent<engine::Image>();
    // The camera made by SetUp is switched off rather than removed. The list then falls back to an
    // opaque black clear colour and no meshes.
    world.Find("Camera")->SetActive(false);
    Build();
    EXPECT_TRUE(list.meshes.empty());
    EXPECT_EQ(list.camera.clearColour, glm::vec4(0, 0, 0, 1));
    ASSERT_EQ(list.uiQuads.size(), 1u);
    EXPECT_EQ(list.uiQuads[0].max, glm::vec2(720, 1280));  // no RectTransform: the whole canvas
}

TEST(TextureLibraryTest, ShapesCoverTheirAreaAndMissingFilesDrawPlain) {
    struct Case {
        engine::SpriteShape shape;
        float area;  // share of the square
    };
    // A circle as wide as the square covers pi / 4, about 0.785. Corners rounded with a radius of
    // 0.2 lose (4 - pi) * 0.04, about 0.034 in all, leaving 0.966.
    const Case cases[] = {
        {engine::SpriteShape::Circle, 3.14159265f / 4.0f},
        {engine::SpriteShape::Triangle, 0.5f},
        {engine::SpriteShape::RoundedRect, 1.0f - (4.0f - 3.14159265f) * 0.2f * 0.2f},
    };
    for (const Case& c : cases) {
        const engine::Bitmap b = engine::TextureLibrary::ShapeBitmap(c.shape, 128);
        double covered = 0;
        // Summing alpha instead of counting pixels lets partly covered edge pixels add just their
        // share.
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) covered += b.At(x, y).a / 255.0;
        EXPECT_NEAR(covered / (128.0 * 128.0), c.area, 0.02) << int(c.shape);
        EXPECT_EQ(b.At(64, 64).a, 255);
        EXPECT_EQ(b.At(0, 0).a, 0);
    }
    // The triangle points up: its top row is narrow, its bottom row wide (rows run top-down).
    const engine::Bitmap t = engine::TextureLibrary::ShapeBitmap(engine::SpriteShape::Triangle, 128);
    EXPECT_EQ(t.At(10, 120).a, 255);
    EXPECT_EQ(t.At(10, 8).a, 0);
    // A plain rectangle needs no mask, so its bitmap is empty.
    EXPECT_TRUE(engine::TextureLibrary::ShapeBitmap(engine::SpriteShape::Rect).Empty());
}

TEST_F(SceneRendererTest, MissingTextureIsOneErrorAndPlainColour) {
    engine::TextureLibrary library(*renderer);
    engine::LogCapture cap;
    EXPECT_EQ(library.Texture("Textures/Nowhere"), 0u);
    // The failed lookup is remembered: the second call returns 0 again without another error line,
    // so a missing file cannot flood the log on every frame.
    EXPECT_EQ(library.Texture("Textures/Nowhere"), 0u);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(cap.ContainsError("Nowhere.png"));
    // This sprite is given a shape and no texture file, so the library has to make the texture
    // itself; id 0 would mean it has none.
    const auto circle = engine::Sprite::Create("dot", {10, 10}, {}, engine::SpriteShape::Circle);
    const engine::TextureId id = library.SpriteTexture(*circle);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(library.SpriteTexture(*circle), id);  // made once
}

}  // namespace
}  // namespace stillcut_test
