// A headless run of a small menu scene driven by a script: pointer lines and click lines reach
// the canvas through the same path as a window's input, and the dump shows what they did.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

const nlohmann::json* FindEntity(const nlohmann::json& list, const std::string& name) {
    for (const auto& e : list) {
        if (e["name"] == name) return &e;
        if (const auto* found = FindEntity(e["children"], name)) return found;
    }
    return nullptr;
}

const nlohmann::json& FieldsOf(const nlohmann::json& entity, const std::string& type) {
    for (const auto& c : entity["components"])
        if (c["type"] == type) return c["fields"];
    static const nlohmann::json none;
    return none;
}

TEST(ScriptedUiRunTest, PointerAndClickLinesDriveTheCanvas) {
    ResetInput();
    const auto dir = std::filesystem::temp_directory_path() / ("stillcut-ui-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string dumpPath = (dir / "dump.json").string();
    {
        std::ofstream script(dir / "script.jsonl");
        script << R"({"frame": 1, "pointer": "down", "at": [100, 100]})" << '\n'
               << R"({"frame": 1, "pointer": "up", "at": [100, 100]})" << '\n'
               << R"({"frame": 2, "click": "Canvas/Music"})" << '\n'
               << R"({"frame": 3, "pointer": "down", "at": [400, 300]})" << '\n'
               << R"({"frame": 4, "pointer": "move", "at": [460, 380]})" << '\n'
               << R"({"frame": 5, "dump": ")" << dumpPath << "\"}\n"
               << R"({"frame": 6, "quit": true})" << '\n';
    }
    Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/ui-run");
    Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.scriptPath = (dir / "script.jsonl").string();
    LogCapture cap;
    const int code = App(o).Run();
    Resources::SetAssetsDir(STILLCUT_ASSETS_DIR);
    ResetInput();
    ASSERT_EQ(code, 0);
    // The fixture holds only what the canvas needs; other services may report their missing
    // settings, but nothing about the scene or its input may go wrong.
    for (const LogLine& l : cap.lines) {
        if (l.level != LogLevel::Error) continue;
        for (const char* word : {"click", "Canvas", "Menu", "Toggle", "Joystick", "RectTransform", "Image", "script"})
            EXPECT_EQ(l.text.find(word), std::string::npos) << l.text;
    }

    std::ifstream in(dumpPath);
    ASSERT_TRUE(in) << dumpPath;
    const nlohmann::json dump = nlohmann::json::parse(in);
    const auto& entities = dump["scenes"][0]["entities"];
    const auto* sound = FindEntity(entities, "Sound");
    const auto* music = FindEntity(entities, "Music");
    const auto* handle = FindEntity(entities, "Handle");
    ASSERT_TRUE(sound && music && handle);
    EXPECT_EQ(FieldsOf(*sound, "Toggle")["isOn"], false) << "tapped by pointer lines";
    EXPECT_EQ(FieldsOf(*music, "Toggle")["isOn"], false) << "clicked by path";
    // The thumb is still down, 60 right and 80 up of where it landed: full deflection (0.6, 0.8).
    EXPECT_EQ(FieldsOf(*handle, "RectTransform")["anchoredPosition"], nlohmann::json::parse("[60, 80]"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::test
