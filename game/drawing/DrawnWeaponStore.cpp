/*
 * Turns the strokes of a drawn weapon into JSON text and back, and keeps that text under one
 * preference key. Keep encodes and saves, while Kept reads and decodes; Decode takes the whole
 * text or rejects it with a reason, so a caller never gets part of a drawing. Rebuild passes
 * strokes to the tube builder registered in GameDate, one piece per stroke, after ToWeaponSpace
 * has moved their points off the canvas plane.
 */
#include "game/drawing/DrawnWeaponStore.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/geometry/Material.h"
#include "engine/platform/PreferenceStore.h"
#include "game/drawing/RopeSolver.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"

namespace game::drawn_weapon {

using engine::Log;
using engine::vec3;
using engine::vec4;
using nlohmann::json;

namespace {
// The lambda runs for its side effect: the key's type is declared while this constant is
// initialized, so no caller has to do it.
const bool kKeyType = [] {
    engine::PreferenceStore::DeclareKeyType(kKey, engine::PreferenceStore::ValueType::Text);
    return true;
}();

// `n` finite numbers from a JSON array of exactly that many, else false.
template <size_t N>
bool Numbers(const json& a, float (&out)[N]) {
    if (!a.is_array() || a.size() != N) return false;
    for (size_t i = 0; i < N; ++i) {
        if (!a[i].is_number()) return false;
        out[i] = a[i].get<float>();
        // Tested after the narrowing, because a valid JSON number such as 1e39 does not fit in a
        // float.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}
}  // namespace

std::string Encode(const std::vector<Stroke>& strokes) {
    json list = json::array();
    for (const Stroke& s : strokes) {
        json points = json::array();
        for (const vec3& p : s.points) points.push_back({p.x, p.y, p.z});
        // Each inner pair starts with a string, so these braces become a JSON object, whereas the
        // three bare floats above become an array.
        list.push_back({{"material", s.material},
                        {"color", {s.color.r, s.color.g, s.color.b, s.color.a}},
                        {"points", std::move(points)}});
    }
    return json{{"strokes", std::move(list)}}.dump();
}

std::optional<std::vector<Stroke>> Decode(const std::string& text, std::string& why) {
    // The false argument turns parse exceptions off; malformed text gives a discarded value
    // instead.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        why = "not JSON";
        return std::nullopt;
    }
    // The document is const, and operator[] on a const object needs the key to exist, so contains
    // has to come first.
    const json* list = doc.is_object() && doc.contains("strokes") ? &doc["strokes"] : nullptr;
    if (!list || !list->is_array() || list->empty()) {
        why = "no list of strokes";
        return std::nullopt;
    }
    if (list->size() > kMaxStrokes) {
        why = std::to_string(list->size()) + " strokes (at most " + std::to_string(kMaxStrokes) + ")";
        return std::nullopt;
    }
    std::vector<Stroke> strokes;
    size_t total = 0;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& s = (*list)[i];
        const std::string at = "stroke " + std::to_string(i) + ": ";
        if (!s.is_object() || !s.contains("material") || !s["material"].is_string() || !s.contains("color") ||
            !s.contains("points") || !s["points"].is_array()) {
            why = at + "needs a material name, a colour and a list of points";
            return std::nullopt;
        }
        Stroke stroke;
        stroke.material = s["material"].get<std::string>();
        float c[4];
        if (!Numbers(s["color"], c)) {
            why = at + "the colour is not four numbers";
            return std::nullopt;
        }
        stroke.color = vec4(c[0], c[1], c[2], c[3]);
        // The count runs over all strokes and is checked before this stroke's points are copied:
        // 12000 points and then 9000 make 21000, which fails at the second stroke.
        total += s["points"].size();
        if (total > kMaxPoints) {
            why = "more than " + std::to_string(kMaxPoints) + " points";
            return std::nullopt;
        }
        for (const json& p : s["points"]) {
            float xyz[3];
            if (!Numbers(p, xyz)) {
                why = at + "a point is not three finite numbers";
                return std::nullopt;
            }
            stroke.points.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

void Keep(engine::PreferenceStore& store, const std::vector<Stroke>& strokes) {
    store.SetString(kKey, Encode(strokes));
    store.Save();
}

std::optional<std::vector<Stroke>> Kept(const engine::PreferenceStore& store) {
    // A missing key just means that no drawing is kept, so it is not logged; only text that fails
    // to decode is an error.
    if (!store.HasKey(kKey)) return std::nullopt;
    const std::string text = store.GetString(kKey);
    std::string why;
    auto strokes = Decode(text, why);
    if (!strokes) Log::Error("the drawn weapon kept under \"" + std::string(kKey) + "\" is damaged (" + why +
                             "); starting with the catalogue sword");
    return strokes;
}

void Forget(engine::PreferenceStore& store) {
    if (!store.HasKey(kKey)) return;
    store.DeleteKey(kKey);
    store.Save();
}

std::vector<vec3> ToWeaponSpace(const std::vector<vec3>& canvasPoints, int index) {
    std::vector<vec3> list;
    list.reserve(canvasPoints.size());
    // Stroke 3 with points at z = -1 ends up at -1 + 1 - 0.003 = -0.003, so strokes that cross do
    // not share one depth.
    const vec3 shift = vec3(0, 0, 1) + vec3(0, 0, -0.001f * static_cast<float>(index));
    for (const vec3& p : canvasPoints) list.push_back(p + shift);
    return list;
}

bool Rebuild(const std::vector<Stroke>& strokes) {
    RopeSolver* builder = GameDate::homeMadeWeaponManager.Get();
    if (!builder) return false;
    for (size_t i = 0; i < strokes.size(); ++i)
        builder->Init(ToWeaponSpace(strokes[i].points, static_cast<int>(i)),
                      engine::Material::Create(strokes[i].material, strokes[i].color));
    // Init creates the root only once it gets as far as building a piece. If it refused every
    // stroke, the root is still null and the drawn weapon is not marked as in use, although the
    // result is true.
    GameDate::homeMadeWeaponChange = GameDate::homeMadeWeapon.Get() != nullptr;
    if (GameState* gm = GameDate::CurrentGame()) gm->UpdateSkinAndWeapon();
    return true;
}

}  // namespace game::drawn_weapon
