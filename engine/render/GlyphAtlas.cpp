/*
 * Draws characters with FreeType into one square coverage image and remembers where each one went.
 * Get looks a glyph up by character, size and weight; on a miss Rasterise or MakeBox draws it into
 * the room that Place hands out. Place also widens the range of dirty rows, which stands until
 * MarkUploaded. When there is no room left, Get empties the whole atlas through Reset, which
 * raises the generation, so glyphs fetched earlier must be fetched again.
 */
#include "engine/render/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/BoundedFile.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// One empty texel to the right of and below each bitmap, so linear filtering at its edge does not
// pick up a neighbour.
constexpr int kPadding = 1;
constexpr int kWhiteSize = 4;  // a small block so linear filtering at its centre stays fully white

// The character takes bits 0..31, the size starts at bit 32 and bold is bit 48. Get clamps sizes
// to 4..256 first, so they stay clear of the bold bit.
std::uint64_t Key(char32_t cp, int pixelSize, bool bold) {
    return std::uint64_t(cp) | (std::uint64_t(pixelSize) << 32) | (std::uint64_t(bold) << 48);
}
}  // namespace

struct GlyphAtlas::FreeTypeState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int currentPixelSize = 0;
    std::string path;
    std::string bytes;  // the font file, read whole: FreeType reads the face from here

    // The face goes before the library that made it, and both before `bytes`, which the face still
    // reads and which is destroyed after this body.
    ~FreeTypeState() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    bool SetSize(int px) {
        if (px == currentPixelSize) return true;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) return false;
        currentPixelSize = px;
        return true;
    }
};

GlyphAtlas::GlyphAtlas(int atlasSize) : size(std::clamp(atlasSize, 64, 8192)) {
    pixels.assign(size_t(size) * size_t(size), 0);
    Reset();
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::Reset() {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t(0));
    glyphs.clear();
    shelfX = shelfY = shelfHeight = 0;
    glm::ivec2 at;
    // The atlas is empty here and at least 64 x 64, so this cannot fail and `at` is set.
    Place(kWhiteSize, kWhiteSize, at);
    for (int y = 0; y < kWhiteSize; ++y)
        std::memset(&pixels[size_t(at.y + y) * size_t(size) + size_t(at.x)], 0xFF, kWhiteSize);
    whiteUv = (glm::vec2(at) + glm::vec2(kWhiteSize * 0.5f)) / float(size);
    // All rows count as changed, since the old glyphs have to vanish from the uploaded copy too.
    dirtyMin = 0;
    dirtyMax = size;
    ++generation;
}

bool GlyphAtlas::LoadFont(const std::string& path) {
    ft.reset();
    glyphs.clear();
    // Built aside and moved into `ft` only when everything worked. An early return destroys it,
    // and with `ft` already reset the atlas goes on with boxes.
    auto state = std::make_unique<FreeTypeState>();
    state->path = path;
    if (FT_Init_FreeType(&state->library) != 0) {
        state->library = nullptr;
        Log::Error("Font '" + path + "' cannot be used: FreeType does not start; text shows as boxes");
        return false;
    }
    if (std::string cause = ReadBoundedFile(path, kMediaFile, state->bytes); !cause.empty()) {
        Log::Error(cause == "not found" ? "Font not found: '" + path + "'; text shows as boxes"
                                        : "Font '" + path + "' cannot be read (" + cause + "); text shows as boxes");
        return false;
    }
    const FT_Error err =
        FT_New_Memory_Face(state->library, reinterpret_cast<const FT_Byte*>(state->bytes.data()),
                           static_cast<FT_Long>(state->bytes.size()), 0, &state->face);
    if (err != 0) {
        state->face = nullptr;
        Log::Error("Font '" + path + "' cannot be read (FreeType error " + std::to_string(err) +
                   "); text shows as boxes");
        return false;
    }
    // Rasterise loads with FT_LOAD_NO_BITMAP, so a font made of bitmaps alone would give it
    // nothing to draw.
    if (!FT_IS_SCALABLE(state->face)) {
        Log::Error("Font '" + path + "' has no outlines; text shows as boxes");
        return false;
    }
    FT_Select_Charmap(state->face, FT_ENCODING_UNICODE);
    ft = std::move(state);
    return true;
}

bool GlyphAtlas::HasFont() const {
    return ft && ft->face;
}

bool GlyphAtlas::HasGlyph(char32_t codepoint) const {
    return HasFont() && FT_Get_Char_Index(ft->face, FT_ULong(codepoint)) != 0;
}

FontMetrics GlyphAtlas::Metrics(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, 256);
    if (HasFont() && ft->SetSize(pixelSize)) {
        const FT_Size_Metrics& m = ft->face->size->metrics;
        return {float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
    }
    return {0.8f * float(pixelSize), -0.2f * float(pixelSize), 1.2f * float(pixelSize)};
}

