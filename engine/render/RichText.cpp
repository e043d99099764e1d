/*
 * Turns label markup into runs of decoded text that each carry one style. Parse walks the UTF-8
 * bytes once, collecting literal text in a pending buffer while tags push and pop colours and
 * sizes or count bold and italic nesting. When a tag changes the effective style, the buffer is
 * flushed into a run under the style it was collected with. Colour tags go through ParseColour,
 * which can also be used alone, and Plain bypasses the markup.
 */
#include "engine/render/RichText.h"

#include <cctype>
#include <charconv>
#include <utility>

#include "engine/render/Utf8.h"

namespace engine {

namespace {

struct Style {
    glm::vec4 colour;
    bool bold;
    bool italic;
    float size;
    bool operator==(const Style&) const = default;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which UTF-8 bytes can be where char is signed.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Unquote(std::string_view v) {
    // Only a matching pair is removed; a lone quote or a mixed pair stays and makes the value fail
    // later.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

bool RichText::ParseColour(std::string_view value, glm::vec4& colour) {
    value = Unquote(value);
    if (!value.empty() && value.front() == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        // Alpha starts at 1, so six digits give an opaque colour and eight overwrite it.
        float channels[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return false;
            // Two digits make one channel: "80" is 8 * 16 + 0 = 128, or about 0.502. The output
            // colour is assigned only after all digits pass.
            channels[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        colour = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    static const std::pair<const char*, glm::vec4> kNames[] = {
        {"black", {0, 0, 0, 1}},        {"white", {1, 1, 1, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},     {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},       {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"orange", {1, 0.647f, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
    };
    const std::string name = Lower(value);
    for (const auto& [n, c] : kNames) {
        if (name == n) {
            colour = c;
            return true;
        }
    }
    return false;
}

std::vector<RichRun> RichText::Plain(std::string_view utf8, const glm::vec4& baseColour) {
    std::vector<RichRun> runs;
    RichRun run;
    run.text = DecodeUtf8(utf8);
    run.colour = baseColour;
    // Empty text gives no runs at all, not one empty run.
    if (!run.text.empty()) runs.push_back(std::move(run));
    return runs;
}

std::vector<RichRun> RichText::Parse(std::string_view utf8, const glm::vec4& baseColour) {
    const Style base{baseColour, false, false, 0.0f};
    std::vector<glm::vec4> colours;
    std::vector<float> sizes;
    // Counters let tags nest: in <b><b>x</b>y</b> the y is still bold because the count is 1.
    int bold = 0, italic = 0;
    std::vector<RichRun> runs;
    std::string pending;  // UTF-8 of the current style, decoded when the style changes

    auto current = [&] {
        return Style{colours.empty() ? base.colour : colours.back(), bold > 0, italic > 0,
                     sizes.empty() ? 0.0f : sizes.back()};
    };
    // The style of the text in pending, which may lag behind current() until the flush is done.
    Style pendingStyle = base;
    auto flush = [&] {
        if (pending.empty()) return;
        std::u32string text = DecodeUtf8(pending);
        pending.clear();
        // Merging is needed when a style changes and returns with no text between: in "a<b></b>c"
        // the c joins the run of a, keeping neighbouring runs different.
        if (!runs.empty()) {
            const RichRun& last = runs.back();
            if (Style{last.colour, last.bold, last.italic, last.size} == pendingStyle) {
                runs.back().text += text;
                return;
            }
        }
        runs.push_back({std::move(text), pendingStyle.colour, pendingStyle.bold, pendingStyle.italic,
                        pendingStyle.size});
    };
    // Applies one tag to the style stacks; false leaves the tag as literal text.
    auto apply = [&](std::string_view tag) -> bool {
        const std::string lower = Lower(tag);
        if (lower == "b") return ++bold, true;
        // A closing tag with nothing open is refused, which also keeps the count from going
        // negative.
        if (lower == "/b") return bold > 0 ? (--bold, true) : false;
        if (lower == "i") return ++italic, true;
        if (lower == "/i") return italic > 0 ? (--italic, true) : false;
        if (lower == "/color") {
            if (colours.empty()) return false;
            colours.pop_back();
            return true;
        }
        if (lower == "/size") {
            if (sizes.empty()) return false;
            sizes.pop_back();
            return true;
        }
        if (lower.rfind("color=", 0) == 0) {
            glm::vec4 c;
            if (!ParseColour(std::string_view(tag).substr(6), c)) return false;
            colours.push_back(c);
            return true;
        }
        if (lower.rfind("size=", 0) == 0) {
            std::string_view v = Unquote(std::string_view(lower).substr(5));
            float s = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
            // The whole value must be a number, so "12px" is refused. Writing the test as !(s > 0)
            // also rejects NaN, and 1000 is the largest size accepted.
            if (ec != std::errc() || end != v.data() + v.size() || !(s > 0.0f) || s > 1000.0f) return false;
            sizes.push_back(s);
            return true;
        }
        return false;
    };

    size_t i = 0;
    while (i < utf8.size()) {
        if (utf8[i] == '<') {
            const size_t close = utf8.find('>', i + 1);
            const size_t nextOpen = utf8.find('<', i + 1);
            // A '<' counts as a tag only if its '>' comes before the next '<'. In "a < b <i>c" the
            // first one is plain text and <i> still works.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
                const Style before = current();
                if (apply(utf8.substr(i + 1, close - i - 1))) {
                    const Style after = current();
                    // A tag that leaves the effective style alone, such as <b> inside bold, is
                    // consumed without splitting the run. Otherwise the old text must be flushed
                    // before pendingStyle moves on.
                    if (!(after == before)) {
                        flush();
                        pendingStyle = after;
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        // For a refused tag only the '<' is taken here; the rest follows as ordinary characters.
        // Flushes before the end happen only at a '<', so a multi-byte character is never cut in
        // two.
        pending.push_back(utf8[i]);
        ++i;
    }
    // The text after the last style change has not been turned into a run yet.
    flush();
    return runs;
}

}  // namespace engine
