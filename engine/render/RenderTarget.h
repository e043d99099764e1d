#pragma once
// An offscreen colour + depth framebuffer: tests and capture draw into it instead of the window.

#include <glm/glm.hpp>

#include "engine/render/Gl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Viewport.h"

namespace engine {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool Create(int width, int height);  // false with an error line if incomplete
    void Destroy();
    GLuint Framebuffer() const { return framebuffer; }
    glm::ivec2 Size() const { return size; }

private:
    GLuint framebuffer = 0, colour = 0, depth = 0;
    glm::ivec2 size{0};
};

// Reads a rectangle of the bound framebuffer (default: the back buffer of the window) as an
// image with rows top-down, ready for PngFile::Write.
Bitmap ReadPixels(GLuint framebuffer, const Viewport& area);

}  // namespace engine
