// The engine's hull finds its support point four points at a time. It must answer exactly as
// Bullet's own hull does, to the bit and with the same point among equals, or every world with cut
// pieces would step differently; and Bullet must still treat it as the convex polyhedron it is
// (the same contact algorithms against hulls, boxes and triangle meshes).

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/HullShape.h"
#include "engine/physics/TouchIslands.h"
#include "engine/physics/TouchMultipoint.h"

namespace engine::physics_detail {
namespace {

// Passing false to addPoint puts off the bounds, so the one recalcLocalAabb after the loop is
// required: getAabbNonVirtual reads those stored bounds. Points keep their order, which lets an
// index in one hull be compared with an index in the other.
std::unique_ptr<btConvexHullShape> Plain(const std::vector<btVector3>& points) {
    auto shape = std::make_unique<btConvexHullShape>();
    for (const btVector3& p : points) shape->addPoint(p, false);
    shape->recalcLocalAabb();
    return shape;
}

// The caller's generator moves on with each call, so adding, removing or reordering calls changes
// the clouds drawn after them.
std::vector<btVector3> Cloud(std::mt19937& rng, int n, float size) {
    std::uniform_real_distribution<float> u(-size, size);
    std::vector<btVector3> points;
    for (int i = 0; i < n; ++i) points.emplace_back(u(rng), u(rng), u(rng));
    return points;
}

// The three low bits of i pick the signs of x, y and z: i = 5 (binary 101) gives (0.5, -0.5, 0.5).
std::vector<btVector3> Cube() {
    std::vector<btVector3> points;
    for (int i = 0; i < 8; ++i) points.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    return points;
}

// Bullet's own scalar search, the answer to match.
int BulletsIndex(const std::vector<btVector3>& points, const btVector3& d) {
    btScalar dot;
    return static_cast<int>(d.maxDot(points.data(), static_cast<long>(points.size()), dot));
}

TEST(HullShapeTest, SupportIsBulletsToTheBitAndKeepsTheFirstOfEqualPoints) {
    // A fixed seed gives the same clouds on each run, so a failure can be repeated.
    std::mt19937 rng(38);
    struct Set {
        const char* what;
        std::vector<btVector3> points;
    };
    // The sizes cover both ends of a search by fours: 48 splits into twelve whole groups, 5 and 13
    // leave one point over, 54 leaves two, and a single point never fills a group.
    std::vector<Set> sets = {
        {"one point", {btVector3(0.2f, -0.1f, 0.3f)}},
        {"five points (one past a group of four)", Cloud(rng, 5, 1)},
        {"thirteen points", Cloud(rng, 13, 2)},
        {"48 points, the most a kept hull has", Cloud(rng, 48, 0.5f)},
        {"54 points, reduced hull plus extremes", Cloud(rng, 54, 3)},
        {"a cube: faces and edges tie along the axes", Cube()},
        {"a cube twice over: every point tied with its copy", Cube()},
    };
    // Copied out first, because a vector must not insert a range of its own elements. Each copy
    // lands 8 places after its original, so a search that prefers the later of equals returns an
    // index of 8 or more, which comparing vertices alone would not show.
    const std::vector<btVector3> once = sets.back().points;
    sets.back().points.insert(sets.back().points.end(), once.begin(), once.end());

    // On the cube, (1, 0, 0) ties four corners, (1, 1, 0) ties two and the zero vector ties them
    // all. The 1e-8 direction has a squared length of 1e-16: still above zero, yet tiny for code
    // that has to normalise it to add a margin.
    std::vector<btVector3> directions = {btVector3(1, 0, 0),  btVector3(0, -1, 0), btVector3(0, 0, 1),
                                         btVector3(1, 1, 0),  btVector3(-1, 1, 1), btVector3(0, 0, 0),
                                         btVector3(1e-8f, 0, 0)};
    for (int i = 0; i < 200; ++i) directions.push_back(Cloud(rng, 1, 1)[0]);
    const btVector3 scalings[] = {btVector3(1, 1, 1), btVector3(0.3f, 2.5f, 1.1f)};

    for (const Set& set : sets) {
        SCOPED_TRACE(set.what);
        for (const btVector3& scale : scalings) {
            HullShape fast(set.points);
            auto plain = Plain(set.points);
            fast.setLocalScaling(scale);
            plain->setLocalScaling(scale);
            fast.setMargin(0.01f);
            plain->setMargin(0.01f);
            for (const btVector3& d : directions) {
                SCOPED_TRACE(::testing::Message() << d.x() << " " << d.y() << " " << d.z());
                // With a zero direction every dot product is 0, so the index comparison is
                // skipped; the vertex queries below still run for it.
                if (d.length2() > 0) {
                    // Scaling the points by s and taking the dot product with d equals taking the
                    // unscaled points with d * s, so the scale goes into the direction and the raw
                    // points can be searched.
                    EXPECT_EQ(fast.Farthest(d * scale), BulletsIndex(set.points, d * scale));
                }
                // What GJK asks: through Bullet's non-virtual entry points, with and without margin.
                EXPECT_EQ(fast.localGetSupportVertexWithoutMarginNonVirtual(d),
                          plain->localGetSupportVertexWithoutMarginNonVirtual(d));
                EXPECT_EQ(fast.localGetSupportVertexNonVirtual(d), plain->localGetSupportVertexNonVirtual(d));
                EXPECT_EQ(fast.localGetSupportingVertex(d), plain->localGetSupportingVertex(d));
            }
            btVector3 fastMin, fastMax, plainMin, plainMax;
            // A turned pose makes each world extent a mix of the local ones, so a wrong local
            // bound on one axis shows up here.
            const btTransform pose(btQuaternion(btVector3(0.2f, 1, 0.4f).normalized(), 0.7f), btVector3(1, 2, 3));
            fast.getAabbNonVirtual(pose, fastMin, fastMax);
            plain->getAabbNonVirtual(pose, plainMin, plainMax);
            EXPECT_EQ(fastMin, plainMin);
            EXPECT_EQ(fastMax, plainMax);
            EXPECT_EQ(fast.getMarginNonVirtual(), plain->getMarginNonVirtual());
        }
    }
}

// A heap of hulls dropped onto a box and a static triangle mesh, with the engine's collision
// configuration: the world with the engine's hulls steps exactly as the one with Bullet's.
struct Heap {
    // The flag changes only the class of the hulls. Seed, points, margins, poses and the order of
    // adding are the same in both heaps, so a difference after stepping comes from the hull class.
    explicit Heap(bool engineHulls)
        : config(3, 3), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btBoxShape>(btVector3(3, 0.5f, 3));
        Add(ground.get(), 0, btVector3(-3, -0.5f, 0));
        // A sloping triangle floor beside the box.
        for (float v : {0.f, 0.f, -3.f, 6.f, -0.6f, -3.f, 0.f, 0.f, 3.f, 6.f, -0.6f, 3.f}) floor.push_back(v);
        // Two triangles share the edge between vertices 1 and 2, both wound so that their normals
        // point up. The floor drops from y = 0 at x = 0 to y = -0.6 at x = 6.
        floorIndices = {0, 2, 1, 1, 2, 3};
        // The index array keeps pointers into the two vectors instead of copying them, so both
        // must be filled before this line and must not grow afterwards.
        mesh = std::make_unique<btTriangleIndexVertexArray>(2, floorIndices.data(), 3 * sizeof(int), 4,
                                                            floor.data(), 3 * sizeof(btScalar));
        floorShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        Add(floorShape.get(), 0, btVector3(0, 0, 0));
        std::mt19937 rng(98);
        for (int i = 0; i < 24; ++i) {
            // Every third hull is a cube; the clouds between them have from 11 points (i = 1) to
            // 33 (i = 23).
            std::vector<btVector3> points = i % 3 == 0 ? Cube() : Cloud(rng, 10 + i, 0.3f);
            if (engineHulls)
                hulls.push_back(std::make_unique<HullShape>(points));
            else
                hulls.push_back(Plain(points));
            hulls.back()->setMargin(0.01f);
            // Two layers of twelve, with x running from -2.5 to 2.45 and so across the seam
            // between box and mesh at x = 0. For i = 13 the place is (-2.05, 1.1, 0.2).
            Add(hulls.back().get(), 1,
                btVector3(-2.5f + 0.45f * btScalar(i % 12), 0.6f + 0.5f * btScalar(i / 12), 0.2f * btScalar(i % 5) - 0.4f),
                btQuaternion(btVector3(1, 0.4f, 0.1f).normalized(), 0.5f * btScalar(i)));
        }
    }
    // The world holds plain pointers to the bodies, and members are destroyed in reverse order,
    // bodies first, so they must leave the world before that happens.
    ~Heap() {
        for (const auto& b : bodies) world.removeRigidBody(b.get());
    }
    void Add(btCollisionShape* shape, btScalar mass, const btVector3& at, const btQuaternion& turn = {0, 0, 0, 1}) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        // Without a motion state the body takes its pose from m_startWorldTransform. Mass 0 makes
        // it static, and its inertia stays zero.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(turn, at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }

