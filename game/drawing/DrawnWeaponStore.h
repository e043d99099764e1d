#pragma once
// The finished drawing kept in the preference store, so that the weapon a player drew is still in
// hand the next time the program runs. One text key holds every stroke of the weapon in use: its
// points on the canvas and the colour (material name and RGBA) of its line. OK writes it, clearing
// the canvas or choosing a catalogue sword removes it; a damaged value is reported and ignored.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/progress/DateManager.h"

namespace engine {
class PreferenceStore;
}

namespace game::drawn_weapon {

// The preference key: JSON text, {"strokes": [{"material": name, "color": [r, g, b, a],
// "points": [[x, y, z], ...]}, ...]}.
inline constexpr const char* kKey = DateManager::kDrawnWeaponKey;

// Beyond these a stored value is taken as damaged: a full gauge draws about a thousand points.
inline constexpr size_t kMaxStrokes = 1000;
inline constexpr size_t kMaxPoints = 20000;

struct Stroke {
    std::string material;
    engine::vec4 color{1};
    std::vector<engine::vec3> points;  // canvas points, depth -1
};

std::string Encode(const std::vector<Stroke>& strokes);
// The strokes of `text`, or nothing with `why` said.
std::optional<std::vector<Stroke>> Decode(const std::string& text, std::string& why);

// Writes the drawing and saves the store: one transaction.
void Keep(engine::PreferenceStore& store, const std::vector<Stroke>& strokes);
// The kept drawing; nothing when none is kept or when it is damaged (one error line).
std::optional<std::vector<Stroke>> Kept(const engine::PreferenceStore& store);
// Removes the kept drawing and saves, when there is one.
void Forget(engine::PreferenceStore& store);

// Where stroke `index`'s canvas points lie in the weapon's own space: the canvas depth moves to
// 0, each stroke 0.001 nearer the viewer than the one before.
std::vector<engine::vec3> ToWeaponSpace(const std::vector<engine::vec3>& canvasPoints, int index);

// Builds the drawn weapon from kept strokes with the registered tube builder (one piece each),
// marks it in use and re-equips the character. False when there is no builder.
bool Rebuild(const std::vector<Stroke>& strokes);

}  // namespace game::drawn_weapon
