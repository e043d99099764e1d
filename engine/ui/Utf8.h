#pragma once
// Counting, cutting and decoding UTF-8 text by characters (code points), never inside one. A
// stray byte that starts no valid sequence counts as one character.

#include <string>
#include <string_view>

namespace engine::utf8 {

size_t Length(std::string_view text);
// The first `count` characters.
std::string_view Prefix(std::string_view text, size_t count);
// Removes the last character; nothing for empty text.
void PopBack(std::string& text);
// The code points, one per character as Length counts them: a stray byte, an overlong form, a
// surrogate or a value past U+10FFFF becomes U+FFFD, so broken text still shows, never stops.
std::u32string Decode(std::string_view text);

}  // namespace engine::utf8
