/*
 * Loads assets through loaders registered per kind and shares the results from a cache. LoadRaw
 * tries the cache first, then the loader, and stores what it returns. The cache holds shared
 * pointers, so clearing it does not destroy assets that callers still hold.
 */
#include "engine/core/Resources.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
struct ResourceState {
    std::map<std::string, Resources::Loader> loaders;
    // Keyed by kind and path together, so one path loaded as two kinds gives two entries.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    std::string assetsDir = Resources::BuiltInAssetsDir();
};
ResourceState& State() {
    static ResourceState s;
    return s;
}
}  // namespace

void Resources::RegisterLoader(const std::string& kind, Loader loader) { State().loaders[kind] = std::move(loader); }

std::shared_ptr<void> Resources::LoadRaw(const std::string& kind, const std::string& path) {
    ResourceState& s = State();
    const auto key = std::make_pair(kind, path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loader = s.loaders.find(kind);
    if (loader == s.loaders.end()) {
        // This failure is not cached, so a loader registered later will still be used.
        Log::Error("no loader for assets of kind " + kind + " (\"" + path + "\")");
        return nullptr;
    }
    std::shared_ptr<void> asset = loader->second(path);
    // Failures are cached too: a missing file reports once, not every time it is asked for.
    s.cache[key] = asset;
    return asset;
}

void Resources::ClearCache() { State().cache.clear(); }

std::string Resources::BuiltInAssetsDir() {
#ifdef STILLCUT_ASSETS_DIR
    return STILLCUT_ASSETS_DIR;
#else
    return "assets";
#endif
}

const std::string& Resources::AssetsDir() { return State().assetsDir; }
void Resources::SetAssetsDir(const std::string& dir) {
    State().assetsDir = dir;
    // Keys do not include the folder, so old entries would otherwise be served for the new one.
    ClearCache();
}

std::string Resources::FilePath(const std::string& path, const std::string& extension) {
    return AssetsDir() + "/" + path + extension;
}

}  // namespace engine
