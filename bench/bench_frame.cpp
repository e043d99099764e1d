// The frame a player sees: a level played by the autoplay bot in a window, as the program runs it
// (the same command line but --headless, read by the program's own parser, run by its own App),
// each frame the whole of it: input, simulation and bot, the scene walk, every pass of the
// renderer and the swap. The pacing is taken out: each frame advances the game by 1/30 s, as the
// game's own pace would, but none waits, so the frame time is what the machine needs.
//
// Measure it as a weak machine draws: Mesa's software rasteriser with two threads on two cores,
//   LP_NUM_THREADS=2 taskset -c 2,3 xvfb-run -a -s "-screen 0 1280x1400x24" build/bench_frame
// Levels: STILLCUT_BENCH_LEVELS="98,113" plays those; otherwise every level is played for a short
// stretch (STILLCUT_FRAME_SCAN_FRAMES frames, 120 by default) STILLCUT_FRAME_SCAN_RUNS times (2),
// ranked by the median of its frames' medians, and the STILLCUT_BENCH_SLOWEST (3) heaviest are
// measured. Each measured level is played kRuns times for kFrames frames after the level's first
// kSkipFrames (its loading); reported: median, p99 and worst frame, unpaced frames per second,
// the renderer's share, and with STILLCUT_FRAME_PASSES=1 a run more with every pass timed
// (the GL work finished after each pass, so that run is slower; it says where the time goes).
// The slowest 1 % of the frames are taken apart too: `p99_frames_present_ms` and
// `p99_frames_rest_ms` (the renderer's part and the rest: input, simulation, bot), and in the
// timed run their passes and how many of them redrew the shadow map.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/LevelRun.h"
#include "bench/ScratchFolder.h"
#include "engine/platform/WindowHost.h"
#include "engine/platform/desktop/DesktopHost.h"

namespace {

constexpr int kLevels = 188;
constexpr int kSkipFrames = 45;
constexpr int kFrames = 450;
constexpr int kRuns = 3;  // STILLCUT_FRAME_RUNS overrides

int EnvInt(const char* name, int fallback, int lo, int hi) {
    const char* v = std::getenv(name);
    return v ? std::clamp(std::atoi(v), lo, hi) : fallback;
}

// What the frames of one run cost, gathered by the window host below.
struct FrameLog {
    std::vector<double> frameMs;    // from one frame's start to the next
    std::vector<double> presentMs;  // the scene walk, the renderer and the swap
    engine::RenderStats::PassTimes passes;  // summed over the frames, when timed
    std::vector<engine::RenderStats> frames;  // every presented frame's stats (and passes, when timed)
    engine::RenderStats last;                 // the last frame's counts
    bool timePasses = false;
};

// What the slowest frames of a run are made of: the mean, over the frames at or above the run's
// p99, of the whole frame, of its present (scene walk, passes, swap) and of the rest (input, the
// simulation and the bot), and of each pass when they were timed. `frameMs[i]` runs from one
// pace to the next, so it holds the work of the frame presented after `presentMs[i]`'s.
struct SlowFrames {
    int count = 0, shadowRedrawn = 0;
    double frameMs = 0, presentMs = 0, restMs = 0, triangles = 0;
    engine::RenderStats::PassTimes passes;
};
SlowFrames SlowestFrames(const FrameLog& log) {
    SlowFrames slow;
    const double p99 = levelrun::Quantile(log.frameMs, 0.99);
    const size_t skipped = log.frames.size() - log.presentMs.size();  // the loading's frames
    for (size_t i = 0; i + 1 < log.presentMs.size() && i < log.frameMs.size(); ++i) {
        if (log.frameMs[i] < p99) continue;
        const engine::RenderStats& s = log.frames[skipped + i + 1];
        ++slow.count;
        slow.frameMs += log.frameMs[i];
        slow.presentMs += log.presentMs[i + 1];
        slow.restMs += log.frameMs[i] - log.presentMs[i + 1];
        slow.triangles += s.triangles;
        slow.shadowRedrawn += s.shadowCasters > 0 && !s.shadowMapKept;
        auto& p = slow.passes;
        p.shadow += s.passMs.shadow, p.clear += s.passMs.clear, p.sky += s.passMs.sky;
        p.meshes += s.passMs.meshes, p.lines += s.passMs.lines, p.particles += s.passMs.particles;
        p.ui += s.passMs.ui, p.overlay += s.passMs.overlay;
    }
    if (slow.count > 0) {
        const double n = slow.count;
        slow.frameMs /= n, slow.presentMs /= n, slow.restMs /= n, slow.triangles /= n;
        auto& p = slow.passes;
        p.shadow /= n, p.clear /= n, p.sky /= n, p.meshes /= n, p.lines /= n, p.particles /= n, p.ui /= n,
            p.overlay /= n;
    }
    return slow;
}
FrameLog* gLog = nullptr;

// The desktop host, unpaced and timed.
class TimedHost : public engine::WindowHost {
public:
    bool Open() override {
        if (!host.Open()) return false;
        if (gLog && gLog->timePasses) host.GetRenderer()->MeasurePasses(true);
        return true;
    }
    bool PollEvents() override { return host.PollEvents(); }
    void Present(engine::World& world) override {
        const auto start = std::chrono::steady_clock::now();
        host.Present(world);
        if (!gLog) return;
        gLog->presentMs.push_back(Ms(start, std::chrono::steady_clock::now()));
        const engine::RenderStats& s = host.Stats();
        gLog->last = s;
        gLog->frames.push_back(s);
        auto& p = gLog->passes;
        p.shadow += s.passMs.shadow, p.clear += s.passMs.clear, p.sky += s.passMs.sky;
        p.meshes += s.passMs.meshes, p.lines += s.passMs.lines, p.particles += s.passMs.particles;
        p.ui += s.passMs.ui, p.overlay += s.passMs.overlay;
    }
    bool Screenshot(const std::string& file) override { return host.Screenshot(file); }
    float PaceFrame(int) override {
        const auto now = std::chrono::steady_clock::now();
        if (started && gLog) gLog->frameMs.push_back(Ms(previous, now));
        previous = now;
        started = true;
        return 1.0f / 30.0f;
    }

private:
    static double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    }
    engine::DesktopHost host;
    std::chrono::steady_clock::time_point previous;
    bool started = false;
};

