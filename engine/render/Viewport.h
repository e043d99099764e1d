#pragma once
// The portrait letterbox: the reference canvas (720 x 1280) scaled as large as it fits in a
// drawable, centred, with bars on the two spare sides. Pure math, shared by the renderer (where
// to draw) and the input layer (where a click lands on the canvas).

#include <glm/glm.hpp>

namespace engine {

struct Viewport {
    // Pixels of the drawable, origin bottom-left (as glViewport takes them).
    int x = 0, y = 0, width = 0, height = 0;
    float scale = 1.0f;  // drawable pixels per canvas pixel

    static Viewport Letterbox(glm::ivec2 drawableSize, glm::vec2 reference = {720.0f, 1280.0f});

    // A point in window coordinates (origin top-left, in `windowSize` units, which may differ from
    // drawable pixels on high-DPI screens) to canvas pixels with origin bottom-left.
    glm::vec2 WindowToCanvas(glm::vec2 windowPoint, glm::vec2 windowSize, glm::ivec2 drawableSize) const;
};

}  // namespace engine
