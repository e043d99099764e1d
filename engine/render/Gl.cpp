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

}  // namespace engine
