#pragma once
// Component types by name, so templates can create them from data.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    struct Registration {
        Factory make;
        size_t objectSize = 0;  // sizeof the class it makes; 0 when not known
    };
    static void Register(std::string_view name, Factory factory, size_t objectSize = 0);
    // nullptr when no type of that name is registered.
    static std::unique_ptr<Component> Create(std::string_view name);
    // What is registered under `name`, or nullptr. It stays valid for the whole run and follows a
    // later registration under the same name, so callers may keep it (copies keep one per class).
    static const Registration* Find(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
};

// In the component's .cpp file.
#define STILLCUT_REGISTER_COMPONENT(Type)                                                            \
    static const bool kRegisteredComponent##Type = [] {                                              \
        ::engine::ComponentRegistry::Register(                                                       \
            Type::kTypeName, [] { return std::make_unique<Type>(); }, sizeof(Type));                  \
        return true;                                                                                 \
    }()

}  // namespace engine
