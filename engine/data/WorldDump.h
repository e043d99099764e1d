#pragma once
// The world dump: one JSON document of the scenes, entities, components and fields, the time and
// the preferences (format in docs/dump-format.md).

#include <nlohmann/json.hpp>

namespace engine {

class World;
class Entity;

nlohmann::ordered_json DumpEntity(const Entity& e);
// `frame` is the number of frames run so far; `prefs` an object of preference values.
nlohmann::ordered_json DumpWorld(World& world, long frame, const nlohmann::ordered_json& prefs);

}  // namespace engine
