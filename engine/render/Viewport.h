#pragma once
// The portrait letterbox in whole drawable pixels, where GL draws the canvas: Canvas::Fit (the
// reference canvas scaled as large as it fits, centred, bars on the two spare sides) rounded to
// pixels. Where a click lands on the canvas is Canvas::Fit's to say, in window coordinates.

#include <glm/glm.hpp>

namespace engine {

struct Viewport {
    // Pixels of the drawable, origin bottom-left (as glViewport takes them).
    int x = 0, y = 0, width = 0, height = 0;
    float scale = 1.0f;  // drawable pixels per canvas pixel

    static Viewport Letterbox(glm::ivec2 drawableSize, glm::vec2 reference = {720.0f, 1280.0f});
};

}  // namespace engine
