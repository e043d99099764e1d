#pragma once
// Line renderers as camera-facing ribbons, widths and colours interpolated along the points.
// All lines of a frame share one vertex buffer and one draw call.

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

class LinePass {
public:
    struct Vertex {
        glm::vec3 position;
        glm::u8vec4 colour;
    };

    bool Initialise();
    void Shutdown();
    void Prepare(const DrawList& list);
    void Draw(const glm::mat4& viewProjection, RenderStats& stats);
    // The triangles for `list`'s lines as seen from `eye` (exposed for tests).
    static void BuildRibbons(const DrawList& list, const glm::vec3& eye, std::vector<Vertex>& out);

    static const char* VertexSource();
    static const char* FragmentSource();

private:
    ShaderProgram shader;
    GLint uViewProjection = -1;
    GLuint vao = 0, vbo = 0;
    size_t capacity = 0;
    std::vector<Vertex> vertices;
};

glm::u8vec4 ToBytes(const glm::vec4& colour);

}  // namespace engine
