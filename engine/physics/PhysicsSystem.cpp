/*
 * Mirrors the colliders and rigid bodies of a World into a Bullet dynamics world, steps it, and
 * writes the resulting poses back to the entities. Registration mostly queues work: Flush builds
 * the waiting colliders, then rebuilds each body marked dirty. SyncTransforms finds changes by
 * polling, comparing component fields and transform versions with the values last applied, so code
 * that changes a transform here must also record its new version. PhysicsStep fixes the order:
 * sync, note the state before the step, simulate, write back, then handle contacts. Bullet objects
 * point to tags inside heap-held records, whose addresses stay put while the lists holding them
 * grow or are reordered.
 */
#include "engine/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/TouchIslands.h"
#include "engine/physics/TouchMultipoint.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::LayerBit;
using physics_detail::PhysObject;
using physics_detail::ToBt;
using physics_detail::ToGlm;

STILLCUT_REGISTER_SYSTEM(PhysicsSystem, 100);

namespace {

// Empties an object's slot in one of the lists read at the next flush, found by its index so that
// unregistering N objects costs O(N); the flush skips empty slots and keeps the others' order.
template <class T>
void ClearSlot(std::vector<T*>& list, size_t& slot, const T* item) {
    // An object that is not queued has slot ~0, which fails the size test. Comparing the pointer
    // as well keeps a stale slot number from emptying an entry that belongs to another object.
    if (slot < list.size() && list[slot] == item) list[slot] = nullptr;
    slot = ~size_t(0);
}

// One entry per living system, searched by Of(). Being thread-local, a system can be found only on
// the thread that constructed it.
thread_local std::vector<std::pair<const World*, PhysicsSystem*>> tSystems;

// The colliders GetComponentsInChildren<Collider>() lists, less those not awoken yet: only an
// awoken collider can have registered, and a body woken with a new copy has none awoken below it
// (its subtree wakes after it), so the walk reads a flag before it tests a class.
void CollectAwokenColliders(const Entity& e, std::vector<Collider*>& out) {
    // An inactive live entity ends the walk for its whole subtree; an entity that is not live is
    // walked whatever its active flag says.
    if (e.IsLive() && !e.ActiveInHierarchy()) return;
    for (const auto& c : e.Components())
        if (c->Awoken() && !c->Destroyed())
            if (auto* collider = dynamic_cast<Collider*>(c.get())) out.push_back(collider);
    for (const auto& child : e.Children()) CollectAwokenColliders(*child, out);
}

// Names a component in error lines. A component without an entity gives "?" in place of the path,
// so it can still be reported.
std::string Where(const Component& c) {
    return std::string(c.TypeName()) + " on " + (c.GetEntity() ? c.GetEntity()->Path() : std::string("?"));
}

// Merges the matrix rows of every layer in the mask: layers 0b101 gives row 0 | row 2. An empty
// mask gives 0, which PairAllowed then refuses against everything.
uint32_t CollidesWith(uint32_t layers) {
    const auto& matrix = ProjectSettings::Get().collides;
    uint32_t out = 0;
    for (int i = 0; i < 32; ++i)
        if (layers & (1u << i)) out |= matrix[static_cast<size_t>(i)];
    return out;
}

// ApplyBodySettings reads these bits: 1, 2 and 4 lock movement along x, y and z; 8, 16 and 32 lock
// rotation about x, y and z.
uint8_t ConstraintBits(const Rigidbody& rb) {
    return static_cast<uint8_t>(rb.Constraints());
}

// Layer test between two solid colliders of compound bodies: the broadphase only knows the union
// of a body's layers.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    // BuildCollider stores the ColliderState in the shape's user pointer. A shape without one has
    // no layer to test, so the pair is let through.
    const auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
    const auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
    if (!sa || !sb) return true;
    return ProjectSettings::Get().LayersCollide(sa->layer, sb->layer);
}

// Surfaces combine by average, so one bouncy ball bounces on a plain floor.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
// Bullet's default multiplies the two values, so a ball of 1 on a floor of 0 would not bounce at
// all; the average gives 0.5.
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

struct EntityPose {
    vec3 position;
    quat rotation;
    vec3 scale;
};
EntityPose PoseOf(const Entity& e) {
    return {e.transform.Position(), e.transform.Rotation(), e.transform.LossyScale()};
}

// Bullet wakes a sleeping body when an awake body or a moving kinematic one touches it, but not
// when what it rests on leaves the world, moves away by a teleport or stops colliding with it:
// the body would hang in the air. These wake the bodies touching `object` (its manifolds with
// points), or lying in a box, before such a change.
void WakeBody(btCollisionObject* o) {
    // The upcast gives null for the plain collision objects used by static colliders and triggers,
    // so callers may pass in whatever a manifold or the broadphase names. Activating also resets
    // the sleep timer.
    auto* body = btRigidBody::upcast(o);
    if (body && !body->isStaticOrKinematicObject() && !body->isActive()) body->activate(true);
}

// Must run before the object is moved or removed, because its neighbours are known only through
// the manifolds it still has. It scans every manifold in the world, so its cost follows the number
// of near pairs, not the object's own contacts.
void WakeTouching(btDispatcher& dispatcher, const btCollisionObject* object) {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // A manifold can exist for a pair whose boxes overlap without the surfaces meeting;
        // nothing rests on such a pair.
        if (m->getNumContacts() == 0) continue;
        if (m->getBody0() == object)
            WakeBody(const_cast<btCollisionObject*>(m->getBody1()));
        else if (m->getBody1() == object)
            WakeBody(const_cast<btCollisionObject*>(m->getBody0()));
    }
}

// Handed to the broadphase to wake each body whose box overlaps a given one. Returning true keeps
// the search going after a hit.
struct WakeInBox : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        WakeBody(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// A root entity has depth 0, its child 1. WriteBack sorts by this.
int DepthOf(const Entity* e) {
    int d = 0;
    for (const Entity* p = e->Parent(); p; p = p->Parent()) ++d;
    return d;
}

}  // namespace

// Bullet asks this when two bounding boxes begin to overlap and keeps the resulting pair, so a
// later change of layers or tags has no effect on it until RefreshFilter makes the broadphase ask
// again.
struct PhysicsSystem::Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const auto* a = o0 ? static_cast<const PhysObject*>(o0->getUserPointer()) : nullptr;
        const auto* b = o1 ? static_cast<const PhysObject*>(o1->getUserPointer()) : nullptr;
        // Only objects tagged by this system take part.
        if (!a || !b) return false;
        return PairAllowed(*a, *b);
    }
};

