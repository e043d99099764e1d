/*
 * Draws lines as flat ribbons that turn towards the camera. Prepare builds the frame's triangles
 * on the CPU from the draw list and its camera position; Draw then uploads and renders them, so it
 * must come after Prepare. Initialise has to succeed before Draw, and the vertex buffer is kept
 * between frames and grows as needed.
 */
#include "engine/render/LinePass.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

glm::u8vec4 ToBytes(const glm::vec4& colour) {
    // Adding 0.5 makes the truncating conversion round: 0.5 becomes 128, and 1.0 becomes 255.5 and
    // so 255, without overflow.
    const glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
    return glm::u8vec4(c);
}

const char* LinePass::VertexSource() {
    return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
}

const char* LinePass::FragmentSource() {
    return R"(
in vec4 vColour;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = vColour; }
)";
}

bool LinePass::Initialise() {
    if (!shader.Build("line", VertexSource(), FragmentSource())) return false;
    uViewProjection = shader.Location("uViewProjection");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    // The vertex array records whichever buffer is bound when the attribute pointers are set, so
    // this must come first.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    // Normalised, so bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glBindVertexArray(0);
    return !CheckGlError("line pass set-up");
}

void LinePass::Shutdown() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    vao = vbo = 0;
    // A new buffer has no storage, so the remembered size must not outlive the old one.
    capacity = 0;
    shader.Destroy();
}

void LinePass::BuildRibbons(const DrawList& list, const glm::vec3& eye, std::vector<Vertex>& out) {
    std::vector<glm::vec3> sides;
    for (const LineDraw& line : list.lines) {
        // A single point has no direction, and n - 1 is a divisor below. Widening to size_t keeps
        // the sum from wrapping past the bounds check.
        if (line.pointCount < 2 || size_t(line.firstPoint) + line.pointCount > list.linePoints.size())
            continue;
        const glm::vec3* p = &list.linePoints[line.firstPoint];
        const size_t n = line.pointCount;
        sides.assign(n, glm::vec3(0.0f));
        glm::vec3 lastSide{0.0f};
        for (size_t i = 0; i < n; ++i) {
            size_t prev = i > 0 ? i - 1 : (line.loop ? n - 1 : i);
            size_t next = i + 1 < n ? i + 1 : (line.loop ? 0 : i);
            const glm::vec3 tangent = p[next] - p[prev];
            // The cross product is perpendicular to both the line and the direction to the eye, so
            // the ribbon shows its full width. The tangent spans both neighbours, which lets
            // adjoining segments share an edge at the bend.
            glm::vec3 side = glm::cross(tangent, eye - p[i]);
            const float len = glm::length(side);
            // Looking straight down the line leaves no side direction; keep the neighbour's.
            side = len > 1e-8f ? side / len : lastSide;
            const float t = float(i) / float(n - 1);
            sides[i] = side * (0.5f * glm::mix(line.startWidth, line.endWidth, t));
            lastSide = side;
        }
        // Four points make 3 segments, or 4 when looped, where the modulo joins the last point to
        // the first.
        const size_t segments = line.loop ? n : n - 1;
        for (size_t s = 0; s < segments; ++s) {
            const size_t a = s, b = (s + 1) % n;
            const float ta = float(a) / float(n - 1),
                        tb = line.loop && b == 0 ? 1.0f : float(b) / float(n - 1);
            const glm::u8vec4 ca = ToBytes(glm::mix(line.startColour, line.endColour, ta));
            const glm::u8vec4 cb = ToBytes(glm::mix(line.startColour, line.endColour, tb));
            const Vertex a0{p[a] - sides[a], ca}, a1{p[a] + sides[a], ca};
            const Vertex b0{p[b] - sides[b], cb}, b1{p[b] + sides[b], cb};
            out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
        }
    }
}

void LinePass::Prepare(const DrawList& list) {
    vertices.clear();
    if (!list.lines.empty()) BuildRibbons(list, list.camera.position, vertices);
}

void LinePass::Draw(const glm::mat4& viewProjection, RenderStats& stats) {
    if (vertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = vertices.size() * sizeof(Vertex);
    // At least doubling avoids frequent growth: from 1000 bytes, a need of 1200 gives 2000.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Passing null asks for fresh storage, so the upload need not wait for draws still reading the
    // old contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());
    shader.Use();
    glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_DEPTH_TEST);
    // Ribbons are hidden by nearer surfaces but write no depth, so a translucent one does not
    // block what is drawn later.
    glDepthMask(GL_FALSE);
    // A ribbon's winding depends on the viewpoint, so culling could drop it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    glBindVertexArray(0);
    // Depth writes must come back on, since the mask also blocks clearing the depth buffer.
    // Blending and the depth test stay enabled.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
    stats.lineVertices += int(vertices.size());
    stats.triangles += int(vertices.size() / 3);
}

}  // namespace engine
