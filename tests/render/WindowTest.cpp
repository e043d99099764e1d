// The real window: letterboxing of a non-portrait window, a screenshot of the back buffer
// written as PNG, and a clean refusal when there is no display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/desktop/FramePacer.h"
#include "engine/render/PngFile.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using stillcut_test::CanvasPixel;
using stillcut_test::Near;

// Sets or clears an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : key(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvOverride() {
        if (previous)
            setenv(key.c_str(), previous->c_str(), 1);
        else
            unsetenv(key.c_str());
    }

private:
    std::string key;
    std::optional<std::string> previous;
};

TEST(DesktopWindowTest, NoDisplayIsAnErrorLineNotACrash) {
    // Asked for X11 without a server, and left to choose (SDL then only has its offscreen driver).
    for (const char* driver : {"x11", static_cast<const char*>(nullptr)}) {
        engine::LogCapture cap;
        EnvOverride display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
            videoDriver("SDL_VIDEODRIVER", driver);
        engine::DesktopWindow window;
        EXPECT_FALSE(window.Open()) << (driver ? driver : "default");
        EXPECT_FALSE(window.IsOpen());
        window.Present();  // harmless on a window that never opened
        EXPECT_TRUE(cap.ContainsError("no display")) << (driver ? driver : "default");
    }
}

TEST(DesktopWindowTest, SquareWindowIsLetterboxedAndScreenshotsToPng) {
    engine::DesktopWindow window;
    engine::WindowOptions options;
    options.width = 800;
    options.height = 800;
    options.fitToDisplay = false;
    if (!window.Open(options)) GTEST_SKIP() << "no display: run under xvfb-run";
    stillcut_test::PinGraphicsDrivers();
    const glm::ivec2 drawable = window.DrawableSize();
    ASSERT_GT(drawable.x, 0);
    const engine::Viewport canvas = window.CanvasViewport();
    EXPECT_EQ(canvas.height, drawable.y);
    EXPECT_GT(canvas.x, 0);  // bars at the sides
    // The window's middle is the canvas middle, its left edge is in the bar.
    const glm::vec2 mid = window.ToCanvas(glm::vec2(window.WindowSize()) * 0.5f);
    EXPECT_NEAR(mid.x, 360.0f, 2.0f);
    EXPECT_NEAR(mid.y, 640.0f, 2.0f);
    EXPECT_LT(window.ToCanvas({1, 1}).x, 0.0f);

    engine::Renderer renderer;
    ASSERT_TRUE(renderer.Initialise());
    stillcut_test::CubeMesh cube;
    engine::DrawList list;
    list.camera = stillcut_test::FrontCamera();
    list.camera.clearColour = {0.2f, 0.4f, 0.6f, 1};
    engine::MeshDraw d;
    d.geometry = cube.Geometry();
    d.material.colour = {1, 0.5f, 0, 1};
    d.material.lit = false;
    list.AddMesh(d);
    renderer.Render(list, window.Target());

    const engine::Bitmap whole = engine::ReadPixels(0, {0, 0, drawable.x, drawable.y, 1.0f});
    EXPECT_TRUE(Near(whole.At(2, drawable.y / 2), {0, 0, 0, 1}, 0));               // left bar
    EXPECT_TRUE(Near(whole.At(drawable.x - 3, drawable.y / 2), {0, 0, 0, 1}, 0));  // right bar
    EXPECT_TRUE(Near(whole.At(canvas.x + 3, 3), list.camera.clearColour));
    const engine::Bitmap shot = engine::ReadPixels(0, canvas);
    EXPECT_EQ(shot.width, canvas.width);
    EXPECT_TRUE(Near(shot.At(shot.width / 2, shot.height / 2), d.material.colour));
    window.Present();

    const std::string path = (std::filesystem::temp_directory_path() / "stillcut_window_shot.png").string();
    ASSERT_TRUE(engine::PngFile::Write(path, shot));
    const std::optional<engine::Bitmap> back = engine::PngFile::Read(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rgba, shot.rgba);
    std::filesystem::remove(path);
    renderer.Shutdown();
}

TEST(FramePacerTest, NeverRunsFasterThanTheTarget) {
    engine::FramePacer pacer(50.0);
    const auto start = engine::FramePacer::Clock::now();
    EXPECT_EQ(pacer.Wait(), 0.0);  // the first call only starts the schedule
    // The schedule is fixed, so one frame may come early after a late one; over several frames
    // the pace is never faster than the target.
    double total = 0;
    for (int i = 0; i < 4; ++i) total += pacer.Wait();
    EXPECT_GE(std::chrono::duration<double>(engine::FramePacer::Clock::now() - start).count(), 0.079);
    EXPECT_GE(total, 0.079);
}

TEST(FramePacerTest, DueBeforeStartingWithoutLimitAndNotRightAfterAFrame) {
    engine::FramePacer slow(1.0);
    EXPECT_TRUE(slow.Due());  // nothing to wait for before the first frame
    slow.Wait();
    // A whole second until the next frame: not due within its last quarter yet.
    EXPECT_FALSE(slow.Due());
    slow.SetTargetFps(0.0);
    EXPECT_TRUE(slow.Due());  // no limit
    engine::FramePacer restarted(1.0);
    restarted.Wait();
    restarted.SetTargetFps(2.0);  // a new rate starts its schedule again
    EXPECT_TRUE(restarted.Due());
}

}  // namespace
