#pragma once
// Names of the keys the engine and the game read through Input::GetKey / GetKeyDown. Platform
// layers report keys under these names; the Android back key is reported as escape.

namespace engine::keys {

inline constexpr const char* kEscape = "escape";
inline constexpr const char* kReturn = "return";
inline constexpr const char* kBackspace = "backspace";
inline constexpr const char* kUp = "up";
inline constexpr const char* kDown = "down";
inline constexpr const char* kLeft = "left";
inline constexpr const char* kRight = "right";
inline constexpr const char* kW = "w";
inline constexpr const char* kA = "a";
inline constexpr const char* kS = "s";
inline constexpr const char* kD = "d";
// The mouse's other buttons: only the primary one is a pointer (a tap), these are plain presses.
inline constexpr const char* kMouseRight = "mouse right";
inline constexpr const char* kMouseMiddle = "mouse middle";

}  // namespace engine::keys
