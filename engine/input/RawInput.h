#pragma once
// One frame of raw player input, free of any platform type. The desktop layer (SDL2) fills it from
// events and its window host copies it into engine::Input, which the joystick, the canvas UI and
// the game read (a headless run writes engine::Input from its script instead).
//
// Pointer positions are in reference-canvas pixels: 720 x 1280, origin at the bottom-left corner,
// whatever the window size (the letterbox bars map outside 0..720 / 0..1280).

#include <algorithm>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct RawInput {
    // Events of this frame, in the order they happened. Moves are reported only while held.
    // pointerId 0 is the mouse; touches get 1, 2, ... while their finger stays down.
    std::vector<PointerEvent> pointerEvents;
    // Key names of this frame: lower-case ("escape", "space", "return", "a", "left", ...).
    // Escape, the Android back key and the controller's B button all arrive as "escape".
    std::vector<std::string> keysPressed;
    std::vector<std::string> keysReleased;
    std::string text;  // UTF-8 typed this frame, for input fields

    // Held state, kept across frames: arrow keys or WASD, and the controller's left stick as it
    // reads (-1..1 each, +y up; engine::Gamepad applies the dead zone).
    bool left = false, right = false, up = false, down = false;
    glm::vec2 stick{0.0f};

    bool quitRequested = false;  // window closed or the platform asked the game to end
    bool focused = true;         // false while the window is in the background (application pause)

    // Clears what belongs to one frame only; held state stays.
    void BeginFrame() {
        pointerEvents.clear();
        keysPressed.clear();
        keysReleased.clear();
        text.clear();
    }
    bool WasPressed(std::string_view key) const {
        return std::find(keysPressed.begin(), keysPressed.end(), key) != keysPressed.end();
    }
};

}  // namespace engine
