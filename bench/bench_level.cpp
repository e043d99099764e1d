// The game's own frame on its heaviest levels, without the level's start-up and without the bot's
// thinking: the bot drives the input as in tools/autoplay.sh, but only the frames from the first
// frame of the level's scene to the bot's report count, less the time the bot spends reading the
// field and planning (bench/LevelRun.h).
//
// Which levels are the heaviest is found by the benchmark itself: first passes play all 188
// levels (3 times, or STILLCUT_BENCH_PASSES=N), in this process and on one thread, and the N
// slowest by the median of each level's passes (5, or
// STILLCUT_BENCH_SLOWEST=N) are then played again as cases of their own, `LevelGameFrame/<level>`,
// each a few times. One run of a level lasts a second or so, so on a shared machine the pass's
// ranking is rough; the cases measure again, and the heaviest level is the case with the largest
// figure. STILLCUT_BENCH_LEVELS=120,168 skips the pass and plays those levels.
//
// Counters. `AllLevelsPass`: `mean_game_ms_frame`, the game's frame over all levels' frames (aim
// 0.3 ms); `slowest_game_ms_frame` and `slowest_level`; `total_s`, the wall time of the pass (the
// bot and start-ups included; aim 60 s on one core). `LevelGameFrame/<level>`: `game_ms_frame`, the
// mean over its runs (aim 0.5 ms), `min_game_ms_frame` and `max_game_ms_frame`, the best and worst
// run, `frames`, the level's frames from its scene's first frame to the report, `win` 1 when
// the bot won it; `frame_median_ms`, `frame_p99_ms` and `frame_worst_ms` over every single frame
// of its runs' play (the whole headless frame, the bot's work included: FrameClock in
// bench/LevelRun.h).
// Each case's time is the game's time over the level's frames.
//
// Pin to one core (taskset -c N): the figures are one thread's work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/LevelRun.h"
#include "bench/ScratchFolder.h"
#include "engine/core/Log.h"
#include "game/progress/DateManager.h"

namespace {

constexpr int kLevels = game::DateManager::kLevelCount;
constexpr int kRunsPerLevel = 3;

struct Pass {
    std::string error;
    double totalSeconds = 0;
    double gameSeconds = 0;
    long playFrames = 0;
    std::vector<std::pair<double, int>> perLevel;  // game ms a frame, level
};

Pass PlayAllLevelsOnce() {
    Pass pass;
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        pass.error = "cannot make a temporary folder";
        return pass;
    }
    engine::Log::SetQuiet(true);
    const auto start = std::chrono::steady_clock::now();
    for (int level = 1; level <= kLevels; ++level) {
        const levelrun::Result run = levelrun::Play(level, scratch.path);
        if (!run.error.empty()) {
            pass.error = run.error;
            break;
        }
        pass.gameSeconds += run.GameSecondsPlaying();
        pass.playFrames += run.outcome.playFrames;
        pass.perLevel.emplace_back(run.GameMsPerPlayFrame(), level);
    }
    pass.totalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine::Log::SetQuiet(false);
    levelrun::StartAsANewProcess();
    std::sort(pass.perLevel.begin(), pass.perLevel.end(), std::greater<>());
    return pass;
}

// Several passes (STILLCUT_BENCH_PASSES, 3 by default): one pass on a shared machine ranks
// levels roughly, so each level's figure is its median over the passes, and the levels are
// ranked by it.
Pass PlayAllLevels() {
    int passes = 3;
    if (const char* n = std::getenv("STILLCUT_BENCH_PASSES")) passes = std::clamp(std::atoi(n), 1, 9);
    std::vector<Pass> all;
    for (int i = 0; i < passes; ++i) {
        all.push_back(PlayAllLevelsOnce());
        if (!all.back().error.empty()) return all.back();
    }
    Pass pass;
    std::map<int, std::vector<double>> byLevel;
    for (const Pass& p : all) {
        pass.totalSeconds += p.totalSeconds / passes;
        pass.gameSeconds += p.gameSeconds / passes;
        pass.playFrames += p.playFrames / passes;
        for (const auto& [ms, level] : p.perLevel) byLevel[level].push_back(ms);
    }
    for (const auto& [level, figures] : byLevel) pass.perLevel.emplace_back(levelrun::Quantile(figures, 0.5), level);
    std::sort(pass.perLevel.begin(), pass.perLevel.end(), std::greater<>());
    return pass;
}

