#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, portrait 720 x 1280 by default,
// resizable and high-DPI aware. Whatever its shape, the game draws into the letterboxed portrait
// viewport it reports. Opening fails cleanly (false and an error line) when there is no display.

#include <glm/glm.hpp>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Viewport.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    int width = 720;
    int height = 1280;
    std::string title = "Stillcut";
    bool resizable = true;
    bool hidden = false;
    // Shrinks the window, keeping its shape, when the screen is too small to hold it.
    bool fitToDisplay = true;
    bool vsync = false;  // frames are paced by FramePacer instead
    // Without a display SDL falls back to drawing offscreen. That is refused unless asked for
    // here (or by SDL_VIDEODRIVER=offscreen): a player would otherwise get a game nobody sees.
    bool allowOffscreen = false;
};

class DesktopWindow {
public:
    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool Open(const WindowOptions& options = {});
    void Close();
    bool IsOpen() const { return window != nullptr; }

    glm::ivec2 WindowSize() const;    // window coordinates, as mouse events report them
    glm::ivec2 DrawableSize() const;  // pixels (larger than WindowSize on high-DPI screens)
    Viewport CanvasViewport() const { return Viewport::Letterbox(DrawableSize()); }
    FrameTarget Target() const { return {0, DrawableSize(), CanvasViewport()}; }
    // A point in window coordinates to reference-canvas pixels (origin bottom-left).
    glm::vec2 ToCanvas(glm::vec2 windowPoint) const;

    void SetSize(int width, int height);
    void Present();
    SDL_Window* Handle() const { return window; }
    const std::string& GlVersion() const { return glVersion; }

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    bool videoStarted = false;
    std::string glVersion;
};

}  // namespace engine
