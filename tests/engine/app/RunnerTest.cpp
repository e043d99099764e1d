#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/Options.h"
#include "engine/app/Script.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        // The process id separates parallel test processes, and the object's address separates two
        // folders alive in the same process.
        path = fs::temp_directory_path() / ("stillcut-test-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A file that cannot be opened gives an empty text, not an error. In the dump test, a missing dump
// would then fail when it is parsed as JSON.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives the exit code, or -1 when the program did not exit normally. Both output streams are
// dropped, so a failing run has to be repeated by hand to see its message.
int RunStillcut(const std::string& args) {
    const std::string cmd = std::string(STILLCUT_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunnerRun, SameScriptGivesTheSameDumpByteForByte) {
    TempDir dir;
    const fs::path script = dir.path / "s.jsonl";
    std::ofstream(script) << "{\"frame\": 3, \"joystick\": [0.5, 0.0]}\n"
                          << "{\"frame\": 5, \"dump\": \"" << (dir.path / "a.json").string() << "\"}\n"
                          << "{\"frame\": 5, \"key\": \"escape\"}\n";
    const std::string common = "--headless --frames 10 --data-dir " + (dir.path / "data").string() + " --script " +
                               script.string();
    ASSERT_EQ(RunStillcut(common), 0);
    const std::string first = Read(dir.path / "a.json");
    ASSERT_EQ(RunStillcut(common), 0);
    EXPECT_EQ(first, Read(dir.path / "a.json"));
    const auto dump = nlohmann::json::parse(first);
    EXPECT_EQ(dump["frame"], 5);
    EXPECT_NEAR(dump["time"]["time"].get<double>(), 5.0 / 30, 1e-4);
    ASSERT_FALSE(dump["scenes"][0]["entities"].empty());
    EXPECT_TRUE(dump["scenes"][0]["entities"][0]["components"][0]["fields"].is_object());
    EXPECT_TRUE(dump.contains("persistent"));
    EXPECT_TRUE(dump.contains("prefs"));
}

TEST(RunnerRun, BadInputExitsWithCodeTwoBeforeRunning) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string scriptText;  // empty: no script
        std::string args;
    };
    const std::vector<Case> cases = {
        {"unknown option", "", "--frobnicate"},
        {"bad dt", "", "--dt -1"},
        {"bad frames", "", "--frames many"},
        {"unreadable script", "", "--script " + (dir.path / "absent.jsonl").string()},
        {"unknown command", "{\"frame\": 1, \"teleport\": [0, 0]}\n", ""},
        {"not json", "{frame: 1}\n", ""},
        {"two commands", "{\"frame\": 1, \"quit\": true, \"key\": \"a\"}\n", ""},
        {"negative frame", "{\"frame\": -1, \"quit\": true}\n", ""},
        {"channel settings not an object", "{\"frame\": 1, \"channel\": \"auto\"}\n", ""},
        {"bad channel setting in a script", "{\"frame\": 1, \"channel\": {\"videoMode\": \"fast\"}}\n", ""},
        {"unreadable channel settings", "", "--channel-settings " + (dir.path / "absent.json").string()},
        {"bad channel settings file", "", "--channel-settings " + (dir.path / "bad-channel.json").string()},
        {"no such assets folder", "", "--assets " + (dir.path / "no-assets").string()},
    };
    std::ofstream(dir.path / "bad-channel.json") << R"({"ready": {"home_mfzs": "yes"}})";
    for (const Case& c : cases) {
        std::string args = "--headless --frames 3 --data-dir " + (dir.path / "data").string() + " " + c.args;
        const fs::path dumpFile = dir.path / "never.json";
        if (!c.scriptText.empty()) {
            const fs::path script = dir.path / "bad.jsonl";
            // A dump line before the bad one must not be half-applied.
            std::ofstream(script) << "{\"frame\": 0, \"dump\": \"" << dumpFile.string() << "\"}\n" << c.scriptText;
            args += " --script " + script.string();
        }
        EXPECT_EQ(RunStillcut(args), 2) << c.name;
        EXPECT_FALSE(fs::exists(dumpFile)) << c.name;
    }
}

TEST(RunnerRun, HelpListsEveryOption) {
    const std::string usage = UsageText();
    for (const char* opt : {"--headless", "--dt", "--frames", "--data-dir", "--script", "--log", "--seed",
                            "--channel", "--channel-settings", "--assets", "--pref", "--help"})
        EXPECT_NE(usage.find(opt), std::string::npos) << opt;
    EXPECT_EQ(RunStillcut("--help"), 0);
}

TEST(RunnerTest, OptionsParseValuesAndDefaults) {
    const char* argv[] = {"stillcut", "--headless", "--dt", "0.02", "--seed", "7", "--pref", "money=4.5",
                          "--pref", "name=a=b", "--channel", "vivo", "--channel-settings", "ads.json",
                          "--assets", "fixtures"};
    // The count must match the 16 entries of argv, program name included; change both together.
    ParseResult r = ParseOptions(16, argv);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_FLOAT_EQ(r.options.dt, 0.02f);
    EXPECT_EQ(*r.options.seed, 7u);
    // A preference is split at its first equals sign only, so the value may contain more of them.
    // Repeated --pref options add up in the order given.
    EXPECT_EQ(r.options.prefs[1], (std::pair<std::string, std::string>{"name", "a=b"}));
    EXPECT_EQ(r.options.channel, "vivo");
    EXPECT_EQ(r.options.channelSettings, "ads.json");
    EXPECT_EQ(r.options.assetsDir, "fixtures");
    // No --data-dir was passed, so this must come from a default.
    EXPECT_FALSE(r.options.dataDir.empty());
}

// Lines are sorted by frame, and those of the same frame keep their order in the file. The frames
// 9, 2, 2, 4 come out as 2, 2, 4, 9, with pointer still before joystick.
TEST(RunnerTest, ScriptLinesKeepFileOrderWithinAFrame) {
    Script s;
    const std::string err = Script::Parse(
        "{\"frame\": 9, \"quit\": true}\n\n"
        "{\"frame\": 2, \"pointer\": \"down\", \"at\": [360, 900]}\n"
        "{\"frame\": 2, \"joystick\": null}\n"
        "{\"frame\": 4, \"channel\": {\"videoMode\": \"auto\", \"ready\": {\"home_mfzs\": false}}}\n",
        "test", s);
    ASSERT_TRUE(err.empty()) << err;
    // The blank line in the text is skipped, not counted or refused.
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.lines[0].kind, ScriptLine::Kind::Pointer);
    EXPECT_EQ(s.lines[0].at, vec2(360, 900));
    EXPECT_EQ(s.lines[1].kind, ScriptLine::Kind::Joystick);
    // A null joystick is a valid command that carries no value, as opposed to a position of 0, 0.
    EXPECT_FALSE(s.lines[1].joystick.has_value());
    EXPECT_EQ(s.lines[2].kind, ScriptLine::Kind::Channel);
    EXPECT_EQ(s.lines[2].settings["ready"]["home_mfzs"], false);
    EXPECT_EQ(s.lines[3].frame, 9);
}

}  // namespace
}  // namespace engine
