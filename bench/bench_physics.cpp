// Physics costs.
//
// Step: 500 dynamic boxes dropped on a ground through 20 triggers, 60 steps of 0.02 s, once with
// Bullet alone and once through the engine (World::Frame: synchronisation, the step, write-back
// of poses, contact tracking and callbacks to a counting behaviour on every entity). `vs_raw` is
// the engine's time per step over the raw one (aim: at most 1.3).
//
// Nested: 16 enemies of 12 kinematic bodies nested under each other (a ragdoll not yet cut, half
// of them walking) beside a pile of 48 cut pieces, 300 steps through the engine and through the same
// world copied into raw Bullet; `vs_raw` as above (aim: at most 1.3), and the poses compared at
// the end: `largest_pose_difference` (units, radians), the benchmark failing above 1e-3;
// `pieces_awake_at_end`, the pieces Bullet still simulates after the 6 s.
//
// Ragdolls: the same enemies dead, every bone dynamic (see below), against Bullet with the
// engine's settings and against stock Bullet, with the step where their poses part.
//
// Every raw comparison is also made against stock Bullet (`vs_stock`): its own collision
// configuration and island rule rather than the engine's.
//
// Queries: a scene of 1,000 static colliders (boxes, spheres, capsules) and 50 bodies; the cost per
// ray cast (20 units) and per oriented box overlap (aim: ray under 2 us, overlap under 5 us).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/TouchIslands.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsState.h"  // the bodies' tags: the raw copy keeps the engine's pair rule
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

// ---------------------------------------------------------------- nested kinematic bodies and a pile

// Enemies whose bones are kinematic bodies under kinematic parents (the ragdoll of an enemy that is
// not yet cut: hips under the root, spine under the hips, the head and arms under the spine, each
// with a body of its own), half of them walking and swinging their bones, half idle with their
// pose written again every step as an animation holding a pose does; and beside them a pile of
// cut pieces, halves and quarters of 24 x 16 spheres cut by the engine's own slicer, falling
// onto a ground and coming to rest. The pile and the enemies stand apart, so the poses compared
// afterwards are those of one simulation, not of two chaotic ones.
//
// The raw run is the same Bullet world built by hand: after the engine has built its scene, every
// collision object is copied into a world of its own, in the engine's order, with the engine's
// shapes, collision configuration, solver settings, pair rule and every body setting, so whatever
// the physics layer decides about shapes (hull reduction, margins), contacts or sleeping, the raw
// run decides alike. Each step the raw run places the moving bones itself (the parent chain
// composed as a scene graph would) and steps; the engine run moves the same bones through entity
// transforms and runs World::Frame. After the run the entity poses are compared with the raw
// bodies'; a difference beyond kPoseTolerance fails the benchmark.
constexpr int kEnemies = 16;
constexpr int kSpheres = 16;  // each cut into a half and two quarters
constexpr int kNestedSteps = 300;
constexpr float kPoseTolerance = 1e-3f;

struct Bone {
    const char* name;
    int parent;  // index in the skeleton, -1: the enemy's root
    vec3 localPosition;
    vec3 halfExtents;
    float swing;  // degrees of the walking swing around X
};
// Root (index 0) is the enemy itself: a kinematic capsule moving along the ground.
const Bone kSkeleton[] = {
    {"Root", -1, vec3(0), vec3(0.3f, 0.9f, 0.3f), 0},
    {"Hips", 0, vec3(0, 0.9f, 0), vec3(0.2f, 0.12f, 0.12f), 5},
    {"Spine", 1, vec3(0, 0.3f, 0), vec3(0.2f, 0.2f, 0.12f), 4},
    {"Head", 2, vec3(0, 0.4f, 0), vec3(0.12f, 0.12f, 0.12f), 8},
    {"ArmL", 2, vec3(-0.3f, 0.15f, 0), vec3(0.06f, 0.15f, 0.06f), 30},
    {"ForeArmL", 4, vec3(0, -0.32f, 0), vec3(0.05f, 0.14f, 0.05f), 20},
    {"ArmR", 2, vec3(0.3f, 0.15f, 0), vec3(0.06f, 0.15f, 0.06f), -30},
    {"ForeArmR", 6, vec3(0, -0.32f, 0), vec3(0.05f, 0.14f, 0.05f), 20},
    {"LegL", 1, vec3(-0.12f, -0.15f, 0), vec3(0.07f, 0.2f, 0.07f), -25},
    {"ShinL", 8, vec3(0, -0.42f, 0), vec3(0.06f, 0.2f, 0.06f), 15},
    {"LegR", 1, vec3(0.12f, -0.15f, 0), vec3(0.07f, 0.2f, 0.07f), 25},
    {"ShinR", 10, vec3(0, -0.42f, 0), vec3(0.06f, 0.2f, 0.06f), 15},
};
constexpr int kBones = int(sizeof(kSkeleton) / sizeof(kSkeleton[0]));

