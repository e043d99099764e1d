#pragma once
// Placement of an entity: local position, rotation and scale under its parent. World values are
// derived on demand and cached until the entity or an ancestor moves.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Entity;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(Entity* owner) : entity_(owner) {}

    Entity* GetEntity() const { return entity_; }
    Transform* Parent() const;

    vec3 LocalPosition() const { return localPosition_; }
    quat LocalRotation() const { return localRotation_; }
    vec3 LocalScale() const { return localScale_; }
    vec3 LocalEulerAngles() const;
    void SetLocalPosition(const vec3& p);
    void SetLocalRotation(const quat& q);
    void SetLocalScale(const vec3& s);
    void SetLocalEulerAngles(const vec3& degrees);

    vec3 Position() const;
    quat Rotation() const;
    vec3 EulerAngles() const;
    vec3 LossyScale() const;
    void SetPosition(const vec3& p);
    void SetRotation(const quat& q);
    void SetEulerAngles(const vec3& degrees);
    void SetPositionAndRotation(const vec3& p, const quat& q);

    vec3 Forward() const;
    vec3 Right() const;
    vec3 Up() const;
    void SetForward(const vec3& forward);

    void Translate(const vec3& delta, Space space = Space::Self);
    void Rotate(const vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const vec3& point, const vec3& axis, float degrees);
    void LookAt(const vec3& worldPoint, const vec3& worldUp = math::kUp);

    vec3 TransformPoint(const vec3& p) const;
    vec3 InverseTransformPoint(const vec3& p) const;
    vec3 TransformDirection(const vec3& d) const;  // rotation only
    vec3 InverseTransformDirection(const vec3& d) const;
    vec3 TransformVector(const vec3& v) const;  // rotation and scale
    vec3 InverseTransformVector(const vec3& v) const;

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;

    // Grows every time this transform's world placement changes (its own moves and its
    // ancestors'); the physics layer compares it to notice moves made by game code. It is the sum
    // of the own-change counts along the parent chain, so a move costs nothing below the moved
    // transform however large its subtree (the player carries thousands of weapon models).
    uint64_t Version() const;

private:
    friend class Entity;
    friend class World;
    // An own change: counts it and marks the cached world matrices of the subtree stale.
    void MarkDirty();
    // Stale matrices below: a transform already stale has a stale subtree, so the walk stops there.
    void MarkSubtreeDirty();
    // After a change of parent: the sum along the new chain must still exceed `before`.
    void KeepVersionGrowing(uint64_t before);
    // Version() without refreshing the world matrices on the way: building a copy adopts every
    // entity into a parent that moves again at once, so the matrices would be thrown away.
    uint64_t SummedVersion() const;

    Entity* entity_;
    vec3 localPosition_{0};
    quat localRotation_{1, 0, 0, 0};
    vec3 localScale_{1};
    // The world placement derived from the chain, refreshed together when stale: a clean transform
    // has clean ancestors, so each read is one step from the parent's cached values instead of a
    // walk up the chain (kinematic bones ask for rotation and version every physics step).
    void Refresh() const;
    mutable glm::mat4 localToWorld_{1};
    mutable quat rotation_{1, 0, 0, 0};
    mutable uint64_t version_ = 0;
    mutable bool dirty_ = true;
    uint64_t ownVersion_ = 0;
};

}  // namespace engine