// Fills a shelf from left to right, then opens the next below its tallest entry. In a 64 texel
// atlas with shelfX at 60, a width of 10 needs 11 with padding and starts a new shelf. `at` is set
// only on success.
bool GlyphAtlas::Place(int w, int h, glm::ivec2& at) {
    const int pw = w + kPadding, ph = h + kPadding;
    if (pw > size || ph > size) return false;
    if (shelfX + pw > size) {
        shelfY += shelfHeight;
        shelfX = 0;
        shelfHeight = 0;
    }
    if (shelfY + ph > size) return false;
    at = {shelfX, shelfY};
    shelfX += pw;
    shelfHeight = std::max(shelfHeight, ph);
    dirtyMin = std::min(dirtyMin, at.y);
    dirtyMax = std::max(dirtyMax, at.y + h);
    return true;
}

// Size 32 gives a box of 16 x 22 with a stroke of 2 and an advance of 20.8. If there is no room,
// the glyph returns with zero size, which Get takes as a full atlas.
Glyph GlyphAtlas::MakeBox(int pixelSize) {
    Glyph g;
    g.box = true;
    const int w = std::max(3, pixelSize / 2), h = std::max(4, pixelSize * 7 / 10);
    const int stroke = std::max(1, pixelSize / 16);
    g.advance = float(w) + std::max(1.0f, float(pixelSize) * 0.15f);
    g.bearing = {std::max(1, pixelSize / 20), h};
    glm::ivec2 at;
    if (!Place(w, h, at)) return g;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < stroke || y < stroke || x >= w - stroke || y >= h - stroke)
                pixels[size_t(at.y + y) * size_t(size) + size_t(at.x + x)] = 0xFF;
    g.size = {w, h};
    g.uvMin = glm::vec2(at) / float(size);
    g.uvMax = glm::vec2(at + g.size) / float(size);
    return g;
}

Glyph GlyphAtlas::Rasterise(char32_t codepoint, int pixelSize, bool bold, bool& ok) {
    ok = true;
    Glyph g;
    FT_Face face = ft->face;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codepoint));
    if (index == 0 || !ft->SetSize(pixelSize) || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0)
        return MakeBox(pixelSize);
    FT_GlyphSlot slot = face->glyph;
    // Bold is synthesised: the outline grows by a share of the size, and so does the advance.
    const FT_Pos strength = bold ? FT_Pos(std::max(1.0f, float(pixelSize) / 24.0f) * 64.0f) : 0;
    // The strength is in 1/64 pixel: size 48 gives 128, two pixels, and sizes up to 24 get the
    // minimum of one pixel.
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, strength);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return MakeBox(pixelSize);
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = float(slot->advance.x + strength) / 64.0f;
    g.bearing = {slot->bitmap_left, slot->bitmap_top};
    g.size = {int(bm.width), int(bm.rows)};
    // Nothing to place, but the advance counts. `ok` stays true and `box` false, so Get caches it
    // at the first attempt.
    if (g.size.x == 0 || g.size.y == 0) return g;  // white space
    glm::ivec2 at;
    if (!Place(g.size.x, g.size.y, at)) {
        ok = false;
        return g;
    }
    for (int y = 0; y < g.size.y; ++y) {
        // Rows in FreeType's buffer lie `pitch` bytes apart, which can be more than the width.
        const std::uint8_t* src = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        std::memcpy(&pixels[size_t(at.y + y) * size_t(size) + size_t(at.x)], src, size_t(g.size.x));
    }
    g.uvMin = glm::vec2(at) / float(size);
    g.uvMax = glm::vec2(at + g.size) / float(size);
    return g;
}

// The reference survives later insertions, as unordered_map does not move its elements, but ends
// with the next Reset or LoadFont.
const Glyph& GlyphAtlas::Get(char32_t codepoint, int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 4, 256);
    const std::uint64_t key = Key(codepoint, pixelSize, bold);
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = true;
        Glyph g = HasFont() ? Rasterise(codepoint, pixelSize, bold, ok) : MakeBox(pixelSize);
        if (ok && !(g.box && g.size.x == 0)) return glyphs.emplace(key, g).first->second;
        if (attempt == 0) {
            // Out of room: start over. Callers notice through Generation() and lay out again.
            if (!fullWarned) {
                Log::Warning("Glyph atlas is full; emptying it (" + std::to_string(glyphs.size()) +
                             " glyphs)");
                fullWarned = true;
            }
            Reset();
        } else {
            // Cached all the same, or each request for it would empty the atlas again.
            return glyphs.emplace(key, g).first->second;  // larger than the whole atlas: invisible
        }
    }
    return glyphs.emplace(key, Glyph{}).first->second;
}

}  // namespace engine
