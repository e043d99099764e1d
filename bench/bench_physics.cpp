// Physics costs.
//
// Step: 500 dynamic boxes dropped on a ground through 20 triggers, 60 steps of 0.02 s, once with
// Bullet alone and once through the engine (World::Frame: synchronisation, the step, write-back
// of poses, contact tracking and callbacks to a counting behaviour on every entity). `vs_raw` is
// the engine's time per step over the raw one (aim: at most 1.3).
//
// Queries: a scene of 1,000 static colliders (boxes, spheres, capsules) and 50 bodies; the cost per
// ray cast (20 units) and per oriented box overlap (aim: ray under 2 us, overlap under 5 us).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using engine::vec3;

constexpr int kBoxes = 500;
constexpr int kTriggers = 20;
constexpr int kSteps = 60;
constexpr float kDt = 0.02f;

vec3 BoxPosition(int i) {
    const int layer = i / 100, row = (i / 10) % 10, col = i % 10;
    return vec3(float(col) * 1.2f - 6, 0.6f + float(layer) * 1.3f, float(row) * 1.2f - 6);
}
vec3 TriggerPosition(int i) {
    return vec3(float(i % 5) * 3 - 6, 1.5f, float(i / 5) * 3 - 5);
}

struct RawScene {
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape groundShape{btVector3(20, 0.5f, 20)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape triggerShape{btVector3(1.5f, 1.5f, 1.5f)};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;

    RawScene() {
        config.setConvexConvexMultipointIterations(3, 3);  // as the engine sets it
        dispatcher = std::make_unique<btCollisionDispatcher>(&config);
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        btRigidBody::btRigidBodyConstructionInfo g(0, nullptr, &groundShape);
        g.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
        ground = std::make_unique<btRigidBody>(g);
        world->addRigidBody(ground.get());
        ground->setFriction(0.6f);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBoxes; ++i) {
            // The engine's defaults: friction 0.6, angular drag 0.05.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            info.m_friction = 0.6f;
            info.m_angularDamping = 1 - std::exp(-0.05f);
            const vec3 p = BoxPosition(i);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            boxes.push_back(std::make_unique<btRigidBody>(info));
            world->addRigidBody(boxes.back().get());
        }
        for (int i = 0; i < kTriggers; ++i) {
            auto t = std::make_unique<btCollisionObject>();
            t->setCollisionShape(&triggerShape);
            t->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            const vec3 p = TriggerPosition(i);
            t->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
            world->addCollisionObject(t.get());
            triggers.push_back(std::move(t));
        }
    }
    ~RawScene() {
        for (auto& t : triggers) world->removeCollisionObject(t.get());
        for (auto& b : boxes) world->removeRigidBody(b.get());
        world->removeRigidBody(ground.get());
    }
};

class Counter : public engine::Component {
    STILLCUT_COMPONENT(Counter)
public:
    long calls = 0;
    void OnCollisionEnter(const engine::Collision& c) override { calls += long(c.contacts.size()); }
    void OnCollisionExit(const engine::Collision&) override { ++calls; }
    void OnTriggerEnter(engine::Collider*) override { ++calls; }
    void OnTriggerExit(engine::Collider*) override { ++calls; }
};

