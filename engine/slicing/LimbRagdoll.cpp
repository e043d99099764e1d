#include "engine/slicing/LimbRagdoll.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(LimbRagdoll);

void LimbRagdoll::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("ragdollPieces", ragdollPieces);
}

bool LimbRagdoll::WantsRagdollPieces(const Entity& entity) {
    // A decider being destroyed this frame no longer decides: the character has been made a
    // plain corpse or an ordinary cut on purpose.
    for (LimbRagdoll* r : entity.GetComponents<LimbRagdoll>())
        if (r->Enabled() && !r->PendingDestroy()) return r->ragdollPieces;
    return false;
}

}  // namespace engine