bool Walks(int enemy) { return enemy % 2 == 0; }
vec3 EnemyBase(int enemy) { return vec3(float(enemy % 8) * 2.5f - 9, 0.9f, -8.0f - float(enemy / 8) * 3); }

// The local pose of bone `b` of `enemy` at step `step`: walkers move and swing, the idle hold.
void LocalPose(int enemy, int b, int step, vec3& position, engine::quat& rotation) {
    const Bone& bone = kSkeleton[b];
    const float t = float(step) * kDt;
    const bool walks = Walks(enemy);
    if (b == 0) {
        position = EnemyBase(enemy) + (walks ? vec3(std::sin(t * 0.8f + float(enemy)) * 0.8f, 0, 0) : vec3(0));
        rotation = engine::math::Euler(0, walks ? 20 * std::sin(t * 0.5f) : 0, 0);
        return;
    }
    position = bone.localPosition;
    const float phase = walks ? std::sin(t * 6 + float(enemy)) : 0.3f;
    rotation = engine::math::Euler(bone.swing * phase, 0, 0);
}

// What a cut piece is: a half or a quarter of a sphere, from the engine's slicer.
std::vector<std::shared_ptr<engine::Mesh>> CutPieces() {
    std::vector<std::shared_ptr<engine::Mesh>> pieces;
    const auto sphere = engine::MakeUvSphere(0.5f, 24, 16);
    for (int i = 0; i < kSpheres; ++i) {
        const float a = float(i) * 0.7f;
        const auto halves = engine::MeshSlicer::Slice(*sphere, vec3(0, 0.02f * float(i % 3), 0),
                                                      vec3(std::sin(a), std::cos(a), 0.3f));
        if (!halves) continue;
        pieces.push_back(halves->upper);
        const auto quarters = engine::MeshSlicer::Slice(*halves->lower, vec3(0), vec3(std::cos(a), 0, std::sin(a)));
        if (!quarters) continue;
        pieces.push_back(quarters->upper);
        pieces.push_back(quarters->lower);
    }
    return pieces;
}

struct NestedEngineScene {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::vector<engine::Transform*> bones;  // kEnemies * kBones, enemy by enemy
    std::vector<engine::Entity*> bodies;    // every entity with a body
    int pieces = 0;

    // With `ragdolls`, the enemies are dead: the root keeps no body, every bone is dynamic and
    // falls loose (the game's ragdoll), and nothing animates them.
    explicit NestedEngineScene(const std::vector<std::shared_ptr<engine::Mesh>>& meshes, bool ragdolls = false) {
        world->time.fixedDeltaTime = kDt;
        engine::Entity* ground = world->CreateEntity("Ground");
        ground->transform.SetPosition(vec3(0, -0.5f, 0));
        ground->AddComponent<engine::BoxCollider>()->size = vec3(40, 1, 40);
        for (int en = 0; en < kEnemies; ++en) {
            std::vector<engine::Entity*> made;
            for (int b = 0; b < kBones; ++b) {
                engine::Entity* e =
                    world->CreateEntity(kSkeleton[b].name, kSkeleton[b].parent < 0 ? nullptr : made[size_t(kSkeleton[b].parent)]);
                vec3 p;
                engine::quat q;
                LocalPose(en, b, 0, p, q);
                e->transform.SetLocalPosition(p);
                e->transform.SetLocalRotation(q);
                made.push_back(e);
                bones.push_back(&e->transform);
                if (b == 0 && ragdolls) continue;
                if (b == 0) {
                    auto* capsule = e->AddComponent<engine::CapsuleCollider>();
                    capsule->radius = kSkeleton[b].halfExtents.x;
                    capsule->height = kSkeleton[b].halfExtents.y * 2;
                } else {
                    e->AddComponent<engine::BoxCollider>()->size = kSkeleton[b].halfExtents * 2.0f;
                }
                e->AddComponent<engine::Rigidbody>()->isKinematic = !ragdolls;
                bodies.push_back(e);
            }
        }
        for (size_t i = 0; i < meshes.size(); ++i) {
            engine::Entity* e = world->CreateEntity("Piece");
            const int column = int(i % 9), layer = int(i / 9);
            e->transform.SetPosition(
                vec3(float(column % 3) * 0.9f - 0.9f, 0.6f + float(layer) * 0.8f, float(column / 3) * 0.9f + 3));
            e->transform.SetEulerAngles(vec3(float(i) * 37, float(i) * 53, float(i) * 11));
            e->AddComponent<engine::MeshFilter>()->SetMesh(meshes[i]);
            e->AddComponent<engine::Rigidbody>();
            e->AddComponent<engine::MeshCollider>()->convex = true;
            bodies.push_back(e);
            ++pieces;
        }
        world->Frame(0);  // first-frame calls, outside the measurement
        engine::PhysicsSystem::Of(world.get())->SyncTransforms();
        AddedAfresh(engine::PhysicsSystem::Of(world.get())->BulletWorld());
    }

