#pragma once
// Removes its entity a while after it appears (effects, spent pickups).

#include "engine/core/Component.h"

namespace game {

class DestorySelf : public engine::Component {
    STILLCUT_COMPONENT(DestorySelf)
public:
    float delayTime = 1;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
};

// Keeps its entity alive when the game scene is loaded again. A copy that arrives with a
// reloaded scene while one already lives removes itself, so reloads never pile them up.
class DontDestoryEntity : public engine::Component {
    STILLCUT_COMPONENT(DontDestoryEntity)
public:
    void Start() override;

    // The kept entity that `e` (a fresh copy from a reloaded scene, or the kept one itself) stands
    // for: the one of its name already kept alive with a DontDestoryEntity; nullptr when none is
    // kept yet. Whoever holds a reference to the scene's copy follows it to the one that lives on.
    static engine::Entity* KeptCopy(const engine::Entity& e);
};

}  // namespace game
