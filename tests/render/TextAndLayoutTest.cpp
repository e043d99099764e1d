// Label layout and the canvas geometry: the CPU half of the canvas, checked without reading
// pixels. (Markup and UTF-8 are the UI's, tested with it.)

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiBatcher.h"
#include "engine/render/Viewport.h"

namespace {

// Checks the letterbox, the quad batcher and text layout against answers worked out by hand or by
// a second method. Quads go into a DrawList, UiBatcher::Build turns them into plain triangles
// grouped by texture, and the tests measure those triangles. Text goes through TextLayout::Layout,
// which takes its glyphs from a GlyphAtlas, so a font has to be loaded first unless the test is
// about having none. No window or GL context is opened here.
TEST(ViewportTest, LetterboxKeepsThePortraitCanvasCentred) {
    struct Case {
        glm::ivec2 drawable;
        engine::Viewport expected;
    };
    // The scale is the smaller of width / 720 and height / 1280. For 1000 x 1000 that is 0.78125,
    // so the width is 562.5, rounded to 563, and the 437 pixels left over put x at 218. A drawable
    // with no width gives an empty viewport but keeps scale 1, not 0.
    const Case cases[] = {
        {{720, 1280}, {0, 0, 720, 1280, 1.0f}},
        {{1440, 2560}, {0, 0, 1440, 2560, 2.0f}},                // high-DPI drawable
        {{1000, 1000}, {218, 0, 563, 1000, 1000.0f / 1280.0f}},  // bars left and right
        {{720, 2000}, {0, 360, 720, 1280, 1.0f}},                // bars above and below
        {{0, 100}, {0, 0, 0, 0, 1.0f}},
    };
    for (const Case& c : cases) {
        const engine::Viewport v = engine::Viewport::Letterbox(c.drawable);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
        EXPECT_NEAR(v.scale, c.expected.scale, 1e-4f);
    }
}

// Takes every three vertices as one triangle, with no index list. The absolute value makes winding
// irrelevant, and triangles that overlap are counted twice, so a fill that covers a part twice
// shows up as too much area.
float TriangleArea(const std::vector<engine::UiVertex>& v) {
    float area = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const glm::vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

// The share of the unit square a fill should cover, found by sampling rather than geometry.
float SampledShare(const engine::UiQuad& q) {
    // Amounts outside 0..1 count as the nearest end, so 1.5 expects a full quad.
    const float amount = std::clamp(q.fillAmount, 0.0f, 1.0f);
    constexpr int n = 400;
    int inside = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Samples sit at cell centres, so none falls exactly on an outer edge or on the
            // centre, where the angle below would be undefined.
            const float s = (float(i) + 0.5f) / n, t = (float(j) + 0.5f) / n;
            bool in = false;
            switch (q.fill) {
                case engine::FillMethod::None:
                    in = true;
                    break;
                case engine::FillMethod::Horizontal:
                    in = q.fillOrigin == 1 ? s > 1 - amount : s < amount;
                    break;
                case engine::FillMethod::Vertical:
                    in = q.fillOrigin == 1 ? t > 1 - amount : t < amount;
                    break;
                case engine::FillMethod::Radial360: {
                    // Start angles in degrees for origins 0 to 3: with y up, the middle of the
                    // bottom, right, top and left edge.
                    const float starts[4] = {-90, 0, 90, 180};
                    float a = glm::degrees(std::atan2(t - 0.5f, s - 0.5f)) - starts[q.fillOrigin];
                    // atan2 grows anticlockwise, so a clockwise sweep needs the sign turned.
                    if (q.fillClockwise) a = -a;
                    // The angle can be as low as -360 here, and fmod keeps the sign, so 720 is
                    // added first. Origin 0, clockwise, straight left of the centre: 180 + 90 =
                    // 270, turned to -270, then 450, which wraps to 90. That point is covered once
                    // the amount passes 0.25.
                    a = std::fmod(a + 720.0f, 360.0f);
                    in = a < amount * 360.0f;
                    break;
                }
            }
            inside += in;
        }
    }
    return float(inside) / float(n * n);
}

