/*
 * Kills on the first touch, then retries every physics step for whatever is still inside, with no
 * time limit.
 */
#include "game/level/KillZon.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(KillZon);

void KillZon::OnTriggerEnter(Collider* other) {
    contacts_.Enter(other);
    KillByHazard(other);
}

void KillZon::OnTriggerExit(Collider* other) { contacts_.Exit(other); }

void KillZon::FixedUpdate() { contacts_.Stay(); }

}  // namespace game
