// The autoplay bot on every level, in this one process and on one thread, one level after the
// other. Each level runs the way tools/autoplay.sh runs the program: the same command line
// (headless, scene 1, autoplay, at most 2700 frames, prefs lvlV20=N-1 and lvlGA=N) read by the
// program's own option parser and run by its own App, in a data folder of its own.
//
// Counters: `total_s`, the wall time of the 188 levels (aim under 30 s; on a shared machine the
// CPU time beside it is the steadier figure); `slowest_ms_frame`,
// the largest wall time of a level divided by its frames (aim under 0.5 ms), and `slowest_level`,
// the level it belongs to (the N of lvlGA=N); `slowest_game_ms_frame` and `slowest_game_level`,
// the same without the time the bot spends reading the field and planning, and `bot_ms_frame`,
// that time over all frames; `wins` out of `levels`; `frames`, all frames played, and
// `mean_ms_frame`, the whole pass over them. `play_game_ms_frame` and `play_slowest_game_ms_frame`
// (level `play_slowest_game_level`) are the game's own frame without the level's start-up: from the
// first frame of the level's scene to the bot's report, less the bot's thinking, mean and largest.
// `frame_median_ms`, `frame_p99_ms` and `frame_worst_ms` are over every single frame of the levels'
// play (the whole headless frame, game and bot, from the level scene's first frame to the report:
// FrameClock in bench/LevelRun.h), beside the means above.
//
// The assets (templates, meshes, sprites) are loaded by the first level and kept for the others, as
// the game keeps them going from level to level; every other start-up and tear-down is paid.
//
// The bot's lines are thrown away; with STILLCUT_AUTOPLAY_LINES=FILE they are written there, to
// compare with what tools/autoplay.sh prints (the same bytes when every level starts as in a new
// process).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/LevelRun.h"
#include "bench/ScratchFolder.h"
#include "engine/core/Log.h"
#include "game/progress/DateManager.h"

namespace {

constexpr int kLevels = game::DateManager::kLevelCount;

void AutoplayAllLevels(benchmark::State& state) {
    const char* linesFile = std::getenv("STILLCUT_AUTOPLAY_LINES");
    if (linesFile) std::filesystem::remove(linesFile);
    for (auto _ : state) {
        ScratchFolder scratch;
        if (scratch.path.empty()) {
            state.SkipWithError("cannot make a temporary folder");
            return;
        }
        double slowest = 0, slowestGame = 0, thinking = 0, playGame = 0, slowestPlay = 0;
        long playFrames = 0;
        int slowestPlayLevel = 0;
        int slowestLevel = 0, slowestGameLevel = 0, wins = 0;
        long frames = 0;
        std::vector<double> frameMs;
        std::string error;
        engine::Log::SetQuiet(true);
        const auto start = std::chrono::steady_clock::now();
        for (int level = 1; level <= kLevels && error.empty(); ++level) {
            const levelrun::Result run = levelrun::Play(level, scratch.path, linesFile, /*keepAssets=*/true);
            if (!run.error.empty()) {
                error = run.error;
                break;
            }
            frameMs.insert(frameMs.end(), run.frameMs.begin(), run.frameMs.end());
            const double seconds = run.seconds;
            const auto* outcome = &run.outcome;
            frames += outcome->frames;
            wins += outcome->result == "win";
            const double perFrame = seconds * 1000 / static_cast<double>(outcome->frames);
            if (perFrame > slowest) {
                slowest = perFrame;
                slowestLevel = level;
            }
            // The game alone: the level's time less what the bot spent thinking.
            const double gamePerFrame = (seconds - outcome->thinking) * 1000 / static_cast<double>(outcome->frames);
            if (gamePerFrame > slowestGame) {
                slowestGame = gamePerFrame;
                slowestGameLevel = level;
            }
            thinking += outcome->thinking;
            if (outcome->playFrames > 0) {
                const double game = outcome->playing - outcome->thinking;
                playGame += game;
                playFrames += outcome->playFrames;
                const double perPlayFrame = game * 1000 / static_cast<double>(outcome->playFrames);
                if (perPlayFrame > slowestPlay) {
                    slowestPlay = perPlayFrame;
                    slowestPlayLevel = level;
                }
            }
        }
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        engine::Log::SetQuiet(false);
        levelrun::StartAsANewProcess();
        levelrun::ForgetAssets();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["total_s"] = total;
        state.counters["slowest_ms_frame"] = slowest;
        state.counters["slowest_level"] = slowestLevel;
        state.counters["wins"] = wins;
        state.counters["levels"] = kLevels;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["mean_ms_frame"] = total * 1000 / static_cast<double>(frames);
        state.counters["slowest_game_ms_frame"] = slowestGame;
        state.counters["slowest_game_level"] = slowestGameLevel;
        state.counters["bot_ms_frame"] = thinking * 1000 / static_cast<double>(frames);
        state.counters["play_game_ms_frame"] = playFrames > 0 ? playGame * 1000 / static_cast<double>(playFrames) : 0;
        state.counters["play_slowest_game_ms_frame"] = slowestPlay;
        state.counters["play_slowest_game_level"] = slowestPlayLevel;
        state.counters["frame_median_ms"] = levelrun::Quantile(frameMs, 0.5);
        state.counters["frame_p99_ms"] = levelrun::Quantile(frameMs, 0.99);
        state.counters["frame_worst_ms"] = levelrun::Quantile(frameMs, 1.0);
    }
}
BENCHMARK(AutoplayAllLevels)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
