/*
 * Stores local placement and derives the world matrix, rotation and version from the parent chain
 * on demand. Setters for world values convert them to local ones, then call MarkDirty, which
 * raises the own-change count and marks the subtree stale. Reads of derived values call Refresh
 * when stale, which brings stale ancestors up to date first. A clean transform thus has clean
 * ancestors and a stale one a stale subtree, which lets both walks stop early.
 */
#include "engine/core/Transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"

namespace engine {

Transform* Transform::Parent() const {
    Entity* p = entity_->Parent();
    return p ? &p->transform : nullptr;
}

void Transform::MarkDirty() {
    ++ownVersion_;
    MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty() {
    if (dirty_) return;
    dirty_ = true;
    for (const auto& child : entity_->Children()) child->transform.MarkSubtreeDirty();
}

uint64_t Transform::Version() const {
    if (dirty_) Refresh();
    return version_;
}

uint64_t Transform::SummedVersion() const {
    // A clean transform has clean ancestors, so its cached sum ends the walk.
    uint64_t sum = 0;
    const Transform* t = this;
    // With own count 2 under a clean parent whose cached version is 7, the sum is 9; if the whole
    // chain is stale, it is the own counts alone.
    for (; t && t->dirty_; t = t->Parent()) sum += t->ownVersion_;
    return t ? sum + t->version_ : sum;
}

void Transform::KeepVersionGrowing(uint64_t before) {
    const Transform* parent = Parent();
    const uint64_t above = parent ? parent->SummedVersion() : 0;
    // With before 10, own count 3 and 4 above, the sum 7 is too low: the own count becomes 6,
    // making 10, and MarkDirty takes it to 11. The subtraction can't wrap, since this branch
    // implies that above is at most before.
    if (ownVersion_ + above <= before) ownVersion_ = before - above;
    MarkDirty();
}

void Transform::Refresh() const {
    const glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                            glm::scale(glm::mat4(1), localScale_);
    if (const Transform* parent = Parent()) {
        if (parent->dirty_) parent->Refresh();
        localToWorld_ = parent->localToWorld_ * local;
        // Built from quaternions rather than read from the matrix, which also carries scale;
        // normalizing stops rounding errors from building up down the chain.
        rotation_ = glm::normalize(parent->rotation_ * localRotation_);
        version_ = ownVersion_ + parent->version_;
    } else {
        localToWorld_ = local;
        rotation_ = localRotation_;
        version_ = ownVersion_;
    }
    dirty_ = false;
}

const glm::mat4& Transform::LocalToWorld() const {
    if (dirty_) Refresh();
    return localToWorld_;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

vec3 Transform::LocalEulerAngles() const { return math::ToEuler(localRotation_); }

void Transform::SetLocalPosition(const vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const vec3& s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(const vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

vec3 Transform::Position() const { return vec3(LocalToWorld()[3]); }

quat Transform::Rotation() const {
    if (dirty_) Refresh();
    return rotation_;
}

vec3 Transform::EulerAngles() const { return math::ToEuler(Rotation()); }

// Multiplies the scales axis by axis and ignores rotations between levels, so under a rotated,
// unevenly scaled parent it is only an approximation.
vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const vec3& p) {
    const Transform* parent = Parent();
    if (!parent) {
        localPosition_ = p;
    } else if (std::abs(glm::determinant(glm::mat3(parent->LocalToWorld()))) > 1e-12f) {
        localPosition_ = vec3(parent->WorldToLocal() * vec4(p, 1));
    } else {
        // A parent scaled to nothing (a wave scaling in from zero) has no inverse: solve what can be
        // solved and leave collapsed axes at 0 rather than filling the hierarchy with NaN.
        const vec3 d = glm::inverse(parent->Rotation()) * (p - parent->Position());
        const vec3 sc = parent->LossyScale();
        // With parent scale (2, 0, 1) and an offset of (4, 3, 5) in the parent's axes, the local
        // position is (2, 0, 5).
        for (int i = 0; i < 3; ++i) localPosition_[i] = std::abs(sc[i]) > 1e-12f ? d[i] / sc[i] : 0.0f;
    }
    MarkDirty();
}

void Transform::SetRotation(const quat& q) {
    const Transform* parent = Parent();
    localRotation_ = glm::normalize(parent ? glm::inverse(parent->Rotation()) * q : q);
    MarkDirty();
}

void Transform::SetEulerAngles(const vec3& degrees) { SetRotation(math::Euler(degrees)); }

void Transform::SetPositionAndRotation(const vec3& p, const quat& q) {
    SetPosition(p);
    SetRotation(q);
}

vec3 Transform::Forward() const { return Rotation() * math::kForward; }
vec3 Transform::Right() const { return Rotation() * math::kRight; }
vec3 Transform::Up() const { return Rotation() * math::kUp; }
void Transform::SetForward(const vec3& forward) { SetRotation(math::LookRotation(forward, math::kUp)); }

void Transform::Translate(const vec3& delta, Space space) {
    // Self turns the delta into the transform's own axes but does not scale it.
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(const vec3& eulerDegrees, Space space) {
    const quat r = math::Euler(eulerDegrees);
    // A turn multiplied on the right acts about the local axes, on the left about the world axes.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::Rotate(const vec3& axis, float degrees, Space space) {
    const quat r = math::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::RotateAround(const vec3& point, const vec3& axis, float degrees) {
    const quat r = math::AngleAxis(degrees, axis);
    // Only the offset from the point turns: half a turn about the y axis through (1, 0, 0) takes
    // (3, 0, 0) to (-1, 0, 0).
    SetPosition(point + r * (Position() - point));
    SetRotation(r * Rotation());
}

void Transform::LookAt(const vec3& worldPoint, const vec3& worldUp) {
    const vec3 d = worldPoint - Position();
    if (glm::length(d) < 1e-8f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

// A w of 1 lets the translation apply; the vector versions pass 0 to leave it out.
vec3 Transform::TransformPoint(const vec3& p) const { return vec3(LocalToWorld() * vec4(p, 1)); }
vec3 Transform::InverseTransformPoint(const vec3& p) const { return vec3(WorldToLocal() * vec4(p, 1)); }
vec3 Transform::TransformDirection(const vec3& d) const { return Rotation() * d; }
vec3 Transform::InverseTransformDirection(const vec3& d) const { return glm::inverse(Rotation()) * d; }
vec3 Transform::TransformVector(const vec3& v) const { return vec3(LocalToWorld() * vec4(v, 0)); }
vec3 Transform::InverseTransformVector(const vec3& v) const { return vec3(WorldToLocal() * vec4(v, 0)); }

}  // namespace engine