// Decides from the tags alone whether two objects may form a pair. For compound bodies it is a
// coarse test on the union of layers, which ChildPairAllowed refines per part.
bool PhysicsSystem::PairAllowed(const PhysObject& a, const PhysObject& b) {
    // Parts and triggers moving with the same body never meet each other.
    if (a.owner && a.owner == b.owner) return false;
    // Only one direction is tested, which relies on the layer matrix being symmetric.
    if ((a.collidesWith & b.layers) == 0) return false;
    // A trigger needs a body on one side; a solid contact needs a dynamic body on one side.
    if (a.kind == PhysObject::Kind::Trigger || b.kind == PhysObject::Kind::Trigger)
        return a.attached || b.attached;
    // Two kinematic bodies, or a kinematic and a static one, make no pair: neither could be
    // pushed.
    return a.dynamic || b.dynamic;
}

// ---------------------------------------------------------------- life

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {
    // Several contact points per step for polyhedra, so flat faces rest flat (hulls of cut pieces),
    // but only for pairs that touch: the extra tests find nothing for pairs merely near.
    config_ = std::make_unique<physics_detail::TouchMultipointConfiguration>(3, 3);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<physics_detail::TouchIslandWorld>(dispatcher_.get(), broadphase_.get(),
                                                                   solver_.get(), config_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Only objects that moved need new bounds; the system refreshes the ones it moves itself.
    dynamics_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<Filter>();
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // These four callbacks are globals of Bullet, shared by all its worlds. Every system installs
    // the same stateless functions, so the order in which worlds are created does not matter.
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    // Kept as a copy so SyncLayerMatrix can tell by comparison when the project's matrix has
    // changed.
    matrix_ = ProjectSettings::Get().collides;
    tSystems.emplace_back(&world, this);
}

// Leaves the lookup list first, so that Of() no longer returns a system being torn down, then
// takes every object out of Bullet before freeing the records that own the objects and shapes.
PhysicsSystem::~PhysicsSystem() {
    std::erase_if(tSystems, [&](const auto& p) { return p.second == this; });
    // Components normally leave before the system; any left behind are cut loose.
    for (auto& s : colliders_) {
        RemoveOwnObject(*s);
        if (Collider* c = s->Get()) {
            // Without this, a component that outlives the system would later reach a freed record
            // through its pointers.
            c->state_ = nullptr;
            c->system_ = nullptr;
        }
    }
    for (auto& b : bodies_) {
        RemoveBodyFromWorld(*b);
        if (Rigidbody* rb = b->Get()) {
            rb->state_ = nullptr;
            rb->system_ = nullptr;
        }
    }
    bodies_.clear();
    colliders_.clear();
    // The world borrows the dispatcher, broadphase and solver, so it goes first, whatever order
    // the members are declared in.
    dynamics_.reset();
}

PhysicsSystem* PhysicsSystem::Of(const World* world) {
    if (!world) return nullptr;
    for (const auto& [w, s] : tSystems)
        if (w == world) return s;
    return nullptr;
}

PhysicsSystem* PhysicsSystem::Current() {
    return Of(World::CurrentOrNull());
}

void PhysicsSystem::SetGravity(const vec3& gravity) {
    // Refused before anything is stored, since one non-finite value would spread to every falling
    // body's velocity.
    if (!math::IsFinite(gravity)) {
        Log::Error("physics: gravity must be finite; it stays as it was");
        return;
    }
    gravity_ = gravity;
    dynamics_->setGravity(ToBt(gravity));
    // Each Bullet body keeps its own gravity, and Bullet's world setter passes over sleeping
    // bodies, so all of them are set here. Dynamic ones are also woken, or they would stay asleep
    // under the new gravity.
    for (auto& b : bodies_) {
        ApplyBodySettings(*b);
        if (b->inWorld && !b->kinematic) b->body->activate(true);
    }
}

// Flushes first so that waiting components are counted. A body counts once however many solid
// colliders it has, while each trigger and static collider counts by itself.
int PhysicsSystem::BulletObjectCount() {
    Flush();
    return dynamics_->getNumCollisionObjects();
}

// Covers components destroyed while still registered; a null state_ means there is nothing to
// undo.
void PhysicsSystem::ComponentDestroyed(Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component); c && c->state_) Unregister(*c);
    if (auto* rb = dynamic_cast<Rigidbody*>(&component); rb && rb->state_) Unregister(*rb);
}

// ---------------------------------------------------------------- registration

BodyState* PhysicsSystem::FindOwner(const Entity* entity) const {
    // Begins at the entity itself and climbs, so the nearest registered body wins. A Rigidbody
    // that is not registered is missing from the map and is passed over.
    for (const Entity* e = entity; e; e = e->Parent()) {
        auto it = bodyByEntity_.find(e);
        if (it != bodyByEntity_.end()) return it->second;
    }
    return nullptr;
}

// Creates the record and queues it; no shape or Bullet object exists until Flush calls
// BuildPending. Registering twice does nothing.
void PhysicsSystem::Register(Collider& collider) {
    if (collider.state_) return;
    auto owned = std::make_unique<ColliderState>();
    ColliderState& s = *owned;
    s.collider = &collider;
    s.serial = nextSerial_++;
    s.index = colliders_.size();
    colliders_.push_back(std::move(owned));
    collider.state_ = &s;
    collider.system_ = this;
    s.freshSlot = freshColliders_.size();
    freshColliders_.push_back(&s);
}

// Takes the first snapshot of the component's fields, which PollCollider later compares against.
// The transform version is recorded too, so the next sync does not take the collider for moved.
void PhysicsSystem::BuildPending(ColliderState& s) {
    Collider& collider = *s.Get();
    s.pending = false;
    collider.Describe(s.desc);
    s.isTrigger = collider.isTrigger;
    s.layer = collider.GetEntity()->Layer();
    s.friction = collider.friction;
    s.bounciness = collider.bounciness;
    s.version = collider.GetTransform().Version();
    BodyState* owner = FindOwner(collider.GetEntity());
    // Triangle meshes are allowed only when no body owns the collider; under a body the hull is
    // built.
    BuildCollider(s, owner == nullptr);
    Attach(s, owner);
}

