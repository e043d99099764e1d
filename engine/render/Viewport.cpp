/*
 * Rounds the canvas fit to whole pixels and centres it; a scale that is not above zero leaves the
 * default, zero-sized rectangle.
 */
#include "engine/render/Viewport.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"

namespace engine {

Viewport Viewport::Letterbox(glm::ivec2 drawableSize, glm::vec2 reference) {
    Viewport v;
    const CanvasViewport fit = Canvas::Fit(glm::vec2(drawableSize), reference);
    if (!(fit.scale > 0.0f)) return v;
    v.scale = fit.scale;
    // A fitted width of 607.5 in a 1920-pixel drawable rounds to 608, so x becomes 656.
    v.width = std::clamp(int(std::lround(fit.size.x)), 1, drawableSize.x);
    v.height = std::clamp(int(std::lround(fit.size.y)), 1, drawableSize.y);
    v.x = (drawableSize.x - v.width) / 2;
    v.y = (drawableSize.y - v.height) / 2;
    return v;
}

}  // namespace engine
