// The renderer's passes drawn offscreen at the reference size from hand-made draw lists, checked
// pixel by pixel: rich-text runs, lighting, fills, textures. (The fixture scene as a template,
// through the scene renderer, is SceneRendererTest.)

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"
#include "tests/render/RenderTestSupport.h"

namespace stillcut_test {
namespace {

using engine::DrawList;
using engine::FillMethod;
using engine::UiQuad;
using engine::UiText;

// Fills a DrawList by hand, renders it into the offscreen target and compares chosen pixels or
// pixel counts with colours worked out from the inputs. SetUp gives each test a camera at distance
// 5 and this sky colour, which the checks use to tell that nothing was drawn at a spot. Tests that
// loop over cases clear the lists they refill before each draw, because a DrawList keeps what was
// added to it.
const glm::vec4 kSky{0.1f, 0.2f, 0.4f, 1.0f};

class SceneRenderTest : public RenderTest {
protected:
    DrawList list;
    CubeMesh cube;

    void SetUp() override {
        // A skip in the base SetUp returns only from that function, so the lines below still run;
        // they use no GL object.
        RenderTest::SetUp();
        list.camera = FrontCamera();
        list.camera.clearColour = kSky;
    }
    void AddCube(const glm::vec4& colour, bool lit, const glm::mat4& model = glm::mat4(1.0f)) {
        engine::MeshDraw d;
        d.geometry = cube.Geometry();
        d.material.colour = colour;
        d.material.lit = lit;
        d.model = model;
        list.AddMesh(d);
    }
};

TEST_F(SceneRenderTest, RichTextColoursEachRun) {
    UiText label;
    label.text = "<color=#FF0000>红红</color><b><color=#00FF00>绿绿</color></b>";
    label.min = {0, 500};
    label.max = {720, 600};
    label.fontSize = 80;
    label.horizontal = engine::TextAlign::Centre;
    label.vertical = engine::TextAlign::Centre;
    list.AddUiText(label);
    const engine::Bitmap image = Render(list);
    // The sky is about (26, 51, 102), so it fails the 200 limit and is never counted. The looser
    // blue limit of 120 still admits glyph edges that are partly blended with the sky.
    auto isRed = [](glm::u8vec4 p) { return p.r > 200 && p.g < 60 && p.b < 120; };
    auto isGreen = [](glm::u8vec4 p) { return p.g > 200 && p.r < 60 && p.b < 120; };
    // The label is centred on x = 360 with two characters of each colour, so the red pair lies
    // left of that line and the green pair right of it.
    EXPECT_GT(CountPixels(image, {0, 500}, {360, 600}, isRed), 800);
    EXPECT_EQ(CountPixels(image, {0, 500}, {360, 600}, isGreen), 0);
    EXPECT_GT(CountPixels(image, {360, 500}, {720, 600}, isGreen), 800);
    EXPECT_EQ(CountPixels(image, {360, 500}, {720, 600}, isRed), 0);
    // The markup itself never reaches the screen: only the four characters are laid out.
    EXPECT_EQ(engine::TextLayout::Layout(label, renderer->Glyphs(), 1.0f).quads.size(), 4u);
}

// Lighting follows the face normal through the model's rotation: ambient + light * cos(angle).
TEST_F(SceneRenderTest, LitCubeShadesByAngleToTheLight) {
    const glm::vec4 grey{0.8f, 0.8f, 0.8f, 1.0f};
    list.lighting.colour = glm::vec3(0.6f);
    list.lighting.ambient = glm::vec3(0.2f);
    struct Case {
        glm::vec3 lightDirection;  // where the light travels
        float yawDegrees;          // cube turned about Y
        float expectedShade;
    };
    // The visible face has normal -Z, so light travelling along +Z meets it head on. Worked
    // through with the grey of 0.8: full light gives 0.8 * 0.8 = 0.64, or 163 of 255; ambient
    // alone gives 0.16, or 41.
    const Case cases[] = {
        {{0, 0, 1}, 0.0f, 0.2f + 0.6f},  // straight onto the face we see
        {{0, 0, -1}, 0.0f, 0.2f},        // from behind: ambient only
        {{1, 0, 0}, 0.0f, 0.2f},         // grazing
        {glm::normalize(glm::vec3(1, 0, 1)), 0.0f, 0.2f + 0.6f * 0.70710678f},
        {{0, 0, 1}, 30.0f, 0.2f + 0.6f * 0.8660254f},  // turned face, ray still along +Z
    };
    for (const Case& c : cases) {
        // Without this the cubes of earlier cases would still be drawn in the same place.
        list.meshes.clear();
        list.lighting.direction = c.lightDirection;
        AddCube(grey, true, glm::rotate(glm::mat4(1.0f), glm::radians(c.yawDegrees), glm::vec3(0, 1, 0)));
        // Sample right of centre too, so a turned cube is read on its near face.
        const engine::Bitmap image = Render(list);
        EXPECT_TRUE(Near(CanvasPixel(image, 340, 640), grey * c.expectedShade, 4))
            << "light " << c.lightDirection.x << "," << c.lightDirection.z << " yaw " << c.yawDegrees
            << " got " << int(CanvasPixel(image, 340, 640).r);
    }
}

TEST_F(SceneRenderTest, FillMethodsShowTheirShareOfTheImage) {
    const glm::vec4 ink{1.0f, 0.9f, 0.0f, 1.0f};
    struct Case {
        FillMethod method;
        engine::FillOrigin origin;
        bool clockwise;
        float amount;
        // A negative x means there is no such point to check, as with an amount of 0 or an
        // unfilled method.
        glm::vec2 filledAt, emptyAt;  // fractions of the image rectangle
    };
    // Origin 0 starts at the left or bottom and origin 1 at the right or top for the straight
    // fills. With origin 1 and amount 0.6, the image is filled from 0.4 to 1, so 0.45 is ink and
    // 0.35 is sky. Radial origins 0, 1 and 2 start at the bottom, right and top.
    const Case cases[] = {
        {FillMethod::None, 0, true, 0.3f, {0.95f, 0.95f}, {-1, -1}},
        {FillMethod::Horizontal, 0, true, 0.6f, {0.55f, 0.5f}, {0.65f, 0.5f}},
        {FillMethod::Horizontal, 1, true, 0.6f, {0.45f, 0.5f}, {0.35f, 0.5f}},
        {FillMethod::Vertical, 0, true, 0.5f, {0.5f, 0.45f}, {0.5f, 0.55f}},
        {FillMethod::Vertical, 1, true, 0.3f, {0.5f, 0.75f}, {0.5f, 0.65f}},
        // From the bottom, clockwise: the bottom-left quarter comes first.
        {FillMethod::Radial360, 0, true, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {FillMethod::Radial360, 0, false, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {FillMethod::Radial360, 2, true, 0.5f, {0.8f, 0.5f}, {0.2f, 0.5f}},
        {FillMethod::Radial360, 1, true, 0.75f, {0.25f, 0.75f}, {0.75f, 0.75f}},
        {FillMethod::Radial360, 3, true, 0.0f, {-1, -1}, {0.5f, 0.9f}},
    };
    const glm::ivec2 min{160, 440}, max{560, 840};
    for (const Case& c : cases) {
        // Each quad also has an entry in uiOrder, so the two lists have to be emptied together.
        list.uiQuads.clear();
        list.uiOrder.clear();
        UiQuad q;
        q.min = min;
        q.max = max;
        q.colour = ink;
        q.fill = c.method;
        q.fillOrigin = c.origin;
        q.fillClockwise = c.clockwise;
        q.fillAmount = c.amount;
        list.AddUiQuad(q);
        const engine::Bitmap image = Render(list);
        auto isInk = [&](glm::u8vec4 p) { return Near(p, ink, 4); };
        // The rectangle holds 400 x 400 = 160000 pixels, so the tolerance of 0.01 allows 1600
        // pixels of edge error. FillMethod::None must ignore its amount of 0.3 and cover
        // everything.
        const float share = float(CountPixels(image, min, max, isInk)) / float((max - min).x * (max - min).y);
        const float expected = c.method == FillMethod::None ? 1.0f : c.amount;
        SCOPED_TRACE("method " + std::to_string(int(c.method)) + " origin " + std::to_string(c.origin) +
                     " amount " + std::to_string(c.amount));
        EXPECT_NEAR(share, expected, 0.01f);
        auto at = [&](glm::vec2 f) {
            return CanvasPixel(image, min.x + int(f.x * 400), min.y + int(f.y * 400));
        };
        if (c.filledAt.x >= 0) {
            EXPECT_TRUE(isInk(at(c.filledAt)));
        }
        if (c.emptyAt.x >= 0) {
            EXPECT_TRUE(Near(at(c.emptyAt), list.camera.clearColour));
        }
    }
}

TEST_F(SceneRenderTest, LinesAndParticlesDrawInTheWorld) {
    // At distance 5 the view is about 3.2 units wide, so a line from -3 to 3 crosses the whole
    // picture. Its width of 0.2 is about 44 pixels, which leaves y = 700 clear.
    const glm::vec3 points[] = {{-3, 0, 0}, {0, 0, 0}, {3, 0, 0}};
    engine::LineDraw style;
    style.startWidth = style.endWidth = 0.2f;
    style.startColour = style.endColour = {1, 0, 0, 1};
    list.AddLine(points, style);
    engine::Particle p;
    p.position = {0, 1.5f, 0};
    p.size = 0.8f;
    p.colour = {0, 0, 1, 1};
    list.AddParticles(std::span(&p, 1), 0, engine::ParticleBlend::Additive);
    const engine::Bitmap image = Render(list);
    EXPECT_TRUE(Near(CanvasPixel(image, 360, 640), {1, 0, 0, 1}, 4));
    // The perspective scale gives 1.5 / 5 / tan(30°) * 640 = 332 pixels above the centre, so the
    // sample is at y = 972.
    EXPECT_TRUE(Near(CanvasPixel(image, 100, 640), {1, 0, 0, 1}, 4));
    EXPECT_TRUE(Near(CanvasPixel(image, 360, 700), kSky));
    // Additive blue over the sky at the particle's centre, 1.5 units above the line.
    const glm::u8vec4 dot =
        CanvasPixel(image, 360, 640 + int(1.5f / 5.0f / std::tan(glm::radians(30.0f)) * 640));
    // Blue adds up past 1 and clamps, while a particle with no red leaves the sky's red unchanged.
    EXPECT_GT(int(dot.b), 240);
    EXPECT_NEAR(int(dot.r), int(kSky.r * 255), 3);
    EXPECT_EQ(renderer->Stats().drawCalls, 2);
}

TEST_F(SceneRenderTest, TransparentMeshBlendsOverOpaque) {
    AddCube({0, 0, 1, 1}, false, glm::translate(glm::mat4(1.0f), {0, 0, 2}));
    engine::MeshDraw glass;
    glass.geometry = cube.Geometry();
    glass.material = {{1, 0, 0, 0.5f}, 0, false, true, false};
    glass.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, -1}), glm::vec3(0.5f));
    list.AddMesh(glass);
    const engine::Bitmap image = Render(list);
    // One layer of half-transparent red over blue gives (0.5, 0, 0.5). If the far side of the
    // glass cube were blended as well, red would reach 0.75.
    EXPECT_TRUE(Near(CanvasPixel(image, 360, 640), {0.5f, 0, 0.5f, 1}, 4));
}

}  // namespace
}  // namespace stillcut_test
