#pragma once
// Reads SDL2 events into RawInput: mouse and touches as pointers in canvas pixels, keys by
// name (escape and the Android back key as "escape"), arrows/WASD and the first game
// controller's left stick as held directions, window close as quit.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/input/RawInput.h"

union SDL_Event;

namespace engine {

class DesktopWindow;

class SdlInput {
public:
    explicit SdlInput(const DesktopWindow& window);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Starts a new input frame and drains every pending event into it.
    void Poll(RawInput& input);
    void Handle(const SDL_Event& event, RawInput& input);

private:
    struct State;
    // One device each: the window and the app's life, the mouse, touches, the keyboard (with
    // typed text), game controllers.
    void HandleWindow(const SDL_Event& event, RawInput& input);
    void HandleMouse(const SDL_Event& event, RawInput& input);
    void HandleFinger(const SDL_Event& event, RawInput& input);
    void HandleKey(const SDL_Event& event, RawInput& input);
    void HandleController(const SDL_Event& event, RawInput& input);
    void Pointer(RawInput& input, PointerPhase phase, int id, glm::vec2 windowPoint) const;
    // Focus lost: every pointer and held direction is let go.
    void LoseFocus(RawInput& input);
    void UpdateHeld(RawInput& input) const;
    const DesktopWindow& window;
    std::unique_ptr<State> state;
};

}  // namespace engine
