/*
 * Picks the scene and overlay cameras from the current world, and converts between world space and
 * the reference canvas. View and Projection are computed from the transform and lens on each call.
 * Both point conversions go through them, so they agree with each other for the same camera state.
 */
#include "engine/camera/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Camera);

void Camera::Fields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("backgroundColor", backgroundColor);
    v("depth", depth);
    v("aspect", aspect);
    v("depthTextureMode", depthTextureMode);
    v("cullingMask", cullingMask);
    v("overlay", overlay);
}

Camera* Camera::Main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* c : w->FindObjectsOfType<Camera>()) {
        if (!c->IsActiveAndEnabled() || c->overlay) continue;
        const bool tagged = c->GetEntity()->CompareTag("MainCamera");
        // The tag outranks depth: a tagged camera at depth 0 beats an untagged one at depth 5.
        // Depth decides only between cameras alike in tag, and at equal depth the first one found
        // stays.
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth > best->depth)) {
            best = c;
            bestTagged = tagged;
        }
    }
    return best;
}

Camera* Camera::Overlay() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    Camera* best = nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>())
        if (c->IsActiveAndEnabled() && c->overlay && (!best || c->depth > best->depth)) best = c;
    return best;
}

glm::mat4 Camera::Projection(float aspectRatio) const {
    // The world is left-handed (+X right, +Y up, +Z into the screen), so is the projection.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspectRatio, nearClipPlane, farClipPlane);
}

CameraRay Camera::ScreenPointToRay(const vec2& canvasPoint) const {
    const glm::mat4 inverse = glm::inverse(Projection() * View());
    // Canvas pixels become -1..1 on both axes: x = 180 of 720 gives -0.5, y = 1280 gives 1.
    const vec2 ndc(2 * canvasPoint.x / kCanvasWidth - 1, 2 * canvasPoint.y / kCanvasHeight - 1);
    // Depth -1 is the near plane and 1 the far plane in this projection. Each point has its own w,
    // so each is divided separately before the two are subtracted.
    const vec4 nearPoint = inverse * vec4(ndc, -1, 1);
    const vec4 farPoint = inverse * vec4(ndc, 1, 1);
    const vec3 a = vec3(nearPoint) / nearPoint.w, b = vec3(farPoint) / farPoint.w;
    return {a, math::Normalized(b - a)};
}

vec3 Camera::WorldToScreenPoint(const vec3& worldPoint) const {
    const vec4 clip = Projection() * View() * vec4(worldPoint, 1);
    const Transform& t = GetTransform();
    const float ahead = glm::dot(worldPoint - t.Position(), t.Forward());
    // Here w is the distance along the view axis, so it is 0 for a point level with the camera.
    // The divide would then give infinities, and the canvas centre is returned instead.
    if (std::abs(clip.w) < 1e-12f) return {kCanvasWidth / 2, kCanvasHeight / 2, ahead};
    const vec2 ndc = vec2(clip) / clip.w;
    return {(ndc.x + 1) / 2 * kCanvasWidth, (ndc.y + 1) / 2 * kCanvasHeight, ahead};
}

glm::mat4 Camera::View() const {
    // The camera looks along its own +Z with +X to its right, exactly the left-handed view space
    // the projection expects: the view is the inverse of its placement, scale left out.
    const Transform& t = GetTransform();
    // Scale on the entity or its parents would stretch the picture if it entered this matrix.
    const glm::mat4 world = glm::translate(glm::mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

}  // namespace engine
