#pragma once
// Marks the floor effect under a button; it does nothing by itself.

#include "engine/core/Component.h"

namespace game {

class PunchFloorFX : public engine::Component {
    STILLCUT_COMPONENT(PunchFloorFX)
};

}  // namespace game
