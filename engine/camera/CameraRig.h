#pragma once
// The camera rig's brain, on the entity of the Camera it drives: each frame it moves that
// entity to the live virtual camera and hands over its lens. When the live virtual camera
// changes it cuts, or blends over `blendTime` seconds (smooth in and out) from where the camera
// was. The CameraRigSystem runs it after LateUpdate, so it sees where everything ended up.

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"

namespace engine {

class CameraRig : public Component {
    STILLCUT_COMPONENT(CameraRig)
public:
    float blendTime = 0;         // 0: cut
    bool ignoreTimeScale = true;  // blends and follow damping in real time: cameras move while the level is frozen

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    VirtualCamera* LiveCamera() const;
    bool IsBlending() const { return blending_; }

    // One frame: `live` is the virtual camera chosen by the system (may be null: the camera stays).
    void Drive(VirtualCamera* live, float dt);

private:
    Ref<VirtualCamera> live_;
    bool blending_ = false;
    float blendElapsed_ = 0;
    vec3 fromPosition_{0};
    quat fromRotation_{1, 0, 0, 0};
    float fromFieldOfView_ = 60;
};

}  // namespace engine
