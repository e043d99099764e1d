#include "engine/physics/TouchMultipoint.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <new>

namespace engine::physics_detail {

namespace {

// The pair's two tests share one manifold: the plain test always runs, the tilted one (which
// repeats the plain query, then adds its tilted ones) only for touching pairs short of points.
// Each test is its own pool allocation, so no block is larger than the dispatcher's pool expects.
class TouchMultipointAlgorithm : public btCollisionAlgorithm {
public:
    TouchMultipointAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btConvexPenetrationDepthSolver* pd,
                             int iterations, int threshold)
        : btCollisionAlgorithm(ci), manifold_(ci.m_manifold), pd_(pd), iterations_(iterations),
          threshold_(threshold) {}

    ~TouchMultipointAlgorithm() override {
        Free(plain_);
        Free(tilted_);
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* resultOut) override {
        if (!plain_) {
            // Made at the first test, as Bullet's own algorithm makes its manifold, so manifolds
            // are listed in the same order.
            if (!manifold_) {
                manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
                ownManifold_ = true;
            }
            plain_ = Make(body0, body1, 0, 0);
            tilted_ = Make(body0, body1, iterations_, threshold_);
        }
        resultOut->setPersistentManifold(manifold_);
        const int before = manifold_->getNumContacts();
        plain_->processCollision(body0, body1, info, resultOut);
        const int after = manifold_->getNumContacts();
        // Fewer points than the threshold and something within reach (a new point, or earlier
        // ones the refresh below will judge): the tilted tests may add points, as Bullet's would.
        if (after < threshold_ && (after > 0 || before > 0)) tilted_->processCollision(body0, body1, info, resultOut);
        if (ownManifold_) resultOut->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return btScalar(1);  // no continuous collision in this engine
    }

    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        if (manifold_ && ownManifold_) manifoldArray.push_back(manifold_);
    }

private:
    btConvexConvexAlgorithm* Make(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                  int iterations, int threshold) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
        ci.m_manifold = manifold_;
        void* mem = m_dispatcher->allocateCollisionAlgorithm(sizeof(btConvexConvexAlgorithm));
        return new (mem) btConvexConvexAlgorithm(manifold_, ci, body0, body1, pd_, iterations, threshold);
    }

    void Free(btConvexConvexAlgorithm* a) {
        if (!a) return;
        a->~btConvexConvexAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(a);
    }

    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    btConvexPenetrationDepthSolver* pd_;
    int iterations_;
    int threshold_;
    btConvexConvexAlgorithm* plain_ = nullptr;
    btConvexConvexAlgorithm* tilted_ = nullptr;
};

}  // namespace

struct TouchMultipointConfiguration::CreateFunc : btCollisionAlgorithmCreateFunc {
    btConvexPenetrationDepthSolver* pd = nullptr;
    int iterations = 0;
    int threshold = 0;

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper*,
                                                   const btCollisionObjectWrapper*) override {
        static_assert(sizeof(TouchMultipointAlgorithm) <= sizeof(btConvexConvexAlgorithm),
                      "the dispatcher's pool blocks are sized for Bullet's own algorithms");
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TouchMultipointAlgorithm));
        return new (mem) TouchMultipointAlgorithm(ci, pd, iterations, threshold);
    }
};

TouchMultipointConfiguration::TouchMultipointConfiguration(int iterations, int threshold)
    : touchFunc_(std::make_unique<CreateFunc>()) {
    touchFunc_->pd = static_cast<btConvexConvexAlgorithm::CreateFunc*>(m_convexConvexCreateFunc)->m_pdSolver;
    touchFunc_->iterations = iterations;
    touchFunc_->threshold = threshold;
}

TouchMultipointConfiguration::~TouchMultipointConfiguration() = default;

btCollisionAlgorithmCreateFunc* TouchMultipointConfiguration::getCollisionAlgorithmCreateFunc(int proxyType0,
                                                                                              int proxyType1) {
    btCollisionAlgorithmCreateFunc* f =
        btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(proxyType0, proxyType1);
    return f == m_convexConvexCreateFunc ? touchFunc_.get() : f;
}

}  // namespace engine::physics_detail
