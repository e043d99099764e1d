/*
 * Builds entity trees from template JSON. A load parses the text and hands it to a Builder, which
 * walks the document recursively, creating entities, filling component fields and cloning included
 * templates. References are queued on the way and resolved in one pass at the end, when their
 * targets exist. A structural mistake gives up the whole template, while a bad field is logged and
 * the walk goes on. A list of paths per thread, held up to date by LoadingGuard, stops templates
 * that include each other from recursing without end.
 */
#include "engine/data/TemplateLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/data/FieldJson.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Templates being built on this thread, innermost last: an include of one of them is a cycle.
thread_local std::vector<std::string> tLoading;

// A reference whose path is known but whose target may not be built yet. `type` and `ptr` are
// borrowed: the field, or the list element, has to stay at its address until ResolveRefs has run.
struct PendingRef {
    FieldType const* type;
    void* ptr;
    std::string path;
    std::string where;  // "entity path, Component.field" for error lines
};

// Serves one document, since the queued references and the root mode belong to it. An included
// file goes through Template::Load and gets a Builder of its own, so its references are already
// resolved when its tree is cloned.
class Builder {
public:
    Builder(std::string origin) : origin_(std::move(origin)) {}

    std::shared_ptr<Template> Build(const json& doc, const std::string& path) {
        auto tpl = std::make_shared<Template>();
        tpl->path = path;
        if (!doc.is_object()) return Fail("", "the document must be an object");
        // The presence of "entities" alone decides between a scene and a single tree. A scene with
        // an empty list is still a template, but one whose Root() is null, so it cannot be
        // included.
        if (doc.contains("entities")) {
            // A scene: several roots; references start with a root's name.
            multiRoot_ = true;
            if (doc.contains("name") && !doc["name"].is_string()) return Fail("", "\"name\" must be a text");
            tpl->name = doc.contains("name") ? doc["name"].get<std::string>() : path;
            if (!doc["entities"].is_array()) return Fail("", "\"entities\" must be a list");
            for (const auto& e : doc["entities"]) {
                auto root = BuildEntity(e, "");
                // The error has been logged where it was found; here the null is only passed up.
                if (!root) return nullptr;
                tpl->roots.push_back(std::move(root));
            }
        } else {
            auto root = BuildEntity(doc, "");
            if (!root) return nullptr;
            tpl->name = root->Name();
            tpl->roots.push_back(std::move(root));
        }
        // Has to follow the last root, because a reference may point to an entity that comes later
        // in the document.
        ResolveRefs(*tpl);
        return tpl;
    }

private:
    // Returns null so a caller can write `return Fail(...)`. Callers with another result type use
    // the comma operator: `return Fail(...), false` logs, drops the pointer and returns false.
    std::shared_ptr<Template> Fail(const std::string& entityPath, const std::string& what) {
        Log::Error(origin_ + (entityPath.empty() ? "" : ": " + entityPath) + ": " + what);
        failed_ = true;
        return nullptr;
    }
    void FieldError(const std::string& where, const std::string& what) {
        // A bad field keeps its default; the rest of the document still loads.
        Log::Error(origin_ + ": " + where + ": " + what + " (the field keeps its default)");
    }

