#include "engine/core/Scene.h"

#include "engine/core/Entity.h"

namespace engine {

Scene::~Scene() = default;

Entity* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->Name() != head || r->PendingDestroy()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Entity* e = r->Find(path.substr(slash + 1))) return e;
    }
    return nullptr;
}

}  // namespace engine
