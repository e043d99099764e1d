#pragma once
// A camera: what the renderer draws the world from. The camera rig (virtual cameras by priority)
// moves the live camera; the renderer reads its placement and lens.

#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
    STILLCUT_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;  // cameras draw in increasing depth

    void Fields(FieldVisitor& v) override;

    // The camera that draws the scene: the enabled one of greatest depth tagged "MainCamera",
    // else of any tag; nullptr when none is active.
    static Camera* Main();
    // Portrait projection for the given aspect (width / height).
    glm::mat4 Projection(float aspect) const;
    glm::mat4 View() const;
};

}  // namespace engine
