#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"

namespace engine {

Renderer::~Renderer() {
    Shutdown();
}

bool Renderer::Initialise(const RendererOptions& options) {
    Shutdown();
    atlas.LoadFont(options.fontPath);
    // glGetError hands out one recorded error per call, so it is drained in a loop. Leftovers
    // would otherwise be blamed on the first later check.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The chain stops at the first failure, leaving later passes untouched; Shutdown then clears
    // up the partial set.
    if (!sky.Initialise() || !meshes.Initialise() || !lines.Initialise() || !particles.Initialise() || !ui.Initialise(atlas)) {
        Log::Error("Renderer cannot start: a shader or GL object could not be created");
        Shutdown();
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Shutdown() {
    // Passes may be half set up after a failed Initialise; each releases only what it made.
    ui.Shutdown();
    particles.Shutdown();
    lines.Shutdown();
    meshes.Shutdown();
    sky.Shutdown();
    textures.DestroyAll();
    ready = false;
}

void Renderer::Render(const DrawList& list, const FrameTarget& target) {
    Prepare(list, target);
    Submit(list, target);
}

void Renderer::Prepare(const DrawList& list, const FrameTarget& target) {
    stats = {};
    if (!ready) return;
    const glm::mat4 viewProjection = list.camera.projection * list.camera.view;
    meshes.Prepare(list, viewProjection, stats);
    lines.Prepare(list);
    particles.Prepare(list, textures);
    // The floor keeps the scale given to the UI pass above zero, even for a viewport scale of 0.
    ui.Prepare(list, std::max(target.viewport.scale, 0.01f));
}

void Renderer::Submit(const DrawList& list, const FrameTarget& target) {
    if (!ready || target.size.x <= 0 || target.size.y <= 0 || target.viewport.width <= 0) return;
    const Viewport& vp = target.viewport;
    auto mark = std::chrono::steady_clock::now();
    // Milliseconds since the last lap, the GL work finished; 0 unless passes are measured.
    auto lap = [&]() -> double {
        if (!measurePasses) return 0;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
        return ms;
    };
    // The shadow map first: it binds its own framebuffer and viewport.
    meshes.DrawShadows(list, stats);
    stats.passMs.shadow = lap();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // The bars outside the portrait canvas stay black.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, target.size.x, target.size.y);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool letterboxed =
        vp.x != 0 || vp.y != 0 || vp.width != target.size.x || vp.height != target.size.y;
    if (letterboxed) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    const glm::vec4& cc = list.camera.clearColour;
    glClearColor(cc.r, cc.g, cc.b, cc.a);
    // Where the sky is drawn it covers every pixel the opaque meshes leave: only depth is cleared.
    const bool clearColour = list.camera.clear && !sky.Draws(list);
    glClear((clearColour ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
    stats.passMs.clear = lap();

    const glm::mat4 viewProjection = list.camera.projection * list.camera.view;
    meshes.DrawOpaque(list, viewProjection, textures, stats);
    stats.passMs.meshes = lap();
    sky.Draw(list, viewProjection, stats);
    stats.passMs.sky = lap();
    meshes.DrawTransparent(list, viewProjection, textures, stats);
    stats.passMs.meshes += lap();
    lines.Draw(viewProjection, stats);
    stats.passMs.lines = lap();
    particles.Draw(list, viewProjection, stats);
    stats.passMs.particles = lap();
    ui.Draw(textures, stats);
    stats.passMs.ui = lap();
    if (list.overlay && (!list.overlay->meshes.empty() || !list.overlay->lines.empty())) {
        // Over the canvas: its own depth, its own view; the main view's preparation is done with.
        const DrawList& over = *list.overlay;
        glClear(GL_DEPTH_BUFFER_BIT);
        const glm::mat4 overView = over.camera.projection * over.camera.view;
        meshes.Prepare(over, overView, stats);
        lines.Prepare(over);
        meshes.Draw(over, overView, textures, stats);
        lines.Draw(overView, stats);
    }
    stats.passMs.overlay = lap();

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    CheckGlError("frame render");
}

}  // namespace engine
