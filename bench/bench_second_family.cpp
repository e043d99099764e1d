// The second family of enemies at their busiest: 20 shurikens ricocheting inside a walled arena,
// 10 balls rolling through it and leaving burning patches (an effect that ends by itself stands
// in for the patch), and 3 bases making sword runners while the player stands in their range.
// One frame of the game's own work: behaviours, routines, physics with their contacts, tweens.
// Aim: under 0.5 ms a frame on one core, as for the heaviest level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/BounceBall.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

using namespace engine;

Entity* Box(World& world, const char* name, vec3 at, vec3 size, const char* tag = nullptr) {
    Entity* e = world.CreateEntity(name);
    if (tag) e->SetTag(tag);
    e->transform.SetPosition(at);
    e->transform.SetLocalScale(size);
    e->AddComponent<BoxCollider>();
    return e;
}

void SecondFamilyFrame(benchmark::State& state) {
    World world;
    Random::InitState(7);
    Box(world, "Ground", {0, -0.5f, 0}, {30, 1, 30}, "Ground");
    for (float s : {-1.f, 1.f}) {
        Box(world, "Wall", {s * 8, 1, 0}, {0.5f, 2, 16});
        Box(world, "Wall", {0, 1, s * 8}, {16, 2, 0.5f});
    }
    Entity* canvas = world.CreateEntity("Canvas");
    auto* ui = canvas->AddComponent<UIManager>();
    ui->SetEnabled(false);
    // The player stands outside the arena, within the bases' range: nothing in the arena reaches it.
    Entity* p = world.CreateEntity("Player");
    auto* player = p->AddComponent<PlayerController>();
    player->SetEnabled(false);
    p->transform.SetPosition({0, 0, 24});
    p->AddComponent<Rigidbody>()->isKinematic = true;
    p->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
    Entity* g = world.CreateEntity("GameManager");
    g->SetActive(false);
    auto* gm = g->AddComponent<GameManager>();
    gm->SetEnabled(false);
    gm->uiManager = ui;
    gm->currentPlayer = player;
    g->SetActive(true);
    ui->gm = gm;
    player->gm = gm;
    gm->gameStart = true;

    auto shuriken = Template::Load("Projectiles/Shuriken");
    auto ball = Template::Load("Projectiles/Ball");
    auto base = Template::Load("Enemies/EnemyBase");
    auto patch = Template::Load("Effects/Explosion");
    if (!shuriken || !ball || !base || !patch) {
        state.SkipWithError("templates missing");
        return;
    }
    for (int i = 0; i < 20; ++i) {
        const float a = 0.3f + 0.31f * float(i);
        Entity* e = world.Instantiate(shuriken.get(), {-6 + 0.6f * float(i), 1, -3 + 0.3f * float(i)},
                                      quat(1, 0, 0, 0));
        auto* m = e->GetComponent<BouncyMissile>();
        m->initialVelocity = vec3(std::sin(a), 0, std::cos(a)) * m->minVelocity;
    }
    for (int i = 0; i < 10; ++i) {
        Entity* e = world.Instantiate(ball.get(), {-5 + float(i), 0.5f, 4}, quat(1, 0, 0, 0));
        auto* b = e->GetComponent<BounceBall>();
        b->letFireFloor = true;
        b->fireFx = Asset<Template>(patch);
        b->BodyToPush()->AddForce(vec3(std::sin(float(i)), 0, std::cos(float(i))) * 5.f, ForceMode::Impulse);
    }
    // Watchers only turn: the player stays alive, the bases keep working.
    for (int i = 0; i < 3; ++i) {
        Entity* b = world.Instantiate(base.get(), {-6 + 6.f * float(i), 1.1f, 11}, quat(1, 0, 0, 0));
        b->GetComponent<EnemyBase>()->ennemyToSpawn = Asset<Template>(std::string("Enemies/Watcher"));
        b->GetComponent<EnemyBase>()->timeBetweenSpawn = 1;
    }

    // The player's blade stands in for the newcomers' end: they step off the spawn point into a
    // row, and past nine (three a base) the oldest goes.
    std::deque<Ref<Entity>> spawned;
    int row = 0;
    auto cull = [&] {
        for (EnnemyController* e : world.FindObjectsOfType<EnnemyController>()) {
            Ref<Entity> r = e->GetEntity();
            if (std::find(spawned.begin(), spawned.end(), r) != spawned.end()) continue;
            spawned.push_back(r);
            const int k = row++ % 20;
            e->GetTransform().SetPosition({-12 + 2.5f * float(k % 10), 0, 18 + 3.f * float(k / 10)});
        }
        while (spawned.size() > 9) {
            // Without its dropped weapon and helmet: debris piling up over a long run would be
            // measured instead of the bases.
            if (Entity* old = spawned.front().Get()) {
                if (auto* e = old->GetComponent<EnnemyController>()) e->weaponIsFall = true;
                world.Destroy(old);
            }
            spawned.pop_front();
        }
    };
    for (int i = 0; i < 90; ++i) world.Frame(1 / 30.f);  // shurikens armed, bases started
    int frames = 0;
    for (auto _ : state) {
        world.Frame(1 / 30.f);
        if (++frames % 30 == 0) {
            state.PauseTiming();
            cull();
            state.ResumeTiming();
        }
    }
    state.counters["shurikens"] = double(world.FindObjectsOfType<BouncyMissile>().size());
    state.counters["enemies"] = double(world.FindObjectsOfType<EnnemyController>().size());
    state.counters["player_dead"] = player->isDie ? 1 : 0;
    int dead = 0;
    for (EnnemyController* e : world.FindObjectsOfType<EnnemyController>()) dead += e->isDie;
    state.counters["dead"] = dead;
}
BENCHMARK(SecondFamilyFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace game

BENCHMARK_MAIN();