// Plays `level` for `frames` frames in a window; the log keeps the frames after the loading.
bool PlayInWindow(int level, int frames, const std::string& scratch, FrameLog& log) {
    gLog = &log;
    levelrun::StartAsANewProcess();
    levelrun::FrameTimes().clear();
    const std::string dataDir = scratch + "/level" + std::to_string(level);
    engine::Options options = levelrun::LevelOptions(level, dataDir);
    options.headless = false;
    options.frames = kSkipFrames + frames + 1;
    int code;
    {
        levelrun::StdoutTo out(nullptr);
        engine::App app(options);
        app.KeepAssetsOnExit();
        code = app.Run();
    }
    engine::PreferenceStore::Main().Close();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    gLog = nullptr;
    const auto drop = [](std::vector<double>& v) {
        v.erase(v.begin(), v.begin() + std::min<std::ptrdiff_t>(kSkipFrames, std::ptrdiff_t(v.size())));
    };
    drop(log.frameMs);
    drop(log.presentMs);
    return code == 0 && !log.frameMs.empty();
}

using levelrun::Quantile;

std::vector<int> HeaviestToDraw(const std::string& scratch) {
    const int frames = EnvInt("STILLCUT_FRAME_SCAN_FRAMES", 120, 10, 2000);
    const int runs = EnvInt("STILLCUT_FRAME_SCAN_RUNS", 2, 1, 9);
    const int slowest = EnvInt("STILLCUT_BENCH_SLOWEST", 3, 1, kLevels);
    std::vector<std::pair<double, int>> cost;
    for (int level = 1; level <= kLevels; ++level) {
        std::vector<double> medians;
        for (int r = 0; r < runs; ++r) {
            FrameLog log;
            if (PlayInWindow(level, frames, scratch, log)) medians.push_back(Quantile(log.frameMs, 0.5));
        }
        if (medians.empty()) continue;
        cost.emplace_back(Quantile(medians, 0.5), level);
        std::fprintf(stderr, "bench_frame: level %d, %.2f ms median frame\n", level, cost.back().first);
    }
    std::sort(cost.rbegin(), cost.rend());
    std::vector<int> levels;
    for (size_t i = 0; i < cost.size() && int(i) < slowest; ++i) levels.push_back(cost[i].second);
    return levels;
}

