// State that outlives a world: what one test (or one run of the app) leaves must not reach the
// next one in the same process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "engine/app/App.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

TEST(WorldCurrent, TheMostRecentLiveWorldTakesOverWhateverOrderWorldsGoIn) {
    World* const before = World::CurrentOrNull();
    {
        // The older one goes first: the newer one stays current, and once it goes there is none.
        auto a = std::make_unique<World>(false);
        auto b = std::make_unique<World>(false);
        a.reset();
        EXPECT_EQ(World::CurrentOrNull(), b.get());
        b.reset();
        EXPECT_EQ(World::CurrentOrNull(), before) << "never a world already destroyed";
    }
    {
        auto a = std::make_unique<World>(false);
        auto b = std::make_unique<World>(false);
        auto c = std::make_unique<World>(false);
        b.reset();
        EXPECT_EQ(World::CurrentOrNull(), c.get());
        c.reset();
        EXPECT_EQ(World::CurrentOrNull(), a.get()) << "skips the one destroyed in between";
        a.reset();
    }
    EXPECT_EQ(World::CurrentOrNull(), before);
}

TEST(ProjectSettingsState, ARunsOwnSettingsEndWithTheRun) {
    const int cuttable = ProjectSettings::Get().LayerFromName("Cuttable");
    ASSERT_GE(cuttable, 0) << "the project's own settings from the start";

    // A run on another assets folder whose settings name no such layer.
    const auto dir = std::filesystem::temp_directory_path() / ("stillcut-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets" / "Scenes");
    std::ofstream(dir / "assets" / "ProjectSettings.json")
        << R"({"layers": {"8": "Other"}, "scenes": ["Scenes/Empty"]})";
    std::ofstream(dir / "assets" / "Scenes" / "Empty.json") << R"({"name": "Empty", "entities": []})";
    Options o;
    o.headless = true;
    o.frames = 2;
    o.assetsDir = (dir / "assets").string();
    o.dataDir = (dir / "data").string();
    App(o).Run();
    Resources::SetAssetsDir(Resources::BuiltInAssetsDir());
    Input::Reset();
    std::filesystem::remove_all(dir);

    EXPECT_EQ(ProjectSettings::Get().LayerFromName("Cuttable"), cuttable);
    EXPECT_EQ(ProjectSettings::Get().LayerFromName("Other"), -1);
    EXPECT_EQ(ProjectSettings::Get().LayerFromName("Player"), 8);
}

TEST(AssetCacheState, ARunLetsItsAssetsGoUnlessAskedToKeepThem) {
    const auto dir = std::filesystem::temp_directory_path() / ("stillcut-assets-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets" / "Scenes");
    std::ofstream(dir / "assets" / "ProjectSettings.json") << R"({"scenes": ["Scenes/Empty"]})";
    std::ofstream(dir / "assets" / "Scenes" / "Empty.json") << R"({"name": "Empty", "entities": []})";
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "let go");
        Resources::SetAssetsDir((dir / "assets").string());
        const std::shared_ptr<Template> before = Template::Load("Scenes/Empty");
        ASSERT_NE(before, nullptr);
        Options o;
        o.headless = true;
        o.frames = 2;
        o.dataDir = (dir / "data").string();
        {
            App app(o);
            if (keep) app.KeepAssetsOnExit();
            EXPECT_EQ(app.Run(), 0);
        }
        // `before` is still held, so a template read again is another object.
        EXPECT_EQ(Template::Load("Scenes/Empty") == before, keep);
        Input::Reset();
    }
    Resources::SetAssetsDir(Resources::BuiltInAssetsDir());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
