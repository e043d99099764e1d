#pragma once

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <vector>

namespace engine::physics_detail {

// A convex hull whose support point (the point farthest along a direction, what every GJK step
// asks of both shapes) is found four points at a time. The contact tests of cut pieces spend most
// of their time there: Bullet's own search walks the points one by one. The answer is Bullet's to
// the bit: the same products summed in the same order, the first of equal points kept, so worlds
// step exactly as with a plain `btConvexHullShape`.
//
// Bullet looks a plain hull's support up through a switch of its own that never reaches a
// subclass, so this shape takes the type Bullet keeps for custom polyhedral shapes: every test
// then asks the shape itself, and still treats it as the convex polyhedron it is.
class HullShape : public btConvexHullShape {
public:
    // The points as kept, in their order (the first of equal points wins, as in Bullet).
    explicit HullShape(const std::vector<btVector3>& points);

    btVector3 localGetSupportingVertexWithoutMargin(const btVector3& direction) const override;

    // The index Bullet's scalar search gives for `direction` (already scaled), or 0 when no product
    // is a number; public for the tests that hold it against Bullet's search.
    int Farthest(const btVector3& direction) const;

private:
    // The points again, one coordinate per array, padded to a multiple of four with the first
    // point (a copy never beats the original: ties go to the lowest index).
    std::vector<float> xs_, ys_, zs_;
};

}  // namespace engine::physics_detail
