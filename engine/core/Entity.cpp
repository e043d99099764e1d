/*
 * Keeps the entity tree consistent while it is built, moved, switched on and off and torn down.
 * The owning pointer to an entity sits in its parent's child list or its scene's root list, and
 * parent_ points back without owning, so a move takes the pointer out of one list and puts it in
 * another. Entities with a world report effective activation changes and new components to it.
 */
#include "engine/core/Entity.h"

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace engine {

Entity::Entity(std::string name) : name_(std::move(name)) {}

// Left to themselves, members die in reverse order of declaration, components_ before children_;
// the explicit clears turn that round while the other members still exist.
Entity::~Entity() {
    // Children first, then components: a component's destructor may still look at its entity.
    children_.clear();
    components_.clear();
}

Entity* Entity::Create(const std::string& name, Entity* parent) {
    return World::Current().CreateEntity(name, parent);
}

void Entity::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("entity " + Path() + ": layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    layer_ = layer;
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Built while still inactive: its components wake with the activation below, as any would.
    if (active && deferred_) BuildDeferred();
    activeSelf_ = active;
    if (!world_) return;
    // Under an inactive parent only activeSelf_ changes: the effective state stays off, so the
    // world has nothing to do.
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    if (active && parentActive)
        world_->Activate(*this);
    else if (!active && parentActive)
        world_->Deactivate(*this);
}

void Entity::BuildDeferred() {
    // Taking the template out first empties deferred_, so a nested call finds nothing to build
    // twice, and the local pointer keeps the template alive while it is copied.
    const std::shared_ptr<const Template> tpl = std::move(deferred_);
    deferred_.reset();
    if (!tpl || !tpl->Root()) return;
    const size_t firstNew = children_.size();
    CloneInto(*tpl->Root(), *this);
    std::function<void(Entity&)> join = [&](Entity& e) {
        e.world_ = world_;
        e.scene_ = scene_;
        for (const auto& c : e.children_) join(*c);
    };
    // Only the copies need joining, as they were adopted without scene_ or world_: with 2 children
    // before and 3 in the template, the loop covers indexes 2 to 4.
    for (size_t i = firstNew; i < children_.size(); ++i) {
        join(*children_[i]);
        children_[i]->transform.MarkSubtreeDirty();
    }
}

// Each child takes the value just written here, so one inactive entity turns off its whole
// subtree.
void Entity::RefreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (const auto& c : children_) c->RefreshActive(activeInHierarchy_);
}

Entity* Entity::Root() {
    Entity* e = this;
    while (e->parent_) e = e->parent_;
    return e;
}

Entity* Entity::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

std::unique_ptr<Entity> Entity::TakeChild(Entity* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Entity> owned = std::move(*it);
    children_.erase(it);
    return owned;
}

bool Entity::IsChildOf(const Entity* ancestor) const {
    for (const Entity* e = this; e; e = e->parent_)
        if (e == ancestor) return true;
    return false;
}

void Entity::SetParent(Entity* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error("entity " + Path() + " cannot become a child of its own descendant " + parent->Path());
        return;
    }
    if (parent && parent->world_ != world_) {
        Log::Error("entity " + Path() + " cannot move under " + parent->Path() + " of another world");
        return;
    }
    // World values depend on the ancestors, so they are read before parent_ changes.
    const vec3 pos = transform.Position();
    const quat rot = transform.Rotation();
    const vec3 scale = transform.LossyScale();
    const uint64_t version = transform.Version();

    std::unique_ptr<Entity> self;
    if (parent_) {
        self = parent_->TakeChild(this);
    } else if (scene_) {
        self = scene_->TakeRoot(this);
    }
    if (!self) {
        Log::Error("entity " + Path() + " has no owner to move it from");
        return;
    }
    const bool wasActive = activeInHierarchy_;
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
        if (parent->scene_ != scene_) {
            std::function<void(Entity&)> setScene = [&](Entity& e) {
                e.scene_ = parent->scene_;
                for (const auto& c : e.children_) setScene(*c);
            };
            setScene(*this);
        }
    } else {
        // To the root of the scene it was in (its parent's scene when it had one).
        if (world_ && !scene_) scene_ = &world_->ActiveScene();
        if (scene_) scene_->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        transform.SetPosition(pos);
        transform.SetRotation(rot);
        const vec3 parentScale = parent ? parent->transform.LossyScale() : vec3(1);
        vec3 local = scale;
        // A world scale of 6 under a parent scale of 2 becomes a local 3; an axis whose parent
        // scale is 0 keeps the world value, avoiding a division by zero.
        for (int i = 0; i < 3; ++i) local[i] = parentScale[i] != 0 ? scale[i] / parentScale[i] : scale[i];
        transform.SetLocalScale(local);
    }
    transform.KeepVersionGrowing(version);
    if (!world_) return;
    const bool nowActive = activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    if (nowActive && !wasActive)
        world_->Activate(*this);
    else if (!nowActive && wasActive)
        world_->Deactivate(*this);
}

// Each move shortens the list, so it is drained from the back: children A, B, C are moved in the
// order C, B, A.
void Entity::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

Entity* Entity::AdoptChild(std::unique_ptr<Entity> child) {
    Entity* c = child.get();
    const uint64_t version = c->transform.SummedVersion();
    c->parent_ = this;
    children_.push_back(std::move(child));
    c->transform.KeepVersionGrowing(version);
    return c;
}

void Entity::Reserve(size_t components, size_t children) {
    components_.reserve(components);
    children_.reserve(children);
}

// For "Body/Hand" the first pass finds Body and leaves "Hand", the second finds Hand and leaves
// nothing. Among equal names the first child not destroyed wins, and its later twins are not tried
// if the rest of the path fails. An empty path gives this entity.
Entity* Entity::Find(std::string_view path) const {
    const Entity* e = this;
    while (!path.empty() && e) {
        const size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Entity* next = nullptr;
        for (const auto& c : e->children_)
            if (c->name_ == head && !c->destroyed_) {
                next = c.get();
                break;
            }
        e = next;
    }
    return const_cast<Entity*>(e);
}

std::string Entity::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

int Entity::SiblingIndex() const {
    // With neither parent nor scene the search runs over its own children, which never include it,
    // and falls through to 0.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

Component* Entity::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->entity_ = this;
    components_.push_back(std::move(component));
    // The component has its owner and its place in the list before the world hears of it.
    if (world_) world_->OnComponentAttached(*c);
    return c;
}

}  // namespace engine
