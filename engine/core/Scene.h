#pragma once
// A loaded scene: the root entities it owns. The world keeps one active scene and one persistent
// scene that holds the entities marked to survive scene loads.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Entity;
class World;

class Scene {
public:
    Scene(World* world, int index, std::string name) : world_(world), index_(index), name_(std::move(name)) {}
    ~Scene();

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }
    World* GetWorld() const { return world_; }
    const std::vector<std::unique_ptr<Entity>>& Roots() const { return roots_; }
    // Root entity by name, or the entity at a path whose first element names a root.
    Entity* Find(std::string_view path) const;

private:
    friend class World;
    friend class Entity;
    // Takes `root` out of the roots, with its ownership; nullptr when it is not one of them.
    std::unique_ptr<Entity> TakeRoot(const Entity* root);
    World* world_;
    int index_;
    std::string name_;
    std::vector<std::unique_ptr<Entity>> roots_;
};

}  // namespace engine