    // Bullet's results depend on the order its broadphase met the pairs, which follows the history
    // of additions and removals (the engine rebuilds a body when colliders join it). Taking every
    // object out and putting it back in the same order gives the engine's world the history a
    // world built in one go has, so the raw copy can match it step for step.
    static void AddedAfresh(btDiscreteDynamicsWorld& w) {
        struct Entry {
            btCollisionObject* object;
            int group, mask;
        };
        std::vector<Entry> order;
        for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
            btCollisionObject* o = w.getCollisionObjectArray()[i];
            order.push_back({o, o->getBroadphaseHandle()->m_collisionFilterGroup,
                             o->getBroadphaseHandle()->m_collisionFilterMask});
        }
        for (const Entry& e : order) {
            if (auto* body = btRigidBody::upcast(e.object))
                w.removeRigidBody(body);
            else
                w.removeCollisionObject(e.object);
        }
        for (const Entry& e : order) {
            if (auto* body = btRigidBody::upcast(e.object)) {
                const btVector3 gravity = body->getGravity();
                w.addRigidBody(body, e.group, e.mask);
                body->setGravity(gravity);
            } else {
                w.addCollisionObject(e.object, e.group, e.mask);
            }
        }
    }

    void Animate(int step) {
        for (int en = 0; en < kEnemies; ++en)
            for (int b = 0; b < kBones; ++b) {
                vec3 p;
                engine::quat q;
                LocalPose(en, b, step, p, q);
                engine::Transform& t = *bones[size_t(en * kBones + b)];
                if (b == 0) t.SetLocalPosition(p);
                t.SetLocalRotation(q);
            }
    }
};

// Passes the engine's pair rule on, read from the tags the copied objects carry.
struct EnginePairRule : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const auto* a = o0 ? static_cast<const engine::physics_detail::PhysObject*>(o0->getUserPointer()) : nullptr;
        const auto* b = o1 ? static_cast<const engine::physics_detail::PhysObject*>(o1->getUserPointer()) : nullptr;
        return a && b && engine::PhysicsSystem::PairAllowed(*a, *b);
    }
};

struct NestedRawScene {
    struct Node {
        int parent = -1;  // index in nodes
        vec3 localPosition{0};
        engine::quat localRotation{1, 0, 0, 0};
        glm::mat4 localToWorld{1};
        engine::quat rotation{1, 0, 0, 0};
        btRigidBody* body = nullptr;
    };
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    EnginePairRule rule;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::unordered_map<const btCollisionObject*, btCollisionObject*> copyOf;  // engine object -> raw
    std::vector<Node> nodes;  // the enemies' bones, in the engine scene's order

    // `stock`: Bullet as it comes, its own collision configuration (multipoint tests for every
    // near pair) and island rule (bodies linked by overlapping boxes), not the engine's.
    btDefaultCollisionConfiguration stockConfig;
    bool animated = true;

