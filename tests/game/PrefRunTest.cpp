// `--pref` on the real program: a value typed for one of the game's keys is stored in the type the
// game reads, so `money=500` gives 500 coins; a value that cannot be that type says so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/game/RunSupport.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

TEST(PrefRun, TypedValuesTakeTheTypeTheGameReads) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-pref-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "s.jsonl", dump = dir / "d.json", log = dir / "log.txt";
    std::ofstream(script) << "{\"frame\": 2, \"dump\": \"" << dump.string() << "\"}\n";
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 3 --data-dir " + (dir / "data").string() +
                          " --pref money=500 --pref nbrGame=2.5 --pref mine=7 --log " + log.string() +
                          " --script " + script.string()),
              0);
    const auto d = nlohmann::json::parse(ReadFile(dump));
    const auto& money = d["prefs"]["money"];
    EXPECT_TRUE(money.is_number_float()) << money;
    EXPECT_EQ(money.get<double>(), 500.0);
    EXPECT_TRUE(d["prefs"]["mine"].is_number_integer()) << "a key the game does not know: 7 is an int";
    EXPECT_EQ(d["prefs"]["nbrGame"], "2.5") << "an int key is never truncated";
    EXPECT_NE(ReadFile(log).find("--pref nbrGame=2.5: the game reads nbrGame as an int"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game::testing
