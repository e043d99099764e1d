// Per-frame costs of the motion systems at level scale: 1,000 running tweens, 100 animated
// characters on the shipped enemy controller, 20 particle systems of 500 particles.
// Aims: each under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/animation/Animator.h"
#include "engine/animation/Tween.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"

namespace engine {
namespace {

constexpr float kFrame = 1 / 30.f;

void Tweens1000(benchmark::State& state) {
    World world;
    std::vector<Entity*> es;
    for (int i = 0; i < 1000; ++i) es.push_back(world.CreateEntity("E"));
    int frame = 0;
    for (auto _ : state) {
        // Keep 1,000 alive: each lasts 30 frames, a thirtieth is renewed every frame.
        if (frame++ % 30 == 0)
            for (Entity* e : es) Tween::Scale(e, vec3(2), 1.0f).SetIgnoreTimeScale(true);
        world.Frame(kFrame);
    }
}
BENCHMARK(Tweens1000)->Unit(benchmark::kMillisecond);

void Animators100(benchmark::State& state) {
    World world;
    for (int i = 0; i < 100; ++i) {
        Entity* root = world.CreateEntity("Enemy");
        Entity* body = world.CreateEntity("Body", root);
        world.CreateEntity("Head", body);
        world.CreateEntity("ArmL", body);
        world.CreateEntity("HandR", world.CreateEntity("ArmR", body));
        world.CreateEntity("LegL", root);
        world.CreateEntity("LegR", root);
        auto* a = root->AddComponent<Animator>();
        a->controller = Asset<AnimatorController>(std::string("Animators/Enemy"));
        a->SetBool("run", true);
    }
    world.Frame(kFrame);
    for (auto _ : state) world.Frame(kFrame);
}
BENCHMARK(Animators100)->Unit(benchmark::kMillisecond);

void Particles20x500(benchmark::State& state) {
    World world;
    for (int i = 0; i < 20; ++i) {
        auto* p = world.CreateEntity("Fx")->AddComponent<ParticleSystem>();
        p->rateOverTime = 500;
        p->startLifetime = 1;
        p->gravityModifier = 1;
        p->simulationSpace = ParticleSpace::World;
    }
    for (int i = 0; i < 40; ++i) world.Frame(kFrame);  // reach the steady count
    for (auto _ : state) world.Frame(kFrame);
}
BENCHMARK(Particles20x500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
