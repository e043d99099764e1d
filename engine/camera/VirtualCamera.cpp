/*
 * Places a virtual camera from its follow and look targets, and records when it was last raised.
 * CameraRigSystem calls UpdatePlacement and NoticePriorityChange as it renders. Enabling raises
 * the camera before registering it, so it enters the list with its newest order.
 */
#include "engine/camera/VirtualCamera.h"

#include <cmath>

#include "engine/camera/CameraRigSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(VirtualCamera);

namespace {
uint64_t NextRaise() {
    // One counter serves all virtual cameras, so two raises never share a number; the first is 1,
    // above the initial 0.
    static uint64_t next = 0;
    return ++next;
}
}  // namespace

void VirtualCamera::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("priority", priority);
    v("follow", follow);
    v("lookAt", lookAt);
    v("cameraDistance", cameraDistance);
    v("offset", offset);
    v("damping", damping);
    v("fieldOfView", fieldOfView);
}

void VirtualCamera::Raise() {
    raised_ = NextRaise();
    // Remembering the priority keeps NoticePriorityChange from counting the same change a second
    // time.
    seenPriority_ = priority;
}

void VirtualCamera::OnEnable() {
    Raise();
    if (auto* rig = GetWorld().GetSystem<CameraRigSystem>()) rig->Register(this);
}

void VirtualCamera::OnDisable() {
    if (auto* rig = GetWorld().GetSystem<CameraRigSystem>()) rig->Unregister(this);
}

void VirtualCamera::SetPriority(int value) {
    priority = value;
    Raise();
}

void VirtualCamera::NoticePriorityChange() {
    if (priority != seenPriority_) Raise();
}

void VirtualCamera::SetCameraDistance(float distance) {
    if (!std::isfinite(distance)) {
        Log::Error("VirtualCamera " + GetEntity()->Path() + ": camera distance must be a number");
        return;
    }
    cameraDistance = distance;
}

void VirtualCamera::UpdatePlacement(float dt) {
    Transform& t = GetTransform();
    if (Entity* target = follow.Get()) {
        // With no offset, the target at z = 0, forward +Z and a distance of 10, the camera goes to
        // z = -10.
        const vec3 framed = target->transform.Position() + offset - t.Forward() * cameraDistance;
        if (damping > 0 && dt > 0) {
            // Exponential approach, independent of the frame rate.
            const float k = 1 - std::exp(-dt * 4.6f / damping);  // ~99 % of the gap after `damping` s
            t.SetPosition(t.Position() + (framed - t.Position()) * k);
        } else {
            t.SetPosition(framed);
        }
    }
    // Aiming comes after the move, so the direction starts from the new position.
    if (Entity* aim = lookAt.Get()) {
        const vec3 dir = aim->transform.Position() - t.Position();
        // A target at the camera's own position gives no direction, so the last rotation is kept.
        if (glm::dot(dir, dir) > 1e-10f) t.SetRotation(math::LookRotation(dir, math::kUp));
    }
}

}  // namespace engine
