// A body's world inertia must follow its orientation from the moment it is placed: Bullet's solver
// reads it for the first step's contacts, before its own integration would refresh it. A long bar
// lying along X resists turns about Y and Z far more than about X; read for the wrong orientation,
// the first contact turns it like a bar standing up.

#include <btBulletDynamicsCommon.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

class WorldInertiaTest : public PhysicsTest {
protected:
    // The only rigid body in the Bullet world.
    btRigidBody* Body() {
        physics->SyncTransforms();
        btDiscreteDynamicsWorld& w = physics->BulletWorld();
        for (int i = 0; i < w.getNumCollisionObjects(); ++i)
            if (btRigidBody* b = btRigidBody::upcast(w.getCollisionObjectArray()[i]); b && b->getInvMass() > 0) return b;
        return nullptr;
    }
    // The world inverse inertia Bullet holds against the one its orientation gives.
    static void ExpectInertiaFollowsOrientation(const btRigidBody& b) {
        const btMatrix3x3& basis = b.getWorldTransform().getBasis();
        const btMatrix3x3 expected = basis.scaled(b.getInvInertiaDiagLocal()) * basis.transpose();
        const btMatrix3x3& held = b.getInvInertiaTensorWorld();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(held[r][c], expected[r][c], 1e-4f) << "row " << r << " column " << c;
    }
};

TEST_F(WorldInertiaTest, FollowsTheOrientationOfANewBodyAndOfATeleport) {
    Entity* bar = Box("Bar", vec3(0, 2, 0), vec3(0.2f, 4, 0.2f), true);
    bar->transform.SetEulerAngles(vec3(0, 0, 90));  // lying along X
    btRigidBody* b = Body();
    ASSERT_NE(b, nullptr);
    // The local inertia of a bar standing up: the turn about its length is the easy one.
    ASSERT_GT(b->getInvInertiaDiagLocal().y(), 10 * b->getInvInertiaDiagLocal().x());
    ExpectInertiaFollowsOrientation(*b);

    bar->transform.SetEulerAngles(vec3(90, 0, 0));  // moved by game code: lying along Z
    b = Body();
    ASSERT_NE(b, nullptr);
    ExpectInertiaFollowsOrientation(*b);
}

}  // namespace
}  // namespace engine::test
