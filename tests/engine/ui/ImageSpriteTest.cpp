/*
 * Checks how an Image takes its fill, fields and size, and how a sprite name turns into a Sprite.
 * The image tests build elements on the fixture's canvas, from a JSON template or by hand, and
 * read back fields, canvas rectangles and the dump. The sprite tests point the global assets
 * directory at small fixture folders, load by name and compare both the result and the captured
 * log. Bad input is expected to be reported and then replaced by a usable value, or to give null
 * when nothing can be loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/data/TemplateLoader.h"
#include "engine/data/WorldDump.h"
#include "engine/ui/Sprite.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

using ImageTest = UiFixture;

TEST(ImageFillTest, FillAmountStaysWithinZeroAndOne) {
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with every number, so a clamp built from comparisons can let it through;
    // it has to end up as 0. The infinities go to the nearer end.
    const struct {
        float asked, kept;
    } cases[] = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.7f, 1}, {inf, 1}, {-inf, 0}, {std::nanf(""), 0}};
    Image image;
    for (const auto& c : cases) {
        image.SetFillAmount(c.asked);
        EXPECT_EQ(image.FillAmount(), c.kept) << c.asked;
    }
}

// The ink gauge as a template would write it; the out-of-range fill is brought back on waking,
// and every field is read under the name the template uses.
TEST_F(ImageTest, TemplateFieldsAndFillClamping) {
    auto tpl = TemplateLoader::FromJson(R"({
        "name": "InkPot",
        "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                 "anchoredPosition": [20, -20], "sizeDelta": [200, 30]}},
            {"type": "Image", "fields": {"sprite": "shape:roundedRect", "color": "#3366FFCC", "type": "Filled",
                                         "fillMethod": "Horizontal", "fillOrigin": 0, "fillAmount": 1.5,
                                         "raycastTarget": false, "preserveAspect": true}}
        ],
        "children": [{"name": "Label", "components": [{"type": "Text", "fields": {
            "text": "墨水值：<color=#FF0000>100</color>%", "fontSize": 24, "alignment": "MiddleCenter",
            "fontStyle": "Bold", "richText": true}}]},
            {"name": "Radial", "components": [{"type": "Image", "fields": {"type": "Filled", "fillMethod": "Radial360",
                                                                           "fillOrigin": 7, "fillAmount": -1}}]}]
    })", "ink pot");
    ASSERT_TRUE(tpl);
    // Capturing starts after the template has been parsed, so the errors checked below come from
    // instantiating it.
    LogCapture cap;
    Entity* e = world.Instantiate(tpl.get(), canvas);
    auto* img = e->GetComponent<Image>();
    EXPECT_EQ(img->FillAmount(), 1);
    EXPECT_EQ(img->type, Image::Type::Filled);
    EXPECT_FALSE(img->raycastTarget);
    EXPECT_TRUE(img->preserveAspect);
    // The alpha byte CC is 204, and 204 / 255 = 0.8.
    EXPECT_NEAR(img->color.a, 0.8f, 1e-3);
    ASSERT_TRUE(img->sprite.Get());
    EXPECT_EQ(img->sprite->shape, SpriteShape::RoundedRect);
    auto* radial = e->Find("Radial")->GetComponent<Image>();
    // The child asks for a fill of -1 and an origin of 7. The fill is clamped to 0, while the
    // origin is replaced by 0 and reported with the entity's path and the field's name.
    EXPECT_EQ(radial->FillAmount(), 0);
    EXPECT_EQ(radial->fillOrigin, 0);
    EXPECT_TRUE(cap.ContainsError("InkPot/Radial"));
    EXPECT_TRUE(cap.ContainsError("fillOrigin"));
    const Rect r = e->GetComponent<RectTransform>()->CanvasRect();
    // The anchor is the top left corner of the 720 x 1280 canvas and y grows upwards. The top edge
    // lies at 1280 - 20 = 1260, and with the pivot at the top the 30 high box starts at 1230.
    EXPECT_EQ(r.min, vec2(20, 1230));
    EXPECT_EQ(r.size, vec2(200, 30));

    // The dump shows the fields under the same names.
    const auto dump = DumpEntity(*e);
    const std::string text = dump.dump();
    // These are pieces of compact JSON, without spaces after the colons. The numbers are left open
    // at the end, so 1 and 1.0 both match.
    for (const char* name : {"\"fillAmount\":1", "\"type\":\"Filled\"", "\"anchoredPosition\":[20", "\"fontStyle\":\"Bold\"",
                             "\"alignment\":\"MiddleCenter\""})
        EXPECT_NE(text.find(name), std::string::npos) << name << " in " << text;
}

TEST_F(ImageTest, SetNativeSizeTakesTheSpriteSize) {
    Entity* e = world.CreateEntity("Banner", canvas);
    auto* rt = e->AddComponent<RectTransform>();
    // With the anchors stretched over the canvas the size is added to the canvas size: 720 + 100
    // and 1280 + 100 give the 820 x 1380 seen before a sprite is set.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    auto* img = e->AddComponent<Image>();
    img->SetNativeSize();  // no sprite: nothing changes
    EXPECT_EQ(rt->CanvasRect().size, vec2(820, 1380));
    img->sprite = Asset<Sprite>(Sprite::Create("Bonus", {256, 128}));
    img->SetNativeSize();
    EXPECT_EQ(rt->CanvasRect().size, vec2(256, 128));
    // The anchors must meet in one point, or the sprite's size would still be added to the canvas
    // size. The position stays at the canvas centre, (360, 640).
    EXPECT_EQ(rt->anchorMin, rt->anchorMax);
    EXPECT_EQ(rt->CanvasPosition(), vec2(360, 640));
}

// The assets directory is global, so the fixture switches it for each test and puts the usual one
// back afterwards; otherwise later tests in the same process would look in the wrong folder.
class SpriteTest : public ::testing::Test {
protected:
    SpriteTest() { Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/ui"); }
    ~SpriteTest() override { Resources::SetAssetsDir(STILLCUT_ASSETS_DIR); }
};

TEST_F(SpriteTest, NamesResolveToCatalogueEntriesFilesAndShapes) {
    // One capture spans the whole test, so the zero errors at its end cover every load in between.
    LogCapture cap;
    auto coin = Sprite::Load("UI/Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->size, vec2(64, 48));
    EXPECT_EQ(coin->shape, SpriteShape::Circle);
    EXPECT_EQ(coin->color.ToHex(), "#FFD700FF");
    EXPECT_FALSE(coin->HasImage());

    auto logo = Sprite::Load("UI/Logo");  // size from the PNG
    ASSERT_TRUE(logo);
    EXPECT_TRUE(logo->HasImage());
    EXPECT_EQ(logo->size, vec2(3, 2));
    auto sized = Sprite::Load("UI/LogoSized");  // a given size wins over the file's
    EXPECT_EQ(sized->size, vec2(30, 20));
    EXPECT_EQ(sized->border, vec4(2));

    auto direct = Sprite::Load("UI/Dot");  // no entry: the file itself
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->size, vec2(3, 2));
    // Only the end of the path is looked for, since the folder before it depends on where the
    // fixtures lie.
    EXPECT_NE(direct->imageFile.find("UI/Dot.png"), std::string::npos);

    auto circle = Sprite::Load("shape:circle");
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->shape, SpriteShape::Circle);
    // This compares pointers, not contents: a second load must hand back the very same sprite.
    EXPECT_EQ(Sprite::Load("UI/Coin"), coin) << "loaded once, shared";
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST_F(SpriteTest, BadSpritesAreReportedByName) {
    // When loads is false the result must be null; otherwise a sprite comes back despite the
    // errors. Every text listed in errors has to appear in the log.
    struct Case {
        const char* name;
        bool loads;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"UI/Nothing", false, {"UI/Nothing", "no file"}},
        {"UI/Broken", false, {"UI/Broken", "not a readable PNG"}},
        {"shape:hexagon", false, {"unknown shape"}},
        {"UI/BadValues", true, {"\"size\"", "\"color\"", "\"shape\"", "\"border\"", "unknown key \"wat\""}},
        {"UI/MissingImage", true, {"UI/MissingImage", "None.png"}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a message from an earlier sprite from satisfying a
        // later one.
        LogCapture cap;
        auto s = Sprite::Load(c.name);
        EXPECT_EQ(s != nullptr, c.loads) << c.name;
        for (const auto& err : c.errors) EXPECT_TRUE(cap.ContainsError(err)) << c.name << ": " << err;
    }
    // Bad values leave usable defaults; a missing image falls back to the entry's shape.
    auto bad = Sprite::Load("UI/BadValues");
    EXPECT_EQ(bad->size, vec2(100, 100));
    EXPECT_EQ(bad->shape, SpriteShape::Rect);
    auto missing = Sprite::Load("UI/MissingImage");
    EXPECT_FALSE(missing->HasImage());
    EXPECT_EQ(missing->shape, SpriteShape::RoundedRect);
    // An image pointing at a broken sprite draws its colour only.
    Image img;
    // The asset is given by name only, and asking for it yields null when that name cannot be
    // loaded, so code that draws an image has to expect null here.
    img.sprite = Asset<Sprite>(std::string("UI/Nothing"));
    EXPECT_EQ(img.sprite.Get(), nullptr);
}

TEST_F(SpriteTest, MalformedCatalogueIsReportedAndFilesStillLoad) {
    // Overrides the folder chosen by the fixture's constructor; its destructor restores the usual
    // one all the same.
    Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/ui-bad");
    LogCapture cap;
    EXPECT_EQ(Sprite::Load("UI/Coin"), nullptr);
    EXPECT_TRUE(cap.ContainsError("Sprites.json"));
    EXPECT_TRUE(cap.ContainsError("malformed JSON"));
    // Built-in shapes do not depend on the catalogue, so they still load when it cannot be parsed.
    EXPECT_TRUE(Sprite::Load("shape:rect"));
}

}  // namespace
}  // namespace engine::test
