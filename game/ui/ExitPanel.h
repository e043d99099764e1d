#pragma once
// A self-contained exit panel for panels whose buttons are bound to it: quit the game (through
// the world's quit request, so the progress reaches the disk) or close the panel.

#include "engine/core/Component.h"

namespace game {

class ExitPanel : public engine::Component {
    STILLCUT_COMPONENT(ExitPanel)
public:
    void Awake() override;
    void SureClick();
    void CancleClick();
};

}  // namespace game
