#pragma once
// Pointer events that the UI system delivers to components of the element under the pointer.
// A component takes a kind of event by implementing its interface; the UI system gives each event
// to the first active and enabled implementer on the element hit or its ancestors.

#include "engine/core/Math.h"

namespace engine {

class Entity;

struct PointerEventData {
    int pointerId = 0;
    vec2 position{0};       // canvas pixels, origin bottom-left
    vec2 delta{0};          // movement since the previous event of this pointer
    vec2 pressPosition{0};  // where this pointer went down
    bool dragging = false;  // a drag has begun for this press
    // The element the raycast hit (valid during the call only; keep a Ref to hold on to it).
    Entity* hit = nullptr;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

// Sent to the component that took the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

// Pressed and released over the same handler, and not turned into another element's drag.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Every move of a press once it counts as a drag, wherever the pointer goes.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
    // With the threshold, a press becomes a drag only after moving a few pixels, so a shaky tap
    // on a button inside a scroll view still clicks. Controls that follow the finger at once
    // (joystick, drawing canvas) turn it off.
    virtual bool UseDragThreshold() const { return true; }
};

// All four at once, each doing nothing unless overridden: for behaviours that want the pointer on
// their own element (the drawing canvas). Do not combine with one of the single interfaces above.
class IPointerHandler : public IPointerDownHandler, public IPointerUpHandler, public IDragHandler,
                        public IPointerClickHandler {
public:
    void OnPointerDown(const PointerEventData&) override {}
    void OnPointerUp(const PointerEventData&) override {}
    void OnDrag(const PointerEventData&) override {}
    void OnPointerClick(const PointerEventData&) override {}
    bool UseDragThreshold() const override { return false; }
};

// Something the pointer can hit. Graphics are (unless their raycastTarget is off), and so is the
// joystick's area. A hit element stops the pointer: what lies beneath receives nothing.
class IRaycastTarget {
public:
    virtual ~IRaycastTarget() = default;
    virtual bool IsRaycastTarget() const = 0;
};

}  // namespace engine
