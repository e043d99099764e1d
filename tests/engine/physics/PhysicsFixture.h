/*
 * The fixture gives a test its own World with physics, saves the shared collision matrix in SetUp
 * and puts it back in TearDown, so changes to it don't leak into the next test. A test builds
 * entities with the helpers, hangs a ContactLog on one of them if it needs callbacks, runs Steps,
 * and then reads transforms, velocities or the log.
 */
#pragma once
// Small scene builders shared by the physics tests: a world stepping 0.02 s per frame (one physics
// step per frame), boxes and spheres, and a behaviour that records the callbacks it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ProjectSettings.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::test {

// Records every physics callback as "<kind> <other entity name>".
class ContactLog : public Component {
    STILLCUT_COMPONENT(ContactLog)
public:
    std::vector<std::string> events;
    std::vector<Collision> enters;
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("enter " + c.entity->Name());
        // Kept by value, so the contacts can still be checked after the callback has returned.
        enters.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override { events.push_back("exit " + c.entity->Name()); }
    void OnTriggerEnter(Collider* other) override {
        events.push_back("trigger-enter " + other->GetEntity()->Name());
    }
    void OnTriggerExit(Collider* other) override {
        events.push_back("trigger-exit " + other->GetEntity()->Name());
    }
    // Compares whole strings, so "trigger-exit Ball" does not count an event of an entity named
    // "Ball 2".
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        savedMatrix_ = ProjectSettings::Get().collides;
        Physics::queriesHitTriggers = true;
        // A transform moved by a test therefore reaches the queries only at SyncTransforms or the
        // next step.
        Physics::autoSyncTransforms = false;
        world.time.fixedDeltaTime = kStep;
    }
    void TearDown() override {
        ProjectSettings::Get().collides = savedMatrix_;
        Physics::queriesHitTriggers = true;
    }

    Entity* Box(const std::string& name, const vec3& position, const vec3& size = vec3(1), bool body = false,
                int layer = 0, Entity* parent = nullptr) {
        Entity* e = world.CreateEntity(name, parent);
        e->SetLayer(layer);
        // World space even under a parent: a child placed at y = 1 below a parent at y = 1 stays
        // at 1.
        e->transform.SetPosition(position);
        auto* box = e->AddComponent<BoxCollider>();
        box->size = size;
        if (body) e->AddComponent<Rigidbody>();
        return e;
    }
    Entity* Sphere(const std::string& name, const vec3& position, float radius = 0.5f, bool body = true) {
        Entity* e = world.CreateEntity(name);
        e->transform.SetPosition(position);
        e->AddComponent<SphereCollider>()->radius = radius;
        if (body) e->AddComponent<Rigidbody>();
        return e;
    }
    Entity* Ground() { return Box("Ground", vec3(0, -0.5f, 0), vec3(40, 1, 40)); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kStep);
    }

    World world;
    // Must stay below world: members initialise in declaration order, and this one looks itself up
    // in it.
    PhysicsSystem* physics = PhysicsSystem::Of(&world);

private:
    std::array<uint32_t, 32> savedMatrix_{};
};

}  // namespace engine::test
