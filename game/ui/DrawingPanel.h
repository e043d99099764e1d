#pragma once
// The weapon panel (drawing canvas and sword catalogue). Only the rebuild the home panel
// asks for at each level exists so far.

#include "engine/core/Component.h"

namespace game {

class DrawingPanel : public engine::Component {
    STILLCUT_COMPONENT(DrawingPanel)
public:
    // Rebuilds the weapon items' states from the progress store.
    void UpdateWeaponPanel();
};

}  // namespace game