void WindowFrame(benchmark::State& state, int level, const std::string& scratch) {
    std::vector<double> all, present;
    SlowFrames slowest;
    for (auto _ : state) {
        FrameLog log;
        if (!PlayInWindow(level, kFrames, scratch, log)) {
            state.SkipWithError("the level could not be played in a window (no display? run under xvfb-run)");
            return;
        }
        double sum = 0;
        for (double ms : log.frameMs) sum += ms;
        state.SetIterationTime(sum / 1000);
        all.insert(all.end(), log.frameMs.begin(), log.frameMs.end());
        present.insert(present.end(), log.presentMs.begin(), log.presentMs.end());
        state.counters["mesh_draws"] = log.last.meshDraws;
        state.counters["draw_calls"] = log.last.drawCalls;
        state.counters["triangles"] = log.last.triangles;
        state.counters["particles"] = log.last.particles;
        const SlowFrames slow = SlowestFrames(log);
        slowest.count += slow.count;
        slowest.presentMs += slow.presentMs * slow.count;
        slowest.restMs += slow.restMs * slow.count;
    }
    if (slowest.count > 0) {
        // The slowest 1 %: how much of them the renderer is, and how much the rest of the frame.
        state.counters["p99_frames_present_ms"] = slowest.presentMs / slowest.count;
        state.counters["p99_frames_rest_ms"] = slowest.restMs / slowest.count;
    }
    const double median = Quantile(all, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = Quantile(all, 0.99);
    state.counters["worst_ms"] = Quantile(all, 1.0);
    state.counters["fps_unpaced"] = median > 0 ? 1000 / median : 0;
    state.counters["present_median_ms"] = Quantile(present, 0.5);
    if (std::getenv("STILLCUT_FRAME_PASSES")) {
        FrameLog log;
        log.timePasses = true;
        if (PlayInWindow(level, kFrames, scratch, log)) {
            const double n = double(log.presentMs.size() + kSkipFrames);
            const auto& p = log.passes;
            std::fprintf(stderr,
                         "bench_frame: level %d, ms a frame with every pass finished: shadow %.2f, clear %.2f, "
                         "sky %.2f, meshes %.2f, lines %.2f, particles %.2f, ui %.2f, overlay %.2f; "
                         "frame median %.2f\n",
                         level, p.shadow / n, p.clear / n, p.sky / n, p.meshes / n, p.lines / n, p.particles / n,
                         p.ui / n, p.overlay / n, Quantile(log.frameMs, 0.5));
            const SlowFrames slow = SlowestFrames(log);
            const auto& q = slow.passes;
            std::fprintf(stderr,
                         "bench_frame: level %d, its slowest 1%% (%d frames, %.2f ms): present %.2f (shadow %.2f, "
                         "clear %.2f, sky %.2f, meshes %.2f, particles %.2f, ui %.2f), the rest %.2f; shadow map "
                         "redrawn in %d of them; %.0f triangles\n",
                         level, slow.count, slow.frameMs, slow.presentMs, q.shadow, q.clear, q.sky, q.meshes,
                         q.particles, q.ui, slow.restMs, slow.shadowRedrawn, slow.triangles);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    engine::SetWindowHostFactory([] { return std::make_unique<TimedHost>(); });
    if (!std::getenv("LP_NUM_THREADS"))
        std::fprintf(stderr, "bench_frame: LP_NUM_THREADS is not set; the aim is measured with 2\n");
    static const ScratchFolder scratch;
    std::vector<int> levels;
    if (const char* list = std::getenv("STILLCUT_BENCH_LEVELS")) {
        for (const char* p = list; *p;) {
            char* end = nullptr;
            const long n = std::strtol(p, &end, 10);
            if (end == p) break;
            if (n >= 1 && n <= kLevels) levels.push_back(int(n));
            p = *end ? end + 1 : end;
        }
    } else {
        levels = HeaviestToDraw(scratch.path);
    }
    for (int level : levels)
        benchmark::RegisterBenchmark(("WindowFrame/" + std::to_string(level)).c_str(),
                                     [level](benchmark::State& s) { WindowFrame(s, level, scratch.path); })
            ->Iterations(EnvInt("STILLCUT_FRAME_RUNS", kRuns, 1, 20))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    levelrun::ForgetAssets();
    return 0;
}
