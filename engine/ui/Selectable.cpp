/*
 * Tracks whether a press is held and derives the control's visible state from it: a press counts
 * only if it began while the control was interactable, and Disabled outranks Pressed.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Entity.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

// Unconditional, so a control made non-interactable mid-press does not stay pressed.
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    return pressed_ ? State::Pressed : State::Normal;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetEntity() ? GetEntity()->GetComponent<Graphic>() : nullptr;
}

}  // namespace engine
