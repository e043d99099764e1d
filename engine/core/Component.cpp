/*
 * Ties a component to its entity and world, handing enable changes and routines on to the world.
 */
#include "engine/core/Component.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return entity_->transform; }

World& Component::GetWorld() const {
    World* w = entity_ ? entity_->GetWorld() : nullptr;
    // A component outside a world uses the current one.
    return w ? *w : World::Current();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without a world only the flag is stored.
    if (!entity_ || !entity_->GetWorld() || destroyed_) return;
    if (enabled)
        entity_->GetWorld()->EnableComponent(*this);
    else
        entity_->GetWorld()->DisableComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && entity_ && entity_->ActiveInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    World& w = GetWorld();
    // The routine is filed under this component's id, which is how StopAllCoroutines picks out its
    // routines and leaves those of others running.
    return w.Routines().Start(Id(), std::move(routine), w.time);
}

void Component::StopCoroutine(RoutineHandle handle) { GetWorld().Routines().Stop(handle); }

void Component::StopAllCoroutines() { GetWorld().Routines().StopAll(Id()); }

}  // namespace engine
