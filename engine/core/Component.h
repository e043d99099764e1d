#pragma once
// Components are attached to entities. Game behaviours derive from Component and override the
// lifecycle calls they need; the order of those calls is documented in docs/frame-order.md.

#include <string_view>

#include "engine/core/Field.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Entity;
class Transform;
class World;
class Collider;
struct Collision;

// Put in the public part of every component class: its registered type name.
#define STILLCUT_COMPONENT(Type)                                   \
public:                                                            \
    static constexpr std::string_view kTypeName = #Type;           \
    std::string_view TypeName() const override { return kTypeName; }

class Component : public Object {
public:
    static constexpr std::string_view kTypeName = "Component";
    virtual std::string_view TypeName() const { return kTypeName; }

    Component() = default;
    ~Component() override;

    Entity* GetEntity() const { return entity_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    // Behaviours receive their calls only while enabled and on an active entity.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Lists this component's fields (call the base class's first).
    virtual void Fields(FieldVisitor&) {}

    // Lifecycle. Awake runs once when the entity is first active; OnEnable/OnDisable when the
    // component becomes enabled-and-active or stops being so; Start once before the first Update.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Physics callbacks; a child collider's contacts also reach its body's entity.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}

    // Routines: the first step runs at once, before this call returns.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    bool Awoken() const { return awoken_; }
    bool Started() const { return started_; }
    bool PendingDestroy() const { return pendingDestroy_; }
    // Gone from the world's point of view, though its entity may still hold it until the frame ends.
    bool Destroyed() const { return destroyed_; }

private:
    friend class Entity;
    friend class World;

    Entity* entity_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool pendingStart_ = false;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    size_t worldIndex_ = static_cast<size_t>(-1);  // slot in the world's behaviour list
    size_t startIndex_ = static_cast<size_t>(-1);  // slot in the world's pending-start list
};

}  // namespace engine
