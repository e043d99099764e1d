// Bad data in every JSON document the engine reads: each case is one clear error line naming
// the file, the entity path or line and the field, never an abort or a stack overflow.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation/AnimatorController.h"
#include "engine/app/Script.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/data/TemplateLoader.h"
#include "engine/geometry/GeometryAssets.h"
#include "engine/geometry/Material.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/DesktopChannelSdk.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

// Component that exists for the template tests, with one field for each kind of value they feed
// in: int, float, vector and layer mask. The defaults of count and speed are not zero, so a field
// that kept its default can be told from one that was reset to 0.
class BadDataProbe : public Component {
    STILLCUT_COMPONENT(BadDataProbe)
public:
    int count = 5;
    float speed = 2.5f;
    vec3 offset{0};
    LayerMask mask;
    // These strings are the keys the test documents use under "fields", and they come back in the
    // expected error text, as in "BadDataProbe.count". Renaming one here means changing the case
    // tables too.
    void Fields(FieldVisitor& v) override {
        v("count", count);
        v("speed", speed);
        v("offset", offset);
        v("mask", mask);
    }
};
STILLCUT_REGISTER_COMPONENT(BadDataProbe);

// "[[[[...]]]]" nested `depth` deep inside `prefix` ... `suffix`.
std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& prefix = "",
                   const std::string& suffix = "") {
    // Nested(2, "[", "]") gives "[[]]". With an opening such as {"x": the innermost pair holds no
    // value, so that text is also malformed at its centre. The cases that use it expect the depth
    // error, so the limit has to be reported ahead of the syntax error.
    std::string s = prefix;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s + suffix;
}

// Builds a chain of entities named C, each the sole child of the one before, ending in Leaf. Each
// entity opens an object and an array, so JSON nesting grows by two per level: DeepChildren(2) is
// already five levels deep with the leaf.
std::string DeepChildren(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"name\":\"C\",\"children\":[";
    s += "{\"name\":\"Leaf\"}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

// Runs each document through TemplateLoader::FromJson and expects no template and exactly one
// error, which holds both the file name and the text given for the case. Refusal is all or
// nothing: one bad child is enough to lose the whole document.
TEST(BadData, TemplatesRefuseWhatTheyCannotBuild) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // in the one error line, after the file's name
    };
    // The numbers fail at different stages. 1e400 overflows a double, so reading the JSON fails.
    // 1e39 is a good double but above the float maximum of about 3.4e38, so the check on the
    // property has to catch it. 4294967296 is 2^32 and would become the valid layer 0 if it were
    // cut to 32 bits before the range check. A child without a usable name appears as "Entity" in
    // the path.
    const Case cases[] = {
        {"overflowing number", R"({"name": "A", "children": [{"name": "B", "position": [1e400, 0, 0]}]})",
         "a number too large to read"},
        {"entity name a number", R"({"name": 7})", "\"name\" must be a text"},
        {"entity name null", R"({"name": null})", "\"name\" must be a text"},
        {"child name a number", R"({"name": "A", "children": [{"name": 7}]})", "A/Entity: \"name\" must be a text"},
        {"enemy name in a level", R"({"name": "Level", "children": [{"name": "W1", "children": [{"name": [1]}]}]})",
         "Level/W1/Entity: \"name\" must be a text"},
        {"scene name a number", R"({"name": 7, "entities": []})", "\"name\" must be a text"},
        {"children nested 16000 deep", DeepChildren(16000), "nested deeper than 200 levels"},
        {"arrays nested 100000 deep", Nested(100000, "[", "]", R"({"name": "A", "tag": )", "}"),
         "nested deeper than 200 levels"},
        {"layer beyond 32 bits", R"({"name": "A", "layer": 4294967296})", "A: \"layer\": unknown layer 4294967296"},
        {"layer 32", R"({"name": "A", "layer": 32})", "unknown layer 32"},
        {"layer negative", R"({"name": "A", "layer": -1})", "unknown layer -1"},
        {"position beyond float", R"({"name": "A", "position": [1e39, 0, 0]})",
         "A: \"position\" must be [x, y, z], finite numbers"},
        {"scale beyond float", R"({"name": "A", "scale": [1, -1e300, 1]})", "A: \"scale\" must be [x, y, z]"},
        {"rotation beyond float", R"({"name": "A", "rotation": [0, 1e39, 0]})", "A: \"rotation\" must be"},
        {"zero quaternion", R"({"name": "A", "rotation": [0, 0, 0, 0]})", "A: \"rotation\" must be"},
        {"not an object", R"([1, 2])", "the document must be an object"},
        {"truncated", R"({"name": "A")", "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the count of one below concerns this document alone.
        LogCapture cap;
        auto tpl = TemplateLoader::FromJson(c.text, "bad.json");
        EXPECT_FALSE(tpl);
        EXPECT_EQ(cap.Count(LogLevel::Error), 1);
        EXPECT_TRUE(cap.ContainsError("bad.json: ")) << "the file is named";
        EXPECT_TRUE(cap.ContainsError(c.error)) << (cap.lines.empty() ? "" : cap.lines[0].text.substr(0, 300));
    }
}

