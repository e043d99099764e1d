#pragma once
// A behaviour of which a run wants one: the first object of type T found (or created) becomes
// `instance`, and later copies remove their component at creation. T is the concrete behaviour:
//   class NativeAdManger : public SingletonBehaviour<NativeAdManger> { ... };

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace game {

template <class T>
class SingletonBehaviour : public engine::Component {
public:
    static inline engine::Ref<T> instance;

    static T* Instance() { return CreateInstance(); }

    // The existing instance, else the first loaded T of the scenes, else a new entity named after
    // the type carrying a new T. None (with a warning and an error) when nothing can be made.
    static T* CreateInstance() {
        engine::World* world = engine::World::CurrentOrNull();
        if (!instance && world) instance = world->template FindObjectOfType<T>();
        if (!instance && world) {
            const std::string name(T::kTypeName);
            engine::Log::Info("Create singleton object: " + name);
            engine::Entity* e = world->CreateEntity(name);
            T* made = e->template AddComponent<T>();
            // The new component may already have claimed the slot at creation, or given it up.
            if (!instance && made && !made->PendingDestroy()) instance = made;
        }
        if (!instance) {
            engine::Log::Warning("Can't find singleton object: " + std::string(T::kTypeName));
            engine::Log::Error("Can't create singleton object: " + std::string(T::kTypeName));
            return nullptr;
        }
        return instance.Get();
    }

    static bool IsInstantiated() { return static_cast<bool>(instance); }

    void Awake() override {
        if (CheckInstance()) InitialiseValidly();
    }

    // Claims the slot when it is free; a second copy destroys this component (not its entity).
    bool CheckInstance() {
        if (!instance) {
            instance = static_cast<T*>(this);
            return true;
        }
        if (Instance() != static_cast<T*>(this)) {
            engine::Destroy(this);
            return false;
        }
        return true;
    }

    virtual void InitialiseValidly() {}

    void KeepAcrossScenes() { GetWorld().DontDestroyOnLoad(GetEntity()); }
};

}  // namespace game
