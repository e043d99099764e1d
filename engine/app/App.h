#pragma once
// The program: reads the command line, sets up the data folder, the log and the world, runs the
// start-up scene frame after frame (in a window, or headless with a fixed frame length), applies
// the script and writes dumps.

#include <functional>
#include <memory>
#include <string>

#include "engine/app/Options.h"
#include "engine/platform/WindowHost.h"

namespace engine {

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
    // Leaves the loaded assets (templates, meshes, sprites) cached when this App goes, for a
    // caller that runs one App after another on the same assets folder and wants each to find
    // them loaded, as the game finds them going from level to level.
    void KeepAssetsOnExit() { keepAssets_ = true; }

private:
    Options options_;
    bool keepAssets_ = false;
};

}  // namespace engine
