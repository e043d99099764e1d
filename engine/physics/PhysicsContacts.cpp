// Touching pairs and their callbacks. After each step the manifolds Bullet keeps are reduced to
// pairs of colliders, sorted by the colliders' registration serials, and merged with the pairs of
// the previous step: a pair that appears begins, one that disappears ends. A pair whose collider
// was removed in between (disabled, deactivated, destroyed) is dropped without an end call.

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::PhysObject;
using physics_detail::Resolve;
using physics_detail::ToGlm;

namespace {

// Bullet stores the pointer untyped, so the cast relies on each tagged object carrying a
// PhysObject. Null means untagged, and ProcessContacts skips such objects.
const PhysObject* TagOf(const btCollisionObject* o) {
    return static_cast<const PhysObject*>(o->getUserPointer());
}

// A collider either has a collision object of its own or is part of a body's; without its own
// object, `body` must be set.
const btCollisionObject* ObjectOf(const ColliderState& s) {
    return s.object ? s.object.get() : s.body->body.get();
}

// Triggers count only real overlap; solid pairs count every point Bullet keeps, which includes
// surfaces within its small contact threshold, so resting bodies stay in contact.
bool Counts(const btManifoldPoint& p, bool trigger) {
    return !trigger || p.getDistance() <= 0;
}

// Calls every active behaviour of the entity while `valid()` holds: once a callback has destroyed or
// disabled either collider, the pair no longer exists and the remaining behaviours are not told.
template <class Valid, class Fn>
void CallAll(Entity* entity, const Valid& valid, const Fn& fn) {
    // Works on a snapshot of references, because a callback may add or remove components while the
    // loop runs. Destroyed ones resolve to null and are skipped; ones added meanwhile are not
    // called.
    std::vector<Ref<Component>> components;
    components.reserve(entity->Components().size());
    for (const auto& c : entity->Components()) components.emplace_back(c.get());
    for (const auto& ref : components) {
        if (!valid()) return;
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) fn(*c);
    }
}

}  // namespace

// Collects touches_, merges them with tracked_ and fills events_ for Dispatch. No callback runs
// here, so the manifold indices and ColliderState pointers in touches_ stay usable until the end.
void PhysicsSystem::ProcessContacts() {
    touches_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet can keep a manifold for a pair that is merely near, with no contact points in it.
        if (points == 0) continue;
        const PhysObject* ta = TagOf(m->getBody0());
        const PhysObject* tb = TagOf(m->getBody1());
        if (!ta || !tb) continue;
        const bool trigger = ta->kind == PhysObject::Kind::Trigger || tb->kind == PhysObject::Kind::Trigger;
        auto add = [&](ColliderState* a, ColliderState* b, size_t first) {
            if (!a || !b || a == b) return;
            // Ordering by serial gives a pair one key whichever way round Bullet reports it:
            // serials 9 and 4 become (4, 9).
            if (a->serial > b->serial) std::swap(a, b);
            const PairKey key{a->serial, b->serial, trigger};
            // Duplicates are sought only from `first`, within this manifold. The same pair in
            // another manifold gets its own touch, since its contacts are gathered from there too.
            for (size_t k = first; k < touches_.size(); ++k)
                if (touches_[k].key == key) return;
            touches_.push_back({key, a, b, i});
        };
        // Points on a compound body may belong to different colliders, so each point has to be
        // resolved by its child index.
        const bool compound = (ta->kind == PhysObject::Kind::Body && ta->body->compound) ||
                              (tb->kind == PhysObject::Kind::Body && tb->body->compound);
        if (!compound) {
            // One collider on each side: the whole manifold is one pair.
            bool counts = !trigger;
            // Only trigger pairs enter this loop; one overlapping point is enough.
            for (int j = 0; j < points && !counts; ++j) counts = Counts(m->getContactPoint(j), trigger);
            if (counts) add(Resolve(*ta, -1), Resolve(*tb, -1), touches_.size());
            continue;
        }
        const size_t first = touches_.size();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (Counts(p, trigger)) add(Resolve(*ta, p.m_index0), Resolve(*tb, p.m_index1), first);
        }
    }
    // The merge below needs key order, which also puts touches of one pair side by side. The
    // manifold index settles ties.
    std::sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) {
        return a.key < b.key || (a.key == b.key && a.manifold < b.manifold);
    });

    std::vector<size_t> exits, enters;
    nextTracked_.clear();
    size_t i = 0, j = 0;
    // Walks two lists sorted by key. With tracked pairs 1-2 and 3-4 and touches 1-2 and 1-5, 1-2
    // continues without an event, 1-5 enters and 3-4 exits. nextTracked_ is filled in key order,
    // ready for the next merge.
    while (i < touches_.size() || j < tracked_.size()) {
        if (j == tracked_.size() || (i < touches_.size() && touches_[i].key < tracked_[j].key)) {
            enters.push_back(i);
            nextTracked_.push_back({touches_[i].key, touches_[i].lo->collider, touches_[i].hi->collider});
        } else if (i == touches_.size() || tracked_[j].key < touches_[i].key) {
            // Skips the end of the loop body, since no touch was consumed and `i` may already be
            // past the last one.
            exits.push_back(j++);
            continue;
        } else {
            nextTracked_.push_back(tracked_[j++]);
        }
        // Steps over the pair's remaining touches, so several manifolds still yield a single
        // entry.
        const PairKey key = touches_[i].key;
        while (i < touches_.size() && touches_[i].key == key) ++i;
    }

    events_.clear();
    // Exits are queued before enters. They are built from tracked_ alone, as the pair has no touch
    // any more, and carry no contacts.
    for (size_t e : exits) {
        Event ev;
        ev.enter = false;
        ev.trigger = tracked_[e].key.trigger;
        ev.lo = tracked_[e].lo;
        ev.hi = tracked_[e].hi;
        ev.loSerial = tracked_[e].key.lo;
        ev.hiSerial = tracked_[e].key.hi;
        events_.push_back(std::move(ev));
    }
    for (size_t start : enters) {
        const Touch& t = touches_[start];
        Event ev;
        ev.enter = true;
        ev.trigger = t.key.trigger;
        ev.lo = t.lo->collider;
        ev.hi = t.hi->collider;
        ev.loSerial = t.key.lo;
        ev.hiSerial = t.key.hi;
        // The solver has already changed the current velocities, so the ones saved before the step
        // are used. A collider without a body counts as still.
        ev.velocityLo = t.lo->body ? t.lo->body->preStepVelocity : vec3(0);
        ev.velocityHi = t.hi->body ? t.hi->body->preStepVelocity : vec3(0);
        if (!t.key.trigger) {
            const btCollisionObject* loObject = ObjectOf(*t.lo);
            // Gathers contacts from each manifold in this pair's run of touches.
            for (size_t k = start; k < touches_.size() && touches_[k].key == t.key; ++k) {
                const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(touches_[k].manifold);
                // Neither tag can be null here: untagged objects never got into touches_.
                const PhysObject& ta = *TagOf(m->getBody0());
                const PhysObject& tb = *TagOf(m->getBody1());
                // The normal must point from hi to lo. If lo is body 1, Bullet's (0, 1, 0) is
                // stored as (0, -1, 0).
                const bool loIsBody0 = m->getBody0() == loObject;
                for (int p = 0; p < m->getNumContacts(); ++p) {
                    const btManifoldPoint& mp = m->getContactPoint(p);
                    ColliderState* a = Resolve(ta, mp.m_index0);
                    ColliderState* b = Resolve(tb, mp.m_index1);
                    // A compound's manifold can also hold points of its other colliders; those
                    // belong to other pairs.
                    if (!((a == t.lo && b == t.hi) || (a == t.hi && b == t.lo))) continue;
                    ContactPoint cp;
                    cp.point = ToGlm((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * btScalar(0.5));
                    // Bullet's normal points from body 1 toward body 0.
                    cp.normal = ToGlm(mp.m_normalWorldOnB) * (loIsBody0 ? 1.0f : -1.0f);
                    cp.separation = mp.getDistance();
                    // Contacts are stored from lo's side; Dispatch turns them round for hi.
                    cp.thisCollider = ev.lo;
                    cp.otherCollider = ev.hi;
                    ev.contacts.push_back(cp);
                }
            }
        }
        events_.push_back(std::move(ev));
    }
    // Must come after the exit loop, which still indexes the old tracked_.
    tracked_.swap(nextTracked_);
}

