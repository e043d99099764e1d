#include <cassert>
#include <cstdint>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"

namespace engine {

namespace {

// Source object -> its copy, for the references inside the copied trees. Open addressing over one
// array that doubles as it fills: a level's copy holds thousands of objects, and a hash node for
// each was a tenth of the copy's cost. The array is kept from one copy to the next and emptied by
// a new stamp, so a small copy after a large one pays nothing for the large one's room.
class RemapTable {
public:
    void Clear() {
        count_ = 0;
        if (++stamp_ == 0) {  // the stamp wrapped: old slots could read as used
            for (Slot& s : slots_) s.stamp = 0;
            stamp_ = 1;
        }
    }
    void Add(ObjectId id, Object* copy) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        if (Place(id, copy)) ++count_;
    }
    // The copy of the object behind `id`, or nullptr when it is not in the copied trees.
    Object* Find(ObjectId id) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = Home(id);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.stamp != stamp_) return nullptr;
            if (s.id == id) return s.copy;
        }
    }

private:
    struct Slot {
        ObjectId id;
        Object* copy = nullptr;
        uint32_t stamp = 0;  // the slot is used in this copy when it equals the table's stamp
    };
    size_t Home(ObjectId id) const { return (size_t(id.index) * 2654435761u) & mask_; }
    // False when `id` was there already: its copy is replaced (the last copy of an object wins).
    bool Place(ObjectId id, Object* copy) {
        size_t i = Home(id);
        while (slots_[i].stamp == stamp_ && !(slots_[i].id == id)) i = (i + 1) & mask_;
        const bool added = slots_[i].stamp != stamp_;
        slots_[i] = {id, copy, stamp_};
        return added;
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.stamp == stamp_) Place(s.id, s.copy);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
    uint32_t stamp_ = 1;
};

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
            if (!id) {
                type.setRef(dst, nullptr);
                break;
            }
            Object* inside = remap.Find(id);
            type.setRef(dst, inside ? inside : ObjectTable::Find(id));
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

// What copying one class of component takes, worked out on its first copy: the factory of its
// registered name, and where its fields lie. Fields() lists the same members of every object of a
// class, so the offsets of fields inside the object hold for all of them, and later copies pair
// the fields without listing them (listing both sides was a quarter of a level's copy).
struct CopyPlan {
    const ComponentRegistry::Registration* registration = nullptr;
    const std::type_info* made = nullptr;  // the class the factory made when `fields` was taken
    bool fixedLayout = false;              // false: the fields are listed afresh on every copy
    struct Slot {
        const FieldType* type;
        std::ptrdiff_t offset;  // from the start of the whole object
    };
    std::vector<Slot> fields;
};

CopyPlan& PlanFor(const Component& c) {
    // Keyed by the source's class: every class has one type_info, read straight from the object.
    static std::unordered_map<const std::type_info*, CopyPlan> plans;
    auto [it, added] = plans.try_emplace(&typeid(c));
    // A name not registered yet may be registered later (a test's own component, say).
    if (!it->second.registration) it->second.registration = ComponentRegistry::Find(c.TypeName());
    return it->second;
}

// The start of the whole object, which may lie before its Component part.
const char* Start(const Component& c) { return static_cast<const char*>(dynamic_cast<const void*>(&c)); }
char* Start(Component& c) { return static_cast<char*>(dynamic_cast<void*>(&c)); }

std::ptrdiff_t OffsetIn(const Component& object, const void* field) {
    return static_cast<const char*>(field) - Start(object);
}

void ListBoth(const Component& source, Component& copy, Collector& src, Collector& dst) {
    src.fields.clear();
    dst.fields.clear();
    const_cast<Component&>(source).Fields(src);
    copy.Fields(dst);
}

// Takes the layout from a pair of objects. It is kept only when both are of the class the factory
// makes and every field lies inside the object, at the same offset in both. A class with a field
// kept outside the object (behind a pointer) or of unknown size lists both sides on every copy.
void Learn(CopyPlan& plan, const Component& source, Component& copy, Collector& src, Collector& dst) {
    ListBoth(source, copy, src, dst);
    plan.made = &typeid(copy);
    plan.fields.clear();
    const auto size = static_cast<std::ptrdiff_t>(plan.registration->objectSize);
    plan.fixedLayout = size > 0 && typeid(source) == typeid(copy) && src.fields.size() == dst.fields.size();
    for (size_t i = 0; plan.fixedLayout && i < src.fields.size(); ++i) {
        const std::ptrdiff_t offset = OffsetIn(source, src.fields[i].ptr);
        plan.fixedLayout = src.fields[i].type == dst.fields[i].type && offset >= 0 && offset < size &&
                           offset == OffsetIn(copy, dst.fields[i].ptr);
        plan.fields.push_back({src.fields[i].type, offset});
    }
    if (!plan.fixedLayout) plan.fields.clear();
}

struct Pending {
    const Component* source;
    Component* copy;
    CopyPlan* plan;
};

