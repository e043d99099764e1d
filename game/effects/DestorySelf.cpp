/*
 * Handles two lifetimes, both settled in Start: one component schedules its entity's destruction
 * after a delay, the other moves its entity to the persistent scene unless a live namesake is
 * already there, in which case the newcomer is destroyed.
 */
#include "game/effects/DestorySelf.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(DestorySelf);
STILLCUT_REGISTER_COMPONENT(DontDestoryEntity);

void DestorySelf::Fields(FieldVisitor& v) {
    v("delayTime", delayTime);
}

void DestorySelf::Start() {
    GetWorld().Destroy(GetEntity(), delayTime);
}

Entity* DontDestoryEntity::KeptCopy(const Entity& e) {
    World* world = e.GetWorld();
    if (!world) return nullptr;
    for (DontDestoryEntity* kept : world->FindObjectsOfType<DontDestoryEntity>(true)) {
        Entity* other = kept->GetEntity();
        // A newly loaded copy is still outside the persistent scene, so it cannot match itself
        // here.
        if (other->GetScene() == &world->PersistentScene() && !other->PendingDestroy() && other->Name() == e.Name())
            return other;
    }
    return nullptr;
}

void DontDestoryEntity::Start() {
    Entity* self = GetEntity();
    // The kept one carries the same name: this one is the scene's fresh copy of it.
    if (Entity* kept = KeptCopy(*self); kept && kept != self) {
        GetWorld().Destroy(self);
        return;
    }
    GetWorld().DontDestroyOnLoad(self);
}

}  // namespace game
