#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

namespace engine::physics_detail {

// Bullet puts to sleep a simulation island (bodies linked to each other) only when every body in
// it has been still for its sleep time, and it links two bodies as soon as their bounding boxes
// overlap, touching or not. Cut pieces, fallen bones and dropped weapons lie close together where
// enemies fall, their boxes overlapping from one to the next: the whole field becomes one island,
// and each new piece tumbling in it, or a head still rolling at its edge, keeps all of it awake
// until the level ends. Here two bodies are linked only when their contact manifold holds points,
// that is when they touch (within Bullet's small contact threshold): a body at rest beside a
// moving one sleeps, and wakes as soon as the moving one touches it, since a pair with one awake
// body is still tested every step and its contact links the two at once, in the same step.
class TouchIslandManager : public btSimulationIslandManager {
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
};

// Bullet's world with the island rule above.
ATTRIBUTE_ALIGNED16(class) TouchIslandWorld : public btDiscreteDynamicsWorld {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    TouchIslandWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* configuration);
};

}  // namespace engine::physics_detail
