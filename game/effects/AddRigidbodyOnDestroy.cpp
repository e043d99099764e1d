#include "game/effects/AddRigidbodyOnDestroy.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/DebrisFade.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(AddRigidbodyOnDestroy);

void AddRigidbodyOnDestroy::Fields(FieldVisitor& v) {
    v("objectAddRb", objectAddRb);
}

void AddRigidbodyOnDestroy::OnDestroy() {
    Entity* e = objectAddRb.Get();
    // One body per entity: a second would fight the first for the same colliders.
    if (!e || e->GetComponent<Rigidbody>()) return;
    e->AddComponent<Rigidbody>();
    // What falls off (a helmet) lies with the limbs and leaves the floor with them.
    DebrisFade::AddTo(*e);
}

}  // namespace game
