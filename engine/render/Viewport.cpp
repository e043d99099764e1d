#include "engine/render/Viewport.h"

#include <algorithm>
#include <cmath>

namespace engine {

Viewport Viewport::Letterbox(glm::ivec2 drawableSize, glm::vec2 reference) {
    Viewport v;
    if (drawableSize.x <= 0 || drawableSize.y <= 0 || reference.x <= 0 || reference.y <= 0) return v;
    v.scale = std::min(float(drawableSize.x) / reference.x, float(drawableSize.y) / reference.y);
    v.width = std::max(1, int(std::lround(reference.x * v.scale)));
    v.height = std::max(1, int(std::lround(reference.y * v.scale)));
    v.width = std::min(v.width, drawableSize.x);
    v.height = std::min(v.height, drawableSize.y);
    v.x = (drawableSize.x - v.width) / 2;
    v.y = (drawableSize.y - v.height) / 2;
    return v;
}

glm::vec2 Viewport::WindowToCanvas(glm::vec2 windowPoint, glm::vec2 windowSize,
                                   glm::ivec2 drawableSize) const {
    if (windowSize.x <= 0 || windowSize.y <= 0 || scale <= 0) return {0, 0};
    const float px = windowPoint.x * float(drawableSize.x) / windowSize.x;
    const float pyFromBottom = float(drawableSize.y) - windowPoint.y * float(drawableSize.y) / windowSize.y;
    return {(px - float(x)) / scale, (pyFromBottom - float(y)) / scale};
}

}  // namespace engine
