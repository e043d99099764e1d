/*
 * Finds a scene's entities by slash-separated path and releases a root, with its ownership, when
 * asked.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Entity.h"

namespace engine {

// Defined here, where Entity is complete, because destroying the owned roots needs its full type.
Scene::~Scene() = default;

std::unique_ptr<Entity> Scene::TakeRoot(const Entity* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == root; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<Entity> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

Entity* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->Name() != head || r->PendingDestroy()) continue;
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name, so a failed search moves on to the next.
        if (Entity* e = r->Find(path.substr(slash + 1))) return e;
    }
    return nullptr;
}

}  // namespace engine