// The record is freed at the end, so it must first leave its body, the Bullet world and the queue;
// a queue entry left behind would lead Flush to freed memory.
void PhysicsSystem::Unregister(Collider& collider) {
    ColliderState* s = collider.state_;
    if (!s) return;
    Detach(*s);
    ClearSlot(freshColliders_, s->freshSlot, s);
    collider.state_ = nullptr;
    collider.system_ = nullptr;
    // Fills the gap with the last record instead of shifting the rest: removing index 1 of 5 moves
    // record 4 into slot 1. This also works when the record is itself the last. List order is
    // therefore not registration order.
    const size_t i = s->index;
    std::swap(colliders_[i], colliders_.back());
    colliders_[i]->index = i;
    colliders_.pop_back();
}

void PhysicsSystem::Register(Rigidbody& rb) {
    if (rb.state_) return;
    Entity* e = rb.GetEntity();
    // The refused component keeps a null state_, so later calls treat it as not registered.
    if (bodyByEntity_.count(e)) {
        Log::Error(Where(rb) + ": the entity already has a Rigidbody; only the first one takes part");
        return;
    }
    auto owned = std::make_unique<BodyState>();
    BodyState& b = *owned;
    b.rigidbody = &rb;
    b.serial = nextSerial_++;
    b.index = bodies_.size();
    bodies_.push_back(std::move(owned));
    // Placeholder mass, inertia and shape, replaced by RebuildBody at the next flush. There is no
    // motion state: poses are set on the body directly and read back by WriteBack.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b.empty, btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.tag);
    b.tag.kind = PhysObject::Kind::Body;
    b.tag.body = &b;
    b.tag.owner = &b;
    // Set for kinematic bodies too, so that they are noticed by triggers.
    b.tag.attached = true;
    // Field values are checked by the poll below, starting from the defaults.
    b.mass = 1;
    // Copied straight from the component so that the poll below sees no difference; a difference
    // in the kinematic flag would make it rebuild the body at once. Mass and drags start from
    // defaults instead, because those need validating.
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.drag = 0;
    b.angularDrag = 0.05f;
    b.constraints = ConstraintBits(rb);
    b.layer = e->Layer();
    b.depth = DepthOf(e);
    b.version = e->transform.Version();
    rb.state_ = &b;
    rb.system_ = this;
    bodyByEntity_[e] = &b;
    PollBody(b);
    // Carries on with the motion kept by the last Unregister, so disabling and enabling a dynamic
    // body does not stop it.
    if (!b.kinematic) {
        b.body->setLinearVelocity(ToBt(rb.savedVelocity_));
        b.body->setAngularVelocity(ToBt(rb.savedAngularVelocity_));
    }
    // Colliders below now belonging to this body move over to it.
    std::vector<Collider*> below;
    CollectAwokenColliders(*e, below);
    for (Collider* c : below) {
        ColliderState* s = c->state_;
        // Skips colliders that will look for their owner when built, those already here, and those
        // with a nearer body between them and this entity.
        if (!s || s->pending || s->body == &b || FindOwner(c->GetEntity()) != &b) continue;
        Detach(*s);
        if (s->built.concave) BuildCollider(*s, false);
        Attach(*s, &b);
    }
    MarkDirty(b);
    b.freshSlot = freshBodies_.size();
    // Queued so the next flush polls it again, picking up fields set right after registration.
    freshBodies_.push_back(&b);
}

// Velocities are saved first, then the colliders are released, the body's record is freed, and the
// colliders are attached to the next body above or become static.
void PhysicsSystem::Unregister(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    if (!b->kinematic) {
        rb.savedVelocity_ = ToGlm(b->body->getLinearVelocity());
        rb.savedAngularVelocity_ = ToGlm(b->body->getAngularVelocity());
    }
    RemoveBodyFromWorld(*b);
    // A copy is needed because Detach erases from both of the body's lists.
    std::vector<ColliderState*> former = b->parts;
    former.insert(former.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderState* s : former) Detach(*s);
    // Must come before the FindOwner calls below, or the colliders would be given back to the body
    // that is going away.
    bodyByEntity_.erase(rb.GetEntity());
    ClearSlot(dirtyBodies_, b->dirtySlot, b);
    ClearSlot(freshBodies_, b->freshSlot, b);
    rb.state_ = nullptr;
    rb.system_ = nullptr;
    const size_t i = b->index;
    std::swap(bodies_[i], bodies_.back());
    bodies_[i]->index = i;
    bodies_.pop_back();  // frees b
    for (ColliderState* s : former) {
        Collider* c = s->Get();
        if (!c) continue;
        BodyState* owner = FindOwner(c->GetEntity());
        // With no body above any more, a non-convex mesh that had been reduced to its hull becomes
        // a triangle mesh again.
        if (!owner && s->desc.type == ShapeType::Mesh && !s->desc.convex) BuildCollider(*s, true);
        Attach(*s, owner);
    }
}

// Builds the shape from s.desc. The collider must be detached first, since its old shape may be
// replaced while a Bullet object or compound still refers to it. On failure `valid` stays false:
// the collider remains registered, but Attach gives it no place in the world.
void PhysicsSystem::BuildCollider(ColliderState& s, bool allowConcave) {
    Collider* c = s.Get();
    s.valid = false;
    s.meshHold.reset();
    if (s.desc.type == ShapeType::Mesh) {
        // The cast relies on MeshCollider being the one collider that describes itself as
        // ShapeType::Mesh.
        s.meshHold = static_cast<MeshCollider*>(c)->sharedMesh.Shared();
        if (!s.desc.convex && !allowConcave && s.meshHold)
            Log::Error(Where(*c) +
                       ": a non-convex mesh cannot belong to a rigid body; its convex hull is used");
    }
    std::string error;
    if (!physics_detail::BuildShape(s.desc, allowConcave, c->GetTransform().LossyScale(), s.built, error)) {
        // An empty error means a mesh collider still waiting for its mesh. It stays out silently
        // and is built once PollCollider sees its description change.
        if (!error.empty()) Log::Error(Where(*c) + ": " + error + "; the collider is left out");
        return;
    }
    s.built.shape->setUserPointer(&s);
    s.valid = true;
}

