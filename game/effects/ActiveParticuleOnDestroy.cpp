#include "game/effects/ActiveParticuleOnDestroy.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ActiveParticuleOnDestroy);

void ActiveParticuleOnDestroy::Fields(FieldVisitor& v) {
    v("particuleToActivateWhenDestroy", particuleToActivateWhenDestroy);
    v("gm", gm);
}

void ActiveParticuleOnDestroy::Start() {
    gm = GetWorld().FindObjectOfType<GameState>();
}

void ActiveParticuleOnDestroy::OnDestroy() {
    // Without a live, non-quitting game manager the scene itself is going: nothing to show.
    const GameState* g = gm.Get();
    if (!g || g->quitting) return;
    if (Entity* fx = particuleToActivateWhenDestroy.Get()) fx->SetActive(true);
}

}  // namespace game
