#pragma once
// Engine systems (physics, tweens, animators, particles, input, rendering) hook into fixed points
// of the frame. Each registers a factory; every World creates one of each, in order.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class World;
class Entity;
class Component;

class System {
public:
    virtual ~System() = default;
    // Start of the frame, before any component call: input, main-thread callback queues.
    virtual void FrameStart(World&) {}
    // One physics step of `dt` seconds, after every FixedUpdate of the step.
    virtual void PhysicsStep(World&, float /*dt*/) {}
    // After Update and the routines: tweens, animators, particles, cameras.
    virtual void AfterUpdate(World&) {}
    // After LateUpdate.
    virtual void Render(World&) {}
    // A component or entity is about to be freed (its handlers have run).
    virtual void ComponentDestroyed(Component&) {}
    virtual void EntityDestroyed(Entity&) {}
};

class SystemRegistry {
public:
    using Factory = std::function<std::unique_ptr<System>(World&)>;
    // Lower `order` runs first at every hook.
    static void Register(std::string name, int order, Factory factory);
    struct Entry {
        std::string name;
        int order;
        Factory factory;
    };
    static std::vector<Entry> Entries();  // sorted by order, then name
};

#define STILLCUT_REGISTER_SYSTEM(Type, order)                                                          \
    static const bool kRegistered##Type = [] {                                                         \
        ::engine::SystemRegistry::Register(#Type, order,                                               \
                                           [](::engine::World& w) { return std::make_unique<Type>(w); }); \
        return true;                                                                                   \
    }()

}  // namespace engine