void BuildEngineScene(engine::World& world) {
    world.time.fixedDeltaTime = kDt;
    engine::Entity* ground = world.CreateEntity("Ground");
    ground->transform.SetPosition(vec3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->size = vec3(40, 1, 40);
    ground->AddComponent<Counter>();
    for (int i = 0; i < kBoxes; ++i) {
        engine::Entity* e = world.CreateEntity("Box");
        e->transform.SetPosition(BoxPosition(i));
        e->AddComponent<engine::BoxCollider>();
        e->AddComponent<engine::Rigidbody>();
        e->AddComponent<Counter>();
    }
    for (int i = 0; i < kTriggers; ++i) {
        engine::Entity* e = world.CreateEntity("Trigger");
        e->transform.SetPosition(TriggerPosition(i));
        auto* box = e->AddComponent<engine::BoxCollider>();
        box->size = vec3(3);
        box->isTrigger = true;
        e->AddComponent<Counter>();
    }
    world.Frame(0);  // first-frame calls, outside the measurement
}

// Raw and engine runs alternate, so a busy machine slows both alike.
void BM_StepEngineVsRawBullet(benchmark::State& state) {
    { engine::World installsBulletCallbacks; }  // both runs then combine materials the same way
    double rawSeconds = 0, engineSeconds = 0;
    long callbacks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<RawScene>();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) raw->world->stepSimulation(kDt, 0);
        rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        raw.reset();
        auto world = std::make_unique<engine::World>();
        BuildEngineScene(*world);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) world->Frame(kDt);
        engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (Counter* c : world->FindObjectsOfType<Counter>()) callbacks += c->calls;
        world.reset();
        state.ResumeTiming();
    }
    const double steps = double(state.iterations() * kSteps);
    state.counters["raw_us_per_step"] = rawSeconds / steps * 1e6;
    state.counters["engine_us_per_step"] = engineSeconds / steps * 1e6;
    state.counters["vs_raw"] = engineSeconds / rawSeconds;
    state.counters["callbacks_per_run"] = double(callbacks) / double(state.iterations());
}
BENCHMARK(BM_StepEngineVsRawBullet)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// ---------------------------------------------------------------- queries

struct QueryScene {
    engine::World world;
    std::vector<std::pair<vec3, vec3>> rays;           // origin, direction
    std::vector<std::pair<vec3, engine::quat>> boxes;  // centre, orientation
    QueryScene() {
        world.time.fixedDeltaTime = kDt;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-50, 50), y(0, 10), unit(-1, 1), size(0.5f, 2), angle(0, 360);
        for (int i = 0; i < 1000; ++i) {
            engine::Entity* e = world.CreateEntity("Prop");
            e->transform.SetPosition(vec3(x(rng), y(rng), x(rng)));
            e->transform.SetEulerAngles(vec3(0, angle(rng), 0));
            e->SetLayer(i % 4 == 0 ? 9 : 0);
            switch (i % 3) {
                case 0:
                    e->AddComponent<engine::BoxCollider>()->size = vec3(size(rng), size(rng), size(rng));
                    break;
                case 1:
                    e->AddComponent<engine::SphereCollider>()->radius = size(rng) * 0.5f;
                    break;
                default:
                    e->AddComponent<engine::CapsuleCollider>()->radius = size(rng) * 0.3f;
                    break;
            }
            if (i % 20 == 0) e->AddComponent<engine::Rigidbody>()->isKinematic = true;
        }
        for (int i = 0; i < 1024; ++i) {
            rays.emplace_back(vec3(x(rng), y(rng), x(rng)),
                              glm::normalize(vec3(unit(rng), unit(rng) * 0.2f, unit(rng)) + vec3(1e-3f)));
            boxes.emplace_back(vec3(x(rng), y(rng), x(rng)), engine::math::Euler(0, angle(rng), 0));
        }
        world.Frame(kDt);
    }
};

void BM_Raycast(benchmark::State& state) {
    QueryScene scene;
    size_t i = 0, hits = 0;
    engine::RaycastHit hit;
    for (auto _ : state) {
        const auto& [origin, dir] = scene.rays[i++ & 1023];
        hits += engine::Physics::Raycast(origin, dir, hit, 20);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_OverlapBox(benchmark::State& state) {
    QueryScene scene;
    size_t i = 0, found = 0;
    std::vector<engine::Collider*> results;
    for (auto _ : state) {
        const auto& [centre, rotation] = scene.boxes[i++ & 1023];
        found += engine::Physics::OverlapBox(centre, vec3(2, 1, 1.5f), rotation, results);
    }
    state.counters["found_per_query"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_OverlapBox)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
    QueryScene scene;
    size_t i = 0, found = 0;
    std::vector<engine::Collider*> results;
    for (auto _ : state) {
        const auto& [centre, rotation] = scene.boxes[i++ & 1023];
        found += engine::Physics::OverlapSphere(centre, 2, results);
    }
    state.counters["found_per_query"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
