/*
 * Turns resource paths into materials and meshes for the asset system. Both loaders are registered
 * with Resources during static initialisation, under the kind AssetTraits gives each type, and
 * answer a failure with a log entry and null. For a material, an unreadable file, bad JSON or a
 * name that is not text is such a failure, while a bad colour only falls back to white.
 */
#include "engine/geometry/GeometryAssets.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Types.h"
#include "engine/geometry/Primitives.h"

namespace engine {

namespace {

std::shared_ptr<void> LoadMaterial(const std::string& path) {
    const std::string file = Resources::FilePath(path, ".json");
    std::string text;
    if (std::string err = Resources::ReadFile(path, ".json", kDocumentFile, text); !err.empty()) {
        Log::Error(err + "; material \"" + path + "\" not loaded");
        return nullptr;
    }
    nlohmann::json j;
    if (std::string err; !ParseJson(text, j, err)) {
        Log::Error(file + ": " + err);
        return nullptr;
    }
    if (!j.is_object()) {
        Log::Error(file + ": a material must be an object");
        return nullptr;
    }
    Color c;
    if (j.contains("color")) {
        const auto& cj = j["color"];
        bool ok = cj.is_string() && Color::Parse(cj.get<std::string>(), c);
        if (!ok && cj.is_array() && (cj.size() == 3 || cj.size() == 4)) {
            // Alpha starts at 1, so a three-number array such as [1, 0.5, 0] comes out opaque.
            float f[4] = {1, 1, 1, 1};
            ok = true;
            for (size_t i = 0; i < cj.size(); ++i) {
                // The type test comes first because reading a non-number as a double throws; once
                // ok is false, later channels are not read.
                ok = ok && cj[i].is_number() && std::isfinite(cj[i].get<double>()) &&
                     std::fabs(cj[i].get<double>()) <= 1e6;  // a colour channel, never a huge number
                if (ok) f[i] = static_cast<float>(cj[i].get<double>());
            }
            c = Color(f[0], f[1], f[2], f[3]);
        }
        if (!ok) Log::Error(file + ": \"color\" must be \"#RRGGBB\" or [r, g, b, a]; white is used");
        // Clears what a half-read array left behind: [0.2, "x", 0] has put (0.2, 1, 1, 1) in c by
        // now.
        if (!ok) c = Color();
    }
    std::optional<std::string> texture;
    if (j.contains("texture") && j["texture"].is_string()) texture = j["texture"].get<std::string>();
    if (j.contains("name") && !j["name"].is_string()) {
        Log::Error(file + ": \"name\" must be a text");
        return nullptr;
    }
    return Material::Create(j.contains("name") ? j["name"].get<std::string>() : path, c.ToVec4(), texture);
}

std::shared_ptr<void> LoadMesh(const std::string& path) {
    // Only the built-in shapes for now; every other mesh is made at run time.
    auto mesh = MakePrimitive(path);
    if (!mesh) Log::Error("mesh \"" + path + "\" is not a built-in primitive");
    return mesh;
}

// Initialising this constant is what runs the two registrations.
const bool kRegistered = [] {
    Resources::RegisterLoader(AssetTraits<Material>::kKind, LoadMaterial);
    Resources::RegisterLoader(AssetTraits<Mesh>::kKind, LoadMesh);
    return true;
}();

}  // namespace
}  // namespace engine
