#pragma once
// A window that shows the world and feeds its input. The desktop layer provides one; a port
// provides its own. Without one, stillcut runs headless.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class World;

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // False (with an error line saying why) when no window can be opened.
    virtual bool Open() = 0;
    // Reads window input into the engine's input state; false once the window was closed.
    virtual bool PollEvents() = 0;
    virtual void Present(World& world) = 0;
    // Writes what the last Present showed; false on failure.
    virtual bool Screenshot(const std::string& pngPath) = 0;
    // Sleeps as needed to hold the world's target frame rate; returns seconds since last call.
    virtual float PaceFrame(int targetFrameRate) = 0;
    // False when the frame loop cannot sleep (the browser calls the step on every animation
    // frame) and the next frame of targetFrameRate is not due yet: that call of the step does
    // nothing. A host whose PaceFrame sleeps is always due.
    virtual bool FrameDue(int /*targetFrameRate*/) { return true; }
};

using WindowHostFactory = std::function<std::unique_ptr<WindowHost>()>;
// The platform layer that has a window registers its factory here (from a static initialiser).
void SetWindowHostFactory(WindowHostFactory factory);
// A new window host from the registered factory; nullptr when the build has none.
std::unique_ptr<WindowHost> CreateWindowHost();

}  // namespace engine