// Gives a built collider its place. A trigger or an ownerless collider gets a Bullet object of its
// own right away; a solid collider of a body only joins the part list, and the next flush rebuilds
// the body around it.
void PhysicsSystem::Attach(ColliderState& s, BodyState* owner) {
    s.body = nullptr;
    s.child = -1;
    if (!s.valid) return;
    s.body = owner;
    if (owner && s.isTrigger) {
        owner->triggers.push_back(&s);
        CreateOwnObject(s);
    } else if (owner) {
        owner->parts.push_back(&s);
        MarkDirty(*owner);
    } else {
        CreateOwnObject(s);
    }
}

// Undoes Attach and may be called on a collider that is not attached. The record and its built
// shape stay, so it can be attached again without building.
void PhysicsSystem::Detach(ColliderState& s) {
    RemoveOwnObject(s);
    if (BodyState* b = s.body) {
        if (std::find(b->parts.begin(), b->parts.end(), &s) != b->parts.end()) {
            std::erase(b->parts, &s);
            // The body's shape refers to this collider's shape: take the body out until rebuilt.
            RemoveBodyFromWorld(*b);
            // The body is pointed at its empty shape before the compound is freed, so it never
            // holds a dangling shape.
            b->body->setCollisionShape(&b->empty);
            b->compound.reset();
            MarkDirty(*b);
        }
        std::erase(b->triggers, &s);
    }
    s.body = nullptr;
    s.child = -1;
}

