#pragma once
// A game controller's left stick, reported by the platform layer; it steers the on-screen
// joystick on desktop. Raw values are -1..1 per axis (Y up).

#include "engine/core/Math.h"

namespace engine {

class Gamepad {
public:
    static constexpr float kDeadZone = 0.2f;

    static void SetLeftStick(vec2 raw);
    // The stick after its dead zone: zero near the centre, then rising from 0 to 1 at full
    // deflection, never longer than 1.
    static vec2 LeftStick();
    static vec2 RawLeftStick();  // as the platform reported it, for recordings
    static void Reset();
};

}  // namespace engine
