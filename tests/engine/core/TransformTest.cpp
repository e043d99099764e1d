#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace engine {
namespace {

TEST(Transform, WorldPlacementRoundTripsThroughParents) {
    World world(false);
    Entity* parent = world.CreateEntity("Parent");
    parent->transform.SetLocalPosition(vec3(1, 2, 3));
    parent->transform.SetLocalRotation(math::Euler(0, 90, 0));
    parent->transform.SetLocalScale(vec3(2));
    Entity* child = world.CreateEntity("Child", parent);
    child->transform.SetPosition(vec3(5, 2, 3));
    EXPECT_NEAR(glm::length(child->transform.Position() - vec3(5, 2, 3)), 0, 1e-5);
    // Positive yaw turns +Z toward +X: the parent's forward is +X, so +X in world is local +Z / 2.
    EXPECT_NEAR(glm::length(child->transform.LocalPosition() - vec3(0, 0, 2)), 0, 1e-5);
    EXPECT_NEAR(glm::length(child->transform.Forward() - vec3(1, 0, 0)), 0, 1e-5);
}

TEST(Transform, PlacingUnderAParentScaledToNothingStaysFinite) {
    World world(false);
    Entity* parent = world.CreateEntity("Wave");
    parent->transform.SetLocalPosition(vec3(0, 0, 10));
    parent->transform.SetLocalScale(vec3(0));  // a wave about to scale in
    Entity* gun = world.CreateEntity("Gun", parent);
    gun->transform.SetPosition(vec3(1, 1, 12));
    gun->transform.SetRotation(math::Euler(0, 45, 0));
    EXPECT_TRUE(math::IsFinite(gun->transform.LocalPosition()));
    EXPECT_TRUE(math::IsFinite(gun->transform.Position()));
    EXPECT_TRUE(math::IsFinite(gun->transform.LocalRotation()));
    // Once the parent has a size again, the child is where its local values put it.
    parent->transform.SetLocalScale(vec3(1));
    gun->transform.SetPosition(vec3(1, 1, 12));
    EXPECT_NEAR(glm::length(gun->transform.LocalPosition() - vec3(1, 1, 2)), 0, 1e-5);
}

// What the physics layer relies on: every move of an ancestor shows in a descendant's version,
// whether or not the descendant's placement was read in between, and a change of parent never
// makes a version go back.
TEST(Transform, VersionsGrowWithEveryMoveAboveAndAcrossParents) {
    World world(false);
    Entity* root = world.CreateEntity("Root");
    Entity* mid = world.CreateEntity("Mid", root);
    Entity* leaf = world.CreateEntity("Leaf", mid);
    leaf->transform.SetLocalPosition(vec3(0, 0, 1));
    uint64_t seen = leaf->transform.Version();
    for (int move = 1; move <= 3; ++move) {
        root->transform.SetLocalPosition(vec3(move, 0, 0));  // the leaf is not read in between
        EXPECT_GT(leaf->transform.Version(), seen) << move;
        seen = leaf->transform.Version();
    }
    EXPECT_NEAR(glm::length(leaf->transform.Position() - vec3(3, 0, 1)), 0, 1e-5);
    mid->transform.SetLocalRotation(math::Euler(0, 90, 0));
    EXPECT_NEAR(glm::length(leaf->transform.Position() - vec3(4, 0, 0)), 0, 1e-5)
        << "a stale matrix below a moved transform is never kept";

    // A busy parent gives a high version; moving under a quiet one must not lower it.
    for (int i = 0; i < 50; ++i) root->transform.SetLocalPosition(vec3(i, 0, 0));
    Entity* quiet = world.CreateEntity("Quiet");
    for (bool stays : {true, false}) {
        seen = leaf->transform.Version();
        leaf->SetParent(stays ? quiet : root, stays);
        EXPECT_GT(leaf->transform.Version(), seen) << stays;
    }
    leaf->SetParent(quiet, true);
    seen = leaf->transform.Version();
    quiet->transform.SetLocalPosition(vec3(0, 5, 0));
    EXPECT_GT(leaf->transform.Version(), seen);
}

TEST(Transform, CachedWorldRotationAndVersionFollowEveryMoveAlongTheChain) {
    // Each transform caches its world matrix, rotation and version; reading a level of the chain
    // after moving another must give what the chain computes from scratch.
    World world(false);
    Entity* a = world.CreateEntity("A");
    Entity* b = world.CreateEntity("B", a);
    Entity* c = world.CreateEntity("C", b);
    c->transform.SetLocalPosition(vec3(0, 0, 1));
    const auto expectedRotation = [&] {
        return glm::normalize(glm::normalize(a->transform.LocalRotation() * b->transform.LocalRotation()) *
                              c->transform.LocalRotation());
    };
    struct Move {
        Entity* who;
        float yaw;
    };
    const Move moves[] = {{a, 30}, {c, 10}, {b, 45}, {a, -60}, {b, 0}, {c, 90}};
    uint64_t seen = c->transform.Version();
    for (const Move& m : moves) {
        (void)b->transform.Rotation();  // the middle is read (and cached) before each move
        m.who->transform.SetLocalRotation(math::Euler(0, m.yaw, 0));
        const quat got = c->transform.Rotation();
        const quat want = expectedRotation();
        EXPECT_NEAR(std::abs(glm::dot(got, want)), 1, 1e-6f) << m.who->Name() << " " << m.yaw;
        EXPECT_NEAR(glm::length(c->transform.Position() - vec3(c->transform.LocalToWorld()[3])), 0, 1e-6f);
        EXPECT_NEAR(glm::length(c->transform.Forward() - want * vec3(0, 0, 1)), 0, 1e-5f);
        EXPECT_GT(c->transform.Version(), seen) << m.who->Name();
        seen = c->transform.Version();
    }
    // Reading without moving changes nothing.
    EXPECT_EQ(c->transform.Version(), seen);

    // A copy made under a parent takes the parent's placement, and a version no lower than its.
    Entity* original = world.CreateEntity("Original");
    original->transform.SetLocalPosition(vec3(1, 0, 0));
    Entity* copy = world.Instantiate(original, a);
    EXPECT_NEAR(std::abs(glm::dot(copy->transform.Rotation(), a->transform.Rotation())), 1, 1e-6f);
    EXPECT_NEAR(glm::length(copy->transform.Position() - a->transform.TransformPoint(vec3(1, 0, 0))), 0, 1e-5f);
    EXPECT_GE(copy->transform.Version(), a->transform.Version());
}

}  // namespace
}  // namespace engine
