#pragma once
// The desktop window host of the app: an SDL2 window with its GL renderer, SDL input copied into
// the engine's input state, and frame pacing. It registers itself as the app's window host from
// a static initialiser (which only stores a factory: nothing touches SDL until Open), so every
// program linking the desktop library opens a window unless run with --headless.

#include <memory>
#include <string>
#include <vector>

#include "engine/input/RawInput.h"
#include "engine/platform/WindowHost.h"
#include "engine/platform/desktop/DesktopWindow.h"
#include "engine/platform/desktop/FramePacer.h"
#include "engine/platform/desktop/SdlAudioBackend.h"
#include "engine/platform/desktop/SdlInput.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureLibrary.h"

namespace engine {

class DesktopHost : public WindowHost {
public:
    // Frame rate held when the game asks for none (-1: as fast as the platform goes); there is
    // no vertical sync to hold it otherwise.
    static constexpr int kDefaultFrameRate = 60;
    // A longer pause (a dragged window, a debugger) counts as this much game time.
    static constexpr float kLongestFrame = 1.0f / 3.0f;

    explicit DesktopHost(WindowOptions options = {});
    ~DesktopHost() override;

    bool Open() override;
    bool PollEvents() override;
    void Present(World& world) override;
    // The last presented frame drawn again at the reference canvas size (720 x 1280), whatever
    // the window's size or pixel density, so screenshots compare across machines.
    bool Screenshot(const std::string& pngPath) override;
    float PaceFrame(int targetFrameRate) override;
    bool FrameDue(int targetFrameRate) override;

    DesktopWindow& Window() { return window; }
    const DrawList& LastFrame() const { return list; }
    const RenderStats& Stats() const;
    // The renderer while the window is open (null before Open or after a failed one).
    engine::Renderer* GetRenderer() { return renderer.get(); }

private:
    void SetHeld(const std::string& key, bool held);

    WindowOptions options;
    DesktopWindow window;
    // Declared after the window: destroyed first, while the GL context still exists.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<TextureLibrary> textures;
    std::unique_ptr<RenderTarget> capture;
    std::unique_ptr<SdlInput> sdl;
    std::unique_ptr<SdlAudioBackend> audio;
    RawInput raw;
    FramePacer pacer;
    int pacedRate = 0;
    SceneRenderer scene;
    DrawList list;
    std::vector<std::string> heldKeys;
    bool focused = true;
    bool presented = false;
};

}  // namespace engine
