#include "engine/ui/Utf8.h"

namespace engine::utf8 {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the character starting at text[i].
size_t CharLength(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > text.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 1;
    return n;
}
}  // namespace

size_t Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += CharLength(text, i)) ++count;
    return count;
}

std::string_view Prefix(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n) i += CharLength(text, i);
    return text.substr(0, i);
}

void PopBack(std::string& text) {
    if (text.empty()) return;
    // Find the start of the last whole character by walking forward: a backward walk over
    // continuation bytes would swallow stray ones that count as characters of their own.
    size_t last = 0;
    for (size_t i = 0; i < text.size(); i += CharLength(text, i)) last = i;
    text.erase(last);
}

std::u32string Decode(std::string_view text) {
    constexpr char32_t kReplacement = 0xFFFD;
    // Smallest value each sequence length may encode: anything below is an overlong form.
    constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        if (n == 1) {
            cp = lead < 0x80 ? lead : kReplacement;
        } else {
            cp = lead & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            if (cp < kMinimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

}  // namespace engine::utf8