TEST(UiBatcherTest, FillAreaMatchesTheAmountForEveryOriginAndDirection) {
    engine::GlyphAtlas atlas(256);
    for (engine::FillMethod method :
         {engine::FillMethod::Horizontal, engine::FillMethod::Vertical, engine::FillMethod::Radial360}) {
        for (int origin = 0; origin < 4; ++origin) {
            for (bool clockwise : {true, false}) {
                // 0.125 and 0.875 put the edge of a radial sweep right on a corner, where the
                // number of triangles changes; 0, 1 and 1.5 cover the ends and beyond.
                for (float amount : {0.0f, 0.1f, 0.125f, 0.3f, 0.5f, 0.62f, 0.875f, 0.99f, 1.0f, 1.5f}) {
                    engine::DrawList list;
                    engine::UiQuad q;
                    // 100 x 50, not square, so a radial angle measured in pixels would fail. At
                    // 0.1 from origin 0 the share is 0.091 with angles taken in the unit square,
                    // but about 0.045 in pixels.
                    q.min = {10, 20};
                    q.max = {110, 70};
                    q.fill = method;
                    q.fillOrigin = engine::FillOrigin(origin);
                    q.fillClockwise = clockwise;
                    q.fillAmount = amount;
                    list.AddUiQuad(q);
                    engine::UiBatcher batcher;
                    batcher.Build(list, atlas, 1.0f);
                    SCOPED_TRACE(std::to_string(int(method)) + "/" + std::to_string(origin) + "/" +
                                 std::to_string(clockwise) + "/" + std::to_string(amount));
                    // 5000 is the area of the whole quad. The sampler can be off by about one
                    // column in 400, or 0.0025, which the tolerance just covers.
                    EXPECT_NEAR(TriangleArea(batcher.Vertices()) / 5000.0f, SampledShare(q), 0.003f);
                    // Area alone would not notice triangles that are the right size but lie
                    // outside the quad.
                    for (const engine::UiVertex& v : batcher.Vertices()) {
                        EXPECT_GE(v.position.x, 10 - 1e-3f);
                        EXPECT_LE(v.position.x, 110 + 1e-3f);
                        EXPECT_GE(v.position.y, 20 - 1e-3f);
                        EXPECT_LE(v.position.y, 70 + 1e-3f);
                    }
                }
            }
        }
    }
}

TEST(UiBatcherTest, ClipRotationAndBatchingByTexture) {
    engine::GlyphAtlas atlas(256);
    engine::DrawList list;
    engine::UiQuad clipped;
    clipped.min = {0, 0};
    clipped.max = {100, 100};
    // The order is min x, min y, max x, max y, not a position and a size.
    clipped.clip = {50, -10, 200, 80};  // keeps x 50..100, y 0..80
    list.AddUiQuad(clipped);
    engine::UiQuad turned;
    turned.min = {200, 200};
    turned.max = {300, 300};
    turned.rotation = 45;
    list.AddUiQuad(turned);
    engine::UiQuad textured;
    textured.min = {0, 400};
    textured.max = {10, 410};
    // Only an id to group by; no texture is made for it.
    textured.texture = 7;
    list.AddUiQuad(textured);
    list.AddUiQuad(clipped);  // back to the atlas: a third batch

    engine::UiBatcher batcher;
    batcher.Build(list, atlas, 1.0f);
    // The first two quads share a batch. The last one uses the same texture but must not join
    // them, or it would be drawn before the textured quad.
    ASSERT_EQ(batcher.Batches().size(), 3u);
    EXPECT_EQ(batcher.Batches()[0].texture, engine::kAtlasTexture);
    EXPECT_EQ(batcher.Batches()[1].texture, 7u);
    EXPECT_EQ(batcher.Batches()[2].texture, engine::kAtlasTexture);
    const auto& v = batcher.Vertices();
    std::vector<engine::UiVertex> first(v.begin(), v.begin() + batcher.Batches()[0].count);
    // Clipped quad (50 x 80 = 4000) then the turned one, whose area stays 10000.
    float clippedArea = 0, turnedArea = 0;
    {
        // Sorts the batch's triangles by x: the clipped quad ends at 100 and the turned one starts
        // near 179, so 150 separates them.
        std::vector<engine::UiVertex> part;
        for (size_t i = 0; i < first.size(); i += 3) {
            part.assign(first.begin() + std::ptrdiff_t(i), first.begin() + std::ptrdiff_t(i + 3));
            (part[0].position.x < 150 && part[1].position.x < 150 ? clippedArea : turnedArea) +=
                TriangleArea(part);
        }
    }
    EXPECT_NEAR(clippedArea, 4000.0f, 0.5f);
    EXPECT_NEAR(turnedArea, 10000.0f, 0.5f);
    // The quad turns about its centre (250, 250), so its rightmost point moves from 300 to half a
    // diagonal away, about 320.7.
    float maxX = 0;
    for (const auto& x : first)
        if (x.position.x >= 150) maxX = std::max(maxX, x.position.x);
    EXPECT_NEAR(maxX, 250 + 50 * std::sqrt(2.0f), 0.01f);  // a corner now points right
}

class TextLayoutTest : public ::testing::Test {
protected:
    // The edge in pixels, large enough to keep these tests' glyphs together.
    engine::GlyphAtlas atlas{1024};
    void SetUp() override { ASSERT_TRUE(atlas.LoadFont(engine::kDefaultFontPath)); }
};

