#include "game/level/FinishLine.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(FinishLine);

void FinishLine::Start() {
    // The visible marker of the line.
    if (auto hint = Template::Load(kHintPath)) GetWorld().Instantiate(hint.get(), GetEntity());
}

void FinishLine::OnTriggerEnter(Collider* other) {
    Entity* e = other ? other->GetEntity() : nullptr;
    PlayerController* player = e ? e->GetComponentInParent<PlayerController>() : nullptr;
    if (!player || player->isWin) return;
    // A ragdoll sliding over the line, or a player who has already lost, does not win.
    if (player->isDie) return;
    if (GameState* g = player->gm.Get(); g && g->gameLose) return;
    player->Win();
}

}  // namespace game