    explicit NestedRawScene(NestedEngineScene& scene, bool stock = false, bool ragdolls = false) : animated(!ragdolls) {
        btDiscreteDynamicsWorld& source = engine::PhysicsSystem::Of(scene.world.get())->BulletWorld();
        btCollisionConfiguration* config =
            static_cast<btCollisionDispatcher*>(source.getDispatcher())->getCollisionConfiguration();
        if (stock) {
            stockConfig.setConvexConvexMultipointIterations(3, 3);
            config = &stockConfig;
        }
        dispatcher = std::make_unique<btCollisionDispatcher>(config);
        // The engine's island rule too (bodies linked only by touching), so both put the same bodies to sleep.
        if (stock)
            world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, config);
        else
            world = std::make_unique<engine::physics_detail::TouchIslandWorld>(dispatcher.get(), &broadphase,
                                                                               &solver, config);
        world->setGravity(source.getGravity());
        world->setForceUpdateAllAabbs(false);
        world->getSolverInfo() = source.getSolverInfo();
        world->getPairCache()->setOverlapFilterCallback(&rule);
        const btCollisionObjectArray& all = source.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            const btCollisionObject* from = all[i];
            const btBroadphaseProxy* proxy = from->getBroadphaseHandle();
            const btRigidBody* rb = btRigidBody::upcast(from);
            if (rb) {
                const float mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr,
                                                              const_cast<btCollisionShape*>(rb->getCollisionShape()),
                                                              rb->getLocalInertia());
                auto body = std::make_unique<btRigidBody>(info);
                body->setInvInertiaDiagLocal(rb->getInvInertiaDiagLocal());
                body->setFlags(rb->getFlags());
                body->setDamping(rb->getLinearDamping(), rb->getAngularDamping());
                body->setSleepingThresholds(rb->getLinearSleepingThreshold(), rb->getAngularSleepingThreshold());
                body->setLinearFactor(rb->getLinearFactor());
                body->setAngularFactor(rb->getAngularFactor());
                objects.push_back(std::move(body));
            } else {
                objects.push_back(std::make_unique<btCollisionObject>());
                objects.back()->setCollisionShape(const_cast<btCollisionShape*>(from->getCollisionShape()));
            }
            // Everything is set before the object joins the world: its first bounds and pairs are
            // found where it stands.
            btCollisionObject& to = *objects.back();
            to.setCollisionFlags(from->getCollisionFlags());
            to.setWorldTransform(from->getWorldTransform());
            to.setInterpolationWorldTransform(from->getInterpolationWorldTransform());
            to.setInterpolationLinearVelocity(from->getInterpolationLinearVelocity());
            to.setInterpolationAngularVelocity(from->getInterpolationAngularVelocity());
            to.setFriction(from->getFriction());
            to.setRestitution(from->getRestitution());
            to.setRollingFriction(from->getRollingFriction());
            to.setSpinningFriction(from->getSpinningFriction());
            to.setContactProcessingThreshold(from->getContactProcessingThreshold());
            to.setCcdMotionThreshold(from->getCcdMotionThreshold());
            to.setCcdSweptSphereRadius(from->getCcdSweptSphereRadius());
            to.setUserPointer(from->getUserPointer());
            to.forceActivationState(from->getActivationState());
            to.setDeactivationTime(from->getDeactivationTime());
            if (auto* body = btRigidBody::upcast(&to)) {
                body->setLinearVelocity(rb->getLinearVelocity());
                body->setAngularVelocity(rb->getAngularVelocity());
                world->addRigidBody(body, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
                body->setGravity(rb->getGravity());
                body->updateInertiaTensor();
            } else {
                world->addCollisionObject(&to, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
            }
            copyOf[from] = &to;
        }
        for (int en = 0; en < kEnemies; ++en)
            for (int b = 0; b < kBones; ++b) {
                Node n;
                n.parent = kSkeleton[b].parent < 0 ? -1 : en * kBones + kSkeleton[b].parent;
                LocalPose(en, b, 0, n.localPosition, n.localRotation);
                const btCollisionObject* engineBody = BodyOf(*scene.bones[size_t(en * kBones + b)]->GetEntity());
                n.body = engineBody ? btRigidBody::upcast(copyOf[engineBody]) : nullptr;
                nodes.push_back(n);
            }
    }
    ~NestedRawScene() {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            if (auto* body = btRigidBody::upcast(it->get()))
                world->removeRigidBody(body);
            else
                world->removeCollisionObject(it->get());
        }
    }

    static const btCollisionObject* BodyOf(const engine::Entity& e) {
        const auto* rb = e.GetComponent<engine::Rigidbody>();
        if (!rb) return nullptr;
        btDiscreteDynamicsWorld& w = engine::PhysicsSystem::Of(e.GetWorld())->BulletWorld();
        for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
            const auto* tag = static_cast<const engine::physics_detail::PhysObject*>(
                w.getCollisionObjectArray()[i]->getUserPointer());
            if (tag && tag->body && tag->body->Get() == rb) return w.getCollisionObjectArray()[i];
        }
        return nullptr;
    }

    // The bones placed as a scene graph places them, then one step.
    void Step(int step) {
        for (int en = 0; en < kEnemies && animated; ++en) {
            if (!Walks(en)) continue;  // an idle enemy's bones stay where they are
            for (int b = 0; b < kBones; ++b) {
                Node& n = nodes[size_t(en * kBones + b)];
                LocalPose(en, b, step, n.localPosition, n.localRotation);
                n.localRotation = glm::normalize(n.localRotation);
                const glm::mat4 local = glm::translate(glm::mat4(1), n.localPosition) * glm::mat4_cast(n.localRotation);
                if (n.parent >= 0) {
                    const Node& p = nodes[size_t(n.parent)];
                    n.localToWorld = p.localToWorld * local;
                    n.rotation = glm::normalize(p.rotation * n.localRotation);
                } else {
                    n.localToWorld = local;
                    n.rotation = n.localRotation;
                }
                const btTransform pose = engine::physics_detail::ToBt(vec3(n.localToWorld[3]), n.rotation);
                n.body->setWorldTransform(pose);
                n.body->setInterpolationWorldTransform(pose);
                world->updateSingleAabb(n.body);
            }
        }
        world->stepSimulation(kDt, 0);
    }
};

