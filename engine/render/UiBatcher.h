#pragma once
// Turns the canvas part of a draw list into triangles, in painter's order: images with their
// fill (horizontal, vertical, radial), rotation and clip rectangle, and labels laid out into
// glyph quads. Plain-colour images sample a white texel of the glyph atlas, so text and flat
// panels share a texture and, between two textured images, one draw call.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

struct UiVertex {
    glm::vec2 position;  // canvas pixels
    glm::vec2 uv;
    glm::u8vec4 colour;
};

struct UiBatch {
    TextureId texture;  // kAtlasTexture for the glyph atlas
    std::uint32_t first, count;
};

inline constexpr TextureId kAtlasTexture = 0xFFFFFFFFu;

class UiBatcher {
public:
    void Build(const DrawList& list, GlyphAtlas& atlas, float pixelsPerUnit);

    const std::vector<UiVertex>& Vertices() const { return vertices; }
    const std::vector<UiBatch>& Batches() const { return batches; }
    int Glyphs() const { return glyphs; }

    // The visible part of an image as triangles in its own unit square (s right, t up).
    static void FillTriangles(const UiQuad& quad, std::vector<glm::vec2>& triangles);

private:
    struct Corner {
        glm::vec2 position;
        glm::vec2 uv;
    };
    void AddQuad(const UiQuad& quad, const glm::vec2& whiteUv);
    void AddText(const UiText& text, GlyphAtlas& atlas, float pixelsPerUnit);
    // Emits one triangle, clipped to `clip`, with a single colour.
    void Emit(const Corner (&tri)[3], const glm::vec4& clip, glm::u8vec4 colour);
    void Use(TextureId texture);

    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    std::vector<glm::vec2> scratch;
    int glyphs = 0;
};

}  // namespace engine
