#pragma once
// The world dump: one JSON document of the scenes, entities, components and fields, the time and
// the preferences (format in docs/dump-format.md).

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class World;
class Entity;

nlohmann::ordered_json DumpEntity(const Entity& e);
// Extra top-level sections a layer above the engine adds to every dump (the game's registries).
using DumpSection = std::function<nlohmann::ordered_json()>;
void AddDumpSection(const std::string& name, DumpSection section);

// `frame` is the number of frames run so far; `prefs` an object of preference values.
nlohmann::ordered_json DumpWorld(World& world, long frame, const nlohmann::ordered_json& prefs);

}  // namespace engine
