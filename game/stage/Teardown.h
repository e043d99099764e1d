#pragma once
// Whether a component's end is part of the level going away (the program quits, or the scene is
// unloaded for the next level) rather than something that happened in play. Destroy and disable
// handlers that count a kill, report an event or spawn something check this first.

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/stage/GameState.h"

namespace game {

inline bool Teardown(const engine::Component& c, const GameState* gm) {
    if (gm && gm->quitting) return true;
    if (c.GetWorld().Quitting()) return true;
    const engine::Scene* scene = c.GetEntity() ? c.GetEntity()->GetScene() : nullptr;
    return scene && scene->Unloading();
}

}  // namespace game