// Here the document is well formed and just one field value is wrong, so the template must still
// be built. After each case the four fields are compared with their defaults, which also shows
// that a refused value did not spill into its neighbours.
TEST(BadData, BadFieldValuesKeepTheirDefaultWithAnError) {
    struct Case {
        const char* field;
        const char* value;
        const char* error;
    };
    // The integers sit just past the range: -2147483649 is one below the smallest int, and
    // 4294967296 would wrap to 0. 2.5 must be refused, not rounded to 2. A mask may be a number or
    // a list of layers, and 40 is above the highest layer, 31.
    const Case cases[] = {
        {"count", "1e300", "a whole number from -2147483648 to 2147483647 was expected, got 1e+300"},
        {"count", "4294967296", "got 4294967296"},
        {"count", "-2147483649", "got -2147483649"},
        {"count", "2.5", "got 2.5"},
        {"speed", "1e300", "outside the float range"},
        {"offset", "[0, 1e39, 0]", "expected [x, y, z]"},
        {"mask", "4294967296", "a layer mask must fit in 32 bits"},
        {"mask", "[40]", "unknown layer 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        LogCapture cap;
        // The value is pasted in without quotes, so each table entry must itself be JSON. For
        // count and 2.5 the component reads {"type": "BadDataProbe", "fields": {"count": 2.5}}. It
        // sits on B under A, hence the path "A/B" in the expected error.
        const std::string text = std::string(R"({"name": "A", "children": [{"name": "B", "components": [)") +
                                 R"({"type": "BadDataProbe", "fields": {")" + c.field + "\": " + c.value + "}}]}]}";
        auto tpl = TemplateLoader::FromJson(text, "fields.json");
        ASSERT_TRUE(tpl) << "a bad field is not a bad document";
        EXPECT_TRUE(cap.ContainsError(std::string("fields.json: A/B, BadDataProbe.") + c.field));
        EXPECT_TRUE(cap.ContainsError(c.error)) << (cap.lines.empty() ? "" : cap.lines[0].text);
        auto* probe = tpl->Root()->Find("B")->GetComponent<BadDataProbe>();
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->count, 5);
        EXPECT_EQ(probe->speed, 2.5f);
        EXPECT_EQ(probe->offset, vec3(0));
        EXPECT_EQ(probe->mask.value, LayerMask().value);
    }
    // The edges of the ranges are still good data.
    LogCapture cap;
    // Layer 31 is the last one, -2147483648 the smallest int and 4294967295 a mask with its 32
    // bits set. A range check that is off by one would refuse one of them.
    auto tpl = TemplateLoader::FromJson(
        R"({"name": "A", "layer": 31, "components": [{"type": "BadDataProbe", "fields": {"count": -2147483648, "mask": 4294967295}}]})",
        "edges.json");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    EXPECT_EQ(tpl->Root()->Layer(), 31);
    EXPECT_EQ(tpl->Root()->GetComponent<BadDataProbe>()->count, -2147483648);
    EXPECT_EQ(tpl->Root()->GetComponent<BadDataProbe>()->mask.value, 0xffffffffu);
}

