#pragma once
// An entity: a named node of a scene with a transform, components and children. Entities own
// their children and components; everything else refers to them through Ref<T>.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Template;
class World;

class Entity : public Object {
public:
    explicit Entity(std::string name = "Entity");
    ~Entity() override;

    // A new entity under `parent`, or at the root of the current world's active scene.
    static Entity* Create(const std::string& name, Entity* parent = nullptr);

    Transform transform{this};

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; others are refused with an error line

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Entity* Parent() const { return parent_; }
    Entity* Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Entity* Child(int index) const;
    const std::vector<std::unique_ptr<Entity>>& Children() const { return children_; }
    // Re-parents (nullptr: to the scene root). With worldPositionStays the world placement is
    // kept, otherwise the local values are.
    void SetParent(Entity* parent, bool worldPositionStays = true);
    void DetachChildren();
    // Takes ownership of a child that belongs to no world yet (building templates and copies).
    Entity* AdoptChild(std::unique_ptr<Entity> child);
    // Room for this many components and children, so building a copy grows no list.
    void Reserve(size_t components, size_t children);
    bool IsChildOf(const Entity* ancestor) const;  // true for itself too
    // Descendant at a '/'-separated path of names ("Body/Hand"); nullptr when absent.
    Entity* Find(std::string_view path) const;
    // Path from the scene root, e.g. "Canvas/BeginPanel".
    std::string Path() const;
    int SiblingIndex() const;

    // A hidden part left light until first shown (docs/templates.md, deferred includes): the
    // template whose root's components and children it gets when it is first set active. A copy
    // of the entity is deferred the same way.
    const std::shared_ptr<const Template>& Deferred() const { return deferred_; }
    void SetDeferred(std::shared_ptr<const Template> tpl) { deferred_ = std::move(tpl); }
    // Builds a deferred entity's contents now, leaving it as active as it was, so its owner can
    // set them up before they wake (nothing when nothing is deferred). SetActive(true) builds too.
    void BuildDeferred();

    Scene* GetScene() const { return scene_; }
    World* GetWorld() const { return world_; }
    // Live entities belong to a world; templates' prototypes do not and receive no calls.
    bool IsLive() const { return world_ != nullptr; }
    bool PendingDestroy() const { return pendingDestroy_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // This entity first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Entity* e = this; e; e = e->parent_)
            if (includeInactive || e->activeInHierarchy_ || !e->IsLive())
                if (T* t = e->GetComponent<T>()) return t;
        return nullptr;
    }
    // This entity and its descendants, depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && IsLive() && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& c : children_)
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

private:
    friend class World;
    friend class Component;
    friend class Scene;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && IsLive() && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (const auto& c : children_) c->CollectInChildren<T>(out, includeInactive);
    }
    std::unique_ptr<Entity> TakeChild(Entity* child);
    void RefreshActive(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the entity joins a world
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    Entity* parent_ = nullptr;
    Scene* scene_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<Entity>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<const Template> deferred_;
};

}  // namespace engine