TEST_F(TextLayoutTest, WrapsChineseAnywhereAndLatinAtSpaces) {
    engine::UiText t;
    t.fontSize = 30;
    t.min = {0, 0};
    t.max = {200, 1000};
    struct Case {
        const char* text;
        int minLines, maxLines;
    };
    // Line counts are ranges where they depend on the font's glyph widths. The third case is
    // exact: the empty line between two breaks counts as a line.
    const Case cases[] = {
        {"观看视频获得三倍奖励金币", 2, 3},  // 12 ideographs of ~30 px in 200 px
        {"aaaa bbbb cccc dddd eeee", 2, 4},
        {"one\ntwo\n\nfour", 4, 4},
        {"short", 1, 1},
    };
    for (const Case& c : cases) {
        t.text = c.text;
        const engine::TextLayoutResult r = engine::TextLayout::Layout(t, atlas, 1.0f);
        EXPECT_GE(r.lines, c.minLines) << c.text;
        EXPECT_LE(r.lines, c.maxLines) << c.text;
        EXPECT_LE(r.size.x, 200.0f + 1e-3f) << c.text;
        EXPECT_EQ(r.boxes, 0) << c.text;
        for (const engine::GlyphQuad& q : r.quads) {
            // The ink of a glyph may reach slightly past the space it is given, hence 2 pixels of
            // slack on each side.
            EXPECT_GE(q.min.x, -2.0f);
            EXPECT_LE(q.max.x, 202.0f);
        }
    }
    // Latin never breaks inside a word that fits: "bbbb" stays on one line.
    t.text = "aaaa bbbb";
    t.max.x = 100;
    EXPECT_EQ(engine::TextLayout::Layout(t, atlas, 1.0f).lines, 2);
}

TEST_F(TextLayoutTest, AlignsInsideTheRectangle) {
    engine::UiText t;
    t.text = "中";
    t.fontSize = 40;
    t.min = {100, 100};
    t.max = {300, 200};
    t.horizontal = engine::TextAlign::End;
    t.vertical = engine::TextAlign::Start;
    engine::TextLayoutResult r = engine::TextLayout::Layout(t, atlas, 1.0f);
    ASSERT_EQ(r.quads.size(), 1u);
    // A 40 pixel glyph against the right edge at 300 starts near 260.
    EXPECT_GT(r.quads[0].min.x, 250.0f);
    EXPECT_LE(r.quads[0].max.x, 301.0f);
    // Start is the low y side: at the other end of 100..200 the glyph would begin near 160.
    EXPECT_LT(r.quads[0].min.y, 120.0f);
    t.horizontal = engine::TextAlign::Centre;
    t.vertical = engine::TextAlign::Centre;
    r = engine::TextLayout::Layout(t, atlas, 1.0f);
    const glm::vec2 centre = (r.quads[0].min + r.quads[0].max) * 0.5f;
    EXPECT_NEAR(centre.x, 200.0f, 3.0f);
    EXPECT_NEAR(centre.y, 150.0f, 6.0f);
    // Twice the screen density: glyphs rasterised twice as large, laid out at the same place.
    const engine::TextLayoutResult hi = engine::TextLayout::Layout(t, atlas, 2.0f);
    EXPECT_NEAR(hi.quads[0].min.x, r.quads[0].min.x, 1.0f);
    EXPECT_NEAR(hi.quads[0].max.y, r.quads[0].max.y, 1.0f);
}

TEST(GlyphAtlasTest, MissingFontIsAnErrorAndTextBecomesBoxes) {
    engine::LogCapture cap;
    engine::GlyphAtlas atlas(256);
    EXPECT_FALSE(atlas.LoadFont("/nonexistent/font.ttc"));
    EXPECT_TRUE(cap.ContainsError("/nonexistent/font.ttc"));
    EXPECT_FALSE(atlas.HasFont());
    engine::UiText t;
    // Nine UTF-8 bytes but five characters, so the counts below also show that boxes are made per
    // character.
    t.text = "暂停 ok";
    t.max = {400, 100};
    const engine::TextLayoutResult r = engine::TextLayout::Layout(t, atlas, 1.0f);
    EXPECT_EQ(r.boxes, 5);  // the space too: without a font nothing is known about it
    EXPECT_EQ(r.quads.size(), 5u);
}

TEST(GlyphAtlasTest, AFullAtlasEmptiesItselfAndKeepsWorking) {
    engine::LogCapture cap;
    engine::GlyphAtlas atlas(128);
    ASSERT_TRUE(atlas.LoadFont(engine::kDefaultFontPath));
    // The generation goes up when the atlas empties itself, which tells a holder of older glyph
    // positions that they no longer apply.
    const std::uint32_t generation = atlas.Generation();
    // 64 ideographs of about 40 x 40 texels need some 100000, and the atlas has 128 x 128 = 16384,
    // so it must fill up more than once.
    for (char32_t c = 0x4E00; c < 0x4E40; ++c) atlas.Get(c, 40, false);
    EXPECT_GT(atlas.Generation(), generation);
    EXPECT_TRUE(cap.Contains("atlas is full"));
    const engine::Glyph& g = atlas.Get(U'中', 40, false);
    EXPECT_FALSE(g.box);
    EXPECT_GT(g.size.x, 10);
    // Its bitmap is really in the atlas: some covered texels inside its rectangle.
    const glm::ivec2 at = glm::ivec2(g.uvMin * 128.0f);
    // Pixels holds one coverage byte per texel, row by row. The 128 in the index is the atlas
    // width; the one in the comparison is half coverage.
    int covered = 0;
    for (int y = 0; y < g.size.y; ++y)
        for (int x = 0; x < g.size.x; ++x)
            covered += atlas.Pixels()[size_t(at.y + y) * 128 + size_t(at.x + x)] > 128;
    EXPECT_GT(covered, 20);
}

}  // namespace
