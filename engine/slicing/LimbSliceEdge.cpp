/*
 * Turns contacts of a weapon's collider into cuts. Trigger and solid contacts both lead to Touch,
 * which finds the sliceable character above the touched collider, runs one hit hook and then asks
 * the character to cut itself. The default hook and the owner filter are shared by all edges,
 * while the suppress count belongs to each edge.
 */
#include "engine/slicing/LimbSliceEdge.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/slicing/LimbSliceable.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(LimbSliceEdge);

namespace {
LimbSliceEdge::HitHook& GlobalHook() {
    static LimbSliceEdge::HitHook hook;
    return hook;
}
LimbSliceEdge::OwnerFilter& OwnerFilterSlot() {
    static LimbSliceEdge::OwnerFilter filter;
    return filter;
}
}  // namespace

void LimbSliceEdge::SetHitHook(HitHook hook) {
    GlobalHook() = std::move(hook);
}
void LimbSliceEdge::SetOwnerFilter(OwnerFilter filter) {
    OwnerFilterSlot() = std::move(filter);
}

void LimbSliceEdge::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("player", player);
    v("cutMaterial", cutMaterial);
}

Component* LimbSliceEdge::FindOwner() const {
    const OwnerFilter& filter = OwnerFilterSlot();
    if (!filter) return nullptr;
    // Searches the edge's own entity first and then each ancestor, so the nearest match wins.
    for (const Entity* e = GetEntity(); e; e = e->Parent())
        for (const auto& c : e->Components())
            if (c.get() != this && filter(*c)) return c.get();
    return nullptr;
}

void LimbSliceEdge::Start() {
    // An owner that is already set is kept.
    if (!player) player = FindOwner();
    if (!GetEntity()->GetComponent<Collider>())
        Log::Error("LimbSliceEdge on " + GetEntity()->Path() +
                   ": no collider on its entity; the edge cannot touch "
                   "anything (give it a trigger collider)");
}

vec3 LimbSliceEdge::PlanePoint() const {
    return GetEntity()->transform.Position();
}
vec3 LimbSliceEdge::PlaneNormal() const {
    return GetEntity()->transform.Up();
}

void LimbSliceEdge::OnTriggerEnter(Collider* other) {
    if (other) Touch(*other);
}

// A solid edge still cuts; a trigger is better, because a solid one shoves the character first.
void LimbSliceEdge::OnCollisionEnter(const Collision& collision) {
    if (Collider* other = collision.collider.Get()) Touch(*other);
}

bool LimbSliceEdge::Touch(Collider& other) {
    if (!IsActiveAndEnabled() || Suppressed()) return false;
    Entity* touched = other.GetEntity();
    if (!touched) return false;
    Ref<LimbSliceable> target = touched->GetComponentInParent<LimbSliceable>();
    if (!target || !target->CanBeCut()) return false;
    // The weapon's own wielder is never cut by it.
    if (GetEntity()->IsChildOf(target->GetEntity())) return false;
    // Looks again in case the filter or the parent was set after Start, and does so before the
    // hook so that it can read the owner.
    if (!player) player = FindOwner();

    Entity& character = *target->GetEntity();
    const Collider* bounds = character.GetComponent<Collider>();
    if (!bounds || !bounds->InWorld()) bounds = &other;
    const vec3 closest = bounds->ClosestPointOnBounds(PlanePoint());
    // The hook may destroy this edge, so a reference is kept that can be tested before any member
    // is used again.
    const Ref<LimbSliceEdge> self(this);
    if (onHit)
        onHit(*this, character, closest);
    else if (GlobalHook())
        GlobalHook()(*this, character, closest);
    // The feedback may have removed the edge or made the character uncuttable.
    if (!self || !target || !target->CanBeCut()) return false;
    target->Cut(PlanePoint(), PlaneNormal(), cutMaterial.Shared());
    // Cut may still refuse, for example on an unusable plane. The character then remains cuttable
    // and the contact reports false.
    return !target->CanBeCut();
}

}  // namespace engine
