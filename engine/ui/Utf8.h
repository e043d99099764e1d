#pragma once
// Counting and cutting UTF-8 text by characters (code points), never inside one. A stray byte
// that starts no valid sequence counts as one character.

#include <string>
#include <string_view>

namespace engine::utf8 {

size_t Length(std::string_view text);
// The first `count` characters.
std::string_view Prefix(std::string_view text, size_t count);
// Removes the last character; nothing for empty text.
void PopBack(std::string& text);

}  // namespace engine::utf8
