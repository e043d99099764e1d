/*
 * Links a button to one stroke template of a DrawingArea. The click passes value to ChooseLine,
 * and LateUpdate reads the canvas's template back, so the mark also follows choices made
 * elsewhere, such as the canvas's own reset.
 */
#include "game/drawing/LineColorButton.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/effects/LineRenderer.h"
#include "engine/ui/Button.h"
#include "game/drawing/DrawingArea.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(LineColorButton);

void LineColorButton::Fields(FieldVisitor& v) {
    v("drawingArea", drawingArea);
    v("value", value);
    v("mark", mark);
}

void LineColorButton::Awake() {
    if (bound_) return;
    Button* button = GetEntity()->GetComponent<Button>();
    if (!button) return;
    bound_ = true;
    Ref<LineColorButton> self(this);
    // The value is read at the time of the click, so a later change to the field takes effect.
    button->onClick.AddListener([self] {
        LineColorButton* b = self.Get();
        if (DrawingArea* area = b ? b->drawingArea.Get() : nullptr) area->ChooseLine(b->value);
    });
}

void LineColorButton::LateUpdate() {
    Entity* m = mark.Get();
    const DrawingArea* area = drawingArea.Get();
    if (!m || !area) return;
    const bool chosen = value >= 0 && value < static_cast<int>(area->listLineColor.size()) &&
                        area->_lineTemplate.Get() == area->listLineColor[static_cast<size_t>(value)].Get();
    // Switches the mark only on a change, not every frame.
    if (m->ActiveSelf() != chosen) m->SetActive(chosen);
}

}  // namespace game
