#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"

namespace engine {

namespace {

struct IdHash {
    size_t operator()(const ObjectId& id) const { return (size_t(id.index) << 32) ^ id.generation; }
};
using RemapTable = std::unordered_map<ObjectId, Object*, IdHash>;

class Collector : public FieldVisitor {
public:
    std::vector<Field> fields;
    void Visit(const Field& f) override { fields.push_back(f); }
};

void CopyValue(const FieldType& type, const void* src, void* dst, const RemapTable& remap) {
    switch (type.kind) {
        case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
        case FieldKind::Int: *static_cast<int*>(dst) = *static_cast<const int*>(src); break;
        case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
        case FieldKind::String: *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src); break;
        case FieldKind::Vec2: *static_cast<vec2*>(dst) = *static_cast<const vec2*>(src); break;
        case FieldKind::Vec3: *static_cast<vec3*>(dst) = *static_cast<const vec3*>(src); break;
        case FieldKind::Vec4: *static_cast<vec4*>(dst) = *static_cast<const vec4*>(src); break;
        case FieldKind::Quat: *static_cast<quat*>(dst) = *static_cast<const quat*>(src); break;
        case FieldKind::Color: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
        case FieldKind::LayerMask: *static_cast<LayerMask*>(dst) = *static_cast<const LayerMask*>(src); break;
        case FieldKind::Curve:
            *static_cast<AnimationCurve*>(dst) = *static_cast<const AnimationCurve*>(src);
            break;
        case FieldKind::Enum: type.setEnum(dst, type.getEnum(src)); break;
        case FieldKind::EntityRef:
        case FieldKind::ComponentRef: {
            const ObjectId id = type.getRef(src);
            auto it = remap.find(id);
            type.setRef(dst, it != remap.end() ? it->second : ObjectTable::Find(id));
            break;
        }
        case FieldKind::Asset: {
            void* s = const_cast<void*>(src);
            type.setAsset(dst, *type.assetPath(s), type.getAsset(src));
            break;
        }
        case FieldKind::List: {
            void* s = const_cast<void*>(src);
            const size_t n = type.size(src);
            type.resize(dst, n);
            for (size_t i = 0; i < n; ++i) CopyValue(*type.element, type.at(s, i), type.at(dst, i), remap);
            break;
        }
    }
}

struct Pending {
    const Component* source;
    Component* copy;
};

std::unique_ptr<Entity> CloneShape(const Entity& src, RemapTable& remap, std::vector<Pending>& comps) {
    auto e = std::make_unique<Entity>(src.Name());
    e->SetTag(src.Tag());
    e->SetLayer(src.Layer());
    e->SetActive(src.ActiveSelf());
    e->transform.SetLocalPosition(src.transform.LocalPosition());
    e->transform.SetLocalRotation(src.transform.LocalRotation());
    e->transform.SetLocalScale(src.transform.LocalScale());
    remap[src.Id()] = e.get();
    for (const auto& c : src.Components()) {
        if (c->PendingDestroy()) continue;
        std::unique_ptr<Component> copy = ComponentRegistry::Create(c->TypeName());
        if (!copy) {
            Log::Error("copy of " + src.Path() + ": component type " + std::string(c->TypeName()) +
                       " is not registered and is left out");
            continue;
        }
        copy->SetEnabled(c->Enabled());
        Component* raw = e->AddComponent(std::move(copy));
        remap[c->Id()] = raw;
        comps.push_back({c.get(), raw});
    }
    for (const auto& child : src.Children()) {
        if (child->PendingDestroy()) continue;
        e->AdoptChild(CloneShape(*child, remap, comps));
    }
    return e;
}

}  // namespace

std::vector<std::unique_ptr<Entity>> CloneForest(const std::vector<const Entity*>& roots) {
    RemapTable remap;
    std::vector<Pending> comps;
    std::vector<std::unique_ptr<Entity>> out;
    for (const Entity* r : roots) out.push_back(CloneShape(*r, remap, comps));
    // Fields are copied once every copy exists, so references can point anywhere in the forest.
    // The two field lists keep their storage from one component to the next.
    Collector src, dst;
    for (const Pending& p : comps) {
        src.fields.clear();
        dst.fields.clear();
        const_cast<Component*>(p.source)->Fields(src);
        p.copy->Fields(dst);
        for (size_t i = 0; i < src.fields.size() && i < dst.fields.size(); ++i)
            CopyValue(*src.fields[i].type, src.fields[i].ptr, dst.fields[i].ptr, remap);
    }
    return out;
}

std::vector<Field> ListFields(Component& component) {
    Collector c;
    component.Fields(c);
    return std::move(c.fields);
}

const Field* FindField(const std::vector<Field>& fields, std::string_view name) {
    for (const Field& f : fields)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace engine
