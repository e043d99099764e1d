// The stillcut program itself, headless, on a small menu scene: pointer lines tap a toggle and
// hold the floating joystick, joystick lines deflect it outright and win over the finger, and
// the dumps written along the way show each step.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Depth-first search that tests an entity before its children, so with duplicate names the first
// in dump order wins. The result points into the list passed in and is valid only while that JSON
// lives; null means no match at any depth.
const json* FindEntity(const json& list, const std::string& name) {
    for (const auto& e : list) {
        if (e["name"] == name) return &e;
        if (const auto* found = FindEntity(e["children"], name)) return found;
    }
    return nullptr;
}

// Looks only in the dump's first scene and returns a copy. A missing entity or component comes
// back as a descriptive string, which equals none of the expected values, so the failed comparison
// prints the reason.
json FieldOf(const json& dump, const std::string& entity, const std::string& type, const std::string& field) {
    const json* e = FindEntity(dump["scenes"][0]["entities"], entity);
    if (!e) return "<no entity " + entity + ">";
    for (const auto& c : (*e)["components"])
        if (c["type"] == type) return c["fields"][field];
    return "<no " + type + " on " + entity + ">";
}

TEST(HeadlessBinaryRun, PointerAndJoystickLinesDriveTheMenuAndTheStick) {
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("stillcut-binary-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto dump = [&](int n) { return (dir / ("dump" + std::to_string(n) + ".json")).string(); };
    {
        // The enclosing block closes the stream, so the whole script is on disk before the program
        // starts.
        std::ofstream script(dir / "script.jsonl");
        // Dump 2 shares frame 6 with the joystick line after it, yet is expected to show the
        // finger's deflection; dump 3, a frame later, shows the joystick's.
        script << R"({"frame": 1, "pointer": "down", "at": [100, 100]})" << '\n'
               << R"({"frame": 1, "pointer": "up", "at": [100, 100]})" << '\n'
               << R"({"frame": 2, "joystick": [0.5, 0]})" << '\n'
               << R"({"frame": 3, "dump": ")" << dump(1) << "\"}\n"
               << R"({"frame": 4, "joystick": null})" << '\n'
               << R"({"frame": 4, "pointer": "down", "at": [400, 300]})" << '\n'
               << R"({"frame": 5, "pointer": "move", "at": [460, 380]})" << '\n'
               << R"({"frame": 6, "dump": ")" << dump(2) << "\"}\n"
               << R"({"frame": 6, "joystick": [0, -0.5]})" << '\n'
               << R"({"frame": 7, "dump": ")" << dump(3) << "\"}\n"
               << R"({"frame": 8, "joystick": null})" << '\n'
               << R"({"frame": 8, "pointer": "up", "at": [460, 380]})" << '\n'
               << R"({"frame": 9, "dump": ")" << dump(4) << "\"}\n"
               << R"({"frame": 10, "quit": true})" << '\n';
    }
    const fs::path log = dir / "run.log";
    const std::string cmd = std::string(STILLCUT_BINARY) + " --headless --assets " + STILLCUT_FIXTURES_DIR +
                            "/ui-run --data-dir " + (dir / "data").string() + " --script " +
                            (dir / "script.jsonl").string() + " --log " + log.string() + " >/dev/null 2>&1";
    // The result is a wait status, not an exit code, so normal exit is checked before the code is
    // extracted.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The fixture holds only the scene: services may report their missing settings files, but
    // nothing about the scene or its input may go wrong.
    std::ifstream logIn(log);
    for (std::string line; std::getline(logIn, line);) {
        // Searching backwards from position 0 can match only at the start, so this keeps lines
        // beginning with the error tag.
        if (line.rfind("[error]", 0) != 0) continue;
        for (const char* word : {"click", "Canvas", "Menu", "Toggle", "Joystick", "RectTransform", "script"})
            EXPECT_EQ(line.find(word), std::string::npos) << line;
    }

    struct Step {
        int dump;
        const char* what;
        json handle;
    };
    // The finger moves from (400, 300) to (460, 380), an offset of (60, 80) with length 100. Full
    // deflection is thus 100 units, and a joystick value of 0.5 puts the handle at 50.
    const Step steps[] = {
        {1, "joystick line", json::parse("[50, 0]")},
        {2, "finger 60 right and 80 up: full deflection", json::parse("[60, 80]")},
        {3, "joystick line over the held finger", json::parse("[0, -50]")},
        {4, "everything lifted", json::parse("[0, 0]")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        std::ifstream in(dump(s.dump));
        ASSERT_TRUE(in) << dump(s.dump);
        const json d = json::parse(in);
        EXPECT_EQ(FieldOf(d, "Handle", "RectTransform", "anchoredPosition"), s.handle);
        EXPECT_EQ(FieldOf(d, "Sound", "Toggle", "isOn"), false) << "tapped off by the pointer lines";
        EXPECT_EQ(FieldOf(d, "Music", "Toggle", "isOn"), true) << "never touched";
    }
    // Reached only if no ASSERT failed; a fatal failure returns earlier and leaves the script, log
    // and dumps on disk.
    fs::remove_all(dir);
}

}  // namespace
