#pragma once
// The skin shop. Only the rebuild the home panel asks for at each level exists so far.

#include "engine/core/Component.h"

namespace game {

class ShopPanel : public engine::Component {
    STILLCUT_COMPONENT(ShopPanel)
public:
    // Rebuilds the shop's item states from the progress store.
    void UpdateShopPanel();
};

}  // namespace game
