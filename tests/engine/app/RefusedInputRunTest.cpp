// The real program given input it cannot honour: one clear error line and the documented exit
// code, never a crash (exit 134 or 139) and never a run that silently does something else.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/RunSupport.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using Outcome = game::testing::RunOutcome;

Outcome Stillcut(const std::string& args, const fs::path& errFile) {
    return game::testing::RunStillcutCapturing(args, errFile);
}

// Builds valid JSON of any depth without recursion: Nested(2) is {"a":{"a":1}}.
std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"a\":";
    s += "1";
    for (int i = 0; i < depth; ++i) s += "}";
    return s;
}

class RefusedInputRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("stillcut-refused-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // A directory with a script's name, for the case where the path exists but is not a
        // regular file.
        fs::create_directories(dir / "folder.jsonl");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the program reads it.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    fs::path dir;
};

TEST_F(RefusedInputRun, EachBadInputIsOneErrorLineAndItsExitCode) {
    struct Case {
        const char* name;
        std::string args;
        // A part of the message to look for in stderr, not the whole line.
        const char* error;
        int code;
    };
    const std::string script = (dir / "s.jsonl").string();
    // A game scene whose root is named with a number: the scene cannot be built.
    Write("assets/ProjectSettings.json", R"({"layers": {"0": "Default", "5": "UI"}, "scenes": ["Scenes/Bad"]})");
    Write("assets/Scenes/Bad.json", R"({"name": "Bad", "entities": [{"name": 7}]})");
    Write("deep/ProjectSettings.json", R"({"scenes": ["Scenes/Deep"]})");
    std::string deep = R"({"name": "Deep", "entities": [)";
    // Each step opens an object and an array, so 16000 entities are 32000 levels of JSON, far over
    // the limit of 200.
    for (int i = 0; i < 16000; ++i) deep += R"({"name": "C", "children": [)";
    for (int i = 0; i < 16000; ++i) deep += "]}";
    Write("deep/Scenes/Deep.json", deep + "]}");
    // Code 2 stands for a bad option, script or channel settings file, and code 1 for a scene that
    // cannot be loaded. 1e400 is valid JSON syntax but exceeds the largest double, about 1.8e308,
    // so it must be refused instead of turning into infinity.
    const Case cases[] = {
        {"script is a folder", "--script " + (dir / "folder.jsonl").string(), "not a regular file", 2},
        {"frame length too small", "--dt 1e-300", "--dt must be a number of seconds from 0.001 to 10", 2},
        {"frame length too large", "--dt 11", "--dt must be a number of seconds from 0.001 to 10", 2},
        {"frame length not a number", "--dt fast", "--dt must be a number of seconds", 2},
        {"unknown key name", "--script " + Write("k.jsonl", R"({"frame": 1, "key": "F99"})" "\n").string(),
         "line 1: unknown key \"F99\"", 2},
        {"overflowing number in a script", "--script " + Write("o.jsonl", R"({"frame": 1, "joystick": [1e400, 0]})" "\n").string(),
         "line 1: not JSON (a number too large", 2},
        {"channel nested 100000 deep",
         "--script " + Write("n.jsonl", "{\"frame\": 1, \"channel\": " + Nested(100000) + "}\n").string(),
         "line 1: not JSON (nested deeper than 200 levels", 2},
        {"overflowing number in channel settings",
         "--channel-settings " + Write("c.json", R"({"rewardResult": 1e400})").string(), "a number too large", 2},
        {"scene entity named with a number", "--assets " + (dir / "assets").string(),
         "Scenes/Bad.json: Entity: \"name\" must be a text", 1},
        {"scene nested 16000 deep", "--assets " + (dir / "deep").string(), "nested deeper than 200 levels", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // If an input were wrongly accepted, the run would still end after 3 frames and fail on
        // its exit code instead of hanging.
        const Outcome r = Stillcut("--headless --frames 3 --data-dir " + (dir / "data").string() + " " + c.args,
                               dir / "err.txt");
        // The message is cut to 400 characters, since an error could quote a very long input.
        EXPECT_EQ(r.code, c.code) << r.err.substr(0, 400);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err.substr(0, 400);
        // The C++ runtime prints this when an exception is not caught, so even a run with the
        // right message must not end that way.
        EXPECT_EQ(r.err.find("terminate called"), std::string::npos);
    }
}

}  // namespace
}  // namespace engine
