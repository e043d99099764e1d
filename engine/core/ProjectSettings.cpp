/*
 * Holds layer names, tags, scene paths and a 32 by 32 collision bit matrix in one process-wide
 * object, filled from constructor defaults and then from JSON. Load merges a file into whatever
 * the object already holds, so a second file adds to the first except for the scene list, which it
 * replaces. Collision pairs may use layer names, which makes them depend on the layer table being
 * read first. Queries then work on the bit masks, with -1 standing for an unknown layer.
 */
#include "engine/core/ProjectSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/BoundedFile.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

ProjectSettings& ProjectSettings::Get() {
    // The project's own settings from the start, so layer and tag names read the same in every
    // program (tests and tools included), whichever assets folder is current when they are first
    // asked for; the app may load another file over them for its run.
    static ProjectSettings settings = [] {
        ProjectSettings s;
        // The result can be ignored, since a failed Load leaves the constructor's defaults in
        // place. Nothing reached from here may call Get(): re-entering the initialisation of a
        // local static is undefined behaviour.
        s.Load(Resources::BuiltInAssetsDir() + "/ProjectSettings.json");
        return s;
    }();
    return settings;
}

ProjectSettings::ProjectSettings() {
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    // All bits set means every pair collides until a file lists exceptions.
    collides.fill(0xffffffffu);
}

// The three early returns leave the object untouched. After them a bad entry is logged and turns
// the result false, but reading goes on, so false can also mean that the valid entries were
// applied.
bool ProjectSettings::Load(const std::string& filePath) {
    std::string text;
    if (std::string cause = ReadBoundedFile(filePath, kSettingsFile, text); !cause.empty()) {
        Log::Error("project settings " + filePath + ": cannot be read (" + cause + "); built-in defaults are used");
        return false;
    }
    nlohmann::json j;
    if (std::string err; !ParseJson(text, j, err)) {
        Log::Error("project settings " + filePath + ": " + err + "; built-in defaults are used");
        return false;
    }
    if (!j.is_object()) {
        Log::Error("project settings " + filePath + ": the document must be an object; built-in defaults are used");
        return false;
    }
    bool ok = true;
    auto bad = [&](const std::string& what) {
        Log::Error("project settings " + filePath + ": " + what);
        ok = false;
    };
    if (j.contains("layers")) {
        if (!j["layers"].is_object()) {
            bad("\"layers\" must map layer numbers to names");
        } else {
            for (const auto& [k, v] : j["layers"].items()) {
                int n = -1;
                try {
                    n = std::stoi(k);
                } catch (...) {
                }
                // A key that is not a number makes stoi throw and leaves n at -1, so this one test
                // reports it together with numbers out of range.
                if (n < 0 || n > 31 || !v.is_string())
                    bad("layer \"" + k + "\" must be a number 0..31 with a name");
                else
                    layers[static_cast<size_t>(n)] = v.get<std::string>();
            }
        }
    }
    if (j.contains("tags")) {
        if (!j["tags"].is_array())
            bad("\"tags\" must be a list of names");
        else
            for (const auto& t : j["tags"])
                if (t.is_string() && std::find(tags.begin(), tags.end(), t.get<std::string>()) == tags.end())
                    tags.push_back(t.get<std::string>());
    }
    if (j.contains("scenes")) {
        if (!j["scenes"].is_array()) {
            bad("\"scenes\" must be a list of scene paths");
        } else {
            // Emptied first so that index 0 is this file's first scene, not one left from an
            // earlier load.
            scenes.clear();
            for (const auto& s : j["scenes"])
                if (s.is_string()) scenes.push_back(s.get<std::string>());
        }
    }
    // "ignoreCollisions": [["Debris", "Player"], ...] - pairs of layers that never touch.
    if (j.contains("ignoreCollisions") && !j["ignoreCollisions"].is_array()) bad("\"ignoreCollisions\" must be a list");
    if (j.contains("ignoreCollisions") && j["ignoreCollisions"].is_array()) {
        for (const auto& pair : j["ignoreCollisions"]) {
            if (!pair.is_array() || pair.size() != 2) {
                bad("each \"ignoreCollisions\" entry must be a pair of layers");
                continue;
            }
            int ab[2];
            for (int i = 0; i < 2; ++i) {
                long long n = -1;
                // Every way to fail ends as -1, which the range check below reports once per pair.
                // Names are looked up in the layers read above, so this block must stay after that
                // one.
                ab[i] = pair[i].is_number_integer() ? (JsonInt(pair[i], 0, 31, n) ? static_cast<int>(n) : -1)
                        : pair[i].is_string()       ? LayerFromName(pair[i].get<std::string>())
                                                    : -1;
            }
            if (ab[0] < 0 || ab[0] > 31 || ab[1] < 0 || ab[1] > 31)
                bad("unknown layer in \"ignoreCollisions\": " + pair.dump());
            else
                SetLayersCollide(ab[0], ab[1], false);
        }
    }
    return ok;
}

// Unnamed slots are skipped, so an empty name gives -1 instead of the first free slot. When two
// layers share a name, the lower number wins.
int ProjectSettings::LayerFromName(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
    return -1;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    // The range test must come before the shift, because shifting a 32-bit value by 32 or more is
    // undefined.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (collides[static_cast<size_t>(a)] >> b) & 1u;
}

void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // Both directions are written to keep the matrix symmetric: for layers 8 and 9, bit 9 of
    // collides[8] and bit 8 of collides[9] change together.
    auto set = [&](int x, int y) {
        if (collide)
            collides[static_cast<size_t>(x)] |= 1u << y;
        else
            collides[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
}

uint32_t ProjectSettings::DefaultRaycastLayers() const {
    const int ignore = LayerFromName("Ignore Raycast");
    // With the default name in slot 2 the mask is ~(1u << 2), or 0xfffffffb. If no layer bears the
    // name, no bit is cleared.
    return ignore >= 0 ? ~(1u << ignore) : 0xffffffffu;
}

}  // namespace engine
