#pragma once
// A virtual camera: a placement the camera rig may show. The live one is the active camera of
// highest priority; of equal priorities, the one raised last (every SetPriority call and every
// enable counts as a raise, and so does a direct change of `priority` seen by the rig).
//
// Framing body: with a follow target, the virtual camera places itself each frame so that the
// target (plus `offset`) sits `cameraDistance` in front of it along its own forward axis; its
// rotation stays as set in the template unless a look target turns it. Without a follow target
// (cleared, or destroyed) it stays where it is.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace engine {

class VirtualCamera : public Component {
    STILLCUT_COMPONENT(VirtualCamera)
public:
    int priority = 10;
    Ref<Entity> follow;
    Ref<Entity> lookAt;
    float cameraDistance = 10;  // framing body: distance from the followed point, world units
    vec3 offset{0};             // added to the follow target's world position
    float damping = 0;          // seconds to close most of a gap to the framed place; 0 follows exactly
    float fieldOfView = 60;     // lens handed to the camera while this one is live

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    int Priority() const { return priority; }
    void SetPriority(int value);
    void SetFollow(Entity* target) { follow = target; }
    void ClearFollow() { follow.Reset(); }
    float CameraDistance() const { return cameraDistance; }
    void SetCameraDistance(float distance);
    // Grows with every raise; the newest raise wins a tie of priorities.
    uint64_t RaiseOrder() const { return raised_; }

    // Places this camera for the frame (framing body, then the look target). Called by the rig.
    void UpdatePlacement(float dt);
    // The rig notices direct writes to `priority` and counts them as raises.
    void NoticePriorityChange();

private:
    void Raise();

    int seenPriority_ = 10;
    uint64_t raised_ = 0;
};

}  // namespace engine
