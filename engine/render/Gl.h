#pragma once
// The one place that includes the OpenGL API. Desktop builds use the core-profile header with
// direct prototypes (libGL exports every core entry point); only calls that also exist in
// OpenGL ES 3.0 are used, so a port swaps this include for <GLES3/gl3.h> and nothing else (the
// browser build does: WebGL 2 is OpenGL ES 3.0).

#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

#include <string_view>

namespace engine {

// Logs every pending GL error with `where` and returns true if there was one.
bool CheckGlError(std::string_view where);

// A 2D RGBA8 texture from tightly packed pixels, clamped at the edges, with one filter for
// minifying and magnifying (GL_NEAREST or GL_LINEAR). Left unbound.
GLuint CreateRgbaTexture(int width, int height, const void* rgba, GLint filter);

}  // namespace engine
