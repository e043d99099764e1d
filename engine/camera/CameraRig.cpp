/*
 * Moves the real camera to the live virtual camera. While enabled, the rig is registered with
 * CameraRigSystem, which calls Drive once per frame. When the choice changes, Drive takes a
 * snapshot of the current pose and lens, then blends from it towards the target, which may itself
 * be moving.
 */
#include "engine/camera/CameraRig.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRigSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(CameraRig);

void CameraRig::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("blendTime", blendTime);
    v("ignoreTimeScale", ignoreTimeScale);
}

void CameraRig::OnEnable() {
    if (auto* s = GetWorld().GetSystem<CameraRigSystem>()) s->Register(this);
}

void CameraRig::OnDisable() {
    if (auto* s = GetWorld().GetSystem<CameraRigSystem>()) s->Unregister(this);
}

VirtualCamera* CameraRig::LiveCamera() const { return live_.Get(); }

void CameraRig::Drive(VirtualCamera* live, float dt) {
    Transform& t = GetTransform();
    Camera* camera = GetEntity()->GetComponent<Camera>();
    if (live != live_.Get()) {
        // Blend only from a camera that was showing something; the first choice is a cut.
        blending_ = blendTime > 0 && live_.Id() && live;
        blendElapsed_ = 0;
        // The snapshot is the pose on show, so a change in the middle of a blend continues from
        // the half-way point without a jump.
        fromPosition_ = t.Position();
        fromRotation_ = t.Rotation();
        fromFieldOfView_ = camera ? camera->fieldOfView : live ? live->fieldOfView : 60;
        live_ = live;
    }
    if (!live) return;  // nothing to show: the camera stays where it is
    const Transform& target = live->GetTransform();
    vec3 position = target.Position();
    quat rotation = target.Rotation();
    float fov = live->fieldOfView;
    if (blending_) {
        // Time is added before the weight is worked out, so the blend already moves in its first
        // frame.
        blendElapsed_ += dt;
        const float s = std::clamp(blendElapsed_ / blendTime, 0.0f, 1.0f);
        // Smoothstep, flat at both ends: a quarter of the time gives 0.0625 * 2.5 = 0.156 of the
        // way, half gives 0.5.
        const float w = s * s * (3 - 2 * s);
        position = math::Lerp(fromPosition_, position, w);
        rotation = math::Slerp(fromRotation_, rotation, w);
        fov = math::Lerp(fromFieldOfView_, fov, w);
        if (s >= 1) blending_ = false;
    }
    t.SetPositionAndRotation(position, rotation);
    if (camera) camera->fieldOfView = fov;
}

}  // namespace engine
