/*
 * Empties OpenGL's error queue into the log and makes textures with a single mip level. Both act
 * on the current context, and texture creation leaves the active unit's 2D binding at 0.
 */
#include "engine/render/Gl.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"

namespace engine {

bool CheckGlError(std::string_view where) {
    bool any = false;
    // A lost context keeps returning errors; the bound keeps this from spinning.
    for (int i = 0; i < 8; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        any = true;
        Log::Error("OpenGL error 0x" +
                   [&] {
                       char buf[16];
                       std::snprintf(buf, sizeof buf, "%04X", e);
                       return std::string(buf);
                   }() +
                   " in " + std::string(where));
    }
    return any;
}

GLuint CreateRgbaTexture(int width, int height, const void* rgba, GLint filter) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // This setting is context-wide and stays at 1 after the return; RGBA rows are multiples of 4
    // bytes either way.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL's default minifying filter expects mipmaps, so without this the one-level texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

}  // namespace engine
