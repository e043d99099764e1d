// Hull pairs found apart are not tested again while their shapes cannot have closed the gap. The
// result must be exactly what testing every pair every step gives: the same worlds, run with and
// without the skip, end bit for bit equal, whether the gap closes by a fall, a slide, a turn of a
// long piece, a teleport or a static shape grown in place.

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/TouchIslands.h"
#include "engine/physics/TouchMultipoint.h"

namespace engine::physics_detail {
namespace {

constexpr btScalar kDt = btScalar(0.02);

// A half sphere of radius `r` (the shape of a cut piece), its flat face through its origin.
std::unique_ptr<btConvexHullShape> HalfSphere(btScalar r) {
    auto shape = std::make_unique<btConvexHullShape>();
    for (int ring = 0; ring <= 4; ++ring)
        for (int i = 0; i < 12; ++i) {
            const btScalar up = btScalar(ring) / 4 * SIMD_HALF_PI, around = btScalar(i) / 12 * SIMD_2_PI;
            shape->addPoint(btVector3(r * std::cos(up) * std::cos(around), r * std::sin(up),
                                      r * std::cos(up) * std::sin(around)),
                            false);
        }
    shape->recalcLocalAabb();
    shape->setMargin(btScalar(0.04));
    return shape;
}

// A long thin bar as a hull, along x.
std::unique_ptr<btConvexHullShape> Bar(btScalar length, btScalar thickness) {
    auto shape = std::make_unique<btConvexHullShape>();
    for (int i = 0; i < 8; ++i)
        shape->addPoint(btVector3((i & 1 ? 0.5f : -0.5f) * length, (i & 2 ? 0.5f : -0.5f) * thickness,
                                  (i & 4 ? 0.5f : -0.5f) * thickness),
                        false);
    shape->recalcLocalAabb();
    shape->setMargin(btScalar(0.02));
    return shape;
}

struct Scene {
    explicit Scene(bool skipApart)
        : config(3, 3, skipApart), dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20));
        Add(ground.get(), 0, btVector3(0, -0.5f, 0));
    }
    ~Scene() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject* o = world.getCollisionObjectArray()[i];
            if (auto* b = btRigidBody::upcast(o))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o);
        }
    }
    btRigidBody* Add(btCollisionShape* shape, btScalar mass, const btVector3& at,
                     const btQuaternion& turn = btQuaternion::getIdentity()) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(turn, at);
        info.m_friction = 0.6f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    btConvexHullShape* Own(std::unique_ptr<btConvexHullShape> s) {
        hulls.push_back(std::move(s));
        return hulls.back().get();
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) world.stepSimulation(kDt, 0);
    }
    // Where every body stands as the gap starts closing.
    void Mark() {
        marked.clear();
        for (const auto& b : bodies) marked.push_back(b->getWorldTransform().getOrigin());
    }
    // How far the bodies other than `mover` went since the mark: only a contact moves them.
    btScalar PushedSinceMark(const btRigidBody* mover) const {
        btScalar most = 0;
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].get() != mover && bodies[i]->getInvMass() > 0)
                most = btMax(most, (bodies[i]->getWorldTransform().getOrigin() - marked[i]).length());
        return most;
    }

    TouchMultipointConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    TouchIslandWorld world;
    std::unique_ptr<btBoxShape> ground;
    std::vector<std::unique_ptr<btConvexHullShape>> hulls;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btVector3> marked;
};

struct Case {
    const char* what;
    // Builds the scene, lets it settle, marks it, closes a gap and returns what closed it (the
    // moving body, or nullptr for a static shape).
    std::function<btRigidBody*(Scene&)> run;
};

const Case kCases[] = {
    {"pieces dropped beside each other, then one pushed into the rest",
     [](Scene& s) {
         for (int i = 0; i < 12; ++i)
             s.Add(s.Own(HalfSphere(0.3f + 0.02f * btScalar(i % 4))), 1,
                          btVector3(btScalar(i % 4) * 0.75f, 0.5f + btScalar(i / 4) * 0.7f, btScalar(i % 3) * 0.2f),
                          btQuaternion(btVector3(1, 0.3f, 0.2f).normalized(), btScalar(i) * 0.9f));
         s.Step(150);
         btRigidBody* pusher = s.bodies[1].get();
         s.Mark();
         pusher->activate(true);
         pusher->setLinearVelocity(btVector3(4, 0, 0));
         s.Step(100);
         return pusher;
     }},
    {"a long bar turning in place sweeps into a piece at rest",
     [](Scene& s) {
         s.Add(s.Own(HalfSphere(0.3f)), 1, btVector3(1.2f, 0.01f, 0.6f));
         btRigidBody* bar = s.Add(s.Own(Bar(4, 0.1f)), 1, btVector3(0, 0.06f, -1));
         s.Step(120);  // both settle, the bar 1.3 from the piece; turned, its end passes through it
         s.Mark();
         bar->activate(true);
         bar->setAngularVelocity(btVector3(0, -5, 0));
         s.Step(80);
         return bar;
     }},
    {"a piece teleported next to another, then sliding into it",
     [](Scene& s) {
         s.Add(s.Own(HalfSphere(0.3f)), 1, btVector3(0, 0.01f, 0));
         btRigidBody* mover = s.Add(s.Own(HalfSphere(0.3f)), 1, btVector3(0, 0.01f, 1.4f));
         s.Step(120);
         s.Mark();
         mover->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.85f, 0.02f, 0.0f)));
         mover->setInterpolationWorldTransform(mover->getWorldTransform());
         s.world.updateSingleAabb(mover);
         mover->activate(true);
         s.Step(20);
         mover->setLinearVelocity(btVector3(-3, 0, 0));
         s.Step(60);
         return mover;
     }},
    {"a static hull grown in place until it reaches a piece",
     [](Scene& s) {
         btConvexHullShape* post = s.Own(Bar(0.4f, 0.4f));
         s.Add(post, 0, btVector3(0, 0.2f, 0));
         btRigidBody* piece = s.Add(s.Own(HalfSphere(0.3f)), 1, btVector3(0.9f, 0.01f, 0));
         s.Step(60);
         s.Mark();
         for (int i = 1; i <= 40; ++i) {
             post->setLocalScaling(btVector3(1 + 0.1f * btScalar(i), 1, 1));
             s.world.updateAabbs();
             piece->activate(true);
             s.Step(1);
         }
         s.Step(30);
         return nullptr;
     }},
};

TEST(ApartPairTest, SkippingPairsApartGivesExactlyTheSameRun) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Scene tested(false), skipped(true);
        const btRigidBody* mover = c.run(tested);
        c.run(skipped);
        // The run did what it is for: the gap closed and something was pushed.
        EXPECT_GT(tested.PushedSinceMark(mover), 0.05f) << "nothing was reached";
        ASSERT_EQ(tested.bodies.size(), skipped.bodies.size());
        for (size_t i = 0; i < tested.bodies.size(); ++i) {
            SCOPED_TRACE(i);
            const btTransform& a = tested.bodies[i]->getWorldTransform();
            const btTransform& b = skipped.bodies[i]->getWorldTransform();
            EXPECT_EQ(a.getOrigin(), b.getOrigin());
            EXPECT_EQ(a.getRotation(), b.getRotation());
            EXPECT_EQ(tested.bodies[i]->getLinearVelocity(), skipped.bodies[i]->getLinearVelocity());
        }
    }
}

}  // namespace
}  // namespace engine::physics_detail
