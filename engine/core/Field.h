/*
 * Turns a C++ member into a type-erased description that generic code can read and write through
 * void pointers. A component's Fields() hands the visitor a name and a member; the call operator
 * pairs the member's address with the descriptor of its static type and passes both to Visit().
 * FieldTypeOf() builds that descriptor once per type through MakeFieldType(), which picks the kind
 * and fills in the functions that kind needs, so readers look at the kind before calling one. A
 * list's descriptor points to that of its element, which lets readers recurse.
 */
#pragma once
// A component lists its fields once, in Fields(FieldVisitor&). That single list, under the names
// the game uses, serves loading templates, copying live entity trees (references inside the copy
// are remapped) and writing the world dump. Define Fields() where every referenced type is
// complete (in the .cpp), because the descriptors test class relationships.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Types.h"

namespace engine {

class Entity;
class Component;

enum class FieldKind {
    Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, LayerMask, Curve,
    Enum, EntityRef, ComponentRef, Asset, List
};

// Names of an enum's values, in order from 0; specialise to let templates use names.
template <class E>
struct EnumNames {
    // Without a specialisation the list is empty, so enumNames still points to a valid vector and
    // a reader has to check its size before indexing it with a value.
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> none;
        return none;
    }
};

// Function pointers outside the group of the current kind stay null. Plain kinds such as Float
// have none, because the reader casts the address to the C++ type itself. The address passed in
// must be that of an object of exactly the type the descriptor was made for; nothing here checks
// it.
struct FieldType {
    FieldKind kind;
    std::string typeName;  // shown in error lines: "float", "Ref<PlayerController>", ...
    // Enum
    const std::vector<std::string>* enumNames = nullptr;
    int (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int) = nullptr;
    // EntityRef / ComponentRef (every Ref<T> is one ObjectId)
    bool (*accepts)(const Component*) = nullptr;
    ObjectId (*getRef)(const void*) = nullptr;
    void (*setRef)(void*, Object*) = nullptr;
    // Asset
    std::string assetKind;
    // Returns the address of the path inside the asset field, not a copy, which is why it takes a
    // non-const pointer.
    std::string* (*assetPath)(void*) = nullptr;
    std::shared_ptr<void> (*getAsset)(const void*) = nullptr;  // no load is triggered
    void (*setAsset)(void*, const std::string& path, std::shared_ptr<void>) = nullptr;
    // List
    const FieldType* element = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    void* (*at)(void*, size_t) = nullptr;
};

// Owns nothing: ptr addresses the member inside the component and name is the bare pointer given
// to the visitor, so a Field must not outlive either.
struct Field {
    const char* name;
    const FieldType* type;
    void* ptr;
};

// Declared ahead of its definition because both the visitor below and the list case of
// MakeFieldType() call it.
template <class T>
const FieldType& FieldTypeOf();

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const Field& field) = 0;

    template <class T>
    void operator()(const char* name, T& value) {
        Visit(Field{name, &FieldTypeOf<T>(), &value});
    }
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class T>
FieldType MakeFieldType() {
    FieldType t{FieldKind::Bool, ""};
    if constexpr (std::is_same_v<T, bool>) {
        t = {FieldKind::Bool, "bool"};
    } else if constexpr (std::is_same_v<T, int>) {
        t = {FieldKind::Int, "int"};
    } else if constexpr (std::is_same_v<T, float>) {
        t = {FieldKind::Float, "float"};
    } else if constexpr (std::is_same_v<T, std::string>) {
        t = {FieldKind::String, "text"};
    } else if constexpr (std::is_same_v<T, vec2>) {
        t = {FieldKind::Vec2, "vec2"};
    } else if constexpr (std::is_same_v<T, vec3>) {
        t = {FieldKind::Vec3, "vec3"};
    } else if constexpr (std::is_same_v<T, vec4>) {
        t = {FieldKind::Vec4, "vec4"};
    } else if constexpr (std::is_same_v<T, quat>) {
        t = {FieldKind::Quat, "quaternion"};
    } else if constexpr (std::is_same_v<T, Color>) {
        t = {FieldKind::Color, "colour"};
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        t = {FieldKind::LayerMask, "layer mask"};
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        t = {FieldKind::Curve, "curve"};
    } else if constexpr (std::is_enum_v<T>) {
        t = {FieldKind::Enum, "enum"};
        t.enumNames = &EnumNames<T>::Get();
        t.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
        // The number is cast without a range check, so a caller that reads it from data has to
        // validate it first.
        t.setEnum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        t.getRef = [](const void* p) { return static_cast<const T*>(p)->Id(); };
        if constexpr (std::is_same_v<Target, Entity>) {
            t.kind = FieldKind::EntityRef;
            t.typeName = "entity";
            // An object of another class, or null, makes the cast yield null, so the reference is
            // then built from a null pointer instead of one of the wrong type.
            t.setRef = [](void* p, Object* o) { *static_cast<T*>(p) = T(dynamic_cast<Target*>(o)); };
        } else {
            static_assert(std::is_base_of_v<Component, Target>, "Ref fields hold entities or components");
            t.kind = FieldKind::ComponentRef;
            t.typeName = std::string(Target::kTypeName);
            // False for a null component as well, since the cast of null is null.
            t.accepts = [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; };
            t.setRef = [](void* p, Object* o) { *static_cast<T*>(p) = T(dynamic_cast<Target*>(o)); };
        }
    } else if constexpr (IsAsset<T>::value) {
        using Target = typename IsAsset<T>::Target;
        t.kind = FieldKind::Asset;
        t.assetKind = AssetTraits<Target>::kKind;
        t.typeName = t.assetKind;
        t.assetPath = [](void* p) { return &static_cast<T*>(p)->path; };
        t.getAsset = [](const void* p) -> std::shared_ptr<void> { return static_cast<const T*>(p)->ptr; };
        t.setAsset = [](void* p, const std::string& path, std::shared_ptr<void> a) {
            T& asset = *static_cast<T*>(p);
            // The whole field is replaced first and the pointer stored afterwards; in the other
            // order the assignment would overwrite the pointer. The cast from void is unchecked,
            // so the resource passed in must really be a Target.
            asset = T(path);
            asset.ptr = std::static_pointer_cast<Target>(a);
        };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        // std::vector<bool> packs its elements and returns proxies, so at() could not give the
        // address of one.
        static_assert(!std::is_same_v<E, bool>, "use std::vector<int> for a list of flags");
        t.kind = FieldKind::List;
        // Building the element's descriptor first makes nesting work:
        // std::vector<std::vector<float>> is named "list of list of float".
        t.element = &FieldTypeOf<E>();
        t.typeName = "list of " + t.element->typeName;
        t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        // Growing adds value-initialised elements and may move the existing ones, so addresses
        // obtained from at() earlier must be fetched again.
        t.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        t.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else {
        // The condition depends on T, so it fails only when an unsupported type is actually used.
        static_assert(sizeof(T) == 0, "this type cannot be a component field");
    }
    return t;
}

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
    // The static gives each type one descriptor whose address stays the same, so two fields have
    // the same type exactly when their type pointers are equal; the component copier compares them
    // that way.
    static const FieldType type = detail::MakeFieldType<T>();
    return type;
}

// Lists a component's fields in declaration order.
std::vector<Field> ListFields(Component& component);
// Returns the first field whose name has the same text, or nullptr. The result points into the
// given vector and is valid only as long as that is unchanged.
const Field* FindField(const std::vector<Field>& fields, std::string_view name);

}  // namespace engine
