/*
 * Collects the state of a world into one JSON document: time, the active scene, the persistent
 * scene, the preferences and then the added sections. DumpWorld calls DumpEntity for each root,
 * which recurses through the children and sends a DumpVisitor over each component's fields. The
 * ordered JSON type keeps keys in the order they are assigned, so moving an assignment changes the
 * layout of the dump.
 */
#include "engine/data/WorldDump.h"

#include "engine/core/World.h"
#include "engine/data/FieldJson.h"

namespace engine {

using oj = nlohmann::ordered_json;

namespace {
class DumpVisitor : public FieldVisitor {
public:
    // Starts as an object so that a component without fields gives {} and not null.
    oj fields = oj::object();
    void Visit(const Field& f) override { fields[f.name] = WriteFieldValue(*f.type, f.ptr); }
};
}  // namespace

namespace {
// Created on first use, so a section can be added even from another source file's static
// initialiser.
std::vector<std::pair<std::string, DumpSection>>& Sections() {
    static std::vector<std::pair<std::string, DumpSection>> sections;
    return sections;
}
}  // namespace

void AddDumpSection(const std::string& name, DumpSection section) { Sections().emplace_back(name, std::move(section)); }

// Inactive entities and disabled components are written too. "active" is the entity's own flag,
// whatever its parents say. Scale is the local value, while position and rotation do not come from
// the local ones that the template loader sets.
oj DumpEntity(const Entity& e) {
    oj j;
    j["name"] = e.Name();
    j["active"] = e.ActiveSelf();
    j["layer"] = e.Layer();
    j["tag"] = e.Tag();
    const vec3 p = e.transform.Position();
    const vec3 r = e.transform.EulerAngles();
    const vec3 s = e.transform.LocalScale();
    j["position"] = DumpVec(&p[0], 3);
    j["rotation"] = DumpVec(&r[0], 3);
    j["scale"] = DumpVec(&s[0], 3);
    oj comps = oj::array();
    for (const auto& c : e.Components()) {
        oj cj;
        cj["type"] = std::string(c->TypeName());
        cj["enabled"] = c->Enabled();
        DumpVisitor v;
        c->Fields(v);
        cj["fields"] = std::move(v.fields);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    oj children = oj::array();
    for (const auto& child : e.Children()) children.push_back(DumpEntity(*child));
    j["children"] = std::move(children);
    return j;
}

oj DumpWorld(World& world, long frame, const oj& prefs) {
    oj d;
    d["frame"] = frame;
    const Time& t = world.time;
    // A braced list of pairs that each begin with a text becomes a JSON object.
    d["time"] = {{"time", RoundForDump(t.time)},
                 {"unscaledTime", RoundForDump(t.unscaledTime)},
                 {"deltaTime", RoundForDump(t.deltaTime)},
                 {"unscaledDeltaTime", RoundForDump(t.unscaledDeltaTime)},
                 {"timeScale", RoundForDump(t.timeScale)},
                 {"fixedDeltaTime", RoundForDump(t.fixedDeltaTime)}};
    oj scene;
    scene["index"] = world.ActiveScene().Index();
    scene["name"] = world.ActiveScene().Name();
    oj entities = oj::array();
    for (const auto& r : world.ActiveScene().Roots()) entities.push_back(DumpEntity(*r));
    scene["entities"] = std::move(entities);
    // A list with a single entry, the active scene.
    d["scenes"] = oj::array({std::move(scene)});
    oj persistent = oj::array();
    for (const auto& r : world.PersistentScene().Roots()) persistent.push_back(DumpEntity(*r));
    d["persistent"] = std::move(persistent);
    d["prefs"] = prefs;
    // Each section is computed anew for every dump, in the order added. Assignment by name means a
    // section called "prefs" would replace the one above.
    for (const auto& [name, section] : Sections()) d[name] = section();
    return d;
}

}  // namespace engine
