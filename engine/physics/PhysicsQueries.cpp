// Ray casts and overlap queries of the physics system.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::LayerBit;
using physics_detail::PhysObject;
using physics_detail::Resolve;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Keeps the nearest accepted hit of one ray. Bullet reports candidates in no fixed order, so each
// must beat m_closestHitFraction, which starts at 1 and shrinks with every accepted hit. best
// stays null when nothing was accepted.
struct RayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask = 0;
    bool triggers = true;
    btVector3 from{0, 0, 0};
    ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* tag = static_cast<const PhysObject*>(o->getUserPointer());
        if (!tag) return false;
        if (tag->kind == PhysObject::Kind::Trigger && !triggers) return false;
        // The tag holds the union of a body's layers, so this is a coarse test. Parts on layers 3
        // and 5 give 0x28: a mask of 0x20 passes here, and addSingleResult still turns down a hit
        // on the layer 3 part.
        return (tag->layers & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        const auto* tag = static_cast<const PhysObject*>(r.m_collisionObject->getUserPointer());
        // For a compound shape Bullet puts the child's index in m_triangleIndex, which Resolve
        // maps to an entry of parts. For other shapes Resolve ignores the index.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = tag ? Resolve(*tag, index) : nullptr;
        if (!s || !(mask & LayerBit(s->layer))) return m_closestHitFraction;
        // A ray that starts inside a collider does not report it.
        if (physics_detail::ContainsPoint(*s->built.shape, physics_detail::ShapePose(*s), from))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        best = s;
        return r.m_hitFraction;
    }
};

// Gathers candidates by their bounds alone; Overlap applies the layer and shape tests afterwards.
// out must be set before the broadphase walk.
struct Collect : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Distance along the ray to where it leaves the box, or a negative number when it misses it.
float ExitDistance(const vec3& origin, const vec3& dir, const vec3& mn, const vec3& mx) {
    // Starting tmin at 0 makes a box wholly behind the origin fail the final test. From x = -5
    // along +x, a box spanning -1 to 1 is entered at 4 and left at 6, so the result is 6. From
    // inside the box tmin stays 0.
    float tmin = 0, tmax = Physics::kInfinity;
    for (int i = 0; i < 3; ++i) {
        // The ray hardly moves along this axis, so dividing would blow up. The origin has to lie
        // between the two planes, and the axis then sets no limit.
        if (std::abs(dir[i]) < 1e-12f) {
            if (origin[i] < mn[i] || origin[i] > mx[i]) return -1;
            continue;
        }
        float t1 = (mn[i] - origin[i]) / dir[i], t2 = (mx[i] - origin[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
    }
    return tmax >= tmin ? tmax : -1;
}

}  // namespace

bool PhysicsSystem::Raycast(const vec3& origin, const vec3& direction, float maxDistance, uint32_t layerMask,
                            bool hitTriggers, RaycastHit* hit) {
    Flush();
    if (Physics::autoSyncTransforms) SyncTransforms();
    if (aabbsStale_) {
        // Bullet refreshes bounds before integrating: after a step they lag one step behind.
        dynamics_->updateAabbs();
        aabbsStale_ = false;
    }
    const float len = glm::length(direction);
    // The negated comparisons also turn away NaN, which would pass a plain "less than or equal"
    // test.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    const vec3 dir = direction / len;
    float length = maxDistance;
    if (!std::isfinite(length)) {
        // An unlimited ray ends just past the last object, which keeps Bullet's fractions precise.
        btVector3 mn, mx;
        broadphase_->getBroadphaseAabb(mn, mx);
        const float exit = ExitDistance(origin, dir, ToGlm(mn), ToGlm(mx));
        if (exit < 0) return false;
        // The extra unit keeps a surface on the far side of the bounds below fraction 1, since
        // addSingleResult rejects a hit at exactly 1.
        length = exit + 1;
    }
    RayCallback cb;
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.from = ToBt(origin);
    dynamics_->rayTest(cb.from, ToBt(origin + dir * length), cb);
    if (!cb.best) return false;
    if (hit) {
        // The fraction is relative to the length really cast, which differs from maxDistance for
        // an unlimited ray. A fraction of 0.25 on a ray of 20 gives 5.
        hit->distance = cb.m_closestHitFraction * length;
        hit->point = origin + dir * hit->distance;
        hit->normal = glm::normalize(ToGlm(cb.normal));
        hit->collider = cb.best->collider;
        hit->rigidbody = cb.best->body ? cb.best->body->rigidbody : Ref<Rigidbody>();
        hit->entity = cb.best->Get() ? cb.best->Get()->GetEntity() : nullptr;
    }
    return true;
}

size_t PhysicsSystem::Overlap(const physics_detail::QueryShape& query, uint32_t layerMask, bool hitTriggers,
                              std::vector<Collider*>& results) {
    results.clear();
    Flush();
    if (Physics::autoSyncTransforms) SyncTransforms();
    if (aabbsStale_) {
        dynamics_->updateAabbs();
        aabbsStale_ = false;
    }
    btVector3 mn, mx;
    query.bullet->getAabb(query.pose, mn, mx);
    candidates_.clear();
    Collect collect;
    collect.out = &candidates_;
    broadphase_->aabbTest(mn, mx, collect);
    for (const btCollisionObject* o : candidates_) {
        const auto* tag = static_cast<const PhysObject*>(o->getUserPointer());
        if (!tag) continue;
        if (tag->kind != PhysObject::Kind::Body) {
            ColliderState* s = tag->collider;
            if (tag->kind == PhysObject::Kind::Trigger && !hitTriggers) continue;
            if (!(layerMask & LayerBit(s->layer))) continue;
            if (physics_detail::Overlaps(query, *s->built.shape, o->getWorldTransform()))
                results.push_back(s->Get());
            continue;
        }
        // Parts are tested one by one, so a body with several overlapping colliders adds several
        // results.
        for (ColliderState* s : tag->body->parts) {
            if (!(layerMask & LayerBit(s->layer))) continue;
            const btTransform pose = physics_detail::ShapePose(*s);
            // The broadphase matched the box around the whole compound, and the query may lie in a
            // gap between its children. A cheap box test per child comes before the exact one.
            if (tag->body->compound) {
                btVector3 pmn, pmx;
                s->built.shape->getAabb(pose, pmn, pmx);
                if (!TestAabbAgainstAabb2(mn, mx, pmn, pmx)) continue;
            }
            if (physics_detail::Overlaps(query, *s->built.shape, pose)) results.push_back(s->Get());
        }
    }
    return results.size();
}

}  // namespace engine