// The largest difference between an engine entity's pose and its raw copy's: the larger of the
// distance between the positions (units) and the angle between the rotations (radians).
float LargestPoseDifference(NestedEngineScene& scene, NestedRawScene& raw) {
    float worst = 0;
    for (engine::Entity* e : scene.bodies) {
        const btCollisionObject* from = NestedRawScene::BodyOf(*e);
        const auto* tag = static_cast<const engine::physics_detail::PhysObject*>(from->getUserPointer());
        const btTransform& t = raw.copyOf.at(from)->getWorldTransform();
        const engine::quat q = glm::normalize(engine::physics_detail::ToGlm(t.getRotation()));
        const vec3 p = engine::physics_detail::ToGlm(t.getOrigin()) - q * tag->body->com;
        const float dp = glm::length(p - e->transform.Position());
        // Twice the distance of the unit quaternions (either sign) is the angle between them, near zero.
        const engine::quat r = e->transform.Rotation();
        const float dq = 2 * std::min(glm::length(q - r), glm::length(q + r));
        worst = std::max({worst, dp, dq});
    }
    return worst;
}

int AwakeBodies(const NestedRawScene& raw) {
    int awake = 0;
    for (const auto& o : raw.objects)
        awake += btRigidBody::upcast(o.get()) && o->isActive() && !o->isStaticOrKinematicObject();
    return awake;
}

// Raw and engine runs alternate, so a busy machine slows both alike. The same world is also
// stepped by stock Bullet (`vs_stock`): its own collision configuration and island rule.
void BM_NestedKinematicAndPileVsRawBullet(benchmark::State& state) {
    const auto meshes = CutPieces();
    double rawSeconds = 0, engineSeconds = 0, stockSeconds = 0;
    float worst = 0;
    int awake = 0, stockAwake = 0, pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NestedEngineScene scene(meshes);
        NestedRawScene raw(scene);
        auto stock = std::make_unique<NestedRawScene>(scene, true);
        pieces = scene.pieces;
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (int s = 1; s <= kNestedSteps; ++s) stock->Step(s);
        stockSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        for (int s = 1; s <= kNestedSteps; ++s) raw.Step(s);
        rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        for (int s = 1; s <= kNestedSteps; ++s) {
            scene.Animate(s);
            scene.world->Frame(kDt);
        }
        engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const long steps = engine::PhysicsSystem::Of(scene.world.get())->StepCount();
        if (steps != kNestedSteps) {
            state.SkipWithError(("the engine ran " + std::to_string(steps) + " physics steps, not " +
                                 std::to_string(kNestedSteps)).c_str());
            return;
        }
        worst = std::max(worst, LargestPoseDifference(scene, raw));
        awake = AwakeBodies(raw);
        stockAwake = AwakeBodies(*stock);
        stock.reset();
        state.ResumeTiming();
    }
    const double steps = double(state.iterations() * kNestedSteps);
    state.counters["stock_us_per_step"] = stockSeconds / steps * 1e6;
    state.counters["vs_stock"] = engineSeconds / stockSeconds;
    state.counters["stock_pieces_awake_at_end"] = stockAwake;
    state.counters["raw_us_per_step"] = rawSeconds / steps * 1e6;
    state.counters["engine_us_per_step"] = engineSeconds / steps * 1e6;
    state.counters["vs_raw"] = engineSeconds / rawSeconds;
    state.counters["largest_pose_difference"] = worst;
    state.counters["kinematic_bodies"] = kEnemies * kBones;
    state.counters["pieces"] = pieces;
    state.counters["pieces_awake_at_end"] = awake;
    std::printf("nested scene: largest pose difference engine vs raw Bullet %.3g (tolerance %.3g)\n", double(worst),
                double(kPoseTolerance));
    if (!(worst <= kPoseTolerance))
        state.SkipWithError(("engine and raw Bullet poses differ by " + std::to_string(worst) + " after " +
                             std::to_string(kNestedSteps) + " steps")
                                .c_str());
}
BENCHMARK(BM_NestedKinematicAndPileVsRawBullet)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// ---------------------------------------------------------------- dynamic ragdolls

