#include "engine/platform/desktop/DesktopHost.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/platform/desktop/SdlClipboard.h"
#include "engine/render/PngFile.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
const bool kRegistered = [] {
    SetWindowHostFactory([] { return std::make_unique<DesktopHost>(); });
    return true;
}();
}  // namespace

DesktopHost::DesktopHost(WindowOptions windowOptions) : options(std::move(windowOptions)) {}

// The engine's global clipboard and audio hooks are unhooked before the objects behind them go. GL
// resources must be freed while their context exists, so the window closes last.
DesktopHost::~DesktopHost() {
    if (sdl) Clipboard::SetBackend(nullptr);  // SDL's clipboard goes with its video subsystem
    // Another backend may have been installed since, and that one is left in place.
    if (audio && AudioBackend::Current() == audio.get()) AudioBackend::Install(nullptr);
    audio.reset();
    sdl.reset();
    capture.reset();
    textures.reset();
    if (renderer) renderer->Shutdown();
    renderer.reset();
    window.Close();
}

// Without a window or a renderer this returns false with the window closed again, so PollEvents,
// Present and Screenshot see null members and give up early.
bool DesktopHost::Open() {
    if (!window.Open(options)) return false;
    renderer = std::make_unique<Renderer>();
    if (!renderer->Initialise()) {
        renderer.reset();
        window.Close();
        return false;
    }
    textures = std::make_unique<TextureLibrary>(*renderer);
    sdl = std::make_unique<SdlInput>(window);
    Clipboard::SetBackend(std::make_unique<SdlClipboard>());
    // Sound is welcome, not required: without a device the game plays on silently.
    audio = std::make_unique<SdlAudioBackend>();
    // Only a raw pointer is installed; this host keeps ownership, which is why the destructor
    // uninstalls it before the reset.
    if (audio->Open())
        AudioBackend::Install(audio.get());
    else
        audio.reset();
    return true;
}

void DesktopHost::SetHeld(const std::string& key, bool held) {
    Input::SetKeyHeld(key, held);
    // Erasing before adding keeps each key in the list at most once, even when it is pressed twice
    // without a release.
    std::erase(heldKeys, key);
    if (held) heldKeys.push_back(key);
}

bool DesktopHost::PollEvents() {
    if (!sdl) return false;
    sdl->Poll(raw);
    for (const PointerEvent& e : raw.pointerEvents) Input::QueuePointer(e);
    // Presses are handled before releases, so a key tapped within one poll still counts as pressed
    // and ends up not held.
    for (const std::string& key : raw.keysPressed) {
        Input::PressKey(key);
        SetHeld(key, true);
    }
    for (const std::string& key : raw.keysReleased) SetHeld(key, false);
    if (!raw.text.empty()) TextInput::Queue(raw.text);
    Gamepad::SetLeftStick(raw.stick);
    // Acts only when focus changes, not on each poll. The release loop walks a copy because
    // SetHeld erases from heldKeys.
    if (raw.focused != focused) {
        focused = raw.focused;
        // Keys released while another window had the keyboard never arrive here.
        if (!focused)
            for (const std::string& key : std::vector<std::string>(heldKeys)) SetHeld(key, false);
        if (World* world = World::CurrentOrNull()) world->SetPaused(!focused);
    }
    return !raw.quitRequested;
}

void DesktopHost::Present(World& world) {
    if (!renderer) return;
    scene.Build(world, list, textures.get());
    for (std::uint64_t id : scene.TakeReleasedMeshes()) renderer->ReleaseMesh(id);
    renderer->Render(list, window.Target());
    window.Present();
    presented = true;
}

bool DesktopHost::Screenshot(const std::string& pngPath) {
    if (!renderer || !presented) {
        Log::Error("cannot write the screenshot " + pngPath + ": no frame has been shown yet");
        return false;
    }
    // Made at the first screenshot and reused by later ones; a failed attempt is dropped, so the
    // next call tries again.
    if (!capture) {
        capture = std::make_unique<RenderTarget>();
        if (!capture->Create(int(Canvas::kReferenceResolution.x), int(Canvas::kReferenceResolution.y))) {
            capture.reset();
            Log::Error("cannot write the screenshot " + pngPath + ": no offscreen picture can be made");
            return false;
        }
    }
    // The scene renderer keeps last frame's meshes alive until the next Build, so the list is
    // still whole.
    const FrameTarget target = FrameTarget::Letterboxed(capture->Size(), capture->Framebuffer());
    renderer->Render(list, target);
    const bool written = PngFile::Write(pngPath, ReadPixels(capture->Framebuffer(), target.viewport));
    // Drawing offscreen left another framebuffer bound; 0 is the window's own.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return written;
}

float DesktopHost::PaceFrame(int targetFrameRate) {
    const int rate = targetFrameRate > 0 ? targetFrameRate : kDefaultFrameRate;
    // Setting the rate restarts the pacer's schedule, so it is done only on a change. pacedRate
    // starts at 0 and rate is above 0, so the first call sets it.
    if (rate != pacedRate) {
        pacer.SetTargetFps(rate);
        pacedRate = rate;
    }
    const double elapsed = pacer.Wait();
    // The first frame after a (re)start has no previous one to measure from: one period long.
    if (!(elapsed > 0.0)) return 1.0f / float(rate);
    // A two second stall is reported as a third of a second.
    return std::min(float(elapsed), kLongestFrame);
}

bool DesktopHost::FrameDue(int targetFrameRate) {
#ifdef __EMSCRIPTEN__
    // A changed rate starts the schedule again in PaceFrame: that frame is due.
    const int rate = targetFrameRate > 0 ? targetFrameRate : kDefaultFrameRate;
    return rate != pacedRate || pacer.Due();
#else
    (void)targetFrameRate;
    return true;  // PaceFrame sleeps until the frame is due
#endif
}

const RenderStats& DesktopHost::Stats() const {
    static const RenderStats kNone;
    return renderer ? renderer->Stats() : kNone;
}

}  // namespace engine