// Expects s.body to be set already: it decides between a static object and a kinematic one that
// moves with its body.
void PhysicsSystem::CreateOwnObject(ColliderState& s) {
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.built.shape.get());
    const bool attached = s.body != nullptr;
    int flags = attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Contacts are still found for a trigger, but the solver applies no push.
    if (s.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Triggers must keep being tested while everything around them sleeps (Bullet skips pairs of two
    // sleeping objects, and a static one counts as sleeping), and so must anything moving with a body.
    o.forceActivationState(attached || s.isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o.setFriction(s.friction);
    o.setRestitution(s.bounciness);
    s.tag = PhysObject{};
    s.tag.kind = s.isTrigger ? PhysObject::Kind::Trigger : PhysObject::Kind::Static;
    s.tag.attached = attached;
    s.tag.owner = s.body;
    s.tag.collider = &s;
    s.tag.layers = LayerBit(s.layer);
    s.tag.collidesWith = CollidesWith(s.tag.layers);
    o.setUserPointer(&s.tag);
    // When the placement is not finite the object exists outside the world; MoveCollider adds it
    // once the transform becomes finite.
    if (PlaceOwnObject(s)) {
        dynamics_->addCollisionObject(&o);
        s.objectInWorld = true;
    }
}

void PhysicsSystem::RemoveOwnObject(ColliderState& s) {
    if (!s.object) return;
    // Neighbours are woken before the removal, which discards the manifolds that name them.
    // Nothing rests on a trigger, so it wakes nobody.
    if (s.objectInWorld && !s.isTrigger) WakeTouching(*dispatcher_, s.object.get());
    if (s.objectInWorld) dynamics_->removeCollisionObject(s.object.get());
    s.objectInWorld = false;
    s.object.reset();
}

// Places a collider's own object at its entity; false (with an error line) when the placement
// is not finite, in which case the object keeps its last placement.
bool PhysicsSystem::PlaceOwnObject(ColliderState& s) {
    Collider* c = s.Get();
    const EntityPose p = PoseOf(*c->GetEntity());
    if (!math::IsFinite(p.position) || !math::IsFinite(p.rotation) || !math::IsFinite(p.scale)) {
        Log::Error(Where(*c) + ": its transform is not finite; the collider keeps its last placement");
        return false;
    }
    // Scale, then rotation, then translation: an offset of (1, 0, 0) with scale 2 at position (10,
    // 0, 0) puts the centre at (12, 0, 0). The scale itself is in the shape, as a Bullet transform
    // carries none.
    const vec3 centre = p.position + p.rotation * (p.scale * s.built.offset);
    s.object->setWorldTransform(ToBt(centre, p.rotation));
    return true;
}

// The flag keeps a body from being queued twice, so ten colliders attached to one body lead to a
// single rebuild.
void PhysicsSystem::MarkDirty(BodyState& b) {
    if (b.dirty) return;
    b.dirty = true;
    b.dirtySlot = dirtyBodies_.size();
    dirtyBodies_.push_back(&b);
}

// Brings Bullet up to date with everything queued. Bodies are polled before colliders, and
// rebuilds come last, when all parts have been attached.
void PhysicsSystem::Flush() {
    if (!freshBodies_.empty() || !freshColliders_.empty()) {
        // The lists are swapped out and their slots reset before any work, so anything queued
        // meanwhile lands in a fresh list with a slot number that matches it.
        std::vector<BodyState*> bodies;
        std::vector<ColliderState*> colliders;
        bodies.swap(freshBodies_);
        colliders.swap(freshColliders_);
        for (BodyState* b : bodies)
            if (b) b->freshSlot = ~size_t(0);
        for (ColliderState* s : colliders)
            if (s) s->freshSlot = ~size_t(0);
        for (BodyState* b : bodies)
            if (b) PollBody(*b);
        for (ColliderState* s : colliders) {
            if (!s) continue;
            if (s->pending)
                BuildPending(*s);
            else
                PollCollider(*s);
        }
    }
    // Repeats until no rebuild is waiting, so a body marked during one batch is handled in the
    // next.
    while (!dirtyBodies_.empty()) {
        std::vector<BodyState*> dirty;
        dirty.swap(dirtyBodies_);
        for (BodyState* b : dirty)
            if (b) b->dirtySlot = ~size_t(0);
        for (BodyState* b : dirty)
            if (b) RebuildBody(*b);
    }
}

void PhysicsSystem::RemoveBodyFromWorld(BodyState& b) {
    if (!b.inWorld) return;
    WakeTouching(*dispatcher_, b.body.get());
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsSystem::AddBodyToWorld(BodyState& b) {
    if (b.inWorld) return;
    dynamics_->addRigidBody(b.body.get());
    b.inWorld = true;
    ApplyBodySettings(b);  // adding resets the gravity of bodies that use the world's
}

// Recomputes the compound, centre of mass, mass, layers and pose from the current entities. The
// body is out of the world meanwhile, because adding it is when Bullet files it by kind and makes
// its broadphase entry.
void PhysicsSystem::RebuildBody(BodyState& b) {
    b.dirty = false;
    Rigidbody* rb = b.Get();
    if (!rb) return;
    Entity* e = rb->GetEntity();
    RemoveBodyFromWorld(b);
    b.body->setCollisionShape(&b.empty);
    b.compound.reset();

    const EntityPose pb = PoseOf(*e);
    const bool finite = math::IsFinite(pb.position) && math::IsFinite(pb.rotation) && math::IsFinite(pb.scale);
    // With a bad transform the parts get neutral placements, so no invalid numbers reach the
    // shape; the body is then left out of the world below.
    const quat inv = finite ? glm::inverse(pb.rotation) : quat(1, 0, 0, 0);
    b.scale = pb.scale;

    // Each part's centre in the body's frame, weighted by volume for the centre of mass.
    float totalVolume = 0;
    vec3 weighted(0), plain(0);
    for (ColliderState* s : b.parts) {
        const Entity* pe = s->Get()->GetEntity();
        const EntityPose pp = PoseOf(*pe);
        const vec3 centre = pp.position + pp.rotation * (pp.scale * s->built.offset);
        s->relPosition = finite ? inv * (centre - pb.position) : vec3(0);
        s->relRotation = finite ? glm::normalize(inv * pp.rotation) : quat(1, 0, 0, 0);
        const float v = physics_detail::ScaledVolume(s->built);
        totalVolume += v;
        weighted += v * s->relPosition;
        plain += s->relPosition;
        // The placement just computed already includes this part's transform, so the next sync
        // need not move it again.
        s->version = pe->transform.Version();
    }
    // Volumes 1 and 3 at x = 0 and x = 4 give (0 + 12) / 4 = 3. When no part has volume, the plain
    // mean of the centres is used, here 2.
    if (b.parts.empty())
        b.com = vec3(0);
    else
        b.com = totalVolume > 0 ? weighted / totalVolume : plain / float(b.parts.size());

    // A lone collider on the body's own entity shares its rotation and has its centre at the
    // shape's origin, so it can serve as the body's shape without a compound. On a child entity it
    // may be turned relative to the body, which needs one.
    if (b.parts.size() == 1 && b.parts[0]->Get()->GetEntity() == e) {
        b.parts[0]->child = -1;
        b.com = b.parts[0]->relPosition;
        b.body->setCollisionShape(b.parts[0]->built.shape.get());
    } else if (!b.parts.empty()) {
        // Bullet's bounding tree over the children is asked for only above four parts.
        b.compound = std::make_unique<btCompoundShape>(b.parts.size() > 4, static_cast<int>(b.parts.size()));
        for (size_t i = 0; i < b.parts.size(); ++i) {
            ColliderState* s = b.parts[i];
            // The child index must equal the position in `parts`: Resolve uses it to turn a
            // contact's child index back into a collider.
            s->child = static_cast<int>(i);
            b.compound->addChildShape(ToBt(s->relPosition - b.com, s->relRotation), s->built.shape.get());
        }
        b.body->setCollisionShape(b.compound.get());
    }
    // Union of the parts' layers, as the broadphase sees the body as one object. A body without
    // colliders uses its entity's layer.
    uint32_t layers = 0;
    for (ColliderState* s : b.parts) layers |= LayerBit(s->layer);
    if (b.parts.empty()) layers = LayerBit(b.layer);
    b.tag.layers = layers;
    b.tag.collidesWith = CollidesWith(layers);
    // Bullet keeps one friction and one restitution per body, so the first part speaks for all of
    // them; PollCollider follows the same rule.
    b.body->setFriction(b.parts.empty() ? 0.6f : b.parts[0]->friction);
    b.body->setRestitution(b.parts.empty() ? 0.0f : b.parts[0]->bounciness);

    // Needs the part placements and centre of mass computed above.
    ApplyMassProperties(b);
    b.version = e->transform.Version();
    b.depth = DepthOf(e);
    if (!finite) {
        Log::Error(Where(*rb) + ": its transform is not finite; the body stays out of the simulation");
        return;
    }
    // Bullet puts a body's origin at its centre of mass, the entity's origin may lie elsewhere;
    // WriteBack undoes this shift.
    const btTransform pose = ToBt(pb.position + pb.rotation * b.com, pb.rotation);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // The world inertia follows the new orientation now, not after the first step's contacts.
    b.body->updateInertiaTensor();
    AddBodyToWorld(b);
    // Triggers moving with the body follow its entity.
    for (ColliderState* t : b.triggers) {
        if (t->object && PlaceOwnObject(*t) && t->objectInWorld) dynamics_->updateSingleAabb(t->object.get());
    }
}

// Sets mass, inertia and activity for the body's current kind, and expects relPosition,
// relRotation and com to be up to date.
void PhysicsSystem::ApplyMassProperties(BodyState& b) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.tag.dynamic = !b.kinematic;
    if (b.kinematic) {
        // Zero mass makes Bullet mark the body static, so the flags are written after this call,
        // leaving only the kinematic one.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // A kinematic body must not fall asleep, or its later moves would not disturb what it
        // touches.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Inertia: each part's own, turned into the body's frame and moved to the centre of mass.
        glm::mat3 tensor(0);
        float totalVolume = 0;
        for (ColliderState* s : b.parts) totalVolume += physics_detail::ScaledVolume(s->built);
        for (ColliderState* s : b.parts) {
            // Mass is shared by volume: a mass of 10 over volumes 1 and 3 gives 2.5 and 7.5.
            // Without any volume it is split evenly.
            const float share = totalVolume > 0 ? physics_detail::ScaledVolume(s->built) / totalVolume
                                                : 1.0f / float(b.parts.size());
            const float m = b.mass * share;
            btVector3 local(0, 0, 0);
            s->built.shape->calculateLocalInertia(m, local);
            const glm::mat3 r = glm::mat3_cast(s->relRotation);
            tensor += r *
                      glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0),
                                glm::vec3(0, 0, local.z())) *
                      glm::transpose(r);
            // Parallel axis theorem: a part of mass 2 at (3, 0, 0) from the centre of mass adds 2
            // * 9 = 18 about y and z, and nothing about x.
            const vec3 d = s->relPosition - b.com;
            tensor += m * (glm::dot(d, d) * glm::mat3(1) - glm::outerProduct(d, d));
        }
        // Bullet takes three moments about the body's axes, so only the diagonal is used. A body
        // without parts turns like a solid cube of side 1, whose moment is m * (1 + 1) / 12 = m /
        // 6.
        vec3 inertia = b.parts.empty() ? vec3(b.mass / 6.0f) : vec3(tensor[0][0], tensor[1][1], tensor[2][2]);
        // Bullet reads a zero moment as "cannot turn about this axis", hence the small floor.
        inertia = glm::max(inertia, vec3(1e-6f * b.mass));
        body.setMassProps(b.mass, ToBt(inertia));
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        // Forced, because the plain setter would not replace the no-sleep state left over from
        // being kinematic.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    // Comes after the mass: Bullet stores gravity as a force, acceleration times mass, so a new
    // mass needs it set again.
    ApplyBodySettings(b);
}

// Pushes gravity, damping and axis locks to Bullet without touching shape or mass. As an example
// of the damping, drag 1 gives 1 - exp(-1) = 0.632, so after one second about 0.368 of the speed
// is left at any step length.
void PhysicsSystem::ApplyBodySettings(BodyState& b) {
    btRigidBody& body = *b.body;
    if (b.gravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(b.kinematic ? btVector3(0, 0, 0) : ToBt(gravity_));
    } else {
        // The flag stops Bullet from giving the body the world's gravity when it is added or when
        // that gravity changes.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    // Bullet damps by (1 - d)^dt per step; exp(-drag * dt) makes drag a rate per second.
    body.setDamping(1 - std::exp(-b.drag), 1 - std::exp(-b.angularDrag));
    const uint8_t c = b.constraints;
    // A factor of 0 blocks an axis: constraints 10 = 2 + 8 stops movement along y and rotation
    // about x.
    body.setLinearFactor(btVector3(c & 1 ? 0 : 1, c & 2 ? 0 : 1, c & 4 ? 0 : 1));
    body.setAngularFactor(btVector3(c & 8 ? 0 : 1, c & 16 ? 0 : 1, c & 32 ? 0 : 1));
}

void PhysicsSystem::Refresh(btCollisionObject& object, bool inWorld) {
    // Refreshing drops the object's existing pairs, so Filter is asked again with the new tags.
    if (inWorld && object.getBroadphaseHandle()) dynamics_->refreshBroadphaseProxy(&object);
}

void PhysicsSystem::RefreshFilter(BodyState& b) {
    // Wakes both sides while the old manifolds still exist: the body may lose its support, and its
    // neighbours may lose theirs.
    if (b.inWorld) {
        WakeTouching(*dispatcher_, b.body.get());
        WakeBody(b.body.get());
    }
    uint32_t layers = 0;
    for (ColliderState* s : b.parts) layers |= LayerBit(s->layer);
    if (b.parts.empty()) layers = LayerBit(b.layer);
    b.tag.layers = layers;
    b.tag.collidesWith = CollidesWith(layers);
    Refresh(*b.body, b.inWorld);
}

void PhysicsSystem::RefreshFilter(ColliderState& s) {
    // A solid part of a body has no object of its own; its layer counts through the body's
    // overload. A collider still waiting reads the matrix when it is built.
    if (!s.object) return;
    if (s.objectInWorld) WakeTouching(*dispatcher_, s.object.get());
    s.tag.layers = LayerBit(s.layer);
    s.tag.collidesWith = CollidesWith(s.tag.layers);
    Refresh(*s.object, s.objectInWorld);
}

// ---------------------------------------------------------------- synchronisation

physics_detail::BodyState* PhysicsSystem::Prepare(Rigidbody& rb) {
    // Null for an unregistered body. Otherwise queued work and changed fields are applied before
    // the record is returned, though not a moved transform, which is left to SyncTransforms.
    if (!rb.state_) return nullptr;
    Flush();
    PollBody(*rb.state_);
    Flush();
    return rb.state_;
}

void PhysicsSystem::Refresh(Collider& collider) {
    if (!collider.state_) return;
    // The first flush builds the collider if it is still waiting; the second rebuilds the body
    // that a reshaped part has marked dirty.
    Flush();
    PollCollider(*collider.state_);
    Flush();
}

// Compares the component's fields with those last applied and gathers what changed, so that the
// least costly update covering all of it runs once at the end.
void PhysicsSystem::PollBody(BodyState& b) {
    Rigidbody* rb = b.Get();
    if (!rb) return;
    bool rebuild = false, settings = false, mass = false;
    if (rb->mass != b.mass) {
        if (!(std::isfinite(rb->mass) && rb->mass > 0)) {
            Log::Error(Where(*rb) + ": mass " + std::to_string(rb->mass) +
                       " must be a positive number; it stays " + std::to_string(b.mass));
            // Writing the old value back to the component means the error is logged once, not at
            // every poll.
            rb->mass = b.mass;
        } else {
            b.mass = rb->mass;
            mass = true;
        }
    }
    auto checkDrag = [&](float& field, float& applied, const char* name) {
        if (field == applied) return;
        if (!(std::isfinite(field) && field >= 0)) {
            Log::Error(Where(*rb) + ": " + name + " " + std::to_string(field) +
                       " must be zero or a positive number; it stays " + std::to_string(applied));
            field = applied;
            return;
        }
        applied = field;
        settings = true;
    };
    checkDrag(rb->drag, b.drag, "drag");
    checkDrag(rb->angularDrag, b.angularDrag, "angularDrag");
    if (rb->isKinematic != b.kinematic) {
        b.kinematic = rb->isKinematic;
        rebuild = true;
    }
    if (rb->useGravity != b.gravity) {
        b.gravity = rb->useGravity;
        settings = true;
        // A sleeping body would otherwise hang in the air after gravity is turned on.
        if (b.inWorld && !b.kinematic) b.body->activate(true);
    }
    const uint8_t c = ConstraintBits(*rb);
    if (c != b.constraints) {
        b.constraints = c;
        settings = true;
    }
    const int layer = rb->GetEntity()->Layer();
    if (layer != b.layer) {
        b.layer = layer;
        // A body with colliders takes its layers from them, so its own layer matters only without
        // any.
        if (b.parts.empty()) RefreshFilter(b);
    }
    if (rebuild) {
        // Switching kind takes the body out and back in, so Bullet files it under the right lists.
        RebuildBody(b);
        return;
    }
    // A kinematic body just remembers the new mass until it becomes dynamic. Changed settings need
    // no second call here, because ApplyMassProperties ends by applying them.
    if (mass && !b.kinematic) {
        ApplyMassProperties(b);
        if (b.inWorld) b.body->activate(true);
    } else if (settings) {
        ApplyBodySettings(b);
    }
}

void PhysicsSystem::PollCollider(ColliderState& s) {
    Collider* c = s.Get();
    if (!c) return;
    ShapeDesc desc;
    c->Describe(desc);
    const bool reshaped = !(desc == s.desc);
    const bool retriggered = c->isTrigger != s.isTrigger;
    // Detach, build, attach, in that order: the old shape may be in use by the world until Detach.
    // The owner is looked up afresh, since it decides whether a triangle mesh is allowed.
    if (reshaped || retriggered) {
        s.desc = desc;
        s.isTrigger = c->isTrigger;
        Detach(s);
        BodyState* owner = FindOwner(c->GetEntity());
        BuildCollider(s, owner == nullptr);
        Attach(s, owner);
        s.version = c->GetTransform().Version();
    }
    // Layer and surface are compared after the rebuild above, so an object just recreated from the
    // old values gets the new ones too.
    const int layer = c->GetEntity()->Layer();
    if (layer != s.layer) {
        s.layer = layer;
        if (s.body && !s.isTrigger) {
            RefreshFilter(*s.body);
        } else {
            RefreshFilter(s);
        }
    }
    if (c->friction != s.friction || c->bounciness != s.bounciness) {
        s.friction = c->friction;
        s.bounciness = c->bounciness;
        if (s.object) {
            s.object->setFriction(s.friction);
            // A solid part has no object; its surface values count only if it is the body's first
            // part.
            s.object->setRestitution(s.bounciness);
        } else if (s.body && !s.body->parts.empty() && s.body->parts[0] == &s) {
            s.body->body->setFriction(s.friction);
            s.body->body->setRestitution(s.bounciness);
        }
    }
}

// Moves a body to where its entity was put by something other than the simulation. A dynamic body
// keeps its velocity.
void PhysicsSystem::TeleportBody(BodyState& b) {
    Rigidbody* rb = b.Get();
    Entity* e = rb->GetEntity();
    // Recorded even if the transform turns out to be bad, so the error is not repeated until the
    // transform changes again.
    b.version = e->transform.Version();
    b.depth = DepthOf(e);
    const EntityPose p = PoseOf(*e);
    if (!math::IsFinite(p.position) || !math::IsFinite(p.rotation) || !math::IsFinite(p.scale)) {
        Log::Error(Where(*rb) + ": its transform is not finite; the body keeps its last placement");
        return;
    }
    // Part placements, volume and inertia depend on the scale, so a new one needs a full rebuild.
    // So does a body left out earlier for a bad transform.
    if (p.scale != b.scale || !b.inWorld) {
        MarkDirty(b);  // rebuilt (and placed) by the next flush
        return;
    }
    const btTransform pose = ToBt(p.position + p.rotation * b.com, p.rotation);
    // A kinematic body whose transform was written without moving it (an idle bone the animation
    // sets to the same pose, a parent's version bump) is left alone: no new bounds, no broadphase work.
    if (b.kinematic && b.body->getWorldTransform() == pose && b.body->getInterpolationWorldTransform() == pose)
        return;
    WakeTouching(*dispatcher_, b.body.get());  // what rested on it at the old place
    b.body->setWorldTransform(pose);
    // Setting both poses makes the move a teleport: a kinematic body gets no velocity from it.
    b.body->setInterpolationWorldTransform(pose);
    if (!b.kinematic) {
        b.body->updateInertiaTensor();
        b.body->activate(true);
    }
    dynamics_->updateSingleAabb(b.body.get());
    for (ColliderState* t : b.triggers)
        if (t->object && PlaceOwnObject(*t) && t->objectInWorld) {
            dynamics_->updateSingleAabb(t->object.get());
            // Saves the collider loop of SyncTransforms from moving this trigger a second time.
            t->version = t->Get()->GetTransform().Version();
        }
}

// Handles a changed transform by the cheapest means that fits: a new owner, a new scale, a new
// place for its own object, or a new place inside its body's compound.
void PhysicsSystem::MoveCollider(ColliderState& s) {
    Collider* c = s.Get();
    Entity* e = c->GetEntity();
    s.version = e->transform.Version();
    if (!s.valid) return;
    // Re-parenting may have moved it under another body (or out from under one).
    BodyState* owner = (s.body && s.body->Get() && s.body->Get()->GetEntity() == e) ? s.body : FindOwner(e);
    if (owner != s.body) {
        Detach(s);
        // Changing owner needs a new shape only when triangles must become a hull or the reverse;
        // other shapes are attached as they are.
        const bool wantConcave = !owner && s.desc.type == ShapeType::Mesh && !s.desc.convex;
        if (s.built.concave != wantConcave) BuildCollider(s, owner == nullptr);
        Attach(s, owner);
        return;
    }
    const vec3 scale = e->transform.LossyScale();
    // Compared after SafeScale has raised tiny components, since a shape cannot be built below
    // kMinScale.
    if (math::IsFinite(scale) && physics_detail::SafeScale(scale) != s.built.builtScale) {
        // Shapes that cannot be rescaled in place, such as capsules, are built again.
        if (!physics_detail::ApplyScale(s.built, scale)) {
            Detach(s);
            BuildCollider(s, owner == nullptr);
            Attach(s, owner);
            return;
        }
        if (s.body && !s.isTrigger) {
            MarkDirty(*s.body);  // volume, centre of mass and inertia change
            return;
        }
    }
    if (s.object) {
        // Only a solid static collider can be something bodies rest on by itself. Those touching
        // it at the old place are woken before the move, those inside its new bounds after it.
        const bool wakes = s.objectInWorld && !s.body && !s.isTrigger;
        if (wakes) WakeTouching(*dispatcher_, s.object.get());
        if (PlaceOwnObject(s)) {
            if (wakes) {
                // A static collider moved onto sleeping bodies: Bullet never tests two sleeping objects.
                btVector3 mn, mx;
                s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), mn, mx);
                WakeInBox wake;
                broadphase_->aabbTest(mn, mx, wake);
            }
            // Bounds are not refreshed by the step for objects that did not move in it, so they
            // are updated here. An object held back earlier by a bad transform enters the world
            // now.
            if (s.objectInWorld)
                dynamics_->updateSingleAabb(s.object.get());
            else {
                dynamics_->addCollisionObject(s.object.get());
                s.objectInWorld = true;
            }
        }
        return;
    }
    BodyState* b = s.body;
    if (!b || s.child < 0 || !b->compound) return;  // on the body's entity: moves with the body
    const EntityPose pb = PoseOf(*b->Get()->GetEntity());
    const EntityPose pp = PoseOf(*e);
    if (!math::IsFinite(pp.position) || !math::IsFinite(pp.rotation) || !math::IsFinite(pb.position) ||
        !math::IsFinite(pb.rotation))
        return;
    // From here on the collider is a solid part on a child entity, so its placement is computed in
    // the frame of the body's entity.
    const quat inv = glm::inverse(pb.rotation);
    const vec3 rel = inv * (pp.position + pp.rotation * (pp.scale * s.built.offset) - pb.position);
    const quat relRot = glm::normalize(inv * pp.rotation);
    // When the whole body moved, the relative placement differs only by rounding. Without this
    // tolerance, every such move would update the compound and wake the body.
    if (glm::all(glm::epsilonEqual(rel, s.relPosition, 1e-6f)) &&
        glm::all(glm::epsilonEqual(
            glm::vec4(relRot.x, relRot.y, relRot.z, relRot.w),
            glm::vec4(s.relRotation.x, s.relRotation.y, s.relRotation.z, s.relRotation.w), 1e-6f)))
        return;
    s.relPosition = rel;
    s.relRotation = relRot;
    // Children are stored relative to the centre of mass. It and the inertia stay as the last
    // rebuild computed them; only the child's place and the compound's bounds change.
    b->compound->updateChildTransform(s.child, ToBt(rel - b->com, relRot), true);
    if (b->inWorld) {
        dynamics_->updateSingleAabb(b->body.get());
        if (!b->kinematic) b->body->activate(true);
    }
}

