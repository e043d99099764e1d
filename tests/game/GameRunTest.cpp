/*
 * Starts the built game as a child process on an empty data directory and reads the JSON dump its
 * script writes, to check that lvlGA = 120 with no stored level leads to index 72 and the template
 * Level73.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace game {
namespace {

namespace fs = std::filesystem;

// Searches only the given list, not children, and gives a null value when no name matches, which
// callers test with is_null.
nlohmann::json FindEntity(const nlohmann::json& list, const std::string& name) {
    for (const auto& e : list)
        if (e["name"] == name) return e;
    return nullptr;
}

// The real program, started straight in the game scene, as tests and bots run it.
TEST(GameRun, OldInstallIsMovedToItsDerivedLevelAndThatTemplateIsPlayed) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "s.jsonl", dump = dir / "d.json";
    // The dump is due at frame 4 of a 5-frame run, so it is written before the program ends and
    // the file is opened.
    std::ofstream(script) << "{\"frame\": 4, \"dump\": \"" << dump.string() << "\"}\n";
    const std::string cmd = std::string(STILLCUT_BINARY) + " --headless --scene 1 --frames 5 --data-dir " +
                            (dir / "data").string() + " --pref lvlGA=120 --script " + script.string() +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, so a crash must be told apart from an exit code.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(dump);
    const auto d = nlohmann::json::parse(in);
    EXPECT_EQ(d["prefs"]["lvlV20"], 72);
    EXPECT_EQ(d["GameDate"]["gm"], "GameManager");
    const auto& entities = d["scenes"][0]["entities"];
    const auto gm = FindEntity(entities, "GameManager");
    ASSERT_FALSE(gm.is_null());
    EXPECT_EQ(gm["components"][0]["fields"]["currentLvl"], "Level73");
    EXPECT_FALSE(FindEntity(entities, "Level73").is_null());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
