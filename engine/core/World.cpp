/*
 * Runs one world's frame loop and the lifetime of everything in it. Parents and scene root lists
 * own the entities; behaviours_ and pendingStarts_ hold raw component pointers, whose slots are
 * cleared before a component is freed. A new active tree wakes at once, while Start waits for the
 * next flush in Frame. Destroy queues an id, and ProcessDestroys later runs the handlers first and
 * frees the memory second. Handlers can add or remove objects in the middle of a walk, so the
 * walks over entities and components go by index and check state again before each call.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Template.h"

namespace engine {

namespace {
// The world that Current() and Time::Get() answer for. Frame and SwitchTo set it to their own
// world and put the old one back, so several worlds on one thread can be stepped in turn.
thread_local World* tCurrent = nullptr;
// The worlds alive on this thread, oldest first: when the current one goes, the most recent one
// left takes over, whatever order the others were destroyed in.
thread_local std::vector<World*> tLive;

template <class Fn>
void PreOrder(Entity& e, const Fn& fn) {
    // The parent comes first, and fn must leave e itself alive, because its children are read
    // after the call.
    fn(e);
    // Index loop: a handler may add children while we walk.
    for (size_t i = 0; i < e.Children().size(); ++i) PreOrder(*e.Children()[i], fn);
}
}  // namespace

Time& Time::Get() {
    static Time fallback;  // for code run with no world, e.g. a routine built in a unit test
    return tCurrent ? tCurrent->time : fallback;
}

// The world becomes current before its scenes and systems are built, so code run by their
// constructors can already reach it. Systems are created in registry order, which is also the
// order Frame calls them in.
World::World(bool withSystems) {
    tLive.push_back(this);
    tCurrent = this;
    time.frameCount = -1;  // the first Frame() is frame 0
    // Indices -1 and -2 lie below the scene list, which starts at 0, so neither scene shares an
    // index with a listed one.
    active_ = std::make_unique<Scene>(this, -1, "Untitled");
    persistent_ = std::make_unique<Scene>(this, -2, "DontDestroyOnLoad");
    if (withSystems)
        for (const auto& entry : SystemRegistry::Entries()) systems_.push_back(entry.factory(*this));
}

// Entities go first, while routines and systems still exist. FreeEntity calls into systems_, so
// clearing it earlier would cost the systems their ComponentDestroyed and EntityDestroyed calls.
World::~World() {
    World* saved = tCurrent;
    tCurrent = this;
    UnloadScene(*active_);
    UnloadScene(*persistent_);
    routines_.StopEverything();
    active_.reset();
    persistent_.reset();
    systems_.clear();
    std::erase(tLive, this);
    // If another world was current it stays so; otherwise the newest survivor takes over. With A,
    // B and C created in turn, destroying C makes B current, while destroying A leaves C current.
    tCurrent = saved != this ? saved : tLive.empty() ? nullptr : tLive.back();
}

World& World::Current() {
    if (!tCurrent) {
        // Game code always runs inside a world; reaching here is a programming error.
        Log::Error("no world is running on this thread");
        std::abort();
    }
    return *tCurrent;
}

World* World::CurrentOrNull() { return tCurrent; }

System* World::AddSystem(std::unique_ptr<System> system) {
    systems_.push_back(std::move(system));
    return systems_.back().get();
}

// ---------------------------------------------------------------- entities

Entity* World::CreateEntity(const std::string& name, Entity* parent) {
    auto owned = std::make_unique<Entity>(name);
    Entity* e = owned.get();
    // A child joins its parent's scene, which may be the persistent one; only a parentless entity
    // goes to the active scene.
    Scene& scene = parent ? *parent->GetScene() : *active_;
    if (parent) {
        parent->AdoptChild(std::move(owned));
    } else {
        scene.roots_.push_back(std::move(owned));
    }
    AttachTree(*e, scene, parent);
    return e;
}

// World and scene are set on the whole tree before anything wakes, because an Awake at the top may
// reach for an entity further down. Waking comes last, and only under an active parent or none;
// otherwise the tree sleeps until it or an ancestor is activated.
void World::AttachTree(Entity& root, Scene& scene, Entity* parent) {
    PreOrder(root, [&](Entity& e) {
        e.world_ = this;
        e.scene_ = &scene;
    });
    root.parent_ = parent;
    // The cached world placement (matrix, rotation, version) now derives from the new parent.
    root.transform.MarkSubtreeDirty();
    if (root.activeSelf_ && (!parent || parent->activeInHierarchy_)) Activate(root);
}

Entity* World::InstantiateCopy(const Entity* original, Entity* parent, const vec3* position, const quat* rotation) {
    if (!original) {
        Log::Error("Instantiate: the original is missing");
        return nullptr;
    }
    // AttachTree stamps the copy with this world, so a parent from another world would end up with
    // a child whose world differs from its own.
    if (parent && parent->world_ != this) {
        Log::Error("Instantiate: the parent " + parent->Path() + " does not belong to this world");
        return nullptr;
    }
    auto copies = CloneForest({original});
    std::unique_ptr<Entity>& owned = copies.front();
    Entity* root = owned.get();
    Scene& scene = parent ? *parent->GetScene() : *active_;
    if (parent)
        parent->AdoptChild(std::move(owned));
    else
        scene.roots_.push_back(std::move(owned));
    // Placed before it wakes, so Awake already sees where it stands.
    if (position) root->transform.SetPosition(*position);
    if (rotation) root->transform.SetRotation(*rotation);
    AttachTree(*root, scene, parent);
    return root;
}

Entity* World::Instantiate(const Entity* original, Entity* parent) {
    return InstantiateCopy(original, parent, nullptr, nullptr);
}

Entity* World::Instantiate(const Entity* original, const vec3& position, const quat& rotation, Entity* parent) {
    return InstantiateCopy(original, parent, &position, &rotation);
}

Entity* World::Instantiate(const Template* tpl, Entity* parent) {
    if (!tpl || !tpl->Root()) {
        Log::Error("Instantiate: the template is missing or empty");
        return nullptr;
    }
    return InstantiateCopy(tpl->Root(), parent, nullptr, nullptr);
}

Entity* World::Instantiate(const Template* tpl, const vec3& position, const quat& rotation, Entity* parent) {
    if (!tpl || !tpl->Root()) {
        Log::Error("Instantiate: the template is missing or empty");
        return nullptr;
    }
    return InstantiateCopy(tpl->Root(), parent, &position, &rotation);
}

// Without a delay the object is marked at once, but nothing is freed until ProcessDestroys. The
// queue holds ids, not pointers, so an object freed in the meantime, or queued twice, is simply
// not found later.
void World::Destroy(Object* object, float delay) {
    if (!object) return;
    if (auto* e = dynamic_cast<Entity*>(object)) {
        if (e->destroyed_) return;
        if (delay <= 0) e->pendingDestroy_ = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyed_) return;
        if (delay <= 0) c->pendingDestroy_ = true;
    }
    // Asked for at time 10 with a delay of 2, the entry is due at 12. Minus infinity is past at
    // any clock value, so an undelayed entry goes in the next ProcessDestroys.
    const double due = delay > 0 ? time.time + delay : -INFINITY;
    destroys_.push_back({object->Id(), due});
}

void World::DestroyImmediate(Object* object) {
    if (auto* e = dynamic_cast<Entity*>(object))
        DestroyNow(*e);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyNow(*c);
}

// Moves the whole tree, since only roots sit in a scene's list. No handler runs: the entities keep
// their state and change owner, and SwitchTo unloads only the active scene, so they outlive it.
void World::DontDestroyOnLoad(Entity* entity) {
    if (!entity || !entity->world_) return;
    Entity* root = entity->Root();
    if (root->scene_ == persistent_.get()) return;
    std::unique_ptr<Entity> owned = root->scene_->TakeRoot(root);
    if (!owned) return;
    persistent_->roots_.push_back(std::move(owned));
    PreOrder(*root, [&](Entity& e) { e.scene_ = persistent_.get(); });
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAttached(Component& c) {
    if (!c.entity_->activeInHierarchy_) return;  // wakes when its entity first becomes active
    // Set before Awake, so an activation triggered from inside it does not wake the component a
    // second time.
    c.awoken_ = true;
    c.worldIndex_ = behaviours_.size();
    behaviours_.push_back(&c);
    c.Awake();
    // Awake may have disabled or destroyed the component or switched its entity off, so all three
    // are checked again. Start is queued even for a disabled component; FlushStarts keeps it
    // waiting.
    if (c.enabled_ && !c.destroyed_ && c.entity_->activeInHierarchy_) CallOnEnable(c);
    QueueStart(c);
}

void World::CallOnEnable(Component& c) {
    if (c.enabledCalled_) return;
    // Set before the call, so an OnEnable that activates its own component again is not entered
    // twice.
    c.enabledCalled_ = true;
    c.OnEnable();
}

void World::QueueStart(Component& c) {
    // The two flags keep a component in the list at most once and let Start run once, however
    // often it is re-enabled.
    if (c.started_ || c.pendingStart_) return;
    c.pendingStart_ = true;
    c.startIndex_ = pendingStarts_.size();
    pendingStarts_.push_back(&c);
}

void World::ForgetStart(Component& c) {
    // The slot must still hold c, since FlushStarts moves entries. It is nulled rather than erased
    // to keep the other indices right, and -1 becomes the largest size_t, which fails the range
    // check.
    if (c.startIndex_ < pendingStarts_.size() && pendingStarts_[c.startIndex_] == &c) pendingStarts_[c.startIndex_] = nullptr;
    c.startIndex_ = static_cast<size_t>(-1);
}

template <class Fn>
void World::ForEachRunning(const Fn& fn) {
    // The count is fixed up front to leave out components that wake during the walk. Destroyed
    // ones leave a null slot, and Frame packs the list only after its last walk, so indices hold
    // meanwhile.
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) fn(*c);
    }
}

void World::Activate(Entity& root) {
    root.RefreshActive(root.parent_ ? root.parent_->activeInHierarchy_ : true);
    PreOrder(root, [&](Entity& e) {
        for (size_t i = 0; i < e.components_.size(); ++i) {
            Component& c = *e.components_[i];
            // Checked before each component: once a handler has switched the entity off, those
            // after it are not woken.
            if (!e.activeInHierarchy_ || c.destroyed_) break;
            // The first activation wakes a component. Later ones only bring OnEnable, and only if
            // it is enabled and has not had that call since its last OnDisable.
            if (!c.awoken_) {
                OnComponentAttached(c);
            } else if (c.enabled_ && !c.enabledCalled_) {
                CallOnEnable(c);
                QueueStart(c);
            }
        }
    });
}

void World::Deactivate(Entity& root) {
    // The active entities are noted before the flags change; afterwards nothing would tell those
    // just switched off from those that were already inactive.
    std::vector<Entity*> wereActive;
    PreOrder(root, [&](Entity& e) {
        if (e.activeInHierarchy_) wereActive.push_back(&e);
    });
    root.RefreshActive(root.parent_ ? root.parent_->activeInHierarchy_ : true);
    for (Entity* e : wereActive) {
        for (size_t i = 0; i < e->components_.size(); ++i) {
            Component& c = *e->components_[i];
            // Deactivating an entity stops the routines of everything on it.
            routines_.StopAll(c.Id());
            // awoken_ and started_ stay set, so reactivation brings OnEnable but neither Awake nor
            // a second Start.
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
        }
    }
}

void World::EnableComponent(Component& c) {
    // Under an inactive entity nothing happens now; Activate picks the component up later by its
    // enabled_ flag.
    if (!c.entity_->activeInHierarchy_) return;
    if (!c.awoken_) {
        OnComponentAttached(c);
        return;
    }
    CallOnEnable(c);
    QueueStart(c);
}

void World::DisableComponent(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void World::FlushStarts() {
    // Starts may create objects whose own Start then runs in this same flush. Those still waiting
    // (inactive or disabled) are packed to the front of the list as it is walked, each keeping its
    // slot number, so a Start that destroys one of them clears the right slot.
    size_t kept = 0;
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        pendingStarts_[i] = nullptr;
        if (!c || c->destroyed_ || c->started_) {
            if (c) c->startIndex_ = static_cast<size_t>(-1);
            continue;
        }
        // With A and C waiting and B ready, in slots A, B, C, A stays in slot 0, B starts, C moves
        // from 2 to 1 and the list is cut to 2. kept never exceeds i, so only slots already walked
        // are overwritten.
        if (!c->IsActiveAndEnabled()) {
            c->startIndex_ = kept;
            pendingStarts_[kept++] = c;  // starts when it is next enabled and active
            continue;
        }
        // The flags change before the call, so a Start that disables and re-enables its own
        // component does not queue it again.
        c->started_ = true;
        c->pendingStart_ = false;
        c->startIndex_ = static_cast<size_t>(-1);
        c->Start();
    }
    pendingStarts_.resize(kept);
}

void World::CallOnBehaviours(const std::function<void(Component&)>& fn) { ForEachRunning(fn); }

// Turns the varying frame time into whole fixed steps and carries the rest over. With 0.05 s
// gathered and steps of 0.02, two steps run and 0.01 stays for the next frame, if the cap allows
// two.
void World::RunPhysicsSteps() {
    physicsAccumulator_ += time.deltaTime;
    if (time.fixedDeltaTime <= 0) return;
    int steps = 0;
    const float frameDelta = time.deltaTime;
    // The small margin lets a step run when rounding has left the sum just short of a full one.
    while (physicsAccumulator_ + 1e-7 >= time.fixedDeltaTime && steps < time.maxStepsPerFrame) {
        const float dt = time.fixedDeltaTime;
        time.inFixedStep = true;
        time.deltaTime = dt;  // inside a step, the frame time is the step length
        time.fixedTime += dt;
        ForEachRunning([](Component& c) { c.FixedUpdate(); });
        // Systems step after the components, so they see what FixedUpdate changed in this same
        // step.
        for (auto& s : systems_) s->PhysicsStep(*this, dt);
        time.inFixedStep = false;
        time.deltaTime = frameDelta;
        physicsAccumulator_ -= dt;
        ++steps;
    }
    // A frame that hit the cap drops its backlog rather than paying it back later.
    if (steps == time.maxStepsPerFrame) physicsAccumulator_ = std::min(physicsAccumulator_, double(time.fixedDeltaTime));
}

void World::Frame(float unscaledDeltaTime) {
    World* saved = tCurrent;
    tCurrent = this;
    ++time.frameCount;
    time.unscaledDeltaTime = unscaledDeltaTime;
    time.unscaledTime += unscaledDeltaTime;
    // A long frame is cut to the maximum before scaling, and a negative scale counts as 0. With a
    // maximum of 0.1, a 0.5 s frame at scale 2 advances the game by 0.2 s, while unscaledTime
    // grows by 0.5.
    time.deltaTime = std::min(unscaledDeltaTime, time.maximumDeltaTime) * std::max(0.0f, time.timeScale);
    time.time += time.deltaTime;

    for (auto& s : systems_) s->FrameStart(*this);
    // ForEachRunning skips what has not started, so this flush lets new objects take part in the
    // physics steps. The second one catches those woken by the steps; anything created from Update
    // on waits for the next frame.
    FlushStarts();
    RunPhysicsSteps();
    FlushStarts();
    ForEachRunning([](Component& c) { c.Update(); });
    routines_.ResumeFrame(time);
    for (auto& s : systems_) s->AfterUpdate(*this);
    ForEachRunning([](Component& c) { c.LateUpdate(); });
    for (auto& s : systems_) s->Render(*this);
    routines_.ResumeEndOfFrame(time);
    // Deferred destruction and scene switches come after rendering, so the phases above still find
    // those objects.
    ProcessDestroys();
    ProcessSceneSwitch();
    if (behavioursDirty_) {
        std::erase(behaviours_, nullptr);
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->worldIndex_ = i;
        behavioursDirty_ = false;
    }
    tCurrent = saved;
}

void World::SetPaused(bool paused) {
    CallOnBehaviours([&](Component& c) { c.OnApplicationPause(paused); });
}

void World::Quit() {
    if (quitting_) return;
    // Set before the handlers, so they can see it through Quitting(). The loop below also reaches
    // active components that have not started, which ForEachRunning would skip.
    quitting_ = true;
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        if (c && c->IsActiveAndEnabled()) c->OnApplicationQuit();
    }
    UnloadScene(*active_);
    UnloadScene(*persistent_);
}

// ---------------------------------------------------------------- destruction

void World::ProcessDestroys() {
    std::vector<PendingDestroy> later;
    // The size is read each turn, so what a handler destroys without delay goes in this same pass.
    // The entry is copied because such a call may reallocate the vector.
    for (size_t i = 0; i < destroys_.size(); ++i) {
        const PendingDestroy d = destroys_[i];
        if (d.due > time.time + 1e-9) {
            later.push_back(d);
            continue;
        }
        Object* o = ObjectTable::Find(d.id);
        if (!o) continue;
        if (auto* e = dynamic_cast<Entity*>(o))
            DestroyNow(*e);
        else if (auto* c = dynamic_cast<Component*>(o))
            DestroyNow(*c);
    }
    destroys_ = std::move(later);
}

// Runs the handlers of the whole tree without freeing any of it. Within an entity every OnDisable
// comes before the first OnDestroy, and a component that never had Awake gets no OnDestroy.
void World::RunDestroyHandlers(Entity& root) {
    // Parent first: a parent's OnDestroy still finds its children intact.
    PreOrder(root, [&](Entity& e) {
        if (e.destroyed_) return;
        e.destroyed_ = true;
        e.pendingDestroy_ = true;
        for (size_t i = 0; i < e.components_.size(); ++i) {
            Component& c = *e.components_[i];
            routines_.StopAll(c.Id());
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
        }
        for (size_t i = 0; i < e.components_.size(); ++i) {
            Component& c = *e.components_[i];
            if (c.destroyed_) continue;
            c.destroyed_ = true;
            if (c.awoken_) c.OnDestroy();
        }
    });
}

// The second half of destruction, after RunDestroyHandlers: systems are told and the world's raw
// pointers cleared while the tree is intact, then the root is taken from its owner and freed with
// everything below it.
void World::FreeEntity(Entity& root) {
    PreOrder(root, [&](Entity& e) {
        for (auto& c : e.components_) {
            routines_.StopAll(c->Id());
            for (auto& s : systems_) s->ComponentDestroyed(*c);
            // The pointer is compared too, because a component that never woke has no slot of its
            // own.
            if (c->worldIndex_ < behaviours_.size() && behaviours_[c->worldIndex_] == c.get()) {
                behaviours_[c->worldIndex_] = nullptr;
                behavioursDirty_ = true;
            }
            ForgetStart(*c);
        }
        for (auto& s : systems_) s->EntityDestroyed(e);
    });
    std::unique_ptr<Entity> owned;
    if (root.parent_) {
        owned = root.parent_->TakeChild(&root);
    } else if (root.scene_) {
        owned = root.scene_->TakeRoot(&root);
    }
    owned.reset();
}

void World::DestroyNow(Entity& e) {
    if (e.world_ != this) return;
    // Read beforehand, since the handlers may free e; afterwards the table can answer without
    // touching it.
    const ObjectId id = e.Id();
    RunDestroyHandlers(e);
    // A handler may have destroyed it already (destroying its own parent, say).
    if (ObjectTable::Find(id) == &e) FreeEntity(e);
}

void World::DestroyNow(Component& c) {
    if (c.destroyed_) return;
    routines_.StopAll(c.Id());
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    c.destroyed_ = true;
    if (c.awoken_) c.OnDestroy();
    for (auto& s : systems_) s->ComponentDestroyed(c);
    if (c.worldIndex_ < behaviours_.size() && behaviours_[c.worldIndex_] == &c) {
        behaviours_[c.worldIndex_] = nullptr;
        behavioursDirty_ = true;
    }
    ForgetStart(c);
    auto& list = c.entity_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    // Erasing the owning pointer frees c, so this has to be the last step, after the systems are
    // told and the raw pointers cleared.
    if (it != list.end()) list.erase(it);
}

void World::UnloadScene(Scene& scene) {
    // Destroy handlers can tell the end of the scene from a removal in play (Scene::Unloading).
    scene.unloading_ = true;
    // Handlers may spawn new entities into the scene being unloaded; those go too.
    for (int guard = 0; guard < 16 && !scene.roots_.empty(); ++guard) {
        // One round takes the roots present now. Handlers that keep spawning are cut off after 16
        // rounds instead of looping forever.
        std::vector<Entity*> roots;
        for (auto& r : scene.roots_) roots.push_back(r.get());
        // All handlers run before anything is freed, so an OnDestroy can still use objects under
        // another root.
        for (Entity* r : roots) RunDestroyHandlers(*r);
        for (Entity* r : roots) FreeEntity(*r);
    }
    if (&scene == active_.get() || &scene == persistent_.get()) {
        std::erase_if(destroys_, [](const PendingDestroy& d) { return !ObjectTable::Find(d.id); });
    }
    // The persistent scene lives on after a quit's teardown is over.
    scene.unloading_ = false;
}

// ---------------------------------------------------------------- scenes

void World::SetSceneList(std::vector<std::string> templatePaths) { sceneList_ = std::move(templatePaths); }

std::shared_ptr<Template> World::LoadSceneTemplate(int index) {
    if (index < 0 || index >= static_cast<int>(sceneList_.size())) {
        Log::Error("scene " + std::to_string(index) + " is not in the scene list");
        return nullptr;
    }
    return Template::Load(sceneList_[static_cast<size_t>(index)]);
}

bool World::SwitchTo(int index, std::shared_ptr<Template> tpl) {
    // Checked before anything is unloaded, so a failed load leaves the current scene running.
    if (!tpl) return false;
    World* saved = tCurrent;
    tCurrent = this;
    UnloadScene(*active_);
    active_ = std::make_unique<Scene>(this, index, tpl->name);
    std::vector<const Entity*> protos;
    for (const auto& r : tpl->roots) protos.push_back(r.get());
    // All roots are cloned in one call, so that references between them can be mapped to the
    // copies.
    auto copies = CloneForest(protos);
    std::vector<Entity*> roots;
    for (auto& c : copies) {
        roots.push_back(c.get());
        active_->roots_.push_back(std::move(c));
    }
    // Every entity knows its world and scene before the first Awake, which may look up others in
    // the scene.
    for (Entity* r : roots) PreOrder(*r, [&](Entity& e) {
            e.world_ = this;
            e.scene_ = active_.get();
        });
    for (Entity* r : roots)
        if (ObjectTable::Find(r->Id()) == r && r->activeSelf_) Activate(*r);
    tCurrent = saved;
    return true;
}

bool World::LoadSceneNow(int index) { return SwitchTo(index, LoadSceneTemplate(index)); }

void World::LoadScene(int index) { pendingSceneIndex_ = index; }

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int index) {
    asyncOp_ = std::make_shared<AsyncOperation>();
    asyncIndex_ = index;
    asyncTemplate_.reset();
    return asyncOp_;
}

// A LoadScene request goes first and leaves an async load for a later frame. The async template
// loads in one go, so progress jumps from 0 to 0.9, and with activation allowed the switch follows
// in the same call.
void World::ProcessSceneSwitch() {
    if (pendingSceneIndex_ >= 0) {
        // Cleared before the load, so a LoadScene called by a handler during the switch is kept
        // for the next frame.
        const int index = std::exchange(pendingSceneIndex_, -1);
        LoadSceneNow(index);
        return;
    }
    if (!asyncOp_) return;
    if (!asyncTemplate_) {
        asyncTemplate_ = LoadSceneTemplate(asyncIndex_);
        if (!asyncTemplate_) {
            asyncOp_->failed = true;
            asyncOp_->isDone = true;
            asyncOp_.reset();
            return;
        }
        asyncOp_->progress = 0.9f;
    }
    if (asyncOp_->allowSceneActivation) {
        // Both members are emptied before the switch, so a LoadSceneAsync made during it is not
        // overwritten; op keeps the finished operation alive.
        auto op = std::exchange(asyncOp_, nullptr);
        SwitchTo(asyncIndex_, std::exchange(asyncTemplate_, nullptr));
        op->progress = 1;
        op->isDone = true;
    }
}

// ---------------------------------------------------------------- queries

void World::ForEachEntity(const std::function<void(Entity&)>& fn) {
    for (Scene* s : {active_.get(), persistent_.get()})
        for (size_t i = 0; i < s->roots_.size(); ++i) PreOrder(*s->roots_[i], [&](Entity& e) {
                if (!e.destroyed_) fn(e);
            });
}

namespace {
// Pre-order over active entities only: an inactive entity's whole subtree is inactive, so the walk
// skips it (the player carries dozens of inactive skins, each with its own weapons).
template <class Fn>
void ActivePreOrder(Entity& e, const Fn& fn) {
    if (!e.ActiveInHierarchy()) return;
    fn(e);
    for (size_t i = 0; i < e.Children().size(); ++i) ActivePreOrder(*e.Children()[i], fn);
}
}  // namespace

void World::ForEachActiveEntity(const std::function<void(Entity&)>& fn) {
    for (Scene* s : {active_.get(), persistent_.get()})
        for (size_t i = 0; i < s->roots_.size(); ++i) ActivePreOrder(*s->roots_[i], [&](Entity& e) {
                if (!e.destroyed_) fn(e);
            });
}

Entity* World::Find(std::string_view nameOrPath) {
    // A slash makes it a path. A bare name is compared in walk order and the first active match
    // wins, though the walk itself still runs to the end.
    if (nameOrPath.find('/') != std::string_view::npos) {
        // An inactive hit in the active scene does not end the search; the persistent scene is
        // tried next.
        for (Scene* s : {active_.get(), persistent_.get()})
            if (Entity* e = s->Find(nameOrPath); e && e->activeInHierarchy_) return e;
        return nullptr;
    }
    Entity* found = nullptr;
    ForEachEntity([&](Entity& e) {
        if (!found && e.activeInHierarchy_ && e.Name() == nameOrPath) found = &e;
    });
    return found;
}

}  // namespace engine