void PhysicsSystem::SyncLayerMatrix() {
    const auto& m = ProjectSettings::Get().collides;
    // Refreshing every object drops all pairs and wakes neighbours, so it is done only when the
    // matrix really differs.
    if (m == matrix_) return;
    matrix_ = m;
    for (auto& b : bodies_) RefreshFilter(*b);
    for (auto& s : colliders_) RefreshFilter(*s);
}

// Brings Bullet in line with the components. Bodies go before colliders, because teleporting or
// rebuilding a body already records the versions of colliders it has placed; the last flush
// carries out the rebuilds both loops have marked.
void PhysicsSystem::SyncTransforms() {
    SyncLayerMatrix();
    Flush();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyState& b = *bodies_[i];
        if (!b.Get()) continue;
        PollBody(b);
        if (b.Get()->GetTransform().Version() != b.version) TeleportBody(b);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderState& s = *colliders_[i];
        if (!s.Get()) continue;
        PollCollider(s);
        if (s.Get()->GetTransform().Version() != s.version) MoveCollider(s);
    }
    Flush();
}

// Copies simulated poses to the entities of dynamic bodies. Kinematic bodies are skipped, as their
// entity leads and the body follows.
void PhysicsSystem::WriteBack() {
    writeList_.clear();
    bool nested = false;
    for (auto& owned : bodies_) {
        BodyState& b = *owned;
        if (!b.inWorld || b.kinematic) continue;
        // A sleeping body under another body (a ragdoll's bone under its parent bone) is listed
        // too: a parent written below carries its entity along, and it is then put back where it
        // sleeps, not taken next step for game code having moved it, which would wake it (and
        // everything it touches) every step its parent moves.
        if (!b.awake && !b.body->isActive() && b.depth == 0) continue;
        // A body that was awake at either end of the step is listed, so one that fell asleep
        // during it still gets its final pose.
        writeList_.push_back(&b);
        nested |= b.depth > 0;
    }
    // A parent's move carries its children along, so parents are written first.
    if (nested)
        std::stable_sort(writeList_.begin(), writeList_.end(),
                         [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
    for (BodyState*& b : writeList_) {
        // A sleeper's turn comes after every body above it: if none of them moved it, it is left
        // out of the rest.
        if (!b->awake && !b->body->isActive() && b->Get()->GetTransform().Version() == b->version) {
            b = nullptr;
            continue;
        }
        const btTransform& t = b->body->getWorldTransform();
        const quat q = glm::normalize(ToGlm(t.getRotation()));
        // Takes the centre of mass shift back out: with com (0, 1, 0), no rotation and a body at
        // (0, 6, 0), the entity goes to (0, 5, 0).
        const vec3 p = ToGlm(t.getOrigin()) - q * b->com;
        b->Get()->GetTransform().SetPositionAndRotation(p, q);
    }
    std::erase(writeList_, nullptr);
    // Versions are read only after all poses are written, since writing one body can move entities
    // of another. A version recorded too early would make the next sync teleport the body as if
    // game code had moved it.
    for (BodyState* b : writeList_) {
        b->version = b->Get()->GetTransform().Version();
        for (ColliderState* s : b->parts) s->version = s->Get()->GetTransform().Version();
        for (ColliderState* t : b->triggers) {
            if (t->object && PlaceOwnObject(*t) && t->objectInWorld)
                dynamics_->updateSingleAabb(t->object.get());
            t->version = t->Get()->GetTransform().Version();
        }
    }
}

void PhysicsSystem::PhysicsStep(World&, float dt) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    SyncTransforms();
    for (auto& owned : bodies_) {
        BodyState& b = *owned;
        // Noted before the simulation, which may put bodies to sleep; WriteBack needs to know
        // which were awake.
        b.awake = b.inWorld && b.body->isActive();
        // Contacts change velocities during the step, while collision callbacks report the
        // relative velocity from before it.
        b.preStepVelocity = b.inWorld ? ToGlm(b.body->getLinearVelocity()) : vec3(0);
    }
    // Exactly one internal step of dt: the engine already runs fixed steps.
    dynamics_->stepSimulation(dt, 0);
    ++stepCount_;
    aabbsStale_ = true;
    // Poses are written before contacts are processed and dispatched, so callbacks find the
    // entities where the step left them.
    WriteBack();
    ProcessContacts();
    Dispatch();
}

}  // namespace engine
