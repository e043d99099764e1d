#pragma once
// An 8-bit RGBA picture in memory, rows from the top down (as in PNG files).

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner; no bounds check beyond the debug assertion of vector.
    glm::u8vec4 At(int x, int y) const {
        const std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(int x, int y, glm::u8vec4 c) {
        std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    void FlipRows();
};

}  // namespace engine