    // The order of these members matters: the dispatcher takes the address of config, and the
    // world takes those of the four members above it, so they must be built earlier and destroyed
    // later.
    TouchMultipointConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    TouchIslandWorld world;
    std::unique_ptr<btBoxShape> ground;
    std::vector<btScalar> floor;
    std::vector<int> floorIndices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> floorShape;
    std::vector<std::unique_ptr<btConvexHullShape>> hulls;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

TEST(HullShapeTest, AHeapOfEngineHullsStepsExactlyAsBulletsHulls) {
    Heap engine(true), bullet(false);
    int touching = 0;
    for (int step = 0; step < 240; ++step) {
        // With 0 as the maximum of substeps, Bullet advances by exactly the time given, one step a
        // call, so both worlds run 240 equal steps.
        engine.world.stepSimulation(btScalar(1) / 60, 0);
        bullet.world.stepSimulation(btScalar(1) / 60, 0);
    }
    // A manifold can exist for a pair that is merely near, so only those holding contacts count.
    // This guards against two worlds agreeing just because nothing touched.
    for (int i = 0; i < engine.dispatcher.getNumManifolds(); ++i)
        touching += engine.dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    // The heap lies on both floors and on itself: hull–box, hull–triangle and hull–hull pairs.
    EXPECT_GT(touching, 24);
    ASSERT_EQ(engine.dispatcher.getNumManifolds(), bullet.dispatcher.getNumManifolds());
    // Bodies were added in the same order, so index i is the same piece in both heaps; 0 and 1 are
    // the two floors. Equality is exact, since a tiny difference in one contact would grow over
    // the later steps.
    for (size_t i = 0; i < engine.bodies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine.bodies[i]->getWorldTransform().getOrigin(), bullet.bodies[i]->getWorldTransform().getOrigin());
        EXPECT_EQ(engine.bodies[i]->getWorldTransform().getRotation(),
                  bullet.bodies[i]->getWorldTransform().getRotation());
        EXPECT_EQ(engine.bodies[i]->getLinearVelocity(), bullet.bodies[i]->getLinearVelocity());
    }
}

}  // namespace
}  // namespace engine::physics_detail
