#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

struct Char {
    char32_t cp;
    Glyph glyph;
    glm::vec4 colour;
    float size;  // canvas units
    bool italic;
    float advance;  // canvas units
};

struct Line {
    size_t begin = 0, end = 0;  // [begin, end) in chars, trailing spaces excluded from width
    float width = 0.0f;
    float ascender = 0.0f, descender = 0.0f, height = 0.0f;
};

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

}  // namespace

bool TextLayout::BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms and punctuation
           (c >= 0x20000 && c <= 0x3FFFF);  // extension planes
}

TextLayoutResult TextLayout::Layout(const UiText& text, GlyphAtlas& atlas, float pixelsPerUnit) {
    TextLayoutResult result;
    if (text.text.empty() || !(text.fontSize > 0.0f)) return result;
    pixelsPerUnit = std::max(pixelsPerUnit, 0.01f);
    TextStyle base;
    base.color = Color(text.colour.r, text.colour.g, text.colour.b, text.colour.a);
    base.bold = text.bold;
    base.italic = text.italic;
    std::vector<TextRun> runs;
    if (text.richText)
        runs = ParseRichText(text.text, base);
    else
        runs.push_back({text.text, base});

    // A full atlas is emptied while glyphs are fetched; every glyph then has to be fetched again.
    std::vector<Char> chars;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint32_t generation = atlas.Generation();
        chars.clear();
        for (const TextRun& run : runs) {
            const float size = run.style.size > 0 ? float(run.style.size) : text.fontSize;
            const int px = int(std::lround(size * pixelsPerUnit));
            for (char32_t cp : utf8::Decode(run.text)) {
                if (cp == U'\r') continue;
                Char c{cp, {}, run.style.color.ToVec4(), size, run.style.italic, 0.0f};
                if (cp != U'\n') {
                    const char32_t shown = cp == U'\t' ? U' ' : cp;
                    c.glyph = atlas.Get(shown, px, run.style.bold);
                    c.advance = c.glyph.advance / pixelsPerUnit;
                }
                chars.push_back(c);
            }
        }
        if (atlas.Generation() == generation) break;
    }

    // Greedy line breaking. A break may fall after a space or on either side of a CJK character.
    const float maxWidth = text.wrap ? std::max(0.0f, text.max.x - text.min.x) : 1e30f;
    std::vector<Line> lines;
    Line line;
    float width = 0.0f;
    size_t lastBreak = std::string::npos;  // first char of the next line if broken there
    // Ends the line at `end`; the next one starts at `next` and already holds [next, upto).
    auto finish = [&](size_t end, size_t next, size_t upto) {
        line.end = end;
        // Trailing spaces do not count toward alignment.
        size_t e = end;
        while (e > line.begin && IsSpace(chars[e - 1].cp)) --e;
        line.width = 0.0f;
        for (size_t k = line.begin; k < e; ++k) line.width += chars[k].advance;
        lines.push_back(line);
        line = Line{};
        line.begin = next;
        width = 0.0f;
        lastBreak = std::string::npos;
        for (size_t k = next; k < upto; ++k) width += chars[k].advance;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        const Char& c = chars[i];
        if (c.cp == U'\n') {
            finish(i, i + 1, i + 1);
            continue;
        }
        if (i > line.begin && (BreaksAnywhere(c.cp) || BreaksAnywhere(chars[i - 1].cp)) && !IsSpace(c.cp))
            lastBreak = i;
        if (!IsSpace(c.cp) && width + c.advance > maxWidth && i > line.begin) {
            if (lastBreak != std::string::npos && lastBreak > line.begin) {
                finish(lastBreak, lastBreak, i);
            } else {
                finish(i, i, i);  // one word longer than the line: cut it
            }
        }
        width += c.advance;
        if (IsSpace(c.cp)) lastBreak = i + 1;
    }
    finish(chars.size(), chars.size(), chars.size());

    // Line metrics from the largest size on each line (an empty line keeps the label's size).
    float total = 0.0f;
    for (Line& l : lines) {
        float size = 0.0f;
        for (size_t k = l.begin; k < l.end; ++k) size = std::max(size, chars[k].size);
        if (size == 0.0f) size = text.fontSize;
        const FontMetrics m = atlas.Metrics(int(std::lround(size * pixelsPerUnit)));
        l.ascender = m.ascender / pixelsPerUnit;
        l.descender = m.descender / pixelsPerUnit;
        l.height = m.lineHeight / pixelsPerUnit * text.lineSpacing;
        total += l.height;
        result.size.x = std::max(result.size.x, l.width);
    }
    result.size.y = total;
    result.lines = int(lines.size());

    const glm::vec2 boxSize = text.max - text.min;
    float top = text.max.y;
    if (text.vertical == TextAlign::Centre) top = text.max.y - (boxSize.y - total) * 0.5f;
    if (text.vertical == TextAlign::Start) top = text.min.y + total;
    for (const Line& l : lines) {
        float x = text.min.x;
        if (text.horizontal == TextAlign::Centre) x = text.min.x + (boxSize.x - l.width) * 0.5f;
        if (text.horizontal == TextAlign::End) x = text.max.x - l.width;
        // Half the extra line spacing goes above the glyphs, as typesetting programs do.
        const float baseline = top - (l.height - (l.ascender - l.descender)) * 0.5f - l.ascender;
        for (size_t k = l.begin; k < l.end; ++k) {
            const Char& c = chars[k];
            const Glyph& g = c.glyph;
            if (g.box) ++result.boxes;
            if (g.size.x > 0 && g.size.y > 0) {
                GlyphQuad q;
                q.min = {x + float(g.bearing.x) / pixelsPerUnit,
                         baseline + float(g.bearing.y - g.size.y) / pixelsPerUnit};
                q.max = q.min + glm::vec2(g.size) / pixelsPerUnit;
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                q.colour = c.colour;
                q.slant = c.italic ? (q.max.y - q.min.y) * 0.2f : 0.0f;
                result.quads.push_back(q);
            }
            x += c.advance;
        }
        top -= l.height;
    }
    return result;
}

}  // namespace engine
