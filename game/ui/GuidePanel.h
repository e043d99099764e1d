#pragma once
// The two-step tutorial overlay of the home panel; the UI manager only holds it.

#include "engine/core/Component.h"

namespace game {

class GuidePanel : public engine::Component {
    STILLCUT_COMPONENT(GuidePanel)
};

}  // namespace game