// The same enemies dead: every bone a dynamic body falling loose beside the pile, 300 steps (6 s)
// through the engine, through the world copied into Bullet with the engine's settings, and through
// stock Bullet. Contacts between tumbling loose bones are chaotic: a rounding apart grows, so the
// poses are compared after every step and the first step where engine and copy differ beyond
// kPoseTolerance is reported (`divergence_step`, 0 when they agree all along), with the largest
// difference over the steps before it. `awake_*` counts the bodies each world still simulates at
// the end (the ragdolls have come to rest by then).
void BM_RagdollsAndPileVsRawBullet(benchmark::State& state) {
    const auto meshes = CutPieces();
    double rawSeconds = 0, engineSeconds = 0, stockSeconds = 0;
    float agreeing = 0;
    int divergence = 0, awakeEngine = 0, awakeRaw = 0, awakeStock = 0, bodies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NestedEngineScene scene(meshes, true);
        NestedRawScene raw(scene, false, true);
        NestedRawScene stock(scene, true, true);
        bodies = int(scene.bodies.size());
        divergence = 0;
        agreeing = 0;
        state.ResumeTiming();
        for (int s = 1; s <= kNestedSteps; ++s) {
            auto start = std::chrono::steady_clock::now();
            stock.Step(s);
            auto mid = std::chrono::steady_clock::now();
            raw.Step(s);
            auto end = std::chrono::steady_clock::now();
            scene.world->Frame(kDt);
            auto last = std::chrono::steady_clock::now();
            stockSeconds += std::chrono::duration<double>(mid - start).count();
            rawSeconds += std::chrono::duration<double>(end - mid).count();
            engineSeconds += std::chrono::duration<double>(last - end).count();
            if (divergence == 0) {
                state.PauseTiming();
                const float d = LargestPoseDifference(scene, raw);
                if (d > kPoseTolerance)
                    divergence = s;
                else
                    agreeing = std::max(agreeing, d);
                state.ResumeTiming();
            }
        }
        state.PauseTiming();
        awakeEngine = 0;
        for (engine::Entity* e : scene.bodies) awakeEngine += !e->GetComponent<engine::Rigidbody>()->IsSleeping();
        awakeRaw = AwakeBodies(raw);
        awakeStock = AwakeBodies(stock);
        state.ResumeTiming();
    }
    const double steps = double(state.iterations() * kNestedSteps);
    state.counters["engine_us_per_step"] = engineSeconds / steps * 1e6;
    state.counters["raw_us_per_step"] = rawSeconds / steps * 1e6;
    state.counters["stock_us_per_step"] = stockSeconds / steps * 1e6;
    state.counters["vs_raw"] = engineSeconds / rawSeconds;
    state.counters["vs_stock"] = engineSeconds / stockSeconds;
    state.counters["divergence_step"] = divergence;
    state.counters["largest_agreeing_difference"] = agreeing;
    state.counters["bodies"] = bodies;
    state.counters["awake_engine"] = awakeEngine;
    state.counters["awake_raw"] = awakeRaw;
    state.counters["awake_stock"] = awakeStock;
    std::printf("ragdolls: engine and raw Bullet agree within %.3g up to step %d of %d; awake at the end: engine %d, "
                "raw %d, stock %d of %d\n",
                double(kPoseTolerance), divergence ? divergence - 1 : kNestedSteps, kNestedSteps, awakeEngine,
                awakeRaw, awakeStock, bodies);
}
BENCHMARK(BM_RagdollsAndPileVsRawBullet)->Unit(benchmark::kMillisecond)->MinTime(4.0);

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
