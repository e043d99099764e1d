#include "engine/physics/TouchMultipoint.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <memory>
#include <new>

namespace engine::physics_detail {

namespace {

// How far beyond the contact threshold the plain test measures a pair apart (units). Pairs
// farther apart than this are tested every step as before; closer ones run the test to the end
// instead of stopping at the threshold, and are then left alone for as many steps as they need
// to close the gap.
constexpr btScalar kGaugeReach = btScalar(1.0);
// Allowance for the measured distance's rounding (the test stops within a millionth of it).
constexpr btScalar kGaugeSlack = btScalar(0.005);

// The result the plain test reports to: every point goes on to the real result unchanged (which
// keeps only those within the contact threshold, as before), and the smallest distance is noted.
class DistanceGauge : public btManifoldResult {
public:
    DistanceGauge(btManifoldResult& real, const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                  btScalar reach)
        : btManifoldResult(body0, body1), real_(real) {
        m_manifoldPtr = real.getPersistentManifold();
        m_closestPointDistanceThreshold = reach;
    }
    void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override {
        nearest = btMin(nearest, depth);
        real_.addContactPoint(normalOnBInWorld, pointInWorld, depth);
    }
    void setShapeIdentifiersA(int partId, int index) override { real_.setShapeIdentifiersA(partId, index); }
    void setShapeIdentifiersB(int partId, int index) override { real_.setShapeIdentifiersB(partId, index); }
    btScalar nearest = BT_LARGE_FLOAT;

private:
    btManifoldResult& real_;
};

// What a trigger pair asks: whether the shapes overlap, not how deep. The contact test calls its
// penetration solver when the shapes' cores (the shapes less their margins) may intersect, and
// Bullet's solver then runs EPA, a search of the overlap's depth and direction; for a piece lying
// in a fire floor that was most of the step. This one settles the question with GJK alone: cores
// apart by their margins or more, no overlap (EPA finds none there either); within the margins,
// the overlap of the two rounded surfaces along the line between the cores; cores intersecting,
// an overlap whose depth is not measured: the point reported joins the two shapes' box centres,
// with its normal from the second to the first, as Bullet's contact normals go.
class OverlapOnlySolver : public btConvexPenetrationDepthSolver {
public:
    bool calcPenDepth(btSimplexSolverInterface&, const btConvexShape* a, const btConvexShape* b, const btTransform& ta,
                      const btTransform& tb, btVector3& v, btVector3& onA, btVector3& onB, btIDebugDraw*) override {
        btGjkEpaSolver2::sResults cores;
        const btVector3 guess = v.fuzzyZero() ? btVector3(1, 0, 0) : v;
        if (btGjkEpaSolver2::Distance(a, ta, b, tb, guess, cores) && cores.distance > SIMD_EPSILON) {
            const btScalar ma = a->getMarginNonVirtual(), mb = b->getMarginNonVirtual();
            if (cores.distance >= ma + mb) {
                // Apart: reported as Bullet's solver reports it, the cores' nearest points.
                onA = cores.witnesses[0];
                onB = cores.witnesses[1];
                v = cores.normal;
                return false;
            }
            const btVector3 n = (cores.witnesses[1] - cores.witnesses[0]) / cores.distance;  // from a to b
            // The deepest points of the two rounded surfaces: a's reaches into b, b's into a.
            onA = cores.witnesses[0] + n * ma;
            onB = cores.witnesses[1] - n * mb;
        } else {
            Centres(a, b, ta, tb, onA, onB);
        }
        // The caller takes the axis as the sign that a penetration was found.
        v = (onB - onA).normalized();
        return true;
    }

private:
    static void Centres(const btConvexShape* a, const btConvexShape* b, const btTransform& ta, const btTransform& tb,
                        btVector3& onA, btVector3& onB) {
        btVector3 lo, hi;
        a->getAabb(ta, lo, hi);
        const btVector3 ca = (lo + hi) * btScalar(0.5);
        b->getAabb(tb, lo, hi);
        const btVector3 cb = (lo + hi) * btScalar(0.5);
        // The reported normal is onB - onA, and Bullet wants it from b toward a.
        onA = cb;
        onB = (ca - cb).fuzzyZero() ? cb + btVector3(0, btScalar(1e-3), 0) : ca;
    }
};

// A pair measured apart: where both shapes stood, and how far any of their points lies from their
// origins. No point of a shape moves farther than its origin's move plus its reach times the
// change of its rotation matrix (the Frobenius norm bounds the rotation's stretch), so while the
// gap less both moves stays beyond the contact threshold, the plain test would find nothing and
// the tilted ones would not run: the result is the same without testing.
class ApartRecord {
public:
    bool StillApart(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btScalar threshold) const {
        if (!valid_ || a->getCollisionObject() != objects_[0] || b->getCollisionObject() != objects_[1] ||
            a->getCollisionShape() != shapes_[0] || b->getCollisionShape() != shapes_[1] ||
            a->getCollisionShape()->getLocalScaling() != scales_[0] ||
            b->getCollisionShape()->getLocalScaling() != scales_[1])
            return false;
        const btScalar moved = Move(a->getWorldTransform(), poses_[0], reach_[0]) +
                               Move(b->getWorldTransform(), poses_[1], reach_[1]);
        return gap_ - moved > threshold + kGaugeSlack;
    }
    void Remember(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btScalar gap) {
        objects_[0] = a->getCollisionObject();
        objects_[1] = b->getCollisionObject();
        shapes_[0] = a->getCollisionShape();
        shapes_[1] = b->getCollisionShape();
        scales_[0] = shapes_[0]->getLocalScaling();
        scales_[1] = shapes_[1]->getLocalScaling();
        poses_[0] = a->getWorldTransform();
        poses_[1] = b->getWorldTransform();
        reach_[0] = Reach(*shapes_[0]);
        reach_[1] = Reach(*shapes_[1]);
        gap_ = gap;
        valid_ = true;
    }
    void Forget() { valid_ = false; }

private:
    static btScalar Reach(const btCollisionShape& shape) {
        btVector3 centre;
        btScalar radius;
        shape.getBoundingSphere(centre, radius);  // around its box, margin included
        return centre.length() + radius;
    }
    static btScalar Move(const btTransform& now, const btTransform& then, btScalar reach) {
        const btMatrix3x3& r = now.getBasis();
        const btMatrix3x3& s = then.getBasis();
        btScalar turn = 0;
        for (int i = 0; i < 3; ++i) turn += (r[i] - s[i]).length2();
        return (now.getOrigin() - then.getOrigin()).length() + btSqrt(turn) * reach;
    }

