#pragma once
// Project-wide settings read from assets/ProjectSettings.json: layer names, tags, the layer
// collision matrix and the scene list (index 0 start-up, 1 game).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ProjectSettings {
public:
    static ProjectSettings& Get();
    // Reads the file; on a missing or bad file logs an error and keeps the built-in defaults.
    bool Load(const std::string& filePath);

    std::array<std::string, 32> layers;
    std::vector<std::string> tags;
    std::vector<std::string> scenes;
    // collides[a] bit b: layers a and b collide. Symmetric.
    std::array<uint32_t, 32> collides{};

    // -1 when no layer has that name.
    int LayerFromName(std::string_view name) const;
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    // Every layer but "Ignore Raycast".
    uint32_t DefaultRaycastLayers() const;

    ProjectSettings();
};

}  // namespace engine