    // A root has no parent path and so gets no leading slash: "" and "Door" give "Door", "Hall"
    // and "Door" give "Hall/Door".
    static std::string Join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    // Applies only the keys that are present. An included entity therefore keeps its own tag,
    // layer or position wherever the including document is silent.
    bool ApplyPlacement(Entity& e, const json& j, const std::string& path) {
        if (j.contains("name")) {
            if (!j["name"].is_string()) return Fail(path, "\"name\" must be a text"), false;
            e.SetName(j["name"].get<std::string>());
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) return Fail(path, "\"tag\" must be a text"), false;
            e.SetTag(j["tag"].get<std::string>());
        }
        if (j.contains("layer")) {
            const json& l = j["layer"];
            long long number = -1;
            // A wrong kind of value or an integer out of range ends up as -1, so the one test
            // below covers them together with unknown names.
            const int layer = l.is_number_integer() ? (JsonInt(l, 0, 31, number) ? static_cast<int>(number) : -1)
                              : l.is_string()       ? ProjectSettings::Get().LayerFromName(l.get<std::string>())
                                                    : -1;
            if (layer < 0 || layer > 31)
                return Fail(path, "\"layer\": unknown layer " + l.dump() + " (a layer name or 0 to 31)"), false;
            e.SetLayer(layer);
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) return Fail(path, "\"active\" must be true or false"), false;
            e.SetActive(j["active"].get<bool>());
        }
        // Shared by position and scale. A successful read sets all three components, and a failed
        // one returns before `v` is used.
        vec3 v;
        if (j.contains("position")) {
            if (!ReadFieldValue(FieldTypeOf<vec3>(), &v, j["position"]).empty())
                return Fail(path, "\"position\" must be [x, y, z], finite numbers"), false;
            e.transform.SetLocalPosition(v);
        }
        if (j.contains("rotation")) {
            quat q;
            if (!ReadFieldValue(FieldTypeOf<quat>(), &q, j["rotation"]).empty())
                return Fail(path, "\"rotation\" must be Euler degrees [x, y, z] or [x, y, z, w], finite numbers"), false;
            e.transform.SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            if (!ReadFieldValue(FieldTypeOf<vec3>(), &v, j["scale"]).empty())
                return Fail(path, "\"scale\" must be [x, y, z], finite numbers"), false;
            e.transform.SetLocalScale(v);
        }
        return true;
    }

    // Used for a component's own "fields" and for overrides alike. Returns nothing, because no
    // mistake in here stops the load.
    void ReadFields(Component& c, const json& fields, const std::string& entityPath) {
        const std::string type(c.TypeName());
        if (!fields.is_object()) {
            FieldError(entityPath + ", " + type, "\"fields\" must be an object");
            return;
        }
        // The entries hold pointers into `c`, so the component must already be where it will stay.
        const std::vector<Field> list = ListFields(c);
        for (const auto& [name, value] : fields.items()) {
            const std::string where = entityPath + ", " + type + "." + name;
            const Field* f = FindField(list, name);
            if (!f) {
                FieldError(where, "no such field");
                continue;
            }
            // References are queued first. ReadFieldValue then only checks their JSON type, and
            // gives a list the length it already has.
            CollectRefs(*f->type, f->ptr, value, where);
            const std::string err = ReadFieldValue(*f->type, f->ptr, value);
            if (!err.empty()) FieldError(where, err);
        }
    }

    void CollectRefs(const FieldType& type, void* ptr, const json& value, const std::string& where) {
        if (type.kind == FieldKind::EntityRef || type.kind == FieldKind::ComponentRef) {
            // A path is queued; null or an empty text clears the field at once. That matters in
            // overrides, where the field may already point into the included tree. Other types are
            // left for ReadFieldValue to report.
            if (value.is_string() && !value.get<std::string>().empty())
                refs_.push_back({&type, ptr, value.get<std::string>(), where});
            else if (value.is_null() || value.is_string())
                type.setRef(ptr, nullptr);
        } else if (type.kind == FieldKind::List && value.is_array()) {
            // Resized here so element addresses stay put until references are resolved.
            type.resize(ptr, value.size());
            for (size_t i = 0; i < value.size(); ++i)
                CollectRefs(*type.element, type.at(ptr, i), value[i], where + "[" + std::to_string(i) + "]");
        }
    }

    // Components are appended in document order. On an included entity they join the ones it was
    // copied with; nothing here checks for a second one of the same type.
    bool AddComponents(Entity& e, const json& comps, const std::string& path) {
        if (!comps.is_array()) return Fail(path, "\"components\" must be a list"), false;
        for (const auto& cj : comps) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                return Fail(path, "each component needs a \"type\""), false;
            const std::string type = cj["type"].get<std::string>();
            std::unique_ptr<Component> c = ComponentRegistry::Create(type);
            if (!c) return Fail(path, "unknown component type \"" + type + "\""), false;
            if (cj.contains("enabled")) {
                if (!cj["enabled"].is_boolean()) return Fail(path, type + ": \"enabled\" must be true or false"), false;
                c->SetEnabled(cj["enabled"].get<bool>());
            }
            // Ownership passes to the entity here, after the enabled flag is set and before the
            // fields are read. The returned pointer is used from now on because `c` is empty.
            Component* raw = e.AddComponent(std::move(c));
            if (cj.contains("fields")) ReadFields(*raw, cj["fields"], path);
        }
        return true;
    }

    // The order matters: first the base (a new entity or an included copy), then placement,
    // components and children, and overrides last, so that they can reach children and components
    // added by this same object.
    std::unique_ptr<Entity> BuildEntity(const json& j, const std::string& parentPath) {
        if (!j.is_object()) return Fail(parentPath, "an entity must be an object"), nullptr;
        std::unique_ptr<Entity> e;
        if (j.contains("include")) {
            e = Include(j, parentPath);
            if (!e) return nullptr;
        } else {
            e = std::make_unique<Entity>("Entity");  // the name, checked, comes with the placement
        }
        // Works out the final name before ApplyPlacement has set it, so errors show the name from
        // the document. A "name" that is not a text falls back to the entity's current one and is
        // refused just below.
        const std::string path = Join(parentPath, j.contains("name") && j["name"].is_string()
                                                      ? j["name"].get<std::string>()
                                                      : e->Name());
        if (!ApplyPlacement(*e, j, path)) return nullptr;
        if (j.contains("components") && !AddComponents(*e, j["components"], path)) return nullptr;
        if (j.contains("children")) {
            if (!j["children"].is_array()) return Fail(path, "\"children\" must be a list"), nullptr;
            for (const auto& cj : j["children"]) {
                auto child = BuildEntity(cj, path);
                if (!child) return nullptr;
                // Only the owning pointer moves, not the child itself, so field addresses queued
                // while building it stay valid.
                e->AdoptChild(std::move(child));
            }
        }
        if (j.contains("overrides") && !ApplyOverrides(*e, j["overrides"], path)) return nullptr;
        return e;
    }

    std::unique_ptr<Entity> Include(const json& j, const std::string& parentPath) {
        if (!j["include"].is_string()) return Fail(parentPath, "\"include\" must be a resource path"), nullptr;
        const std::string inc = j["include"].get<std::string>();
        if (std::string problem = Resources::PathProblem(inc); !problem.empty())
            return Fail(parentPath, "include \"" + inc + "\" refused: " + problem), nullptr;
        // Must come before the load, which would otherwise recurse. If A includes B and B includes
        // A, the list holds A and B while B is built, and the second A is found in it.
        if (std::find(tLoading.begin(), tLoading.end(), inc) != tLoading.end())
            return Fail(parentPath, "include cycle through \"" + inc + "\""), nullptr;
        std::shared_ptr<Template> t = Template::Load(inc);
        // Only the first root of the included template is used.
        if (!t || !t->Root()) return Fail(parentPath, "included template \"" + inc + "\" cannot be loaded"), nullptr;
        if (j.contains("deferred")) {
            if (!j["deferred"].is_boolean()) return Fail(parentPath, "\"deferred\" must be true or false"), nullptr;
            if (j["deferred"].get<bool>()) {
                // Nothing of the file may reach inside: what it holds is made only when shown.
                for (const char* key : {"overrides", "components", "children"})
                    if (j.contains(key))
                        return Fail(parentPath, std::string("a deferred include of \"") + inc + "\" takes no \"" + key + "\""),
                               nullptr;
                const Entity& root = *t->Root();
                // The including object has the last word on "active"; without it the root's own
                // flag counts. Comparing as JSON also refuses values that are no boolean, such as
                // the text "false".
                const json active = j.contains("active") ? j["active"] : json(root.ActiveSelf());
                if (active != false)
                    return Fail(parentPath, "a deferred include of \"" + inc + "\" must be inactive (\"active\": false): "
                                "it is built when first shown"),
                           nullptr;
                auto shell = std::make_unique<Entity>(root.Name());
                shell->SetTag(root.Tag());
                shell->SetLayer(root.Layer());
                shell->SetActive(root.ActiveSelf());
                shell->transform.SetLocalPosition(root.transform.LocalPosition());
                shell->transform.SetLocalRotation(root.transform.LocalRotation());
                shell->transform.SetLocalScale(root.transform.LocalScale());
                // Comes last: `root` refers into the template that `t` holds, and `t` is empty
                // afterwards.
                shell->SetDeferred(std::move(t));
                return shell;
            }
        }
        // The loaded template may be shared through the cache, so it must stay unchanged; names,
        // fields and children are applied to a copy.
        auto copies = CloneForest({t->Root()});
        return std::move(copies.front());
    }

    // "overrides": {"Type": {fields}, "Child/Path:Type": {fields}} change fields of the included
    // tree's components (the first component of that type on that entity).
    bool ApplyOverrides(Entity& e, const json& o, const std::string& path) {
        if (!o.is_object()) return Fail(path, "\"overrides\" must be an object"), false;
        for (const auto& [key, fields] : o.items()) {
            // Splits at the last colon: "Arm/Hand:Light" is the Light on the entity Arm/Hand, and
            // "Light" alone is the one on `e` itself. A colon in an entity name therefore does no
            // harm as long as the type is written out.
            const size_t colon = key.rfind(':');
            const std::string target = colon == std::string::npos ? "" : key.substr(0, colon);
            const std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
            Entity* te = target.empty() ? &e : e.Find(target);
            // A target that does not exist fails the whole template, unlike an unknown field in an
            // override that was found.
            if (!te) return Fail(path, "override \"" + key + "\": no entity \"" + target + "\""), false;
            Component* found = nullptr;
            for (const auto& c : te->Components())
                if (c->TypeName() == type) {
                    found = c.get();
                    break;
                }
            if (!found) return Fail(path, "override \"" + key + "\": no " + type + " component"), false;
            // References in an override are queued with this document's own, so their paths start
            // at the including document's root, not at the included one.
            ReadFields(*found, fields, Join(path, target));
        }
        return true;
    }

    void ResolveRefs(Template& tpl) {
        for (const PendingRef& r : refs_) {
            Entity* target = nullptr;
            if (multiRoot_) {
                // "Canvas/Panel/Button" is split into the root Canvas and Panel/Button below it.
                // Without a slash the whole text is the root's name.
                const size_t slash = r.path.find('/');
                const std::string head = r.path.substr(0, slash);
                for (const auto& root : tpl.roots)
                    if (root->Name() == head) {
                        target = slash == std::string::npos ? root.get() : root->Find(r.path.substr(slash + 1));
                        // Roots may share a name, so the search moves on when the path does not
                        // exist below this one.
                        if (target) break;
                    }
            } else {
                // In a single tree, paths start below the root and leave out its name; "." is the
                // root itself.
                target = r.path == "." ? tpl.Root() : tpl.Root()->Find(r.path);
            }
            if (!target) {
                FieldError(r.where, "no entity at \"" + r.path + "\"");
                continue;
            }
            if (r.type->kind == FieldKind::EntityRef) {
                r.type->setRef(r.ptr, target);
                continue;
            }
            Component* comp = nullptr;
            // The first component the field's type accepts is taken, so with several candidates
            // their order on the entity decides.
            for (const auto& c : target->Components())
                if (r.type->accepts(c.get())) {
                    comp = c.get();
                    break;
                }
            if (!comp)
                FieldError(r.where, "\"" + r.path + "\" has no " + r.type->typeName);
            else
                r.type->setRef(r.ptr, comp);
        }
    }

    std::string origin_;
    bool failed_ = false;
    bool multiRoot_ = false;
    std::vector<PendingRef> refs_;
};

