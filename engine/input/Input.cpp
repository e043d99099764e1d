/*
 * Keeps one frame's input in a single function-local state that every Input method reaches through
 * S(). Writers append to its lists and readers look without removing, except TakeKeyDown. EndFrame
 * drops presses, pointer events and clicks, while held keys and the joystick stay until they are
 * changed or Reset replaces the whole state.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
struct InputState {
    std::optional<vec2> joystick;
    std::vector<std::string> keysDown;
    std::vector<std::string> keysHeld;
    std::vector<PointerEvent> pointers;
    std::vector<std::string> clicks;
};
InputState& S() {
    static InputState s;
    return s;
}
}  // namespace

void Input::SetJoystickOverride(std::optional<vec2> deflection) {
    if (deflection) {
        // A deflection of (3, 4) has length 5 and becomes (0.6, 0.8); shorter ones pass unchanged.
        const float len = glm::length(*deflection);
        if (len > 1) *deflection /= len;  // a stick's deflection never exceeds 1
    }
    S().joystick = deflection;
}
std::optional<vec2> Input::JoystickOverride() { return S().joystick; }
void Input::RestoreJoystickOverride(std::optional<vec2> deflection) { S().joystick = deflection; }

void Input::PressKey(const std::string& name) { S().keysDown.push_back(name); }
bool Input::GetKeyDown(std::string_view name) {
    const auto& k = S().keysDown;
    return std::find(k.begin(), k.end(), name) != k.end();
}
bool Input::TakeKeyDown(std::string_view name) {
    // Removes every entry of that name, so a key queued twice in a frame is still answered once.
    return std::erase_if(S().keysDown, [name](const std::string& k) { return k == name; }) > 0;
}
const std::vector<std::string>& Input::KeysDown() { return S().keysDown; }
const std::vector<std::string>& Input::HeldKeys() { return S().keysHeld; }
void Input::SetKeyHeld(const std::string& name, bool held) {
    auto& k = S().keysHeld;
    // Erasing first keeps a name from being listed twice.
    std::erase(k, name);
    if (held) k.push_back(name);
}
bool Input::GetKey(std::string_view name) {
    const auto& k = S().keysHeld;
    // A press counts as held for its own frame, even without SetKeyHeld.
    return std::find(k.begin(), k.end(), name) != k.end() || GetKeyDown(name);
}

void Input::QueuePointer(const PointerEvent& e) { S().pointers.push_back(e); }
const std::vector<PointerEvent>& Input::PointerEvents() { return S().pointers; }
void Input::QueueClick(const std::string& entityPath) { S().clicks.push_back(entityPath); }
const std::vector<std::string>& Input::Clicks() { return S().clicks; }

void Input::EndFrame() {
    S().keysDown.clear();
    S().pointers.clear();
    S().clicks.clear();
}

void Input::Reset() { S() = InputState{}; }

}  // namespace engine
