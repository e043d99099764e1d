#pragma once
// The input the game reads this frame, whatever produced it: the window, or a script line.
// Platform layers and the headless runner write it at the start of a frame; the UI, the joystick
// and behaviours read it during the frame.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase;
    vec2 position;  // reference canvas pixels: 720x1280, origin bottom-left
    int pointerId = 0;
};

class Input {
public:
    // A joystick deflection set from outside (script or keys/controller); nullopt: thumb lifted.
    static void SetJoystickOverride(std::optional<vec2> deflection);
    static std::optional<vec2> JoystickOverride();
    // Sets the deflection exactly as given, for replays: it was shortened when it was recorded.
    static void RestoreJoystickOverride(std::optional<vec2> deflection);

    static void PressKey(const std::string& name);  // "escape" also stands for the back key
    static bool GetKeyDown(std::string_view name);
    // GetKeyDown that keeps the press for the caller: nothing read later this frame sees it (a
    // dialog on top answers the back key, the screen beneath does not).
    static bool TakeKeyDown(std::string_view name);
    static void SetKeyHeld(const std::string& name, bool held);
    static bool GetKey(std::string_view name);
    static const std::vector<std::string>& KeysDown();  // this frame's presses, in order
    static const std::vector<std::string>& HeldKeys();  // in the order they went down

    static void QueuePointer(const PointerEvent& e);
    static const std::vector<PointerEvent>& PointerEvents();  // this frame's, in order
    static void QueueClick(const std::string& entityPath);
    static const std::vector<std::string>& Clicks();          // this frame's

    // Called once a frame after the world's frame: forgets this frame's presses and events.
    static void EndFrame();
    static void Reset();
};

}  // namespace engine
