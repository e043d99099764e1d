/*
 * Turns a picture upside down in place by swapping each row with its mirror; with an odd height
 * the middle row stays.
 */
#include "engine/render/Bitmap.h"

#include <algorithm>

namespace engine {

void Bitmap::FlipRows() {
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y) {
        auto top = rgba.begin() + std::ptrdiff_t(size_t(y) * stride);
        auto bottom = rgba.begin() + std::ptrdiff_t(size_t(height - 1 - y) * stride);
        std::swap_ranges(top, top + std::ptrdiff_t(stride), bottom);
    }
}

}  // namespace engine
