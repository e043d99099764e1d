#pragma once
// The world dump: one JSON document of the scenes, entities, components and fields, the time and
// the preferences (format in docs/dump-format.md).

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class World;
class Entity;

// What a dump holds when a test reads only part of the world. Empty lists keep everything.
struct DumpFilter {
    // Entity paths whose whole subtrees are written ("Player", "Canvas/BeginPanel"); the first
    // name is a root of the active scene or of the persistent entities. Their ancestors are written
    // with their own keys and components, and only the children leading to them.
    std::vector<std::string> entities;
    // Component type names: the only components written, on every entity written.
    std::vector<std::string> components;
    bool Empty() const { return entities.empty() && components.empty(); }
};

nlohmann::ordered_json DumpEntity(const Entity& e);
// Extra top-level sections a layer above the engine adds to every dump (the game's registries).
using DumpSection = std::function<nlohmann::ordered_json()>;
void AddDumpSection(const std::string& name, DumpSection section);

// `frame` is the number of frames run so far; `prefs` an object of preference values.
// With a filter, paths that name no entity are reported on the error log and written nowhere.
nlohmann::ordered_json DumpWorld(World& world, long frame, const nlohmann::ordered_json& prefs,
                                 const DumpFilter& filter = {});

}  // namespace engine
