#pragma once
// The canvas on top of the 3D view: the batcher's triangles drawn in reference-canvas pixels,
// alpha-blended, without depth. Owns the glyph atlas texture and keeps it in step with the atlas.

#include "engine/render/Gl.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureStore.h"
#include "engine/render/UiBatcher.h"

namespace engine {

class UiPass {
public:
    bool Initialise(GlyphAtlas& atlas);
    void Shutdown();
    // `pixelsPerUnit`: drawable pixels per canvas pixel, so glyphs are rasterised at screen size.
    void Prepare(const DrawList& list, float pixelsPerUnit);
    void Draw(const TextureStore& textures, RenderStats& stats);

    static const char* VertexSource();
    static const char* FragmentSource();

private:
    void SyncAtlas();

    GlyphAtlas* atlas = nullptr;
    UiBatcher batcher;
    ShaderProgram shader;
    GLint uProjection = -1, uTexture = -1, uCoverage = -1;
    GLuint vao = 0, vbo = 0, atlasTexture = 0, whiteTexture = 0;
    size_t capacity = 0;
};

}  // namespace engine
