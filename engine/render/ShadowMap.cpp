#include "engine/render/ShadowMap.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"

namespace engine {

glm::mat4 ShadowViewProjection(const Lighting& lighting, int mapSize) {
    glm::vec3 dir = lighting.direction;
    if (!(glm::length(dir) > 1e-6f)) dir = {0, -1, 0};
    dir = glm::normalize(dir);
    // Any up that is not along the light will do; it only has to stay the same from frame to frame.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float radius = std::max(1.0f, std::ceil(lighting.shadowRadius));
    // Deep enough for what stands on the ground or flies above it within the square.
    const float depthRange = radius * 4.0f + 40.0f;
    const glm::mat4 rotation = glm::lookAtLH(glm::vec3(0), dir, up);
    // Snap the focus to the texel grid in the light's own plane.
    glm::vec3 focus = glm::vec3(rotation * glm::vec4(lighting.shadowFocus, 1.0f));
    const float texel = 2.0f * radius / float(std::max(mapSize, 1));
    focus.x = std::floor(focus.x / texel) * texel;
    focus.y = std::floor(focus.y / texel) * texel;
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), -focus) * rotation;
    const glm::mat4 projection =
        glm::orthoLH_NO(-radius, radius, -radius, radius, -depthRange * 0.5f, depthRange * 0.5f);
    return projection * view;
}

bool ShadowMap::Initialise() {
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &depth);
    size = 0;
    // A 1-texel map until shadows are first drawn, so the sampler always has a complete texture.
    return Begin(1) && !CheckGlError("shadow map set-up");
}

void ShadowMap::Shutdown() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depth) glDeleteTextures(1, &depth);
    framebuffer = depth = 0;
    size = 0;
}

bool ShadowMap::Begin(int wanted) {
    if (!framebuffer || !depth) return false;
    wanted = std::clamp(wanted, 1, 4096);
    if (wanted != size) {
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, wanted, wanted, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Linear compare filtering: each lookup is already a 2 x 2 blend of depth tests.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        // Depth only: no colour buffer is read or written.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        size = wanted;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (!reported) Log::Error("Shadow map of " + std::to_string(size) + " texels cannot be drawn into");
        reported = true;
        return false;
    }
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
}

}  // namespace engine
