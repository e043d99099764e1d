#pragma once
// The forward renderer. One call draws a DrawList into the letterboxed portrait viewport: the
// key light's shadow map, opaque meshes, the sky where none stands, transparent meshes, lines,
// particles, then the canvas on top. Needs a current
// OpenGL 3.3 core (or ES 3.0) context from Initialise to Shutdown.

#include <cstdint>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/LinePass.h"
#include "engine/render/MeshPass.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/RenderStats.h"
#include "engine/render/SkyPass.h"
#include "engine/render/TextureStore.h"
#include "engine/render/UiPass.h"
#include "engine/render/Viewport.h"

namespace engine {

struct RendererOptions {
    std::string fontPath = kDefaultFontPath;
};

// Where a frame goes: a framebuffer (0 = the window's), its full size in pixels, and the
// letterboxed area inside it that shows the canvas.
struct FrameTarget {
    GLuint framebuffer = 0;
    glm::ivec2 size{0};
    Viewport viewport;

    static FrameTarget Letterboxed(glm::ivec2 size, GLuint framebuffer = 0) {
        return {framebuffer, size, Viewport::Letterbox(size)};
    }
};

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False (with error lines) if a shader fails. A missing font is not fatal: text shows as boxes.
    bool Initialise(const RendererOptions& options = {});
    void Shutdown();
    bool Initialised() const { return ready; }

    // Prepare (CPU: culling, sorting, batching, text layout) then Submit (GL calls).
    void Render(const DrawList& list, const FrameTarget& target);
    void Prepare(const DrawList& list, const FrameTarget& target);
    void Submit(const DrawList& list, const FrameTarget& target);
    const RenderStats& Stats() const { return stats; }
    // Times each pass of Submit into Stats().passMs, finishing the GL work after each one.
    void MeasurePasses(bool on) { measurePasses = on; }

    TextureId CreateTexture(const Bitmap& image, const TextureOptions& options = {},
                            std::string_view name = "") {
        return textures.Create(image, options, name);
    }
    void DestroyTexture(TextureId id) { textures.Destroy(id); }
    void ReleaseMesh(std::uint64_t meshId) { meshes.Release(meshId); }

    GlyphAtlas& Glyphs() { return atlas; }
    const MeshPass& Meshes() const { return meshes; }

private:
    bool ready = false;
    bool measurePasses = false;
    GlyphAtlas atlas;
    TextureStore textures;
    SkyPass sky;
    MeshPass meshes;
    LinePass lines;
    ParticlePass particles;
    UiPass ui;
    RenderStats stats;
};

}  // namespace engine
