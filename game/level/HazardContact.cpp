/*
 * Kills the characters whose colliders touch a hazard: the owner calls KillByHazard on entry,
 * while HazardContacts remembers who is inside so that Stay can try again each physics step.
 */
#include "game/level/HazardContact.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

void KillByHazard(Collider* other) {
    Entity* e = other ? other->GetEntity() : nullptr;
    if (!e) return;
    if (auto* player = e->GetComponentInParent<PlayerController>(); player && !player->isDie) player->Die();
    if (auto* enemy = e->GetComponentInParent<EnnemyController>(); enemy && !enemy->isDie) enemy->DieNotWithSlice();
}

void HazardContacts::Enter(Collider* other) {
    if (!other) return;
    // Listed once however often it enters, so a single Exit removes it and Stay tries it once per
    // step.
    if (std::find(inside_.begin(), inside_.end(), other) == inside_.end()) inside_.emplace_back(other);
}

void HazardContacts::Exit(Collider* other) {
    // Empty references are swept out along with the one that left.
    inside_.erase(std::remove_if(inside_.begin(), inside_.end(),
                                 [&](const Ref<Collider>& c) { return !c || c.Get() == other; }),
                  inside_.end());
}

void HazardContacts::Stay() {
    // A collider removed from the world leaves without an exit call: drop it here.
    inside_.erase(std::remove_if(inside_.begin(), inside_.end(),
                                 [](const Ref<Collider>& c) { return !c || !c->IsActiveAndEnabled(); }),
                  inside_.end());
    // Killing may destroy colliders: walk a copy.
    const std::vector<Ref<Collider>> now = inside_;
    // Get is asked again for each entry, as an earlier kill in this loop may have removed it.
    for (const Ref<Collider>& c : now)
        if (Collider* col = c.Get()) KillByHazard(col);
}

}  // namespace game
