/*
 * Sorts bodies into sleep islands by contact manifolds instead of overlapping pairs. Each step the
 * world calls updateActivationState on the manager its constructor swapped in; that numbers the
 * moving bodies, then unites the tags of those that touch.
 */
#include "engine/physics/TouchIslands.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <new>

namespace engine::physics_detail {

void TouchIslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    // Numbered as Bullet numbers them: every body that moves gets an index, in the world's order.
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        // Tags stay dense because static and kinematic bodies take none: dynamic, static, dynamic
        // gives 0, skipped, 1, and the union-find gets two slots.
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(btScalar(1));
    }
    initUnionFind(index);
    btUnionFind& unions = getUnionFind();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        // Static, kinematic and no-response objects fail this test, so a shared floor doesn't join
        // everything resting on it, and no unnumbered body's tag indexes the union-find.
        if (a->mergesSimulationIslands() && b->mergesSimulationIslands())
            unions.unite(a->getIslandTag(), b->getIslandTag());
    }
}

TouchIslandWorld::TouchIslandWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                   btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    // The world owns its island manager and frees it the way it made it.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(TouchIslandManager), 16)) TouchIslandManager();
    m_ownsIslandManager = true;
}

}  // namespace engine::physics_detail
