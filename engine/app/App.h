#pragma once
// The program: reads the command line, sets up the data folder, the log and the world, runs the
// start-up scene frame after frame (in a window, or headless with a fixed frame length), applies
// the script and writes dumps.

#include <functional>
#include <memory>
#include <string>

#include "engine/app/Options.h"

namespace engine {

class World;

// A window that shows the world and feeds its input. The desktop layer provides one; a port
// provides its own. Without one, stillcut runs headless.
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
};

using WindowHostFactory = std::function<std::unique_ptr<WindowHost>()>;
void SetWindowHostFactory(WindowHostFactory factory);

// Game code that must run once the platform is up and before the first scene loads (the game
// loads its progress here when a run starts past the start-up scene).
using BootHook = std::function<void(const Options&)>;
void AddBootHook(BootHook hook);

class App {
public:
    explicit App(Options options);
    ~App();
    // The process exit code: 0, 1 when the game cannot start, 2 for bad input.
    int Run();

private:
    Options options_;
};

}  // namespace engine
