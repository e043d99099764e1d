// Preference store costs: a save after 1,000 changes (one transaction on disk, aim under 10 ms)
// and a read (served from memory, aim under 100 ns).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "bench/ScratchFolder.h"

namespace {

std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back((i % 2 ? "skinIndice" : "weaponIndice") + std::to_string(i));
    return keys;
}

// 1,000 sets (ints, floats and text in turn), then the save that writes them: only the save is timed.
void BM_SaveAfter1000Sets(benchmark::State& state) {
    ScratchFolder folder;
    engine::PreferenceStore store;
    if (!store.Open(folder.path)) {
        state.SkipWithError("cannot open the store");
        return;
    }
    const auto keys = Keys(1000);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < 1000; ++i) {
            switch (i % 3) {
                case 0:
                    store.SetInt(keys[i], round + i);
                    break;
                case 1:
                    store.SetFloat(keys[i], static_cast<float>(round) * 0.5f);
                    break;
                default:
                    store.SetString(keys[i], "value " + std::to_string(round));
                    break;
            }
        }
        state.ResumeTiming();
        if (!store.Save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["keys"] = static_cast<double>(store.Size());
}
BENCHMARK(BM_SaveAfter1000Sets)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads of present keys of each type and of an absent key, in a store of 1,000 keys.
void BM_Read(benchmark::State& state) {
    engine::PreferenceStore store;
    const auto keys = Keys(1000);
    for (int i = 0; i < 1000; ++i) store.SetInt(keys[i], i);
    store.SetFloat("money", 1500.0f);
    store.SetString("name", "player");
    const int which = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        switch (which) {
            case 0:
                benchmark::DoNotOptimize(store.GetInt(keys[i++ % keys.size()], -1));
                break;
            case 1:
                benchmark::DoNotOptimize(store.GetFloat("money", 0.0f));
                break;
            case 2:
                benchmark::DoNotOptimize(store.GetString("name"));
                break;
            default:
                benchmark::DoNotOptimize(store.GetInt("Guide", 0));
                break;
        }
    }
}
BENCHMARK(BM_Read)->ArgName("int0_float1_text2_absent3")->DenseRange(0, 3);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetQuiet(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
