// The desktop window host: window input reaching the engine's input state, a presented world
// written as a screenshot at the reference size, and the real stillcut program opening its
// window (or saying clearly that it cannot).

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/platform/desktop/DesktopHost.h"
#include "engine/render/PngFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/render/RenderTestSupport.h"

namespace stillcut_test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("stillcut-host-test-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

engine::WindowOptions SmallHiddenWindow() {
    engine::WindowOptions o;
    o.width = 360;  // half the reference size
    o.height = 640;
    o.hidden = true;
    o.fitToDisplay = false;
    return o;
}

class DesktopHostTest : public ::testing::Test {
protected:
    std::optional<engine::DesktopHost> host;

    void SetUp() override {
        engine::Input::Reset();
        host.emplace(SmallHiddenWindow());
        if (!host->Open()) {
            host.reset();
            GTEST_SKIP() << "no display: run under xvfb-run";
        }
        PinGraphicsDrivers();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        host.reset();
        engine::Input::Reset();
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        Push(e);
    }
    // One frame as the app runs it: poll, (the world's frame), end of frame.
    bool Poll() {
        engine::Input::EndFrame();
        return host->PollEvents();
    }
};

TEST_F(DesktopHostTest, WindowInputReachesTheEngineInput) {
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 180;
    press.button.y = 320;
    Push(press);
    Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "码");
    Push(text);
    ASSERT_TRUE(Poll());

    ASSERT_EQ(engine::Input::PointerEvents().size(), 1u);
    const engine::PointerEvent& e = engine::Input::PointerEvents()[0];
    EXPECT_EQ(e.phase, engine::PointerPhase::Down);
    EXPECT_EQ(e.pointerId, 0);
    EXPECT_NEAR(e.position.x, 360, 0.5f);  // the window's middle is the canvas middle
    EXPECT_NEAR(e.position.y, 640, 0.5f);
    EXPECT_TRUE(engine::Input::GetKeyDown("escape"));
    EXPECT_TRUE(engine::Input::GetKey("a"));
    EXPECT_EQ(engine::TextInput::Take(), "码");

    // Held keys stay held across frames until released; presses last one frame.
    ASSERT_TRUE(Poll());
    EXPECT_FALSE(engine::Input::GetKeyDown("escape"));
    EXPECT_TRUE(engine::Input::GetKey("a"));
    Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    ASSERT_TRUE(Poll());
    EXPECT_FALSE(engine::Input::GetKey("a"));

    // Losing focus lets go of what is held: the joystick must not stay pushed.
    Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT);
    ASSERT_TRUE(Poll());
    EXPECT_TRUE(engine::Input::GetKey("left"));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    ASSERT_TRUE(Poll());
    EXPECT_FALSE(engine::Input::GetKey("left"));

    // The engine clipboard is the system's while the window is open.
    engine::Clipboard::SetText("兑换码 STILL-7");
    char* system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "兑换码 STILL-7");
    SDL_free(system);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(close);
    EXPECT_FALSE(Poll());
}

TEST_F(DesktopHostTest, ScreenshotIsTheLastFrameAtReferenceSize) {
    TempDir dir;
    const std::string path = (dir.path / "shot.png").string();
    EXPECT_FALSE(host->Screenshot(path));  // nothing presented yet: an error, no file
    EXPECT_FALSE(fs::exists(path));

    engine::World world;
    engine::Entity* cam = world.CreateEntity("Camera");
    cam->AddComponent<engine::Camera>()->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    engine::Entity* canvas = world.CreateEntity("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Entity* box = world.CreateEntity("Box", canvas);
    auto* rt = box->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {360, 640};  // the lower-left quarter
    box->AddComponent<engine::Image>()->color = {1, 1, 0, 1};
    world.Frame(1.0f / 30.0f);
    host->Present(world);
    ASSERT_TRUE(host->Screenshot(path));

    const std::optional<engine::Bitmap> shot = engine::PngFile::Read(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 720);  // the window is half that size
    EXPECT_EQ(shot->height, 1280);
    EXPECT_TRUE(Near(CanvasPixel(*shot, 100, 100), {1, 1, 0, 1}));
    EXPECT_TRUE(Near(CanvasPixel(*shot, 600, 1200), {0.2f, 0.4f, 0.6f, 1}));
    EXPECT_TRUE(Near(CanvasPixel(*shot, 600, 100), {0.2f, 0.4f, 0.6f, 1}));
}

TEST(DesktopHostFrameTest, PacesToTheGameRateAndCapsLongFrames) {
    engine::DesktopHost host(SmallHiddenWindow());      // pacing needs no open window
    EXPECT_FLOAT_EQ(host.PaceFrame(30), 1.0f / 30.0f);  // the first frame has nothing to measure
    const float dt = host.PaceFrame(30);
    EXPECT_GE(dt, 1.0f / 30.0f - 0.002f);
    EXPECT_LE(dt, engine::DesktopHost::kLongestFrame);
    // No rate asked for: the desktop default.
    EXPECT_FLOAT_EQ(host.PaceFrame(-1), 1.0f / float(engine::DesktopHost::kDefaultFrameRate));
}

// The program as a player starts it.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};
ProgramRun RunStillcut(const std::string& prefix, const std::string& args) {
    // Mesa and X keep allocations for the life of the process; leaks are checked in-process.
    const std::string cmd = prefix + " ASAN_OPTIONS=detect_leaks=0 " + STILLCUT_BINARY + " " + args + " 2>&1";
    ProgramRun r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(StillcutWindowTest, PlayOpensTheStartupSceneAndWritesTheScreenshot) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run";
    TempDir dir;
    const fs::path shot = dir.path / "frame2.png";
    const std::string data = " --data-dir " + (dir.path / "data").string();
    const ProgramRun r =
        RunStillcut("env", "--frames 3 --pref windowRun=7 --screenshot 2:" + shot.string() + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    const std::optional<engine::Bitmap> image = engine::PngFile::Read(shot.string());
    ASSERT_TRUE(image) << r.output;
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 1280);
    const glm::u8vec4 first = image->At(0, 0);
    int differing = 0;
    for (int y = 0; y < image->height; y += 4)
        for (int x = 0; x < image->width; x += 4) differing += image->At(x, y) != first;
    EXPECT_GT(differing, 1000) << "the start-up scene shows more than one colour";

    // The window run saved the preference store on its way out: a later run reads the value.
    const fs::path script = dir.path / "dump.jsonl", dump = dir.path / "dump.json";
    std::ofstream(script) << "{\"frame\": 0, \"dump\": \"" << dump.string() << "\"}\n";
    ASSERT_EQ(RunStillcut("env", "--headless --frames 1 --script " + script.string() + data).exitCode, 0);
    std::ifstream in(dump);
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["prefs"]["windowRun"], 7);
}

TEST(StillcutWindowTest, WithoutADisplayItSaysToRunHeadless) {
    TempDir dir;
    const ProgramRun r = RunStillcut("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                     "--frames 3 --data-dir " + (dir.path / "data").string());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace stillcut_test
