#pragma once
// Where each pointer (the mouse, or a finger) last was and whether it is down, for code that
// follows the finger frame by frame rather than event by event (the drawing canvas). The UI
// system feeds it every pointer event at the start of the frame.

#include "engine/input/Input.h"

namespace engine {

class Pointer {
public:
    static void Apply(const PointerEvent& e);
    // Reference canvas pixels. Without an id: the pointer of the latest event.
    static vec2 Position();
    static vec2 Position(int pointerId);
    static bool IsDown(int pointerId = 0);
    static bool AnyDown();
    static void Reset();
};

}  // namespace engine
