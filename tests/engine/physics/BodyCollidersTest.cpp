/*
 * Adding a body above colliders that are already built must make it take over those with no nearer
 * body. One rig goes through three stages, a late body, a child woken afterwards and a copy of the
 * whole tree, and the attachments are read back after each.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

TEST_F(PhysicsTest, ABodyAddedAboveTakesTheBuiltCollidersBelowThatHaveNoNearerBody) {
    Entity* rig = world.CreateEntity("Rig");
    Entity* arm = Box("Arm", vec3(1, 0, 0), vec3(1), false, 0, rig);
    Entity* hand = Box("Hand", vec3(2, 0, 0), vec3(1), false, 0, arm);
    Entity* tool = Box("Tool", vec3(3, 0, 0), vec3(1), true, 0, hand);  // a body of its own
    Entity* spare = Box("Spare", vec3(4, 0, 0), vec3(1), false, 0, rig);
    spare->SetActive(false);
    // Builds the colliders while the rig has no body, so the one added later has to claim finished
    // ones.
    Physics::SyncTransforms();
    auto* armBox = arm->GetComponent<BoxCollider>();
    auto* handBox = hand->GetComponent<BoxCollider>();
    auto* toolBox = tool->GetComponent<BoxCollider>();
    auto* toolBody = tool->GetComponent<Rigidbody>();
    EXPECT_EQ(armBox->AttachedRigidbody(), nullptr);
    EXPECT_EQ(toolBox->AttachedRigidbody(), toolBody);

    auto* rb = rig->AddComponent<Rigidbody>();
    rb->useGravity = false;
    EXPECT_EQ(armBox->AttachedRigidbody(), rb);
    EXPECT_EQ(handBox->AttachedRigidbody(), rb);
    EXPECT_EQ(toolBox->AttachedRigidbody(), toolBody) << "the nearer body keeps its collider";
    spare->SetActive(true);
    EXPECT_EQ(spare->GetComponent<BoxCollider>()->AttachedRigidbody(), rb);

    // A copy of the whole rig wakes its body before the colliders below: they join it all the same.
    Entity* copy = world.Instantiate(rig);
    auto* copyBody = copy->GetComponent<Rigidbody>();
    ASSERT_NE(copyBody, nullptr);
    Physics::SyncTransforms();
    EXPECT_EQ(copy->Find("Arm")->GetComponent<BoxCollider>()->AttachedRigidbody(), copyBody);
    EXPECT_EQ(copy->Find("Arm/Hand")->GetComponent<BoxCollider>()->AttachedRigidbody(), copyBody);
    EXPECT_EQ(copy->Find("Arm/Hand/Tool")->GetComponent<BoxCollider>()->AttachedRigidbody(),
              copy->Find("Arm/Hand/Tool")->GetComponent<Rigidbody>());
    // Equal boxes at x = 1, 2 and 4 balance at 7/3. A copy that lost Hand, say, would balance at
    // 2.5, so this also catches a collider attached but not counted.
    EXPECT_NEAR(copyBody->WorldCenterOfMass().x, rb->WorldCenterOfMass().x, 1e-5f);
}

}  // namespace
}  // namespace engine::test
