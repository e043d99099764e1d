#pragma once
// A template: an entity tree loaded from assets/<path>.json and kept as a dormant prototype (it
// belongs to no world and receives no calls). Instantiating copies it. A scene file is a template
// with several roots.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Resources.h"

namespace engine {

class Template {
public:
    std::string path;  // resource path, "Levels/Level1"
    std::string name;
    std::vector<std::unique_ptr<Entity>> roots;

    Entity* Root() const { return roots.empty() ? nullptr : roots.front().get(); }
    // Through the resource cache; nullptr (with an error line) when it cannot be loaded.
    static std::shared_ptr<Template> Load(const std::string& path);
};

template <>
struct AssetTraits<Template> {
    static constexpr const char* kKind = "Template";
};

// Deep copies of entity trees, with the fields of every component copied. References to objects
// inside the copied trees are remapped to the copies; others are kept. The copies belong to no
// world until attached.
std::vector<std::unique_ptr<Entity>> CloneForest(const std::vector<const Entity*>& roots);
// Copies `source`'s components onto `target` and its children under it, as a copy of `source`
// would be made, references to `source` pointing at `target` (a deferred entity being built).
void CloneInto(const Entity& source, Entity& target);

}  // namespace engine
