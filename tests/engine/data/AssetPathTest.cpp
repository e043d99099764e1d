// Asset and include paths stay inside the assets folder: a template cannot reach a file beside or
// above it, and a file in the folder that is not a regular file of bounded size fails its load
// with a line naming it, at once.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/geometry/Material.h"
#include "engine/geometry/MeshRenderer.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each row expects either a file or a reason, and PathProblem and FilePath must agree on it: an
// empty problem goes with a full file name, any other problem with an empty one.
TEST(AssetPath, OnlyPathsThatStayInsideTheFolderNameAnAsset) {
    struct Case {
        const char* path;
        const char* file;     // under the assets folder, when the path is fine
        const char* problem;  // else why not
    };
    // A path is judged by its parts, read left to right. "a/b/../../Levels/Level1" enters two
    // folders and leaves two, so Levels/Level1 remains; "Levels/../../Level1" enters one and
    // leaves two, which ends above the folder. Only a part that is exactly ".." climbs, so "..."
    // and "a/..b" are ordinary names.
    const Case cases[] = {
        {"Levels/Level1", "Levels/Level1", ""},
        {"Fx/../Levels/Level1", "Levels/Level1", ""},
        {"./Levels//Level1", "Levels/Level1", ""},
        {"a/b/../../Levels/Level1", "Levels/Level1", ""},
        {"...", "...", ""},
        {"a/..b", "a/..b", ""},
        {"../Level1", "", "leads outside the assets folder"},
        {"Levels/../../Level1", "", "leads outside the assets folder"},
        {"a/b/../../..", "", "leads outside the assets folder"},
        {"./../x", "", "leads outside the assets folder"},
        {"/etc/passwd", "", "an absolute path"},
        {"", "", "an empty resource path"},
        {"Levels/", "", "names a folder"},
        {"Levels/..", "", "names a folder"},
        {".", "", "names a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string problem = Resources::PathProblem(c.path);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
            // The ".." parts are worked out before the system sees the path: after a linked
            // folder it would climb from wherever the link leads.
            EXPECT_EQ(Resources::FilePath(c.path, ".json"), Resources::AssetsDir() + "/" + c.file + ".json");
        } else {
            // Just a fragment of the reason is looked for, so the wording around it can change
            // without breaking the row.
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            EXPECT_EQ(Resources::FilePath(c.path, ".json"), "") << "no file is named for a refused path";
        }
    }
    // The length is given because a string built from the bare literal would end at the NUL, and
    // the check would then see the harmless path "a".
    EXPECT_NE(Resources::PathProblem(std::string("a\0b", 3)).find("NUL"), std::string::npos);
}

