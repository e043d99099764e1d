#pragma once
// One level played by the autoplay bot inside a benchmark process, the way tools/autoplay.sh runs
// the program: the same command line (headless, scene 1, autoplay, at most 2700 frames, prefs
// lvlV20=N-1 and lvlGA=N) read by the program's own option parser and run by its own App, in a data
// folder of its own. Shared by the benchmarks that play levels, so they all time the same thing.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/System.h"
#include "engine/core/World.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/Pointer.h"
#include "engine/input/TextInput.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Services.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace levelrun {

// Every frame's wall time, from one frame's start to the next of the same world: the whole
// headless frame, game and bot. A system of its own, first at every frame start, in every world
// of the process; Play keeps the level's own frames.
inline std::vector<double>& FrameTimes() {
    static std::vector<double> times;
    return times;
}
class FrameClock : public engine::System {
public:
    explicit FrameClock(engine::World&) {}
    void FrameStart(engine::World&) override {
        const auto now = std::chrono::steady_clock::now();
        if (started) FrameTimes().push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        started = true;
    }

private:
    std::chrono::steady_clock::time_point last;
    bool started = false;
};
inline const bool kFrameClockRegistered = [] {
    engine::SystemRegistry::Register("FrameClock", -1000000,
                                     [](engine::World& w) { return std::make_unique<FrameClock>(w); });
    return true;
}();

// The value below which a share `q` of `values` lies (0.5 the median, 1 the largest).
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5))];
}

// While alive, whatever the run prints on stdout goes to `file` (appended), or nowhere.
class StdoutTo {
public:
    explicit StdoutTo(const char* file) {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int fd = file ? ::open(file, O_WRONLY | O_CREAT | O_APPEND, 0644) : ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && fd >= 0) ::dup2(fd, STDOUT_FILENO);
        if (fd >= 0) ::close(fd);
    }
    ~StdoutTo() {
        std::fflush(stdout);
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutTo(const StdoutTo&) = delete;
    StdoutTo& operator=(const StdoutTo&) = delete;

private:
    int saved_ = -1;
};

// What a new process starts with and a finished run leaves behind. The App itself re-seeds the
// random generator, reloads the project settings, reopens the preference store (its memory
// replaced by the new folder's file), clears the platform services and, on its way out, the
// cached templates; the rest is process-wide and survives the run.
inline void StartAsANewProcess() {
    // A run cut short by the frame limit leaves the bot's deflection on the stick.
    engine::Input::Reset();
    engine::Pointer::Reset();
    engine::Gamepad::Reset();
    engine::TextInput::Clear();
    engine::Clipboard::SetBackend(nullptr);
    // Callbacks the last frame posted were meant for a world that is gone.
    engine::MainThreadQueue::Main().Discard();
    engine::Services::Clear();
    // The progress instance outlives scenes, and the unlock caches outlive a reload of the store.
    game::DateManager::Instance().Reset();
    game::GameDate::Reset();
    game::GlobalDate::Reset();
    game::AutoplayBot::ForgetLastOutcome();
}

// Lets go of what Play(..., keepAssets) left cached, while the engine is still whole.
inline void ForgetAssets() { engine::Resources::ClearCache(); }

inline engine::Options LevelOptions(int level, const std::string& dataDir) {
    const std::vector<std::string> args = {"stillcut",   "--headless", "--scene", "1",
                                           "--autoplay", "--frames",   "2700",    "--data-dir",
                                           dataDir,      "--pref",     "lvlV20=" + std::to_string(level - 1),
                                           "--pref",     "lvlGA=" + std::to_string(level)};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    engine::ParseResult parsed = engine::ParseOptions(static_cast<int>(argv.size()), argv.data());
    if (!parsed.error.empty()) engine::Log::Error("level run: " + parsed.error);
    return parsed.options;
}

struct Result {
    std::string error;  // empty when the level ran to the bot's report
    double seconds = 0;  // wall time of the whole run, start-up and tear-down included
    game::AutoplayBot::Outcome outcome;
    std::vector<double> frameMs;  // each frame's wall time (FrameClock)

    // The game's own frame: from the first frame of the level's scene to the bot's report, less the
    // bot's reading of the field and planning, per frame (start-up and tear-down left out).
    double GameSecondsPlaying() const { return outcome.playing - outcome.thinking; }
    double GameMsPerPlayFrame() const {
        return outcome.playFrames > 0 ? GameSecondsPlaying() * 1000 / static_cast<double>(outcome.playFrames) : 0;
    }
};

// Plays `level` in a folder of its own under `scratch`, the bot's line going to `linesFile` (or
// nowhere), and leaves the process as a new one would find it; with `keepAssets`, but for the
// loaded assets (templates, meshes, sprites), which the next level then finds cached, as the game
// does going from one level to the next (ForgetAssets lets them go).
inline Result Play(int level, const std::string& scratch, const char* linesFile = nullptr, bool keepAssets = false) {
    Result r;
    const std::string dataDir = scratch + "/level" + std::to_string(level);
    StartAsANewProcess();
    FrameTimes().clear();
    const auto start = std::chrono::steady_clock::now();
    int exitCode;
    {
        StdoutTo out(linesFile);
        engine::App app(LevelOptions(level, dataDir));
        if (keepAssets) app.KeepAssetsOnExit();
        exitCode = app.Run();
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A process ends here: the store's file is let go before its folder is removed.
    engine::PreferenceStore::Main().Close();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    const auto& outcome = game::AutoplayBot::LastOutcome();
    if (exitCode != 0 || !outcome || outcome->frames <= 0) {
        r.error = "level " + std::to_string(level) + ": exit code " + std::to_string(exitCode) +
                  (outcome ? "" : ", no report from the bot");
        return r;
    }
    r.outcome = *outcome;
    r.frameMs.swap(FrameTimes());
    // The level's own frames, its scene's first to the report (the run's last ones), as the
    // game's frame figures above count them; the start-up before goes.
    const auto play = static_cast<size_t>(std::max(0L, outcome->playFrames));
    if (r.frameMs.size() > play) r.frameMs.erase(r.frameMs.begin(), r.frameMs.end() - static_cast<std::ptrdiff_t>(play));
    return r;
}

}  // namespace levelrun
