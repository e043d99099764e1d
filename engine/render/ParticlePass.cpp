/*
 * Draws particles as instanced quads that face the camera. Prepare copies the usable particle runs
 * of a DrawList into one instance array and joins neighbouring runs of equal texture and blend
 * mode into batches. Draw uploads that array and issues one call per batch, so Prepare has to run
 * first. Particles are not sorted here: they blend in the order in which the list gives them.
 */
#include "engine/render/ParticlePass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

// Turns the corner in the quad's plane, then spreads it along the camera's right and up axes.
// Rotation is in degrees: 90 takes the corner (0.5, -0.5) to (0.5, 0.5). The size is the full edge
// length, since corners lie half a unit from the centre.
const char* ParticlePass::VertexSource() {
    return R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColour;
layout(location = 3) in float iRotation;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColour;
void main() {
    float r = radians(iRotation);
    vec2 c = vec2(cos(r) * aCorner.x - sin(r) * aCorner.y, sin(r) * aCorner.x + cos(r) * aCorner.y);
    vec3 world = iPositionSize.xyz + (uRight * c.x + uUp * c.y) * iPositionSize.w;
    vUv = aCorner + 0.5;
    vColour = iColour;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";
}

const char* ParticlePass::FragmentSource() {
    return R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = vColour * texture(uTexture, vUv); }
)";
}

// Sets up the shared quad, the per-instance attributes and the fallback texture. The pointers for
// locations 1 to 3 are left to Draw, which sets them per batch.
bool ParticlePass::Initialise() {
    if (!shader.Build("particle", VertexSource(), FragmentSource())) return false;
    uViewProjection = shader.Location("uViewProjection");
    uRight = shader.Location("uRight");
    uUp = shader.Location("uUp");
    uTexture = shader.Location("uTexture");
    // Ordered for a triangle strip: bottom left, bottom right, top left, top right.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &cornerBuffer);
    glGenBuffers(1, &instanceBuffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    for (GLuint a = 1; a <= 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    // Untextured particles are soft round dots rather than hard squares.
    constexpr int kDot = 32;
    std::vector<std::uint8_t> dot(size_t(kDot) * kDot * 4);
    for (int y = 0; y < kDot; ++y) {
        for (int x = 0; x < kDot; ++x) {
            const float dx = (float(x) + 0.5f) / kDot * 2.0f - 1.0f,
                        dy = (float(y) + 0.5f) / kDot * 2.0f - 1.0f;
            // Falls from 1 at the centre to 0 at the inscribed circle, and the clamp keeps the
            // corners at 0. The factor 1.6 below gives a solid core out to 0.375 of the radius;
            // halfway out alpha is 0.8, stored as 204.
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            std::uint8_t* p = &dot[(size_t(y) * kDot + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = std::uint8_t(std::lround(std::min(1.0f, a * 1.6f) * 255.0f));
        }
    }
    dotTexture = CreateRgbaTexture(kDot, kDot, dot.data(), GL_LINEAR);
    return !CheckGlError("particle pass set-up");
}

void ParticlePass::Shutdown() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (cornerBuffer) glDeleteBuffers(1, &cornerBuffer);
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (dotTexture) glDeleteTextures(1, &dotTexture);
    vao = cornerBuffer = instanceBuffer = dotTexture = 0;
    capacity = 0;
    shader.Destroy();
}

// Skips runs that are empty or reach past the particle array: start 90 with count 20 does not fit
// into 100. The sum is made in size_t so that it cannot wrap at 32 bits on a 64-bit platform.
void ParticlePass::Prepare(const DrawList& list, const TextureStore& textures) {
    instances.clear();
    batches.clear();
    for (const ParticleRun& run : list.particleRuns) {
        if (run.particleCount == 0 || size_t(run.firstParticle) + run.particleCount > list.particles.size())
            continue;
        // Batches compare the resolved GL texture, so runs with different ids that both fall back
        // to the dot can still share a call.
        const GLuint tex = textures.Get(run.texture, dotTexture);
        if (batches.empty() || batches.back().texture != tex || batches.back().blend != run.blend)
            batches.push_back({tex, run.blend, instances.size(), 0});
        for (std::uint32_t k = 0; k < run.particleCount; ++k) {
            const Particle& p = list.particles[run.firstParticle + k];
            Instance inst;
            inst.positionSize[0] = p.position.x, inst.positionSize[1] = p.position.y;
            inst.positionSize[2] = p.position.z, inst.positionSize[3] = p.size;
            std::memcpy(inst.colour, glm::value_ptr(p.colour), sizeof inst.colour);
            inst.rotation = p.rotation;
            instances.push_back(inst);
        }
        batches.back().count += run.particleCount;
    }
}

void ParticlePass::Draw(const DrawList& list, const glm::mat4& viewProjection, RenderStats& stats) {
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t bytes = instances.size() * sizeof(Instance);
    // At least doubles when it grows, so a slowly rising particle count does not resize the buffer
    // each frame.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());

    const glm::mat4& v = list.camera.view;
    shader.Use();
    glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The first two rows of the view matrix's rotation are the camera's right and up axes in world
    // space, because a rotation's inverse is its transpose.
    glUniform3f(uRight, v[0][0], v[1][0], v[2][0]);
    glUniform3f(uUp, v[0][1], v[1][1], v[2][1]);
    glUniform1i(uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by solid geometry but write no depth, so overlapping quads do not cut
    // each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(vao);
    // Additive batches add colour scaled by alpha and leave the target's alpha as it was; the
    // others cover what is behind them.
    for (const Batch& b : batches) {
        if (b.blend == ParticleBlend::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // Each batch's records start at its own byte offset, so the three instance pointers are
        // set again before each call.
        const size_t base = b.first * sizeof(Instance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, positionSize)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, colour)));
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, rotation)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(b.count));
        ++stats.drawCalls;
        stats.triangles += int(b.count) * 2;
    }
    stats.particles += int(instances.size());
    glBindVertexArray(0);
    // Restores depth writes and culling, which were switched off above, for whatever draws next.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

}  // namespace engine
