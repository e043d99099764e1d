#pragma once
// The physics world of one World, on Bullet. Each physics step of the engine:
//   1. applies pending changes: colliders and bodies added, removed, enabled, disabled, edited;
//   2. pushes transforms moved by game code to Bullet (teleports);
//   3. advances Bullet by exactly the step length, in one internal step;
//   4. writes the poses of dynamic bodies back to their transforms, parents first;
//   5. compares touching collider pairs with the previous step and calls the behaviours of both
//      entities (and of each collider's body entity): exits first, then entries.
// The frame order and the rules for which pairs touch are in docs/physics.md.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/System.h"
#include "engine/core/Types.h"
#include "engine/physics/Collision.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine {

struct RaycastHit;
namespace physics_detail {
struct BodyState;
struct ColliderState;
struct PhysObject;
struct QueryShape;
}  // namespace physics_detail

class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    // The physics world of `world`, or nullptr (a world made without systems).
    static PhysicsSystem* Of(const World* world);
    static PhysicsSystem* Current();

    void PhysicsStep(World& world, float dt) override;
    void ComponentDestroyed(Component& component) override;

    vec3 Gravity() const { return gravity_; }
    void SetGravity(const vec3& gravity);

    long StepCount() const { return stepCount_; }
    size_t BodyCount() const { return bodies_.size(); }
    size_t ColliderCount() const { return colliders_.size(); }
    // Collision objects in the Bullet world (bodies and colliders of their own), pending changes applied.
    int BulletObjectCount();
    btDiscreteDynamicsWorld& BulletWorld() { return *dynamics_; }

    // Applies pending structural changes now.
    void Flush();
    // Pushes transforms moved by game code (and edited fields) to Bullet now.
    void SyncTransforms();

    // Queries (see Physics.h). `hit` may be null.
    bool Raycast(const vec3& origin, const vec3& direction, float maxDistance, uint32_t layerMask,
                 bool hitTriggers, RaycastHit* hit);
    size_t Overlap(const physics_detail::QueryShape& query, uint32_t layerMask, bool hitTriggers,
                   std::vector<Collider*>& results);

    // ---- used by the components
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    // Applies pending changes and the body's edited fields; the body's state, or null.
    physics_detail::BodyState* Prepare(Rigidbody& body);
    // Applies the collider's edited fields now.
    void Refresh(Collider& collider);

    // The pair rule the broadphase applies (layers, triggers, kinds).
    static bool PairAllowed(const physics_detail::PhysObject& a, const physics_detail::PhysObject& b);

private:
    using BodyState = physics_detail::BodyState;
    using ColliderState = physics_detail::ColliderState;

    // structure
    BodyState* FindOwner(const Entity* entity) const;
    void BuildPending(ColliderState& s);
    void BuildCollider(ColliderState& s, bool allowConcave);
    void Attach(ColliderState& s, BodyState* owner);
    void Detach(ColliderState& s);
    void CreateOwnObject(ColliderState& s);
    void RemoveOwnObject(ColliderState& s);
    void MarkDirty(BodyState& b);
    void RebuildBody(BodyState& b);
    void ApplyMassProperties(BodyState& b);
    void ApplyBodySettings(BodyState& b);
    void RemoveBodyFromWorld(BodyState& b);
    void AddBodyToWorld(BodyState& b);
    void RefreshFilter(BodyState& b);
    void RefreshFilter(ColliderState& s);
    void Refresh(btCollisionObject& object, bool inWorld);

    // synchronisation
    void PollBody(BodyState& b);
    void PollCollider(ColliderState& s);
    void TeleportBody(BodyState& b);
    void MoveCollider(ColliderState& s);
    bool PlaceOwnObject(ColliderState& s);
    void WriteBack();
    void SyncLayerMatrix();

    // contacts (PhysicsContacts.cpp)
    void ProcessContacts();
    void Dispatch();

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    struct Filter;
    std::unique_ptr<Filter> filter_;

    std::vector<std::unique_ptr<BodyState>> bodies_;
    std::vector<std::unique_ptr<ColliderState>> colliders_;
    std::unordered_map<const Entity*, BodyState*> bodyByEntity_;
    std::vector<BodyState*> dirtyBodies_;
    // Registered since the last flush: colliders are built then, and both have their fields read
    // again, since game code usually sets them right after adding the component.
    std::vector<ColliderState*> freshColliders_;
    std::vector<BodyState*> freshBodies_;
    std::vector<BodyState*> writeList_;
    uint64_t nextSerial_ = 1;
    long stepCount_ = 0;
    vec3 gravity_{0, -9.81f, 0};
    std::array<uint32_t, 32> matrix_{};
    bool aabbsStale_ = false;

    // Touching pairs (PhysicsContacts.cpp).
    struct PairKey {
        uint64_t lo = 0, hi = 0;  // collider serials
        bool trigger = false;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Touch {
        PairKey key;
        ColliderState* lo;
        ColliderState* hi;
        int manifold;
    };
    struct Tracked {
        PairKey key;
        Ref<Collider> lo, hi;
    };
    struct Event {
        bool enter = true;
        bool trigger = false;
        Ref<Collider> lo, hi;
        uint64_t loSerial = 0, hiSerial = 0;
        std::vector<ContactPoint> contacts;  // seen from `lo`
        vec3 velocityLo{0}, velocityHi{0};
    };
    std::vector<Touch> touches_;
    std::vector<Tracked> tracked_, nextTracked_;
    std::vector<Event> events_;
    std::vector<const btCollisionObject*> candidates_;
};

}  // namespace engine
