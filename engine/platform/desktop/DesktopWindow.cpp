/*
 * Opens one SDL window with an OpenGL context and reports its size in the units callers need. Open
 * works in a fixed order: hints, video start, driver check, size, context attributes, window,
 * context. A failure after SDL has started goes through Close, which undoes whatever was reached.
 * The handles and the video flag record that progress, so on a closed window the size queries
 * return zero, and SetSize and Present do nothing.
 */
#include "engine/platform/desktop/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/ui/Canvas.h"

namespace engine {

DesktopWindow::~DesktopWindow() {
    Close();
}

bool DesktopWindow::Open(const WindowOptions& options) {
    Close();
    // The DPI awareness is chosen while SDL's video system starts, so this hint must come before
    // SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Touch presses are reported once, as touches, not a second time as a synthetic mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Cannot open the window: no display available (SDL: ") + SDL_GetError() + ")");
        return false;
    }
    videoStarted = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER unset, a fallback to offscreen is refused; with it set to offscreen,
    // driver equals requested and opening goes on.
    if ((driver == "offscreen" || driver == "dummy") && !options.allowOffscreen &&
        !(requested && driver == requested)) {
        Log::Error("Cannot open the window: no display available (SDL found only its " + driver + " driver)");
        Close();
        return false;
    }

    int width = std::max(1, options.width), height = std::max(1, options.height);
    SDL_Rect usable;
    if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Capped at 1, so the window is never enlarged. On a usable area of 1920 x 1040 the
        // default 720 x 1280 gives 1040 / 1280 = 0.8125, hence 585 x 1040.
        const float fit = std::min({1.0f, float(usable.w) / float(width), float(usable.h) / float(height)});
        if (fit < 1.0f) {
            width = std::max(1, int(std::floor(float(width) * fit)));
            height = std::max(1, int(std::floor(float(height) * fit)));
        }
    }

#ifdef __EMSCRIPTEN__
    // The browser's WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
    if (!window) {
        Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
        Close();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        Log::Error(std::string("Cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    // Acts on the current context, so it follows SDL_GL_MakeCurrent. A failure is logged only when
    // sync was asked for.
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        Log::Warning(std::string("Vertical sync is not available: ") + SDL_GetError());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glVersion = version ? version : "";
    Log::Info("OpenGL " + glVersion + " on " + (renderer ? renderer : "unknown renderer") + ", SDL video driver " +
              driver);
    return true;
}

// Goes from the context to the window to SDL itself, since each needs the next one alive. Clearing
// the handles and the flag makes a second call, such as the destructor's after an explicit Close,
// do nothing.
void DesktopWindow::Close() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
}

glm::ivec2 DesktopWindow::WindowSize() const {
    glm::ivec2 s{0};
    if (window) SDL_GetWindowSize(window, &s.x, &s.y);
    return s;
}

glm::ivec2 DesktopWindow::DrawableSize() const {
    glm::ivec2 s{0};
    if (window) SDL_GL_GetDrawableSize(window, &s.x, &s.y);
    return s;
}

// Takes window coordinates, not drawable pixels: in a 1000 x 1280 window the middle, (500, 640),
// becomes (360, 640) on the 720 x 1280 canvas.
glm::vec2 DesktopWindow::ToCanvas(glm::vec2 windowPoint) const {
    // The letterbox has the same proportions in window coordinates as in drawable pixels, so
    // high-DPI scaling needs no conversion here.
    return Canvas::Fit(glm::vec2(WindowSize())).WindowToCanvas(windowPoint);
}

void DesktopWindow::SetSize(int width, int height) {
    if (window) SDL_SetWindowSize(window, std::max(1, width), std::max(1, height));
}

void DesktopWindow::Present() {
    if (window) SDL_GL_SwapWindow(window);
}

}  // namespace engine