// assets/ beside outside/, which holds a good material and template that must never be read.
class AssetFolder : public ::testing::Test {
protected:
    // The outside files carry the name "Stolen", so a test can tell from a name alone that one of
    // them was read. A failed assertion here ends SetUp, and the test body is then skipped.
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        Write("outside/Mat.json", R"({"name": "Stolen", "color": "#ff0000"})");
        Write("outside/Thing.json", R"({"name": "Stolen"})");
        Write("outside/Anim.json", R"({"states": [{"name": "Idle"}]})");
        Write("assets/Mat.json", R"({"name": "Own", "color": "#00ff00"})");
        Resources::SetAssetsDir(dir.Sub("assets"));
    }
    // The assets folder and the cache outlive the fixture. Without both resets a later test would
    // look for its assets in this test's folder, or could be handed one loaded from it.
    void TearDown() override {
        Resources::ClearCache();
        Resources::SetAssetsDir(STILLCUT_ASSETS_DIR);
    }
    // Creates the parent folders first, because opening an output file does not make them. An
    // existing file is replaced, which lets a test rewrite one template for each row.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir.Sub(name);
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a load can open it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    test::TempDir dir;
};

// The two kinds of refusal differ in how far they reach: a refused include fails the whole
// template, while a refused asset field leaves the template loaded with that field at its default.
TEST_F(AssetFolder, EscapingPathsAreLoadErrorsNamingTheTemplate) {
    struct Case {
        const char* name;
        const char* level;                 // assets/Levels/L.json
        bool loads;                        // the template itself
        std::vector<const char*> errors;  // all in one error line
    };
    // Include paths start at the assets folder, not at the folder of the including template: in
    // the last row "Levels/../Own" in Levels/L.json means assets/Own.json. The nested row enters
    // Levels, leaves it and climbs once more, so a check for a leading ".." would not catch it.
    const Case cases[] = {
        {"include climbing out", R"({"name": "L", "children": [{"include": "../outside/Thing"}]})", false,
         {"Levels/L.json", "include \"../outside/Thing\" refused", "leads outside the assets folder"}},
        {"include climbing out from a nested child",
         R"({"name": "L", "children": [{"name": "A", "children": [{"include": "Levels/../../outside/Thing"}]}]})",
         false, {"Levels/L.json", "L/A", "include \"Levels/../../outside/Thing\" refused"}},
        {"include by absolute path", R"({"name": "L", "children": [{"include": "/etc/passwd"}]})", false,
         {"Levels/L.json", "an absolute path"}},
        {"asset field climbing out",
         R"({"name": "L", "components": [{"type": "MeshRenderer", "fields": {"materials": ["../outside/Mat"]}}]})",
         true, {"Levels/L.json", "MeshRenderer.materials", "\"../outside/Mat\" refused", "keeps its default"}},
        {"an include inside the folder", R"({"name": "L", "children": [{"include": "Levels/../Own"}]})", true, {}},
    };
    Write("assets/Own.json", R"({"name": "Own"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row rewrites the same Levels/L.json, so a cached result of the row before must not
        // answer for this one.
        Resources::ClearCache();
        Write("assets/Levels/L.json", c.level);
        LogCapture cap;
        auto tpl = Template::Load("Levels/L");
        EXPECT_EQ(static_cast<bool>(tpl), c.loads);
        // A row without expected errors counts as found from the start; the zero error count below
        // is its real check.
        bool found = c.errors.empty();
        for (const LogLine& l : cap.lines) {
            // The parts must meet in one Error line. Parts spread over several lines do not count,
            // since a reader needs the file, the path and the reason together.
            bool all = l.level == LogLevel::Error;
            for (const char* part : c.errors) all = all && l.text.find(part) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << (cap.lines.empty() ? "no line" : cap.lines.front().text);
        if (c.errors.empty()) {
            EXPECT_EQ(cap.Count(LogLevel::Error), 0);
        }
        for (const LogLine& l : cap.lines) EXPECT_EQ(l.text.find("Stolen"), std::string::npos);
        // Only the asset field row both loads and expects errors, so the root is known to have a
        // MeshRenderer here.
        if (tpl && !c.errors.empty()) {
            const auto* renderer = tpl->Root()->GetComponent<MeshRenderer>();
            ASSERT_NE(renderer, nullptr);
            for (const Asset<Material>& m : renderer->materials)
                EXPECT_EQ(m.path, "") << "the refused path is not kept for a later load";
        }
    }
}

TEST_F(AssetFolder, EveryKindOfAssetRefusesAPathOutOfTheFolder) {
    struct Case {
        const char* name;
        std::function<bool()> load;  // true when something loaded
    };
    // The targets exist under outside/ once ".json" is added, so a null result cannot be put down
    // to a missing file. The absolute row needs the fixture because the temporary folder's path is
    // known only at run time.
    const Case cases[] = {
        {"material", [] { return Resources::Load<Material>("../outside/Mat") != nullptr; }},
        {"template", [] { return Template::Load("../outside/Thing") != nullptr; }},
        {"animator controller", [] { return Resources::Load<AnimatorController>("../outside/Anim") != nullptr; }},
        {"absolute material", [this] { return Resources::Load<Material>(dir.Sub("outside/Mat")) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resources::ClearCache();
        LogCapture cap;
        EXPECT_FALSE(c.load());
        EXPECT_TRUE(cap.ContainsError("is not loaded: ")) << (cap.lines.empty() ? "no line" : cap.lines.front().text);
    }
    // The same kind of asset inside the folder still loads.
    auto own = Resources::Load<Material>("Mat");
    // Both folders hold a Mat.json, and the name inside tells which one was read.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->name, "Own");
}

// "At once" matters here: opening a FIFO for reading waits for a writer, and /dev/zero never ends.
// The kind and size of a file have to be known before its content is read, or this test would
// hang.
TEST_F(AssetFolder, AFileThatIsNoRegularFileOrTooLargeFailsItsLoadAtOnce) {
    fs::create_directories(dir.Sub("assets/Levels/Folder.json"));
    ASSERT_EQ(::mkfifo(dir.Sub("assets/Levels/Fifo.json").c_str(), 0600), 0);
    // The cause expected for this link is that of its target, a character device, not that of a
    // link.
    fs::create_symlink("/dev/zero", dir.Sub("assets/Levels/Zero.json"));
    // Makes the empty file that resize_file needs, since it cannot create one.
    std::ofstream(dir.Sub("assets/Levels/Huge.json"), std::ios::binary);
    // One byte over the limit is the smallest size that must fail: for 16 MiB that is 16777217
    // bytes.
    fs::resize_file(dir.Sub("assets/Levels/Huge.json"), kDocumentFile.maxBytes + 1);
    // Links inside the folder are its owner's: a link to a good file elsewhere loads.
    fs::create_symlink(dir.Sub("outside/Thing.json"), dir.Sub("assets/Levels/Linked.json"));
    // A linked folder: the system would take its ".." from where the link leads.
    Write("outside/deep/Sneak.json", R"({"name": "Stolen"})");
    fs::create_directories(dir.Sub("outside/deep/Levels"));
    // The system would take Deep/../Sneak.json to outside/deep/Sneak.json, which exists. Worked
    // out on the text first, the path is assets/Sneak.json, which does not, so "not found" is the
    // right answer below.
    fs::create_directory_symlink(dir.Sub("outside/deep/Levels"), dir.Sub("assets/Deep"));
    struct Case {
        const char* path;
        bool loads;
        const char* cause;
    };
    const Case cases[] = {
        {"Levels/Folder", false, "not a regular file (a folder)"},
        {"Levels/Fifo", false, "not a regular file (a FIFO)"},
        {"Levels/Zero", false, "not a regular file (a character device)"},
        {"Levels/Huge", false, "larger than the 16 MiB a document may hold"},
        {"Levels/Missing", false, "not found"},
        {"Levels/Linked", true, ""},
        {"Deep/../Sneak", false, "Sneak.json: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Resources::ClearCache();
        LogCapture cap;
        EXPECT_EQ(static_cast<bool>(Template::Load(c.path)), c.loads);
        if (c.loads) continue;
        // The file named in the error is the last part of the path plus the extension:
        // "Deep/../Sneak" gives "Sneak.json".
        const std::string file = fs::path(c.path).filename().string() + ".json";
        bool named = false;
        for (const LogLine& l : cap.lines)
            named = named || (l.level == LogLevel::Error && l.text.find(file) != std::string::npos &&
                              l.text.find(c.cause) != std::string::npos);
        EXPECT_TRUE(named) << (cap.lines.empty() ? "no line" : cap.lines.front().text);
    }
}

}  // namespace
}  // namespace engine
