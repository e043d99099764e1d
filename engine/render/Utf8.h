#pragma once
// UTF-8 decoding for text layout. Broken sequences become U+FFFD instead of stopping the label.

#include <string>
#include <string_view>

namespace engine {

std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