// Delivers each event to the lo side and then the hi side, and on each side to the collider's
// entity before its body's entity.
void PhysicsSystem::Dispatch() {
    // Callbacks may destroy, disable or move anything: every object is looked up again before use.
    auto registered = [this](const Ref<Collider>& ref, uint64_t serial) {
        const Collider* c = ref.Get();
        // The serial must match as well: a collider removed and registered anew is the same
        // object, but the event belongs to its earlier registration.
        return c && c->system_ == this && c->state_ && c->state_->serial == serial;
    };
    for (size_t e = 0; e < events_.size(); ++e) {
        for (int side = 0; side < 2; ++side) {
            const Event& ev = events_[e];
            const Ref<Collider>& self = side == 0 ? ev.lo : ev.hi;
            const Ref<Collider>& other = side == 0 ? ev.hi : ev.lo;
            auto valid = [&] { return registered(ev.lo, ev.loSerial) && registered(ev.hi, ev.hiSerial); };
            // Checked again for each side, so if lo's callbacks remove either collider, hi is not
            // told.
            if (!valid()) break;
            Collider* own = self.Get();
            Ref<Entity> entity = own->GetEntity();
            Rigidbody* body = own->AttachedRigidbody();
            // Left empty when the body sits on the collider's own entity, which would otherwise be
            // called twice.
            Ref<Entity> bodyEntity =
                body && body->GetEntity() != own->GetEntity() ? body->GetEntity() : nullptr;
            auto deliver = [&](const auto& fn) {
                if (Entity* en = entity.Get()) CallAll(en, valid, fn);
                if (Entity* en = bodyEntity.Get()) CallAll(en, valid, fn);
            };
            if (ev.trigger) {
                const bool enter = ev.enter;
                deliver([&](Component& c) {
                    if (Collider* o = other.Get()) enter ? c.OnTriggerEnter(o) : c.OnTriggerExit(o);
                });
                continue;
            }
            Collision collision;
            collision.collider = other;
            if (Collider* o = other.Get()) {
                collision.entity = o->GetEntity();
                collision.rigidbody = o->AttachedRigidbody();
            }
            const vec3 mine = side == 0 ? ev.velocityLo : ev.velocityHi;
            const vec3 theirs = side == 0 ? ev.velocityHi : ev.velocityLo;
            // If lo falls at (0, -5, 0) onto a static collider, lo receives (0, 5, 0) and hi
            // receives (0, -5, 0).
            collision.relativeVelocity = theirs - mine;
            collision.contacts = ev.contacts;
            // Flips this side's copy only; the event keeps lo's view.
            if (side == 1)
                for (ContactPoint& cp : collision.contacts) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
            const bool enter = ev.enter;
            deliver(
                [&](Component& c) { enter ? c.OnCollisionEnter(collision) : c.OnCollisionExit(collision); });
        }
    }
    events_.clear();
}

}  // namespace engine
