#pragma once
// The world runs the frame: it owns the scenes, the time, the routines and the engine systems,
// and calls every component in the order written down in docs/frame-order.md.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace engine {

class Template;

// A background scene load. Progress reaches 0.9 when the scene is loaded; it switches in once
// activation is allowed, and then isDone is set and progress is 1.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
};

class World {
public:
    // `withSystems` false gives a bare world (no physics, tweens...), for tests of the core.
    explicit World(bool withSystems = true);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of this thread: the most recently created one still alive.
    static World& Current();
    static World* CurrentOrNull();

    Time time;
    RoutineScheduler& Routines() { return routines_; }

    // ---- entities
    Entity* CreateEntity(const std::string& name, Entity* parent = nullptr);
    // Copies of a template's root or of a live entity tree. References inside the copied tree
    // point to the copies; references outside keep their targets. nullptr for a missing template.
    Entity* Instantiate(const Template* tpl, Entity* parent = nullptr);
    Entity* Instantiate(const Template* tpl, const vec3& position, const quat& rotation, Entity* parent = nullptr);
    Entity* Instantiate(const Entity* original, Entity* parent = nullptr);
    Entity* Instantiate(const Entity* original, const vec3& position, const quat& rotation, Entity* parent = nullptr);
    // Deferred to the end of the frame, or after `delay` scaled seconds.
    void Destroy(Object* object, float delay = 0);
    // At once, handlers included. Only for the engine's own bookkeeping and tests.
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(Entity* entity);

    // ---- queries over the loaded scenes (the active one, then the persistent one)
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        auto visit = [&](Entity& e) {
            if (!found) found = e.GetComponent<T>();
        };
        if (includeInactive)
            ForEachEntity(visit);
        else
            ForEachActiveEntity(visit);
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        auto visit = [&](Entity& e) {
            for (T* t : e.GetComponents<T>()) out.push_back(t);
        };
        if (includeInactive)
            ForEachEntity(visit);
        else
            ForEachActiveEntity(visit);
        return out;
    }
    // An active entity by name, or by path from a root ("Canvas/BeginPanel").
    Entity* Find(std::string_view nameOrPath);
    void ForEachEntity(const std::function<void(Entity&)>& fn);
    // The same order, over entities active in the hierarchy only.
    void ForEachActiveEntity(const std::function<void(Entity&)>& fn);

    // ---- scenes
    void SetSceneList(std::vector<std::string> templatePaths);  // index -> "Scenes/Game"
    const std::vector<std::string>& SceneList() const { return sceneList_; }
    // Loads at once (before the next frame runs); false when the scene cannot be loaded.
    bool LoadSceneNow(int index);
    // Switches scenes at the end of this frame.
    void LoadScene(int index);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }

    // ---- frames
    void Frame(float unscaledDeltaTime);
    void SetPaused(bool paused);  // application pause/resume
    // Runs the quit handlers, then unloads every scene (destroy handlers see the quit).
    void Quit();
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    bool Quitting() const { return quitting_; }

    // ---- systems
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    System* AddSystem(std::unique_ptr<System> system);

    // ---- used by Entity and Component
    void OnComponentAttached(Component& c);
    void Activate(Entity& root);
    void Deactivate(Entity& root);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);

private:
    Entity* InstantiateCopy(const Entity* original, Entity* parent, const vec3* position, const quat* rotation);
    void FlushStarts();
    void RunPhysicsSteps();
    void ProcessDestroys();
    void ProcessSceneSwitch();
    void DestroyNow(Entity& e);
    void DestroyNow(Component& c);
    void RunDestroyHandlers(Entity& e);
    void FreeEntity(Entity& e);
    void AttachTree(Entity& root, Scene& scene, Entity* parent);
    void UnloadScene(Scene& scene);
    bool SwitchTo(int index, std::shared_ptr<Template> tpl);
    std::shared_ptr<Template> LoadSceneTemplate(int index);
    void CallOnBehaviours(const std::function<void(Component&)>& fn);
    // Every started behaviour that is active and enabled, in the order they woke; behaviours that
    // wake during the walk wait for the next one.
    template <class Fn>
    void ForEachRunning(const Fn& fn);
    // OnEnable when it has not been called for this enable, then Start queued (once) if it has not run.
    void CallOnEnable(Component& c);
    void QueueStart(Component& c);
    // Clears c's slot in the pending-start list, found by its index rather than by a search, so
    // destroying N entities before a frame costs O(N).
    void ForgetStart(Component& c);

    std::vector<std::unique_ptr<System>> systems_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::string> sceneList_;
    RoutineScheduler routines_;

    std::vector<Component*> behaviours_;   // awoken components, in the order they woke
    std::vector<Component*> pendingStarts_;
    struct PendingDestroy {
        ObjectId id;
        double due;
    };
    std::vector<PendingDestroy> destroys_;
    int pendingSceneIndex_ = -1;
    std::shared_ptr<AsyncOperation> asyncOp_;
    int asyncIndex_ = -1;
    std::shared_ptr<Template> asyncTemplate_;
    double physicsAccumulator_ = 0;
    bool quitRequested_ = false;
    bool quitting_ = false;
    bool behavioursDirty_ = false;
};

// Shorthands for game code, on the current world.
inline void Destroy(Object* object, float delay = 0) { World::Current().Destroy(object, delay); }

}  // namespace engine
