/*
 * Owns an offscreen framebuffer with its colour and depth-stencil storage, and copies framebuffer
 * pixels back into a Bitmap. Create builds the three GL objects and records the size only once the
 * framebuffer is complete, while Destroy returns to the zero state. ReadPixels works on any
 * framebuffer name, including 0 for the window.
 */
#include "engine/render/RenderTarget.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

// Deleting live objects makes GL calls, so the context must still be current here.
RenderTarget::~RenderTarget() {
    Destroy();
}

bool RenderTarget::Create(int width, int height) {
    // Releasing first lets Create be called again to resize, and leaves a size of 0x0 if this
    // attempt fails.
    Destroy();
    if (width <= 0 || height <= 0) {
        Log::Error("Render target " + std::to_string(width) + "x" + std::to_string(height) + " has no area");
        return false;
    }
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Leaves framebuffer 0 bound, not whichever one the caller had before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Render target " + std::to_string(width) + "x" + std::to_string(height) +
                   " is incomplete (status " + std::to_string(status) + ")");
        Destroy();
        return false;
    }
    size = {width, height};
    return true;
}

void RenderTarget::Destroy() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second Destroy do nothing.
    framebuffer = colour = depth = 0;
    size = {0, 0};
}

Bitmap ReadPixels(GLuint framebuffer, const Viewport& area) {
    Bitmap image(area.width, area.height);
    if (image.Empty()) return image;
    // This binding is not restored, so the caller must rebind before drawing elsewhere.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // A double-buffered window is read from the frame being drawn, before it is swapped.
    if (framebuffer == 0) glReadBuffer(GL_BACK);
    // Keeps rows tightly packed whatever was set before: 3 pixels are 12 bytes, which an alignment
    // of 8 would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL returns the bottom row first, while Bitmap rows run top-down.
    image.FlipRows();
    // The canvas is opaque; whatever alpha blending left in the buffer is not part of the picture.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    CheckGlError("reading pixels");
    return image;
}

}  // namespace engine
