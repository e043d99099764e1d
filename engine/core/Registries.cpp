/*
 * Keeps two process-wide tables: component factories looked up by name, and system factories
 * listed in run order. Register calls fill them; Create and Find then serve components, and
 * Entries hands out the sorted systems. Neither table is locked.
 */
#include <algorithm>
#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace engine {

namespace {
// Created on first call, so registration from static initialisers works in whatever order they
// run. std::less<> allows lookup by string_view without building a string.
std::map<std::string, ComponentRegistry::Registration, std::less<>>& Components() {
    static std::map<std::string, ComponentRegistry::Registration, std::less<>> m;
    return m;
}
std::vector<SystemRegistry::Entry>& Systems() {
    static std::vector<SystemRegistry::Entry> v;
    return v;
}
}  // namespace

void ComponentRegistry::Register(std::string_view name, Factory factory, size_t objectSize) {
    // Registering a name again replaces its entry in place, so a pointer from Find then shows the
    // new registration.
    Components()[std::string(name)] = {std::move(factory), objectSize};
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Components().find(name);
    return it == Components().end() ? nullptr : it->second.make();
}

const ComponentRegistry::Registration* ComponentRegistry::Find(std::string_view name) {
    // Map nodes never move and are never erased: the pointer outlives every caller.
    auto it = Components().find(name);
    return it == Components().end() ? nullptr : &it->second;
}

bool ComponentRegistry::Has(std::string_view name) { return Components().contains(name); }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [k, v] : Components()) names.push_back(k);
    return names;
}

void SystemRegistry::Register(std::string name, int order, Factory factory) {
    Systems().push_back({std::move(name), order, std::move(factory)});
}

std::vector<SystemRegistry::Entry> SystemRegistry::Entries() {
    // Sorts a copy. Ties in order go by name, so 10 "b", 10 "a", 5 "z" come out as z, a, b
    // whatever the registration order.
    auto v = Systems();
    std::stable_sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return v;
}

}  // namespace engine