// Files in an assets folder of the test's own, read by the loaders the game uses.
class BadAssetFiles : public ::testing::Test {
protected:
    void SetUp() override { Resources::SetAssetsDir(dir.path); }
    // Drops what was loaded from the temporary folder before the real assets folder is put back,
    // so later tests are not handed these broken assets. The folder is a member of the fixture, so
    // it still exists at this point.
    void TearDown() override {
        Resources::ClearCache();
        Resources::SetAssetsDir(STILLCUT_ASSETS_DIR);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.Sub(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a loader opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    test::TempDir dir;
};

// Puts three loaders behind one function type, so a single loop can write the file, load it and
// check that the error gives the full path as well as the fault.
TEST_F(BadAssetFiles, MaterialsAnimatorsAndSettingsReportBadDataByFile) {
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        std::function<bool(const std::string& path)> load;  // true when it loaded
        const char* error;
    };
    // Materials and animators are looked up by name in the assets folder and ignore the path. "m"
    // and "a" must therefore match the file names m.json and a.json in the table.
    auto material = [](const std::string&) { return Resources::Load<Material>("m") != nullptr; };
    auto animator = [](const std::string&) { return AnimatorController::LoadFile("a") != nullptr; };
    auto settings = [](const std::string& path) {
        ProjectSettings s;
        return s.Load(path);
    };
    const Case cases[] = {
        {"material name a number", "m.json", R"({"name": 7, "color": "#ff0000"})", material, "\"name\" must be a text"},
        {"material name null", "m.json", R"({"name": null})", material, "\"name\" must be a text"},
        {"material colour overflow", "m.json", R"({"color": [1e400, 0, 0]})", material, "a number too large"},
        {"material nested", "m.json", Nested(100000, "[", "]", R"({"color": )", "}"), material, "nested deeper"},
        {"animator overflow", "a.json", R"({"states": [{"name": "Idle", "speed": 1e400}]})", animator,
         "a number too large"},
        {"animator nested", "a.json", Nested(100000, "{\"x\":", "}"), animator, "nested deeper"},
        {"settings overflow", "ProjectSettings.json", R"({"layers": {"8": "Debris"}, "x": 1e400})", settings,
         "a number too large"},
        {"settings layer beyond 32 bits", "ProjectSettings.json", R"({"ignoreCollisions": [[4294967296, 0]]})", settings,
         "unknown layer in \"ignoreCollisions\""},
        {"settings scenes not a list", "ProjectSettings.json", R"({"scenes": 7})", settings,
         "\"scenes\" must be a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases write the same file name, so an asset cached under it by an earlier case
        // must not answer for the new text.
        Resources::ClearCache();
        const std::string path = Write(c.file, c.text);
        LogCapture cap;
        EXPECT_FALSE(c.load(path));
        EXPECT_TRUE(cap.ContainsError(path)) << "the file is named";
        EXPECT_TRUE(cap.ContainsError(c.error)) << (cap.lines.empty() ? "" : cap.lines[0].text.substr(0, 300));
    }
}

// One capture serves the whole test, so a check can also be met by an error from an earlier step.
// That is why the last check includes the name b.json: "a number too large" alone was already
// logged for c.json.
TEST_F(BadAssetFiles, ChannelAndBuildSettingsFilesSurviveBadNumbers) {
    LogCapture cap;
    DesktopChannelSdk sdk;
    EXPECT_FALSE(sdk.LoadSettingsFile(Write("c.json", R"({"rewardResult": 1e400})")));
    EXPECT_TRUE(cap.ContainsError("a number too large"));
    EXPECT_FALSE(sdk.LoadSettingsFile(Write("c2.json", R"({"rewardResult": 4294967296})")));
    EXPECT_TRUE(cap.ContainsError("\"rewardResult\" should be an integer"));
    EXPECT_FALSE(sdk.LoadSettingsFile(Write("c3.json", Nested(100000, "{\"a\":", "}"))));
    EXPECT_TRUE(cap.ContainsError("nested deeper"));
    // The overflow in "n" spoils the whole file, so the readable "defaultChannel" beside it is
    // dropped too and the built-in default is expected.
    const BuildSettings build = BuildSettings::Load(Write("b.json", R"({"defaultChannel": "x", "n": 1e400})"));
    EXPECT_EQ(build.defaultChannel, BuildSettings().defaultChannel);
    EXPECT_TRUE(cap.ContainsError("b.json is not valid JSON (a number too large"));
}

TEST(BadData, ScriptLinesNameTheLineAndTheFault) {
    struct Case {
        const char* name;
        std::string line;
        const char* error;
    };
    const Case cases[] = {
        {"overflowing number", R"({"frame": 1, "joystick": [1e400, 0]})", "not JSON (a number too large"},
        {"channel nested 100000 deep", Nested(100000, "{\"a\":", "}", R"({"frame": 1, "channel": )", "}"),
         "not JSON (nested deeper than 200 levels"},
        {"unknown key", R"({"frame": 1, "key": "F99"})", "unknown key \"F99\""},
        {"key in capitals", R"({"frame": 1, "key": "Escape"})", "unknown key \"Escape\""},
        {"frame beyond any counter", R"({"frame": 18446744073709551615, "quit": true})", "needs \"frame\""},
        {"huge joystick", R"({"frame": 1, "joystick": [1e30, 0]})", "\"joystick\" must be [x, y] or null"},
        {"channel number beyond int", R"({"frame": 1, "channel": {"rewardResult": 4294967296}})",
         "bad \"channel\" settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        LogCapture quiet;
        const std::string err = Script::Parse("{\"frame\": 0, \"quit\": true}\n" + c.line + "\n", "run.jsonl", s);
        // rfind with start position 0 can match only at the front, so this tests that the message
        // starts with the file and line.
        EXPECT_EQ(err.rfind("run.jsonl line 2: ", 0), 0u) << err.substr(0, 200);
        EXPECT_NE(err.find(c.error), std::string::npos) << err.substr(0, 300);
    }
    // Key names a key line may use.
    for (const char* good : {"escape", "return", "space", "a", "z", "0", "f1", "f12", "up", "left shift", "/"})
        EXPECT_TRUE(Script::IsKeyName(good)) << good;
    // f0 and f13 lie just outside f1 to f12, and the capitals show that key names are case
    // sensitive.
    for (const char* bad : {"F1", "f0", "f13", "f99", "ab", "", "Escape", "A"}) EXPECT_FALSE(Script::IsKeyName(bad)) << bad;
}

// The limit itself is allowed: kMaxJsonDepth nested arrays parse and one more is refused. The last
// text holds 1000 brackets, an escaped quote and 1000 braces in a single string. A depth count
// that took the escaped quote for the end of the string would wrongly refuse it.
TEST(BadData, NestingAtTheLimitIsStillGoodData) {
    nlohmann::json j;
    std::string err;
    EXPECT_TRUE(ParseJson(Nested(kMaxJsonDepth, "[", "]"), j, err)) << err;
    EXPECT_FALSE(ParseJson(Nested(kMaxJsonDepth + 1, "[", "]"), j, err));
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(ParseJson("[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", j, err)) << err;
}

}  // namespace
}  // namespace engine
