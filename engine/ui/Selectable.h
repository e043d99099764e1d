#pragma once
// The common part of controls the player presses (buttons, toggles, input fields): whether they
// take input, and whether a finger is on them, so the renderer can tint their target graphic.

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
    STILLCUT_COMPONENT(Selectable)
public:
    enum class State { Normal, Pressed, Disabled };

    bool interactable = true;
    Ref<Graphic> targetGraphic;  // what the renderer tints; empty: the graphic on this entity

    void Fields(FieldVisitor& v) override;
    void OnDisable() override { pressed_ = false; }

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

    // Interactable, active and enabled.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    State CurrentState() const;
    Graphic* TargetGraphic() const;

private:
    bool pressed_ = false;
};

}  // namespace engine
