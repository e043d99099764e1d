#pragma once
// The program: reads the command line, sets up the data folder, the log and the world, runs the
// start-up scene frame after frame (in a window, or headless with a fixed frame length), applies
// the script and writes dumps.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/app/Options.h"
#include "engine/core/Coroutine.h"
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

    // What a start hands the loop: one frame's step (false once the run is over) and the finish
    // that gives the exit code; no step when the run stopped before its first frame.
    struct RunSteps {
        std::function<bool()> step;
        std::function<int()> finish;
        int exitCode = 0;
        void Stop(int code) { exitCode = code; }
    };

private:
    // The run's set-up, suspended while the run lasts: the state the steps share lives in its
    // coroutine frame, which outlives the call (the browser's loop returns to the page between
    // frames, and nothing on the stack survives that).
    class SetUp {
    public:
        struct promise_type {
            SetUp get_return_object() { return SetUp(coro::coroutine_handle<promise_type>::from_promise(*this)); }
            coro::suspend_never initial_suspend() noexcept { return {}; }
            coro::suspend_always final_suspend() noexcept { return {}; }
            void return_void() {}
            void unhandled_exception() { throw; }
        };
        explicit SetUp(coro::coroutine_handle<promise_type> h) : handle(h) {}
        SetUp(SetUp&& other) noexcept : handle(std::exchange(other.handle, {})) {}
        SetUp& operator=(SetUp&&) = delete;
        ~SetUp() {
            if (handle) handle.destroy();
        }

    private:
        coro::coroutine_handle<promise_type> handle;
    };
    SetUp Start(RunSteps& run);

    Options options_;
    bool keepAssets_ = false;
};

}  // namespace engine
