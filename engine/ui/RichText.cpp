/*
 * Splits marked-up label text into runs that each carry one complete style. ParseRichText walks
 * the text once, asks ReadTag about each '<' it reaches, and keeps two counters and two stacks
 * describing the tags now open. Text is flushed into a run just before a tag changes that state,
 * so a piece gets the style that was in force while it was read. StripRichText reuses the same
 * parse and joins the run texts, so both agree on what counts as markup.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <optional>

namespace engine {

namespace {

struct NamedColor {
    const char* name;
    Color color;
};
// Names match exactly, in lower case only. "green" is the half-bright one and "lime" the full one,
// as in CSS.
const NamedColor kNamedColors[] = {
    {"black", {0, 0, 0}},       {"white", {1, 1, 1}},          {"red", {1, 0, 0}},
    {"green", {0, 0.5f, 0}},    {"lime", {0, 1, 0}},           {"blue", {0, 0, 1}},
    {"yellow", {1, 1, 0}},      {"cyan", {0, 1, 1}},           {"magenta", {1, 0, 1}},
    {"orange", {1, 0.647f, 0}}, {"purple", {0.5f, 0, 0.5f}},   {"grey", {0.5f, 0.5f, 0.5f}},
    {"gray", {0.5f, 0.5f, 0.5f}},
};

enum class TagKind { Bold, Italic, Color, Size };

struct Tag {
    TagKind kind;
    bool closing = false;
    Color color;
    int size = 0;
    size_t length = 0;  // characters of markup, '<' to '>'
};

// Strips one matching pair of quotes, so "red" and 'red' both read as red. A value starting with
// '#' goes to Color::Parse and does not fall back to the names.
std::optional<Color> ParseColorValue(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    Color c;
    if (!v.empty() && v.front() == '#') {
        if (Color::Parse(std::string(v), c)) return c;
        return std::nullopt;
    }
    for (const auto& n : kNamedColors)
        if (v == n.name) return n.color;
    return std::nullopt;
}

// A tag starting at text[at] == '<', or nullopt when what follows is not one.
std::optional<Tag> ReadTag(std::string_view text, size_t at) {
    // The nearest '>' ends the candidate, even past another '<'. In "a < b <b>" the first '<'
    // yields the body " b <b", which matches nothing, and the caller then reaches the real tag by
    // stepping on.
    const size_t end = text.find('>', at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view body = text.substr(at + 1, end - at - 1);
    Tag t;
    t.length = end - at + 1;
    if (!body.empty() && body.front() == '/') {
        t.closing = true;
        body.remove_prefix(1);
        if (body == "b") t.kind = TagKind::Bold;
        else if (body == "i") t.kind = TagKind::Italic;
        else if (body == "color") t.kind = TagKind::Color;
        else if (body == "size") t.kind = TagKind::Size;
        else return std::nullopt;
        return t;
    }
    if (body == "b") {
        t.kind = TagKind::Bold;
        return t;
    }
    if (body == "i") {
        t.kind = TagKind::Italic;
        return t;
    }
    if (body.starts_with("color=")) {
        auto c = ParseColorValue(body.substr(6));
        if (!c) return std::nullopt;
        t.kind = TagKind::Color;
        t.color = *c;
        return t;
    }
    if (body.starts_with("size=")) {
        std::string_view v = body.substr(5);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        int n = 0;
        const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // The whole value must be a positive int: "12px" leaves characters unread, a number too
        // large sets ec, and 0 would mean the label's own size.
        if (ec != std::errc() || p != v.data() + v.size() || n <= 0) return std::nullopt;
        t.kind = TagKind::Size;
        t.size = n;
        return t;
    }
    return std::nullopt;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base) {
    std::vector<TextRun> runs;
    // One stack per tag kind: closing a colour restores the one before it.
    std::vector<Color> colors;
    std::vector<int> sizes;
    int bold = 0, italic = 0;

    // Colour and size take the innermost open tag, while bold and italic add to the base and
    // cannot be switched off by markup. A tag alpha of 0.5 over a base alpha of 0.5 gives 0.25.
    auto current = [&] {
        TextStyle s = base;
        if (!colors.empty()) {
            s.color = colors.back();
            s.color.a *= base.color.a;
        }
        s.bold = base.bold || bold > 0;
        s.italic = base.italic || italic > 0;
        if (!sizes.empty()) s.size = sizes.back();
        return s;
    };
    // Merging with the last run keeps neighbours different: "a<b></b>c" yields the single run
    // "ac", since the empty piece is dropped and the style is back to the base.
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        const TextStyle s = current();
        if (!runs.empty() && runs.back().style == s)
            runs.back().text.append(piece);
        else
            runs.push_back({std::string(piece), s});
    };

    // The text from plainStart up to i has been read as plain but not yet flushed.
    size_t i = 0, plainStart = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::optional<Tag> tag = ReadTag(text, i);
        bool applied = false;
        if (tag) {
            applied = true;
            if (!tag->closing) {
                append(text.substr(plainStart, i - plainStart));
                switch (tag->kind) {
                    case TagKind::Bold: ++bold; break;
                    case TagKind::Italic: ++italic; break;
                    case TagKind::Color: colors.push_back(tag->color); break;
                    case TagKind::Size: sizes.push_back(tag->size); break;
                }
            } else {
                const bool open = (tag->kind == TagKind::Bold && bold > 0) || (tag->kind == TagKind::Italic && italic > 0) ||
                                  (tag->kind == TagKind::Color && !colors.empty()) ||
                                  (tag->kind == TagKind::Size && !sizes.empty());
                if (open) {
                    append(text.substr(plainStart, i - plainStart));
                    switch (tag->kind) {
                        case TagKind::Bold: --bold; break;
                        case TagKind::Italic: --italic; break;
                        case TagKind::Color: colors.pop_back(); break;
                        case TagKind::Size: sizes.pop_back(); break;
                    }
                } else {
                    applied = false;
                }
            }
        }
        if (applied) {
            i += tag->length;
            plainStart = i;
        } else {
            ++i;  // a lone '<' is ordinary text
        }
    }
    // When the text ends in a tag, plainStart equals its size and the piece is empty.
    append(text.substr(plainStart));
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& r : ParseRichText(text, {})) out += r.text;
    return out;
}

}  // namespace engine