void CopyFields(const Pending& p, Collector& src, Collector& dst, const RemapTable& remap) {
    CopyPlan& plan = *p.plan;
    if (plan.made != &typeid(*p.copy)) Learn(plan, *p.source, *p.copy, src, dst);
    if (plan.fixedLayout) {
#ifndef NDEBUG
        // Checked in debug builds: a Fields() that lists other members for other objects breaks
        // the plan.
        ListBoth(*p.source, *p.copy, src, dst);
        assert(src.fields.size() == plan.fields.size() && "a class lists different fields for different objects");
        for (size_t i = 0; i < src.fields.size(); ++i)
            assert(src.fields[i].type == plan.fields[i].type &&
                   OffsetIn(*p.source, src.fields[i].ptr) == plan.fields[i].offset &&
                   OffsetIn(*p.copy, dst.fields[i].ptr) == plan.fields[i].offset &&
                   "a class lists different fields for different objects");
#endif
        const char* from = Start(*p.source);
        char* to = Start(*p.copy);
        for (const CopyPlan::Slot& f : plan.fields) CopyValue(*f.type, from + f.offset, to + f.offset, remap);
        return;
    }
    ListBoth(*p.source, *p.copy, src, dst);
    for (size_t i = 0; i < src.fields.size() && i < dst.fields.size(); ++i)
        CopyValue(*src.fields[i].type, src.fields[i].ptr, dst.fields[i].ptr, remap);
}

std::unique_ptr<Entity> CloneShape(const Entity& src, RemapTable& remap, std::vector<Pending>& comps);

// `src`'s components made on `e` and its children under it; fields are copied later.
void CloneContents(const Entity& src, Entity& e, RemapTable& remap, std::vector<Pending>& comps) {
    e.Reserve(e.Components().size() + src.Components().size(), e.Children().size() + src.Children().size());
    for (const auto& c : src.Components()) {
        if (c->PendingDestroy()) continue;
        CopyPlan& plan = PlanFor(*c);
        std::unique_ptr<Component> copy = plan.registration ? plan.registration->make() : nullptr;
        if (!copy) {
            Log::Error("copy of " + src.Path() + ": component type " + std::string(c->TypeName()) +
                       " is not registered and is left out");
            continue;
        }
        copy->SetEnabled(c->Enabled());
        Component* raw = e.AddComponent(std::move(copy));
        remap.Add(c->Id(), raw);
        comps.push_back({c.get(), raw, &plan});
    }
    for (const auto& child : src.Children()) {
        if (child->PendingDestroy()) continue;
        e.AdoptChild(CloneShape(*child, remap, comps));
    }
}

std::unique_ptr<Entity> CloneShape(const Entity& src, RemapTable& remap, std::vector<Pending>& comps) {
    auto e = std::make_unique<Entity>(src.Name());
    e->SetTag(src.Tag());
    e->SetLayer(src.Layer());
    e->SetActive(src.ActiveSelf());
    e->transform.SetLocalPosition(src.transform.LocalPosition());
    e->transform.SetLocalRotation(src.transform.LocalRotation());
    e->transform.SetLocalScale(src.transform.LocalScale());
    e->SetDeferred(src.Deferred());
    remap.Add(src.Id(), e.get());
    CloneContents(src, *e, remap, comps);
    return e;
}

// What one copy works with. It is kept for the next copy on this thread: a level's copy needs
// tens of kilobytes of it, and allocating blocks that size made the allocator sort all the small
// blocks freed before, on every copy.
struct Scratch {
    RemapTable remap;
    std::vector<Pending> comps;
    Collector src, dst;
    bool busy = false;
};

// Runs `make` with the scratch of this thread (or one of its own when a copy is made while another
// is being made, from a component's constructor, say), then copies the fields of what it made:
// once every copy exists, so references can point anywhere in the copied trees.
template <class Make>
void WithScratch(const Make& make) {
    thread_local Scratch kept;
    std::optional<Scratch> own;
    Scratch& s = kept.busy ? own.emplace() : kept;
    s.busy = true;
    struct Release {
        Scratch& s;
        ~Release() { s.busy = false; }
    } release{s};
    s.remap.Clear();
    s.comps.clear();
    make(s.remap, s.comps);
    for (const Pending& p : s.comps) CopyFields(p, s.src, s.dst, s.remap);
}

}  // namespace

std::vector<std::unique_ptr<Entity>> CloneForest(const std::vector<const Entity*>& roots) {
    std::vector<std::unique_ptr<Entity>> out;
    out.reserve(roots.size());
    WithScratch([&](RemapTable& remap, std::vector<Pending>& comps) {
        for (const Entity* r : roots) out.push_back(CloneShape(*r, remap, comps));
    });
    return out;
}

void CloneInto(const Entity& source, Entity& target) {
    WithScratch([&](RemapTable& remap, std::vector<Pending>& comps) {
        remap.Add(source.Id(), &target);
        CloneContents(source, target, remap, comps);
    });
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
