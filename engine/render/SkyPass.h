#pragma once
// The sky behind the world: one full-screen triangle coloured by the height of each pixel's view
// direction (DrawList::sky), drawn after the opaque meshes on the far plane, so that only the
// pixels no mesh covers are shaded, and before the transparent ones.

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class SkyPass {
public:
    bool Initialise();
    void Shutdown();
    // Whether Draw paints every pixel no opaque mesh covers (then the colour need not be cleared).
    bool Draws(const DrawList& list) const;
    void Draw(const DrawList& list, const glm::mat4& viewProjection, RenderStats& stats);

    static const char* VertexSource();
    static const char* FragmentSource();

private:
    ShaderProgram shader;
    GLuint vao = 0;
    GLint uInverseViewProjection = -1, uEye = -1, uZenith = -1, uHorizon = -1, uNadir = -1;
};

}  // namespace engine
