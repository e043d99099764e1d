#include "game/effects/AddRigidbodyOnDestroy.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(AddRigidbodyOnDestroy);

void AddRigidbodyOnDestroy::Fields(FieldVisitor& v) {
    v("objectAddRb", objectAddRb);
}

void AddRigidbodyOnDestroy::OnDestroy() {
    Entity* e = objectAddRb.Get();
    // One body per entity: a second would fight the first for the same colliders.
    if (e && !e->GetComponent<Rigidbody>()) e->AddComponent<Rigidbody>();
}

}  // namespace game
