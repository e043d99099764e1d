#pragma once
// A camera: what the renderer draws the world from. The camera rig (virtual cameras by priority)
// moves the live camera; the renderer reads its placement and lens.

#include "engine/core/Component.h"

namespace engine {

// A ray from the camera through a point of the screen, world space; direction has length 1.
struct CameraRay {
    vec3 origin{0};
    vec3 direction{0, 0, 1};
};

class Camera : public Component {
    STILLCUT_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;  // cameras draw in increasing depth
    // Width over height of the picture: the game is played in portrait on the 720 x 1280
    // reference canvas. The window or device sets the real value.
    float aspect = 720.0f / 1280.0f;
    // Extra textures the camera is asked to produce, a set of DepthTexture flags. The desktop
    // renderer draws no effect that reads them; the flags are kept for ports and tools.
    int depthTextureMode = 0;
    struct DepthTexture {
        static constexpr int Depth = 1, DepthNormals = 2, MotionVectors = 4;
    };
    // Layers of the meshes and lines this camera draws.
    LayerMask cullingMask = LayerMask::Everything();
    // An overlay camera is never the main one: it draws its layers over the canvas, clearing
    // only depth (a preview inside a panel, such as the weapon drawing page).
    bool overlay = false;

    // Pixel sizes of the reference canvas that pointer positions are given in.
    static constexpr float kCanvasWidth = 720, kCanvasHeight = 1280;

    void Fields(FieldVisitor& v) override;

    // The camera that draws the scene: the enabled one of greatest depth tagged "MainCamera",
    // else of any tag; nullptr when none is active.
    static Camera* Main();
    // The enabled overlay camera of greatest depth, or nullptr.
    static Camera* Overlay();
    // Portrait projection for the given aspect (width / height).
    glm::mat4 Projection(float aspectRatio) const;
    glm::mat4 Projection() const { return Projection(aspect); }
    glm::mat4 View() const;

    // Through a pointer position on the reference canvas (pixels, origin bottom-left), from the
    // near plane into the scene, consistent with View() and Projection().
    CameraRay ScreenPointToRay(const vec2& canvasPoint) const;
    // Canvas pixels (origin bottom-left) of a world point, and in z its distance in front of the
    // camera along its forward axis (negative behind it).
    vec3 WorldToScreenPoint(const vec3& worldPoint) const;
};

}  // namespace engine
