// Contact points of convex hulls: a hull landing on a face must get several points at once (the
// tilted tests run for touching pairs), so it lies flat without rocking on one corner first; and
// a hull that only passes near another gets none.

#include <gmock/gmock.h>

#include <cmath>

#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

Entity* HullCube(World& world, const std::string& name, const vec3& position, float size) {
    Entity* e = world.CreateEntity(name);
    e->transform.SetPosition(position);
    std::vector<vec3> points;
    for (int i = 0; i < 8; ++i) points.push_back(size * (vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1) - vec3(0.5f)));
    auto* mesh = e->AddComponent<MeshCollider>();
    mesh->convex = true;
    mesh->SetMesh(points);
    e->AddComponent<Rigidbody>();
    return e;
}

TEST_F(PhysicsTest, HullLandingOnAFaceGetsSeveralPointsAtOnceAndRestsFlat) {
    // Landing on a static box and on a static hull: both pairs go through the convex–convex test.
    Ground();
    Entity* base = HullCube(world, "Base", vec3(10, 0.5f, 0), 1);
    base->GetComponent<Rigidbody>()->isKinematic = true;
    struct Case {
        const char* what;
        vec3 start;
        const char* support;
    };
    const Case cases[] = {{"on the ground box", vec3(0, 1.2f, 0), "Ground"},
                          {"on a static hull", vec3(10, 1.7f, 0), "Base"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* cube = HullCube(world, std::string("Cube ") + c.what, c.start, 0.6f);
        auto* log = cube->AddComponent<ContactLog>();
        Steps(120);
        ASSERT_EQ(log->enters.size(), 1u);
        EXPECT_EQ(log->enters[0].entity->Name(), c.support);
        EXPECT_GE(log->enters[0].contacts.size(), 3u) << "the first touch should already hold a face";
        const quat q = cube->transform.Rotation();
        EXPECT_NEAR(std::abs(q.w), 1, 1e-3f) << "it should rest flat, as it fell";
        EXPECT_NEAR(glm::length(cube->GetComponent<Rigidbody>()->Velocity()), 0, 0.05f);
    }
}

TEST_F(PhysicsTest, HullsPassingNearEachOtherDoNotTouch) {
    physics->SetGravity(vec3(0));
    Entity* a = HullCube(world, "A", vec3(0, 0, 0), 1);
    Entity* b = HullCube(world, "B", vec3(-3, 1.05f, 0), 1);  // 5 cm above A's top face when passing
    auto* log = a->AddComponent<ContactLog>();
    b->GetComponent<Rigidbody>()->SetVelocity(vec3(3, 0, 0));
    Steps(100);
    EXPECT_TRUE(log->events.empty());
    EXPECT_GT(b->transform.Position().x, 2);
    EXPECT_NEAR(b->transform.Position().y, 1.05f, 1e-4f);
    EXPECT_NEAR(glm::length(a->transform.Position()), 0, 1e-5f);
}

TEST_F(PhysicsTest, BodiesRestingInATriggerStayInsideAndOnesBesideItNeverEnter) {
    // A patch on the floor, as a fire floor lies: a hull and a ball come to rest inside it, deep in
    // its box (the contact test finds them by penetration), and a hull rests 2 cm beside it. The
    // trigger gets only the plain test, so only real overlap may count, every step.
    Ground();
    Entity* zone = Box("Zone", vec3(0, 0.3f, 0), vec3(2, 0.6f, 2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Entity* inside = HullCube(world, "Inside", vec3(-0.4f, 0.4f, 0), 0.6f);
    Sphere("Ball", vec3(0.5f, 0.3f, 0.4f), 0.2f);
    HullCube(world, "Beside", vec3(1.32f, 0.31f, 0), 0.6f);
    Steps(200);  // landed, rested and asleep
    EXPECT_EQ(zoneLog->Count("trigger-enter Inside"), 1);
    EXPECT_EQ(zoneLog->Count("trigger-enter Ball"), 1);
    EXPECT_EQ(zoneLog->Count("trigger-enter Beside"), 0);
    EXPECT_EQ(zoneLog->Count("trigger-exit Inside") + zoneLog->Count("trigger-exit Ball"), 0);
    inside->transform.SetPosition(vec3(-5, 0.31f, 0));  // moved out: it leaves, once
    Steps(20);
    EXPECT_EQ(zoneLog->Count("trigger-exit Inside"), 1);
    EXPECT_EQ(zoneLog->Count("trigger-exit Ball"), 0);
}

TEST_F(PhysicsTest, AHullInATriggerIsInsideExactlyWhileTheShapesOverlap) {
    // A hull carried into a trigger box step by step, through the box's side, to its middle (deep:
    // the contact test sees the cores intersect) and out again. The trigger must say inside exactly
    // while the shapes overlap: the hull's faces (plus its 1 cm margin) past the box's face, on the
    // way in as on the way out, where a point kept from a deeper step must not hold it inside.
    physics->SetGravity(vec3(0));
    Entity* zone = Box("Zone", vec3(0), vec3(2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Entity* hull = HullCube(world, "Hull", vec3(-2, 0, 0), 0.6f);
    const float touchAt = -1 - 0.3f - 0.01f;  // centre x where the rounded hull meets the box face
    int checked = 0;
    for (int i = 0; i <= 400; ++i) {
        const float x = i <= 200 ? -2 + 0.01f * float(i) : -2 + 0.01f * float(400 - i);
        hull->transform.SetPosition(vec3(x, 0.05f, 0));
        Steps(1);
        if (std::abs(x - touchAt) < 0.015f) continue;  // the contact test's own tolerance
        const bool inside = zoneLog->Count("trigger-enter Hull") > zoneLog->Count("trigger-exit Hull");
        EXPECT_EQ(inside, x > touchAt) << "step " << i << ", hull centre at x = " << x;
        ++checked;
    }
    EXPECT_EQ(zoneLog->Count("trigger-enter Hull"), 1);
    EXPECT_EQ(zoneLog->Count("trigger-exit Hull"), 1);
    EXPECT_GT(checked, 390);
}

TEST_F(PhysicsTest, CopiesOfAHullShareItsMeshAndOutliveTheOriginal) {
    Ground();
    Entity* original = HullCube(world, "Piece", vec3(0, 3, 0), 0.6f);
    Entity* copy = world.Instantiate(original);
    copy->transform.SetPosition(vec3(2, 3, 0));
    auto* mesh = original->GetComponent<MeshCollider>();
    EXPECT_EQ(copy->GetComponent<MeshCollider>()->sharedMesh.Get(), mesh->sharedMesh.Get());
    Steps(5);
    world.DestroyImmediate(original);
    Steps(150);
    // The copy's own shape, built from the shared mesh, still holds it up after the original left.
    EXPECT_NEAR(copy->transform.Position().y, 0.3f, 0.03f);
    EXPECT_NEAR(copy->GetComponent<MeshCollider>()->GetBounds().extents.y, 0.3f, 0.02f);
}

}  // namespace
}  // namespace engine::test
