#pragma once
// The on-screen joystick: a floating stick inside its element's screen area. Where a finger
// comes down in the area becomes the stick's centre; dragging away deflects it, reaching full
// deflection (length 1) at handleRange canvas pixels. On desktop the arrow keys, WASD and a game
// controller's left stick drive the same state, and script joystick lines
// (Input::SetJoystickOverride) set it outright. When several act at once the first of script,
// finger, controller stick, keys wins.
//
// Dragging means a thumb is on the stick (from press to release, whether or not it has moved yet)
// or another source is deflecting it.

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class RectTransform;

class Joystick : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IDragHandler,
                 public IRaycastTarget {
    STILLCUT_COMPONENT(Joystick)
public:
    enum class Source { None, Script, Pointer, Gamepad, Keys };

    float handleRange = 100;  // canvas pixels from the centre to full deflection
    float deadZone = 0;       // shorter finger deflections read as 0 (the stick is still dragged)
    Ref<RectTransform> background;  // the stick's base, moved under the finger on press
    Ref<RectTransform> handle;      // the knob, placed at the deflection (a child of background)

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Deflection, length at most 1; zero when not dragged.
    vec2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    bool IsDragging() const { return ActiveSource() != Source::None; }
    Source ActiveSource() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool UseDragThreshold() const override { return false; }
    // The whole area takes touches, with or without a visible image.
    bool IsRaycastTarget() const override { return true; }

    // Arrow keys and WASD, normalised (diagonals are not longer than straight moves).
    static vec2 KeyDirection();

private:
    void Release();
    vec2 PointerDeflection() const;

    bool held_ = false;
    int pointerId_ = 0;
    vec2 centre_{0};   // canvas pixels
    vec2 offset_{0};   // finger minus centre, canvas pixels
    vec2 backgroundHome_{0};
};

}  // namespace engine
