/*
 * Paints a vertical three-colour gradient behind the scene by turning each pixel back into a
 * world-space view direction. Initialise must succeed, with a GL context current, before Draw does
 * anything. Draw and its callers share one test, Draws, so a skipped colour clear and a skipped
 * sky cannot disagree.
 */
#include "engine/render/SkyPass.h"

#include <glm/gtc/type_ptr.hpp>

namespace engine {

// Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), so the clipped triangle fills the
// screen.
const char* SkyPass::VertexSource() {
    return R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, made from the vertex number alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
}

// Exponents below 1 crowd the colour change near the horizon: at dir.y = 0.1 the blend is already
// about 0.25 towards the zenith.
const char* SkyPass::FragmentSource() {
    return R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uNadir;
layout(location = 0) out vec4 fragColour;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 colour = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6))
                               : mix(uHorizon, uNadir, pow(-dir.y, 0.45));
    fragColour = vec4(colour, 1.0);
}
)";
}

bool SkyPass::Initialise() {
    if (!shader.Build("sky", VertexSource(), FragmentSource())) return false;
    uInverseViewProjection = shader.Location("uInverseViewProjection");
    uEye = shader.Location("uEye");
    uZenith = shader.Location("uZenith");
    uHorizon = shader.Location("uHorizon");
    uNadir = shader.Location("uNadir");
    // Core profiles draw nothing without a vertex array bound, even with no attributes.
    glGenVertexArrays(1, &vao);
    return !CheckGlError("sky pass set-up");
}

void SkyPass::Shutdown() {
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = 0;
    shader.Destroy();
}

bool SkyPass::Draws(const DrawList& list) const {
    return list.sky.gradient && shader.Valid();
}

void SkyPass::Draw(const DrawList& list, const glm::mat4& viewProjection, RenderStats& stats) {
    if (!Draws(list)) return;
    shader.Use();
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(uInverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    // Must be the eye viewProjection was built from, or the directions tilt.
    glUniform3fv(uEye, 1, glm::value_ptr(list.camera.position));
    glUniform3fv(uZenith, 1, glm::value_ptr(list.sky.zenith));
    glUniform3fv(uHorizon, 1, glm::value_ptr(list.sky.horizon));
    glUniform3fv(uNadir, 1, glm::value_ptr(list.sky.nadir));
    // Drawn after the opaque meshes, on the far plane: only pixels nothing covers pass the depth
    // test, so the gradient is shaded where it shows and nowhere else.
    glEnable(GL_DEPTH_TEST);
    // The triangle's depth is exactly 1, equal to a depth buffer cleared to 1; GL_LESS would
    // reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth clears obey this mask too, so leaving it off would break later ones.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
}

}  // namespace engine
