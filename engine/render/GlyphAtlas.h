#pragma once
// Glyphs rasterised with FreeType into one 8-bit coverage bitmap, packed in shelves and kept
// until the atlas fills up. The font is CJK-capable (WenQuanYi Micro Hei by default). Without a
// usable font, or for a character the font lacks, a hollow box stands in, so a label still shows
// that something is there. The atlas is CPU-side; the UI pass uploads the rows that changed.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct Glyph {
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // in the atlas, v down (row 0 at v = 0)
    glm::ivec2 size{0};                  // bitmap pixels
    glm::ivec2 bearing{0};               // left and top of the bitmap from the pen on the baseline
    float advance = 0.0f;                // pixels
    bool box = false;                    // drawn as the stand-in box
};

struct FontMetrics {
    float ascender = 0.0f;   // pixels above the baseline
    float descender = 0.0f;  // pixels below (negative)
    float lineHeight = 0.0f;
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int atlasSize = 2048);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Opens the font (face 0 of a collection). On failure logs an error and keeps drawing boxes.
    bool LoadFont(const std::string& path);
    bool HasFont() const;
    bool HasGlyph(char32_t codepoint) const;

    // The glyph at `pixelSize` (clamped to 4..256), rasterised on first use.
    const Glyph& Get(char32_t codepoint, int pixelSize, bool bold);
    FontMetrics Metrics(int pixelSize);

    // A texel fully covered, so untextured quads can share the atlas texture with text.
    glm::vec2 WhiteUv() const { return whiteUv; }

    int Size() const { return size; }
    const std::uint8_t* Pixels() const { return pixels.data(); }
    // Rows [dirtyMin, dirtyMax) changed since the last MarkUploaded; empty when equal.
    int DirtyMin() const { return dirtyMin; }
    int DirtyMax() const { return dirtyMax; }
    void MarkUploaded() { dirtyMin = size, dirtyMax = 0; }
    // Grows by one every time the atlas is emptied to make room; glyphs fetched before are stale.
    std::uint32_t Generation() const { return generation; }

private:
    struct FreeTypeState;
    bool Place(int w, int h, glm::ivec2& at);
    void Reset();
    Glyph MakeBox(int pixelSize);
    Glyph Rasterise(char32_t codepoint, int pixelSize, bool bold, bool& ok);

    int size;
    std::vector<std::uint8_t> pixels;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::unique_ptr<FreeTypeState> ft;
    glm::vec2 whiteUv{0.0f};
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    int dirtyMin = 0, dirtyMax = 0;
    std::uint32_t generation = 0;
    bool fullWarned = false;
};

}  // namespace engine
