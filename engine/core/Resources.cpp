/*
 * Turns resource paths into files under the current assets folder and keeps what the loaders
 * return in a shared cache. LoadRaw looks in the cache, then checks the path, then calls the
 * loader registered for the kind. Path checks and file names both come from Normalize, so they
 * cannot disagree on what a path means. Loaders, cache and folder share one state object.
 */
#include "engine/core/Resources.h"

#include "engine/core/Log.h"

#include <string_view>
#include <vector>

namespace engine {

namespace {
struct ResourceState {
    std::map<std::string, Resources::Loader> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    std::string assetsDir = Resources::BuiltInAssetsDir();
};
// Built on first call, so a loader can be registered during static initialisation, whatever the
// order of the source files.
ResourceState& State() {
    static ResourceState s;
    return s;
}
}  // namespace

void Resources::RegisterLoader(const std::string& kind, Loader loader) { State().loaders[kind] = std::move(loader); }

std::shared_ptr<void> Resources::LoadRaw(const std::string& kind, const std::string& path) {
    ResourceState& s = State();
    // The kind is part of the key because Load<T> casts the untyped pointer by kind alone; one
    // path asked for as two kinds must give two entries.
    const auto key = std::make_pair(kind, path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (std::string problem = PathProblem(path); !problem.empty()) {
        Log::Error("asset \"" + path + "\" (" + kind + ") is not loaded: " + problem);
        s.cache[key] = nullptr;
        return nullptr;
    }
    auto loader = s.loaders.find(kind);
    if (loader == s.loaders.end()) {
        Log::Error("no loader for assets of kind " + kind + " (\"" + path + "\")");
        // Not cached, unlike the other failures, so the same request can succeed once a loader for
        // the kind is registered.
        return nullptr;
    }
    std::shared_ptr<void> asset = loader->second(path);
    // Failures are cached too: a missing file reports once, not every time it is asked for.
    s.cache[key] = asset;
    return asset;
}

// Drops only the cache's own share: assets still held elsewhere live on. Remembered failures go
// too, so those paths are tried again.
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
    // Cache keys are relative paths, which may name different files in the new folder.
    ClearCache();
}

namespace {
// `path` with its "." and ".." parts worked out, so that the system never walks a ".." (which,
// after a linked folder, would climb from where the link leads); or why it names no asset.
std::string Normalize(const std::string& path, std::string& out) {
    out.clear();
    if (path.empty()) return "an empty resource path";
    if (path.find('\0') != std::string::npos) return "a resource path with a NUL character";
    if (path.front() == '/') return "an absolute path; resource paths are relative to the assets folder";
    std::vector<std::string_view> parts;
    for (std::size_t begin = 0; begin <= path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + begin, end - begin);
        if (part == "..") {
            // Tested at each step, not on the final result: "Fx/../../x" pushes Fx, pops it, then
            // finds nothing left to pop and is refused.
            if (parts.empty()) return "the path leads outside the assets folder";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    // Reads up to the string's terminator, which is the true end because paths with an inner NUL
    // were refused above. The raw last part is tested since "A/B/.." would otherwise pass as "A".
    const std::string_view last(path.data() + (path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    if (parts.empty() || last.empty() || last == "." || last == "..")
        return "the path names a folder, not an asset";
    for (std::string_view part : parts) {
        if (!out.empty()) out += '/';
        out.append(part);
    }
    return {};
}
}  // namespace

std::string Resources::PathProblem(const std::string& path) {
    std::string normal;
    return Normalize(path, normal);
}

std::string Resources::FilePath(const std::string& path, const std::string& extension) {
    std::string normal;
    if (!Normalize(path, normal).empty()) return {};
    return AssetsDir() + "/" + normal + extension;
}

std::string Resources::ReadFile(const std::string& path, const std::string& extension, const FileKind& kind,
                                std::string& out) {
    out.clear();
    // Checked before FilePath, whose empty result for a refused path carries no reason to report.
    if (std::string problem = PathProblem(path); !problem.empty()) return "\"" + path + "\": " + problem;
    const std::string file = FilePath(path, extension);
    if (std::string cause = ReadBoundedFile(file, kind, out); !cause.empty()) return file + ": " + cause;
    return {};
}

}  // namespace engine
