#pragma once
// Lays a label out into glyph quads: rich-text runs, line breaks at spaces and around CJK
// characters (which may break anywhere), alignment inside the label's rectangle. Glyphs are
// rasterised at the size they cover on screen (`pixelsPerUnit`), and placed in canvas units.

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};      // canvas units
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // atlas, v down
    glm::vec4 colour{1.0f};
    float slant = 0.0f;  // italic: top edge shifted right by this many units
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    glm::vec2 size{0.0f};  // extent of the laid-out lines
    int lines = 0;
    int boxes = 0;  // characters drawn as stand-in boxes
};

class TextLayout {
public:
    static TextLayoutResult Layout(const UiText& text, GlyphAtlas& atlas, float pixelsPerUnit);
    static bool BreaksAnywhere(char32_t c);  // CJK ideographs, kana, hangul, full-width forms
};

}  // namespace engine
