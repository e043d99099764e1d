#pragma once
// Surface look of one sub-mesh: a colour and an optional texture, found by name. The renderer
// resolves the texture name to an image; geometry code only carries materials along (the slicer
// puts the cross-section material on the cut face). Shared by std::shared_ptr.

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Material {
public:
    std::string name;
    glm::vec4 color{1.0f};                   // linear RGBA multiplied with the texture
    std::optional<std::string> textureName;  // resource path of the texture, none for plain colour

    // Checked construction for data read from templates: a colour component that is not a
    // finite number is reported (naming the material) and the colour falls back to opaque white.
    static std::shared_ptr<Material> Create(std::string name, glm::vec4 color,
                                            std::optional<std::string> textureName = std::nullopt);

    bool HasTexture() const { return textureName.has_value() && !textureName->empty(); }
    // A separate material with the same values, so a change to one does not reach the other.
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};

}  // namespace engine
