/*
 * Turns mouse and touch input into calls on a rope. Pointer presses are handled first and end the
 * frame's work, so the two other buttons are read only in a frame without a press.
 */
#include "game/effects/GrappleTester.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/physics/Physics.h"
#include "game/effects/GrappleEffect.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(GrappleTester);

void GrappleTester::Fields(FieldVisitor& v) {
    v("grappleEffect", grappleEffect);
    v("camera", camera);
}

void GrappleTester::Awake() {
    if (!grappleEffect) grappleEffect = GetEntity()->GetComponent<GrappleEffect>();
    if (!camera) camera = Camera::Main();
}

void GrappleTester::Update() {
    GrappleEffect* rope = grappleEffect.Get();
    if (!rope) return;
    for (const PointerEvent& e : Input::PointerEvents()) {
        if (e.phase != PointerPhase::Down) continue;
        Camera* cam = camera.Get();
        if (!cam) return;
        const CameraRay ray = cam->ScreenPointToRay(e.position);
        RaycastHit hit;
        if (Physics::Raycast(ray.origin, ray.direction, hit)) {
            // DoGrapple() casts its own ray along the rope's forward axis, so the rope must be
            // turned first. It may catch something nearer that the camera's ray did not meet.
            rope->GetTransform().LookAt(hit.point);
            rope->DoGrapple();
        }
        return;  // the first press of the frame only
    }
    if (Input::GetKeyDown(keys::kMouseRight)) {
        rope->StopGrapple();
    } else if (Input::GetKeyDown(keys::kMouseMiddle)) {
        // The target is 10 units above this entity, not above the rope's.
        rope->DoGrapple(GetTransform().Position() + vec3(0, 10, 0));
    }
}

}  // namespace game
