#pragma once
// The cutting edge of a weapon. Its entity needs a collider (a trigger, so it passes through what
// it cuts); when a character carrying an enabled LimbSliceable starts touching it, the hit hook
// runs and the character is cut by the edge's plane.
//
// The plane goes through the edge entity's position; its normal is the entity's up axis (local
// +Y). Lay the edge out with local +X along the blade and local +Z the way the blade sweeps: the
// plane then holds the blade and its motion, as a real cut does. The mesh slicing of ordinary
// objects uses the same convention, so one edge entity can serve both.
//
// The engine knows nothing of the game: the game says which component type is the edge's owner
// (looked for on the edge and its ancestors before the first frame) and installs the hit hook.

#include <functional>

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {

class LimbSliceable;

class LimbSliceEdge : public Component {
    STILLCUT_COMPONENT(LimbSliceEdge)
public:
    // The owner found on the edge or its ancestors (see SetOwnerFilter); empty when none matches.
    Ref<Component> player;
    // Cut face for characters whose LimbSliceable names none.
    Asset<Material> cutMaterial;

    // Runs when a cuttable character starts touching the edge, just before it is cut:
    // `closestPoint` is the point of the character's collider bounds nearest the edge's position
    // (its root collider's, or the touching collider's when the root has none). This edge's own
    // hook when set, otherwise the one installed with SetHitHook.
    using HitHook = std::function<void(LimbSliceEdge& edge, Entity& character, vec3 closestPoint)>;
    HitHook onHit;
    static void SetHitHook(HitHook hook);

    // Which component counts as the owner; nothing is looked for until one is set.
    using OwnerFilter = std::function<bool(const Component&)>;
    static void SetOwnerFilter(OwnerFilter filter);
    template <class T>
    static void SetOwnerType() {
        SetOwnerFilter([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    }

    // While suppressed (Suppress called more often than Release), contacts cut nothing.
    void Suppress() { ++suppress_; }
    void Release() {
        if (suppress_ > 0) --suppress_;
    }
    bool Suppressed() const { return suppress_ > 0; }

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;

    // The contact step: true when `other` belonged to a character that was cut.
    bool Touch(Collider& other);
    // The owner among the edge and its ancestors, by the installed filter.
    Component* FindOwner() const;
    vec3 PlanePoint() const;
    vec3 PlaneNormal() const;

private:
    int suppress_ = 0;
};

}  // namespace engine
