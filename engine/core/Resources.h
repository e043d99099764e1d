#pragma once
// Resource loading by path ("Levels/Level1" -> assets/Levels/Level1.json). Each asset kind
// registers a loader; loaded assets are cached and shared.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/BoundedFile.h"

namespace engine {

// Specialise with `static constexpr const char* kKind` for every type an Asset<T> may hold.
template <class T>
struct AssetTraits;

class Resources {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::string& path)>;

    static void RegisterLoader(const std::string& kind, Loader loader);
    // nullptr (and one error line from the loader) when the asset cannot be loaded.
    static std::shared_ptr<void> LoadRaw(const std::string& kind, const std::string& path);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadRaw(AssetTraits<T>::kKind, path));
    }
    // Forget cached assets (tests that rewrite fixture files; a reload of edited content).
    static void ClearCache();

    static const std::string& AssetsDir();
    // The project's own assets folder, the one current until SetAssetsDir.
    static std::string BuiltInAssetsDir();
    static void SetAssetsDir(const std::string& dir);
    // Why `path` cannot name an asset; empty when it stays inside the assets folder. A resource
    // path is relative and never climbs above the folder: "Fx/../Levels/Level1" is one,
    // "../Level1", "/etc/passwd" and "Fx/../../x" are not. Every load checks it (LoadRaw), so
    // a template cannot reach a file outside the folder through an include or an asset field.
    static std::string PathProblem(const std::string& path);
    // assets/<path><extension>, with the path's "." and ".." parts worked out
    // ("Fx/../Levels/Level1" is assets/Levels/Level1); empty when PathProblem(path) is not.
    static std::string FilePath(const std::string& path, const std::string& extension);
    // Reads assets/<path><extension> as a `kind` (engine/core/BoundedFile.h). Empty on success;
    // otherwise one message naming the file and the cause, or the path and why it is refused.
    static std::string ReadFile(const std::string& path, const std::string& extension, const FileKind& kind,
                                std::string& out);
};

// A field that names an asset: a resource path, or an asset made at run time (no path).
// The path is loaded on first use; a failed load is not retried.
template <class T>
struct Asset {
    std::string path;
    mutable std::shared_ptr<T> ptr;

    Asset() = default;
    Asset(std::shared_ptr<T> p) : ptr(std::move(p)) {}
    explicit Asset(std::string p) : path(std::move(p)) {}

    T* Get() const {
        if (!ptr && !path.empty() && !tried_) {
            tried_ = true;
            ptr = Resources::Load<T>(path);
        }
        return ptr.get();
    }
    std::shared_ptr<T> Shared() const {
        Get();
        return ptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Empty() const { return path.empty() && !ptr; }

private:
    mutable bool tried_ = false;
};

}  // namespace engine
