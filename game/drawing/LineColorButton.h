#pragma once
// One colour swatch of the drawing page: a click picks its stroke template on the canvas, and its
// mark shows while that template is the one the next stroke uses.

#include "engine/core/Component.h"

namespace game {

class DrawingArea;

class LineColorButton : public engine::Component {
    STILLCUT_COMPONENT(LineColorButton)
public:
    engine::Ref<DrawingArea> drawingArea;
    int value = 0;                     // index in the canvas's listLineColor
    engine::Ref<engine::Entity> mark;  // shown while chosen

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

private:
    bool bound_ = false;
};

}  // namespace game