void ReportPass(benchmark::State& state, const Pass& pass) {
    for (auto _ : state) state.SetIterationTime(pass.totalSeconds);
    if (!pass.error.empty()) {
        state.SkipWithError(pass.error.c_str());
        return;
    }
    state.counters["total_s"] = pass.totalSeconds;
    state.counters["levels"] = static_cast<double>(pass.perLevel.size());
    state.counters["mean_game_ms_frame"] =
        pass.playFrames > 0 ? pass.gameSeconds * 1000 / static_cast<double>(pass.playFrames) : 0;
    if (!pass.perLevel.empty()) {
        state.counters["slowest_game_ms_frame"] = pass.perLevel.front().first;
        state.counters["slowest_level"] = pass.perLevel.front().second;
    }
}

void LevelGameFrame(benchmark::State& state, int level) {
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    double gameSeconds = 0, least = 1e9, most = 0;
    long frames = 0, lastFrames = 0;
    std::vector<double> frameMs;
    bool won = true;
    std::string error;
    engine::Log::SetQuiet(true);
    for (auto _ : state) {
        const levelrun::Result run = levelrun::Play(level, scratch.path);
        if (!run.error.empty() || run.outcome.playFrames <= 0) {
            error = run.error.empty() ? "level " + std::to_string(level) + ": no frame of its scene" : run.error;
            state.SetIterationTime(run.seconds);
            break;
        }
        state.SetIterationTime(run.GameSecondsPlaying());
        gameSeconds += run.GameSecondsPlaying();
        frameMs.insert(frameMs.end(), run.frameMs.begin(), run.frameMs.end());
        frames += run.outcome.playFrames;
        lastFrames = run.outcome.playFrames;
        least = std::min(least, run.GameMsPerPlayFrame());
        most = std::max(most, run.GameMsPerPlayFrame());
        won = won && run.outcome.result == "win";
    }
    engine::Log::SetQuiet(false);
    levelrun::StartAsANewProcess();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["level"] = level;
    state.counters["game_ms_frame"] = gameSeconds * 1000 / static_cast<double>(frames);
    state.counters["min_game_ms_frame"] = least;
    state.counters["max_game_ms_frame"] = most;
    state.counters["frames"] = static_cast<double>(lastFrames);
    state.counters["win"] = won ? 1 : 0;
    state.counters["frame_median_ms"] = levelrun::Quantile(frameMs, 0.5);
    state.counters["frame_p99_ms"] = levelrun::Quantile(frameMs, 0.99);
    state.counters["frame_worst_ms"] = levelrun::Quantile(frameMs, 1.0);
}

std::vector<int> LevelsFromList(const char* list) {
    std::vector<int> levels;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const long n = std::strtol(item.c_str(), &end, 10);
        if (end != item.c_str() && *end == '\0' && n >= 1 && n <= kLevels) {
            levels.push_back(static_cast<int>(n));
        } else {
            std::fprintf(stderr, "bench_level: STILLCUT_BENCH_LEVELS: \"%s\" is not a level from 1 to %d\n",
                         item.c_str(), kLevels);
        }
    }
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::vector<int> levels;
    if (const char* list = std::getenv("STILLCUT_BENCH_LEVELS")) {
        levels = LevelsFromList(list);
    } else {
        int slowest = 5;
        if (const char* n = std::getenv("STILLCUT_BENCH_SLOWEST")) slowest = std::clamp(std::atoi(n), 1, kLevels);
        std::fprintf(stderr, "bench_level: playing all %d levels (STILLCUT_BENCH_PASSES passes, 3 by default) to find the %d slowest...\n", kLevels, slowest);
        static const Pass pass = PlayAllLevels();
        benchmark::RegisterBenchmark("AllLevelsPass", [](benchmark::State& s) { ReportPass(s, pass); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        for (size_t i = 0; i < pass.perLevel.size() && i < static_cast<size_t>(slowest); ++i) {
            std::fprintf(stderr, "bench_level: level %d, %.3f ms a game frame in the pass\n", pass.perLevel[i].second,
                         pass.perLevel[i].first);
            levels.push_back(pass.perLevel[i].second);
        }
    }
    for (int level : levels)
        benchmark::RegisterBenchmark(("LevelGameFrame/" + std::to_string(level)).c_str(),
                                     [level](benchmark::State& s) { LevelGameFrame(s, level); })
            ->Iterations(kRunsPerLevel)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
