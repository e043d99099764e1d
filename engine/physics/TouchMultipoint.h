#pragma once

#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <memory>

namespace engine::physics_detail {

// Bullet's convex–convex test adds contact points by testing the pair again with one shape tilted
// a little (the "multipoint iterations"), so that a hull resting on a face gets several points and
// lies flat at once. Bullet does it for every pair whose manifold holds fewer than the threshold's
// points, touching or not, and most tested pairs are pieces merely near each other: three more
// GJK runs each, every step, that find nothing for a pair apart (at most, now and then, a point at
// the very edge of the contact threshold). This configuration runs the plain test first and the
// tilted ones only when the pair touches, or touched before, and still has few points; touching
// pairs get the points Bullet's own algorithm gives them.
//
// Most pairs tested are hulls whose boxes overlap while the shapes stay apart, piece beside piece
// at rest, each test finding nothing, step after step. A pair measured apart is left alone while
// the two shapes cannot have closed the gap (their moves since, turns included, bounded from
// above), so its result is exactly what the test would have given.
//
// A trigger pair only asks whether its shapes overlap now: it holds this step's answer alone, and
// shapes whose cores intersect are not searched for the depth of their overlap (no EPA).
class TouchMultipointConfiguration : public btDefaultCollisionConfiguration {
public:
    // The convex–convex pairs use this many tilted tests while their manifold has fewer than
    // `threshold` points and the plain test found them touching (or they held points before).
    // With `skipApart`, a pair found apart is not tested again while neither shape can have moved
    // far enough to come within the contact threshold (same contacts, fewer tests; without it,
    // every pair is tested every step, which the tests compare against).
    TouchMultipointConfiguration(int iterations, int threshold, bool skipApart = true);
    ~TouchMultipointConfiguration() override;

    btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int proxyType0, int proxyType1) override;

    struct CreateFunc;

private:
    std::unique_ptr<CreateFunc> touchFunc_;
};

}  // namespace engine::physics_detail
