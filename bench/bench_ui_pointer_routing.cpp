// Cost of finding the element under the pointer and of delivering a whole tap, for canvases of
// growing size (the game scene's canvas holds a few hundred elements, most of them in inactive
// panels). Each element is a button in a grid of panels; taps land on the last one drawn.

#include <benchmark/benchmark.h>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

namespace {

using namespace engine;

struct Scene {
    World world;
    int clicks = 0;
    // `worldEntities` stand for the level around the canvas: 3D entities with no UI on them.
    explicit Scene(int elements, int worldEntities = 0) {
        for (int i = 0; i < worldEntities; ++i) world.CreateEntity("Prop" + std::to_string(i))->AddComponent<Camera>();
        Entity* canvas = world.CreateEntity("Canvas");
        canvas->AddComponent<Canvas>();
        const int perPanel = 20;
        for (int p = 0; p * perPanel < elements; ++p) {
            Entity* panel = world.CreateEntity("Panel" + std::to_string(p), canvas);
            auto* prt = panel->AddComponent<RectTransform>();
            prt->anchorMin = vec2(0);
            prt->anchorMax = vec2(1);
            prt->sizeDelta = vec2(0);
            for (int i = 0; i < perPanel && p * perPanel + i < elements; ++i) {
                Entity* e = world.CreateEntity("Button" + std::to_string(i), panel);
                auto* rt = e->AddComponent<RectTransform>();
                rt->anchorMin = rt->anchorMax = rt->pivot = vec2(0);
                rt->anchoredPosition = vec2(float(i % 5) * 140, float(i / 5) * 300);
                rt->sizeDelta = vec2(120, 120);
                e->AddComponent<Image>();
                e->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
            }
        }
    }
};

void BM_Raycast(benchmark::State& state) {
    Log::SetQuiet(true);
    Scene scene(static_cast<int>(state.range(0)));
    UISystem* ui = scene.world.GetSystem<UISystem>();
    for (auto _ : state) benchmark::DoNotOptimize(ui->Raycast({60, 60}));
    state.SetLabel(std::to_string(state.range(0)) + " elements");
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(400)->Arg(1600);

void BM_Tap(benchmark::State& state) {
    Log::SetQuiet(true);
    Scene scene(static_cast<int>(state.range(0)));
    UISystem* ui = scene.world.GetSystem<UISystem>();
    for (auto _ : state) {
        ui->HandlePointer({PointerPhase::Down, {60, 60}, 0});
        ui->HandlePointer({PointerPhase::Up, {60, 60}, 0});
    }
    if (scene.clicks != static_cast<int>(state.iterations())) state.SkipWithError("a tap did not click");
    state.SetLabel(std::to_string(state.range(0)) + " elements");
}
BENCHMARK(BM_Tap)->Arg(100)->Arg(400)->Arg(1600);

// A canvas of 100 elements in a level of 2000 other entities.
void BM_RaycastInALevel(benchmark::State& state) {
    Log::SetQuiet(true);
    Scene scene(100, static_cast<int>(state.range(0)));
    UISystem* ui = scene.world.GetSystem<UISystem>();
    for (auto _ : state) benchmark::DoNotOptimize(ui->Raycast({60, 60}));
    state.SetLabel("100 elements, " + std::to_string(state.range(0)) + " level entities");
}
BENCHMARK(BM_RaycastInALevel)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
