/*
 * Turns a script override, finger, controller or keys into one direction and moves the stick's
 * graphics to match. ActiveSource picks a single source by priority and Direction reads just that
 * one, so inputs are never added together. A press stores its centre and offset, which count until
 * Release clears them on lift or disable. LateUpdate places the handle from the current direction,
 * whatever its source.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/ui/RectTransform.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Joystick);

void Joystick::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("handleRange", handleRange);
    v("deadZone", deadZone);
    v("background", background);
    v("handle", handle);
}

void Joystick::Awake() {
    // The negated test also catches not-a-number. PointerDeflection divides by this range, so it
    // must not be 0.
    if (!(handleRange > 0) || !std::isfinite(handleRange)) {
        Log::Error("Joystick on " + GetEntity()->Path() + ": handleRange must be a positive number; using 100");
        handleRange = 100;
    }
    if (!(deadZone >= 0 && deadZone < 1)) {
        Log::Error("Joystick on " + GetEntity()->Path() + ": deadZone must be in [0, 1); using 0");
        deadZone = 0;
    }
}

vec2 Joystick::KeyDirection() {
    using namespace keys;
    // Opposite keys held together cancel to 0.
    const float x = float(Input::GetKey(kRight) || Input::GetKey(kD)) - float(Input::GetKey(kLeft) || Input::GetKey(kA));
    const float y = float(Input::GetKey(kUp) || Input::GetKey(kW)) - float(Input::GetKey(kDown) || Input::GetKey(kS));
    const vec2 d{x, y};
    const float len = glm::length(d);
    // Up and right give (1, 1), returned as about (0.707, 0.707); with no keys the zero vector is
    // returned undivided.
    return len > 0 ? d / len : d;
}

Joystick::Source Joystick::ActiveSource() const {
    if (Input::JoystickOverride()) return Source::Script;
    if (held_) return Source::Pointer;
    if (Gamepad::LeftStick() != vec2(0)) return Source::Gamepad;
    if (KeyDirection() != vec2(0)) return Source::Keys;
    return Source::None;
}

vec2 Joystick::PointerDeflection() const {
    vec2 d = offset_ / handleRange;
    const float len = glm::length(d);
    if (len > 1) d /= len;
    // With range 100 and dead zone 0.2, an offset of (10, 0) gives 0, (50, 0) gives (0.5, 0) and
    // (150, 0) gives (1, 0).
    return len < deadZone ? vec2(0) : d;
}

vec2 Joystick::Direction() const {
    switch (ActiveSource()) {
        // ActiveSource has just found the override present, so it can be dereferenced; its value
        // is passed on unclamped.
        case Source::Script: return *Input::JoystickOverride();
        case Source::Pointer: return PointerDeflection();
        case Source::Gamepad: return Gamepad::LeftStick();
        case Source::Keys: return KeyDirection();
        case Source::None: break;
    }
    return vec2(0);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    if (held_) return;  // a second finger does not take over the stick
    held_ = true;
    pointerId_ = e.pointerId;
    centre_ = e.position;
    offset_ = vec2(0);
    if (RectTransform* bg = background.Get()) {
        // Saved before SetCanvasPosition changes it, so that Release can put the base back.
        backgroundHome_ = bg->anchoredPosition;
        bg->SetCanvasPosition(centre_);
    }
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (held_ && e.pointerId == pointerId_) offset_ = e.position - centre_;
}

void Joystick::OnPointerUp(const PointerEventData& e) {
    if (held_ && e.pointerId == pointerId_) Release();
}

void Joystick::OnDisable() {
    // If held_ stayed set, OnPointerDown would refuse the next finger.
    if (held_) Release();
}

void Joystick::Release() {
    held_ = false;
    offset_ = vec2(0);
    if (RectTransform* bg = background.Get()) bg->anchoredPosition = backgroundHome_;
    if (RectTransform* h = handle.Get()) h->anchoredPosition = vec2(0);
}

void Joystick::LateUpdate() {
    if (RectTransform* h = handle.Get()) h->anchoredPosition = Direction() * handleRange;
}

}  // namespace engine
