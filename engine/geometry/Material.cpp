/*
 * Builds a material from loaded values, replacing an unusable colour instead of failing, so the
 * result is never null.
 */
#include "engine/geometry/Material.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Material> Material::Create(std::string name, glm::vec4 color,
                                           std::optional<std::string> textureName) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    // One bad component discards the whole colour, alpha included, so (1, 0, 0, NaN) becomes
    // opaque white.
    if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b) ||
        !std::isfinite(color.a)) {
        Log::Error("material '" + m->name + "': colour is not a finite number, using white");
        color = glm::vec4(1.0f);
    }
    m->color = color;
    m->textureName = std::move(textureName);
    return m;
}

}  // namespace engine