    const btCollisionObject* objects_[2] = {nullptr, nullptr};
    const btCollisionShape* shapes_[2] = {nullptr, nullptr};
    btVector3 scales_[2];
    btTransform poses_[2];
    btScalar reach_[2] = {0, 0};
    btScalar gap_ = 0;
    bool valid_ = false;
};

// The pair's two tests share one manifold: the plain test always runs, the tilted one (which
// repeats the plain query, then adds its tilted ones) only for touching pairs short of points.
// Each test is its own pool allocation, so no block is larger than the dispatcher's pool expects.
class TouchMultipointAlgorithm : public btCollisionAlgorithm {
public:
    TouchMultipointAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btConvexPenetrationDepthSolver* pd,
                             btConvexPenetrationDepthSolver* overlapOnly, int iterations, int threshold,
                             bool skipApart)
        : btCollisionAlgorithm(ci), manifold_(ci.m_manifold), pd_(pd), overlapOnly_(overlapOnly),
          iterations_(iterations), threshold_(threshold), skipApart_(skipApart) {}

    ~TouchMultipointAlgorithm() override {
        Free(plain_);
        Free(tilted_);
        Free(overlap_);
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
            plain_ = Make(body0, body1, pd_, 0, 0);
            tilted_ = Make(body0, body1, pd_, iterations_, threshold_);
        }
        resultOut->setPersistentManifold(manifold_);
        // The tilted tests add points only for solid pairs: the extra points are there to rest a
        // face flat, and a trigger (no contact response) only asks whether the shapes really
        // overlap, which the plain test answers. A body lying inside a trigger (a head in a fire
        // floor) would otherwise pay three more penetration searches every step.
        const bool solid = body0->getCollisionObject()->hasContactResponse() &&
                           body1->getCollisionObject()->hasContactResponse();
        btConvexConvexAlgorithm* plain = plain_;
        if (!solid) {
            // A trigger pair holds this step's answer only: whether the shapes overlap now. Its
            // points carry no depth worth keeping (see OverlapOnlySolver), and a point kept from an
            // earlier step must not make a pair that has come apart still overlap.
            manifold_->clearManifold();
            if (!overlap_) overlap_ = Make(body0, body1, overlapOnly_, 0, 0);
            plain = overlap_;
        }
        const int before = manifold_->getNumContacts();
        // Skipping needs an empty manifold (nothing to refresh) and the dispatcher's plain contact
        // query (no wider closest-point distance asked for).
        const bool gauge = skipApart_ && before == 0 && resultOut->m_closestPointDistanceThreshold == 0;
        if (gauge && apart_ && apart_->StillApart(body0, body1, manifold_->getContactBreakingThreshold())) return;
        if (apart_) apart_->Forget();
        if (solid && before > 0) {
            // A solid pair that touched: the tilted test begins with the plain query and tilts only
            // while the manifold stays short of points, which is what the plain test followed by the
            // rule below would do, without running the plain query twice.
            tilted_->processCollision(body0, body1, info, resultOut);
        } else {
            if (gauge) {
                // The plain test, its points passed on unchanged, reporting how far apart the pair
                // is when that is within reach of the gauge.
                DistanceGauge g(*resultOut, body0, body1, kGaugeReach);
                plain->processCollision(body0, body1, info, &g);
                // Bullet stops the test once the shapes' cores are proven farther apart than the
                // reach plus both margins, and may still report the distance it had then, which is
                // too large: only distances within the reach come from a finished test.
                if (manifold_->getNumContacts() == 0 && g.nearest <= kGaugeReach) {
                    if (!apart_) apart_ = std::make_unique<ApartRecord>();
                    apart_->Remember(body0, body1, g.nearest);
                }
            } else {
                plain->processCollision(body0, body1, info, resultOut);
            }
            // Fewer points than the threshold and a new point within reach: the tilted tests may
            // add points, as Bullet's would.
            if (solid && manifold_->getNumContacts() > 0 && manifold_->getNumContacts() < threshold_)
                tilted_->processCollision(body0, body1, info, resultOut);
        }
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
                                  btConvexPenetrationDepthSolver* pd, int iterations, int threshold) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
        ci.m_manifold = manifold_;
        void* mem = m_dispatcher->allocateCollisionAlgorithm(sizeof(btConvexConvexAlgorithm));
        return new (mem) btConvexConvexAlgorithm(manifold_, ci, body0, body1, pd, iterations, threshold);
    }

    void Free(btConvexConvexAlgorithm* a) {
        if (!a) return;
        a->~btConvexConvexAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(a);
    }

    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    btConvexPenetrationDepthSolver* pd_;
    btConvexPenetrationDepthSolver* overlapOnly_;
    int iterations_;
    int threshold_;
    bool skipApart_;
    std::unique_ptr<ApartRecord> apart_;  // made for pairs found apart (the pool's blocks are small)
    btConvexConvexAlgorithm* plain_ = nullptr;
    btConvexConvexAlgorithm* tilted_ = nullptr;
    btConvexConvexAlgorithm* overlap_ = nullptr;  // trigger pairs' test, made when first needed
};

}  // namespace

struct TouchMultipointConfiguration::CreateFunc : btCollisionAlgorithmCreateFunc {
    btConvexPenetrationDepthSolver* pd = nullptr;
    OverlapOnlySolver overlapOnly;
    int iterations = 0;
    int threshold = 0;
    bool skipApart = true;

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper*,
                                                   const btCollisionObjectWrapper*) override {
        static_assert(sizeof(TouchMultipointAlgorithm) <= sizeof(btConvexConvexAlgorithm),
                      "the dispatcher's pool blocks are sized for Bullet's own algorithms");
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TouchMultipointAlgorithm));
        return new (mem) TouchMultipointAlgorithm(ci, pd, &overlapOnly, iterations, threshold, skipApart);
    }
};

TouchMultipointConfiguration::TouchMultipointConfiguration(int iterations, int threshold, bool skipApart)
    : touchFunc_(std::make_unique<CreateFunc>()) {
    touchFunc_->skipApart = skipApart;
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