// Removes the path on every way out of the scope, early return and exception included. A leftover
// entry would make later includes of that template look like a cycle.
struct LoadingGuard {
    explicit LoadingGuard(const std::string& p) { tLoading.push_back(p); }
    ~LoadingGuard() { tLoading.pop_back(); }
};

// Every field is checked for its type before it is read; this is the net under that, so a case
// the checks miss is still bad data in one error line, never an abort.
std::shared_ptr<Template> BuildChecked(const json& doc, const std::string& origin, const std::string& path) {
    try {
        Builder b(origin);
        return b.Build(doc, path);
    } catch (const json::exception& e) {
        // Only exceptions of the JSON library are turned into an error line; others pass through.
        Log::Error(origin + ": bad data: " + e.what());
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<Template> TemplateLoader::FromJson(const std::string& text, const std::string& origin) {
    json doc;
    if (std::string err; !ParseJson(text, doc, err)) {
        Log::Error(origin + ": " + err);
        return nullptr;
    }
    // `origin` serves both as the prefix of error lines and as the template's path.
    return BuildChecked(doc, origin, origin);
}

std::shared_ptr<Template> TemplateLoader::LoadFile(const std::string& resourcePath) {
    const std::string file = Resources::FilePath(resourcePath, ".json");
    std::string text;
    if (std::string err = Resources::ReadFile(resourcePath, ".json", kDocumentFile, text); !err.empty()) {
        Log::Error(err + "; template \"" + resourcePath + "\" not loaded");
        return nullptr;
    }
    json doc;
    if (std::string err; !ParseJson(text, doc, err)) {
        Log::Error(file + ": " + err);
        return nullptr;
    }
    // Has to live through the whole build, because the includes are loaded inside BuildChecked.
    LoadingGuard guard(resourcePath);
    return BuildChecked(doc, file, resourcePath);
}

std::shared_ptr<Template> Template::Load(const std::string& path) { return Resources::Load<Template>(path); }

namespace {
// The constant exists to run the registration during static initialisation, so RegisterLoader has
// to work before main starts. Converting to shared_ptr<void> keeps the deleter, and the Template
// is still destroyed as one.
const bool kTemplateLoader = [] {
    Resources::RegisterLoader(AssetTraits<Template>::kKind,
                              [](const std::string& path) -> std::shared_ptr<void> { return TemplateLoader::LoadFile(path); });
    return true;
}();
}  // namespace

}  // namespace engine
