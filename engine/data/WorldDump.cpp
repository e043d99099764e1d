/*
 * Turns a live world into one ordered JSON document. Each entity becomes an object of its own
 * keys, its components, whose fields a visitor collects, and its children. Without entity paths,
 * every root of the active scene and the persistent scene is written recursively. With them, a
 * pruned walk writes the subtrees named and the ancestors leading there, trying the active scene
 * first and the persistent one for what is left. Sections registered beforehand through a shared
 * list are called last, on each world dump.
 */
#include "engine/data/WorldDump.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/data/FieldJson.h"

namespace engine {

using oj = nlohmann::ordered_json;

namespace {
class DumpVisitor : public FieldVisitor {
public:
    // Starts as an empty object, so a component that reports no fields is written as {} and not
    // null.
    oj fields = oj::object();
    void Visit(const Field& f) override { fields[f.name] = WriteFieldValue(*f.type, f.ptr); }
};
}  // namespace

namespace {
// Built on the first call, so a section can be added even while other files' static objects are
// being initialised.
std::vector<std::pair<std::string, DumpSection>>& Sections() {
    static std::vector<std::pair<std::string, DumpSection>> sections;
    return sections;
}
}  // namespace

void AddDumpSection(const std::string& name, DumpSection section) { Sections().emplace_back(name, std::move(section)); }

namespace {

// An entity's own keys and its components (all, or those the filter names), without children.
oj EntityKeys(const Entity& e, const DumpFilter& filter) {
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
    if (e.Deferred()) j["deferred"] = e.Deferred()->path;
    oj comps = oj::array();
    for (const auto& c : e.Components()) {
        const std::string type(c->TypeName());
        // An empty list lets every type through. A component left out leaves no trace, and the
        // array stays, possibly empty.
        if (!filter.components.empty() &&
            std::find(filter.components.begin(), filter.components.end(), type) == filter.components.end())
            continue;
        oj cj;
        cj["type"] = type;
        cj["enabled"] = c->Enabled();
        DumpVisitor v;
        c->Fields(v);
        cj["fields"] = std::move(v.fields);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}

oj WholeEntity(const Entity& e, const DumpFilter& filter) {
    oj j = EntityKeys(e, filter);
    oj children = oj::array();
    for (const auto& child : e.Children()) children.push_back(WholeEntity(*child, filter));
    j["children"] = std::move(children);
    return j;
}

// Whether `path` (relative to `e`) leads to an entity, the first of a name meant at each step.
bool HasPath(const Entity& e, const std::string& path) {
    // Without a slash, substr(0, npos) takes the whole path as the name, which is then the last
    // step.
    const size_t slash = path.find('/');
    const std::string name = path.substr(0, slash);
    // The first child of the name decides: if it lacks the rest of the path, a later sibling of
    // the same name is not tried.
    for (const auto& child : e.Children())
        if (child->Name() == name) return slash == std::string::npos || HasPath(*child, path.substr(slash + 1));
    return false;
}

// The entities of `list` that the wanted paths (relative to the list) lead to. A path's first name
// is the first entity of that name, as references mean it; `found` marks the paths that led
// somewhere, by their index in `wanted`.
template <class List>
oj WantedEntities(const List& list, const std::vector<std::pair<size_t, std::string>>& wanted,
                  const DumpFilter& filter, std::vector<bool>& found) {
    oj out = oj::array();
    // Marks paths whose first name has been met in this list, so that later entities of that name
    // are passed over, even if the path fails further down.
    std::vector<bool> taken(wanted.size(), false);
    for (const auto& ptr : list) {
        const Entity& e = *ptr;
        bool whole = false;
        std::vector<std::pair<size_t, std::string>> below;
        for (size_t k = 0; k < wanted.size(); ++k) {
            if (taken[k]) continue;
            const std::string& path = wanted[k].second;
            const size_t slash = path.find('/');
            if (path.substr(0, slash) != e.Name()) continue;
            taken[k] = true;
            if (slash == std::string::npos) {
                whole = true;
                found[wanted[k].first] = true;
            } else {
                // The original index travels with the shortened path: "Canvas/BeginPanel" at index
                // 1 goes down as (1, "BeginPanel"), and `found` still refers to the caller's list.
                below.emplace_back(wanted[k].first, path.substr(slash + 1));
            }
        }
        // An entity wanted both whole and through a longer path is written once, whole.
        if (whole) {
            // Paths inside a subtree written whole are there when they lead somewhere.
            for (const auto& [index, rest] : below)
                if (HasPath(e, rest)) found[index] = true;
            out.push_back(WholeEntity(e, filter));
        } else if (!below.empty()) {
            oj j = EntityKeys(e, filter);
            // The recursion sets `found` for the deeper paths; children no path leads to are left
            // out.
            j["children"] = WantedEntities(e.Children(), below, filter, found);
            out.push_back(std::move(j));
        }
    }
    return out;
}

}  // namespace

oj DumpEntity(const Entity& e) { return WholeEntity(e, DumpFilter{}); }

oj DumpWorld(World& world, long frame, const oj& prefs, const DumpFilter& filter) {
    oj d;
    d["frame"] = frame;
    const Time& t = world.time;
    d["time"] = {{"time", RoundForDump(t.time)},
                 {"unscaledTime", RoundForDump(t.unscaledTime)},
                 {"deltaTime", RoundForDump(t.deltaTime)},
                 {"unscaledDeltaTime", RoundForDump(t.unscaledDeltaTime)},
                 {"timeScale", RoundForDump(t.timeScale)},
                 {"fixedDeltaTime", RoundForDump(t.fixedDeltaTime)}};
    oj scene;
    scene["index"] = world.ActiveScene().Index();
    scene["name"] = world.ActiveScene().Name();
    const auto& roots = world.ActiveScene().Roots();
    const auto& kept = world.PersistentScene().Roots();
    // A filter with only component names also comes here: all entities are written, with just
    // those components.
    if (filter.entities.empty()) {
        oj entities = oj::array();
        for (const auto& r : roots) entities.push_back(WholeEntity(*r, filter));
        scene["entities"] = std::move(entities);
        d["scenes"] = oj::array({std::move(scene)});
        oj persistent = oj::array();
        for (const auto& r : kept) persistent.push_back(WholeEntity(*r, filter));
        d["persistent"] = std::move(persistent);
    } else {
        std::vector<std::pair<size_t, std::string>> wanted;
        for (size_t k = 0; k < filter.entities.size(); ++k) wanted.emplace_back(k, filter.entities[k]);
        std::vector<bool> found(wanted.size(), false);
        scene["entities"] = WantedEntities(roots, wanted, filter, found);
        d["scenes"] = oj::array({std::move(scene)});
        // A path the scene does not hold may name a persistent entity.
        std::vector<std::pair<size_t, std::string>> rest;
        // Keeps the original indices, so the second pass marks the same `found` entries although
        // `rest` is shorter.
        for (const auto& w : wanted)
            if (!found[w.first]) rest.push_back(w);
        d["persistent"] = WantedEntities(kept, rest, filter, found);
        for (size_t k = 0; k < found.size(); ++k)
            if (!found[k]) Log::Error("dump: no entity at " + filter.entities[k]);
    }
    d["prefs"] = prefs;
    // Sections follow in the order they were added; one named like an earlier key replaces that
    // key's value.
    for (const auto& [name, section] : Sections()) d[name] = section();
    if (!filter.Empty()) d["filter"] = {{"entities", filter.entities}, {"components", filter.components}};
    return d;
}

}  // namespace engine
