#pragma once
// Resource loading by path ("Levels/Level1" -> assets/Levels/Level1.json). Each asset kind
// registers a loader; loaded assets are cached and shared.

#include <functional>
#include <map>
#include <memory>
#include <string>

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
    // assets/<path><extension>
    static std::string FilePath(const std::string& path, const std::string& extension);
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
