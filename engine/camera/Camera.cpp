#include "engine/camera/Camera.h"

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
}

Camera* Camera::Main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* c : w->FindObjectsOfType<Camera>()) {
        if (!c->IsActiveAndEnabled()) continue;
        const bool tagged = c->GetEntity()->CompareTag("MainCamera");
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth > best->depth)) {
            best = c;
            bestTagged = tagged;
        }
    }
    return best;
}

glm::mat4 Camera::Projection(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::mat4 Camera::View() const {
    // The camera looks along its +Z; OpenGL's view looks down -Z, so flip X and Z.
    const Transform& t = GetTransform();
    const glm::mat4 world = glm::translate(glm::mat4(1), t.Position()) * glm::mat4_cast(t.Rotation()) *
                            glm::scale(glm::mat4(1), vec3(-1, 1, -1));
    return glm::inverse(world);
}

}  // namespace engine
