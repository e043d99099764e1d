#pragma once
// The character preview of the home panel. Only the refresh hook the game manager calls
// exists so far; the preview itself comes with the skin shop.

#include "engine/core/Component.h"

namespace game {

class UIPlayer : public engine::Component {
    STILLCUT_COMPONENT(UIPlayer)
public:
    // Shows the selected skin and weapon on the preview.
    void UpdatePlayerSkinWeapon();
};

}  // namespace game
