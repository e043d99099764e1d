// Engine core costs: the frame overhead of many behaviours, copying a template, loading one.
// Aims: 10,000 empty behaviours under 0.3 ms a frame; a 200-entity copy under 0.5 ms; a
// 300-entity level from JSON under 5 ms; the heaviest level template (the one with most
// entities) copied into a world with the game's systems, its player and palettes, under 0.3 ms.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/data/TemplateLoader.h"

namespace engine {
namespace {

class Idle : public Component {
    STILLCUT_COMPONENT(Idle)
public:
    float speed = 1;
    int hits = 0;
    Ref<Entity> target;
    void Update() override {}
    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("hits", hits);
        v("target", target);
    }
};
STILLCUT_REGISTER_COMPONENT(Idle);

void FrameOverhead10kBehaviours(benchmark::State& state) {
    World world(false);
    for (int i = 0; i < 10000; ++i) world.CreateEntity("E")->AddComponent<Idle>();
    world.Frame(1 / 30.f);  // Start calls out of the way
    for (auto _ : state) world.Frame(1 / 30.f);
}
BENCHMARK(FrameOverhead10kBehaviours)->Unit(benchmark::kMillisecond);

nlohmann::json LevelJson(int entities) {
    nlohmann::json root = {{"name", "Level"}, {"children", nlohmann::json::array()}};
    int made = 1;
    for (int g = 0; made < entities; ++g) {
        nlohmann::json group = {{"name", "Group" + std::to_string(g)},
                                {"position", {g, 0, 2 * g}},
                                {"children", nlohmann::json::array()}};
        ++made;
        for (int k = 0; k < 9 && made < entities; ++k, ++made)
            group["children"].push_back(
                {{"name", "Item" + std::to_string(k)},
                 {"position", {k, 1, 0}},
                 {"rotation", {0, 15 * k, 0}},
                 {"components", {{{"type", "Idle"}, {"fields", {{"speed", 2.5}, {"hits", k}, {"target", "Group0"}}}}}}});
        root["children"].push_back(group);
    }
    return root;
}

void CopyTemplate200(benchmark::State& state) {
    auto tpl = TemplateLoader::FromJson(LevelJson(200).dump(), "bench");
    World world(false);
    for (auto _ : state) {
        Entity* e = world.Instantiate(tpl.get());
        benchmark::DoNotOptimize(e);
        state.PauseTiming();
        world.DestroyImmediate(e);
        state.ResumeTiming();
    }
}
BENCHMARK(CopyTemplate200)->Unit(benchmark::kMillisecond);

void LoadTemplate300FromJson(benchmark::State& state) {
    const std::string text = LevelJson(300).dump(1);
    for (auto _ : state) {
        auto tpl = TemplateLoader::FromJson(text, "bench");
        benchmark::DoNotOptimize(tpl);
    }
}
BENCHMARK(LoadTemplate300FromJson)->Unit(benchmark::kMillisecond);

int CountEntities(const Entity& e) {
    int n = 1;
    for (const auto& child : e.Children()) n += CountEntities(*child);
    return n;
}

// The level template with the most entities, as the game loads it.
struct HeaviestLevelTemplate {
    std::shared_ptr<Template> tpl;
    int level = 0;
    int entities = 0;
    HeaviestLevelTemplate() {
        Log::SetQuiet(true);
        for (int n = 1; n <= 188; ++n) {
            auto t = Template::Load("Levels/Level" + std::to_string(n));
            if (!t) continue;
            int count = 0;
            for (const auto& root : t->roots) count += CountEntities(*root);
            if (count > entities) entities = count, level = n, tpl = std::move(t);
        }
        Log::SetQuiet(false);
    }
};

// The copy a level's start-up makes: the heaviest level template instantiated in a world that runs
// the game's systems and holds the player and the level palettes, as in the game (every copied
// component's Awake and OnEnable included). Removing the copy is not timed.
void CopyHeaviestLevelTemplate(benchmark::State& state) {
    static const HeaviestLevelTemplate heaviest;
    const auto player = Template::Load("Player/Player");
    const auto looks = Template::Load("Looks/LevelLooks");
    if (!heaviest.tpl || !player || !looks) {
        state.SkipWithError("the level, player or palette templates cannot be loaded");
        return;
    }
    World world;
    world.Instantiate(player.get());
    world.Instantiate(looks.get());
    world.Frame(1 / 30.f);
    for (auto _ : state) {
        Entity* e = world.Instantiate(heaviest.tpl.get());
        benchmark::DoNotOptimize(e);
        state.PauseTiming();
        world.DestroyImmediate(e);
        state.ResumeTiming();
    }
    state.counters["level"] = heaviest.level;
    state.counters["entities"] = heaviest.entities;
}
BENCHMARK(CopyHeaviestLevelTemplate)->Unit(benchmark::kMillisecond)->Iterations(200);

// A copy of a template the game scene makes on every load, with its hidden parts built only when
// shown (docs/testing.md). Removing the copy is not timed.
void CopySceneTemplate(benchmark::State& state, const char* path) {
    const auto tpl = Template::Load(path);
    if (!tpl) {
        state.SkipWithError((std::string("the template ") + path + " cannot be loaded").c_str());
        return;
    }
    World world;
    int entities = 0;
    for (auto _ : state) {
        Entity* e = world.Instantiate(tpl.get());
        benchmark::DoNotOptimize(e);
        state.PauseTiming();
        entities = CountEntities(*e);
        world.DestroyImmediate(e);
        state.ResumeTiming();
    }
    state.counters["entities"] = entities;
}
BENCHMARK_CAPTURE(CopySceneTemplate, Player, "Player/Player")->Unit(benchmark::kMillisecond)->Iterations(200);
// The skin shop's preview under the camera.
BENCHMARK_CAPTURE(CopySceneTemplate, ShopPreview, "UI/ShopPreview")->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
