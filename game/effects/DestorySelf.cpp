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

void DontDestoryEntity::Start() {
    Entity* self = GetEntity();
    for (DontDestoryEntity* other : GetWorld().FindObjectsOfType<DontDestoryEntity>(true)) {
        if (other == this || other->GetEntity()->GetScene() != &GetWorld().PersistentScene()) continue;
        // The kept one carries the same name: this one is the scene's fresh copy of it.
        if (other->GetEntity()->Name() == self->Name()) {
            GetWorld().Destroy(self);
            return;
        }
    }
    GetWorld().DontDestroyOnLoad(self);
}

}  // namespace game
