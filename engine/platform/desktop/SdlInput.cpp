/*
 * Turns SDL's event queue into the engine's raw input, one Poll per frame. Poll drains the queue
 * through Handle, which passes each event by type to the window, mouse, finger, key or controller
 * handler; these append pointer events, key names and text to the RawInput or update its flags and
 * stick. What must outlast a frame, such as held pointers, held direction keys and open
 * controllers, is kept in State. Losing focus ends the held pointers and clears the direction
 * keys, because their releases may go to another window.
 */
#include "engine/platform/desktop/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/input/Keys.h"
#include "engine/platform/desktop/DesktopWindow.h"

namespace engine {

namespace {

// One bit per key, so that several held keys fit in one number and an arrow stays distinct from
// the letter with the same direction.
enum HeldKey : std::uint32_t {
    kArrowLeft = 1,
    kArrowRight = 2,
    kArrowUp = 4,
    kArrowDown = 8,
    kKeyA = 16,
    kKeyD = 32,
    kKeyW = 64,
    kKeyS = 128,
};

// Goes by scancode, the key's physical place, so the W, A, S, D cluster stays in the same spot on
// a keyboard with another layout. A result of 0 means the key steers nothing.
std::uint32_t HeldBit(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_LEFT:
            return kArrowLeft;
        case SDL_SCANCODE_RIGHT:
            return kArrowRight;
        case SDL_SCANCODE_UP:
            return kArrowUp;
        case SDL_SCANCODE_DOWN:
            return kArrowDown;
        case SDL_SCANCODE_A:
            return kKeyA;
        case SDL_SCANCODE_D:
            return kKeyD;
        case SDL_SCANCODE_W:
            return kKeyW;
        case SDL_SCANCODE_S:
            return kKeyS;
        default:
            return 0;
    }
}

// Goes by keycode, so unlike HeldBit the name follows the keyboard layout. Lower case makes SDL's
// "Return" the same "return" that the controller buttons send. A key SDL has no name for gives an
// empty string.
std::string KeyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "escape";
    std::string name = SDL_GetKeyName(key);
    // The cast matters: std::tolower is undefined for negative values, which the bytes of a
    // non-ASCII key name can be where char is signed.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

struct SdlInput::State {
    bool controllersStarted = false;
    std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers;
    // -1 stands for no controller.
    SDL_JoystickID stickOwner = -1;  // the controller whose stick is read
    struct Finger {
        int id;
        glm::vec2 canvas;  // last position, for a release forced by losing focus
    };
    // Maps SDL's own finger ids to the small pointer ids the engine sees. An entry lives from the
    // finger's press to its release or to the loss of focus.
    std::unordered_map<SDL_FingerID, Finger> fingers;
    bool mouseHeld = false;
    // The HeldKey bits of the direction keys now down.
    std::uint32_t held = 0;
};

SdlInput::SdlInput(const DesktopWindow& w) : window(w), state(std::make_unique<State>()) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        state->controllersStarted = true;
        // Controllers present at start arrive as "device added" events on the first poll.
    } else {
        Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());
    }
}

// Controllers are closed while their subsystem still runs, and the subsystem is given back only if
// the constructor managed to start it.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : state->controllers) SDL_GameControllerClose(pad);
    if (state->controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::Poll(RawInput& input) {
    input.BeginFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, input);
}

// For points in window coordinates only. A position already converted to the canvas must be pushed
// directly, as LoseFocus does for fingers.
void SdlInput::Pointer(RawInput& input, PointerPhase phase, int id, glm::vec2 windowPoint) const {
    input.pointerEvents.push_back({phase, window.ToCanvas(windowPoint), id});
}

// Derives each direction from both of its keys. With A and the left arrow down, held is 16 + 1 =
// 17; releasing A leaves 1, so left stays true. Opposite directions can both be true.
void SdlInput::UpdateHeld(RawInput& input) const {
    const std::uint32_t held = state->held;
    input.left = held & (kArrowLeft | kKeyA);
    input.right = held & (kArrowRight | kKeyD);
    input.up = held & (kArrowUp | kKeyW);
    input.down = held & (kArrowDown | kKeyS);
}

// May run twice for one change, as minimizing can also report lost focus. The second run finds no
// held pointer and sends no further releases.
void SdlInput::LoseFocus(RawInput& input) {
    State& s = *state;
    input.focused = false;
    // Pointers held while the window loses focus would never see their release.
    if (s.mouseHeld) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        Pointer(input, PointerPhase::Up, 0, {float(x), float(y)});
        s.mouseHeld = false;
    }
    // Uses the stored canvas position, as no finger event is at hand to supply one.
    for (auto& [finger, f] : s.fingers) input.pointerEvents.push_back({PointerPhase::Up, f.canvas, f.id});
    s.fingers.clear();
    s.held = 0;
    UpdateHeld(input);
}

void SdlInput::Handle(const SDL_Event& event, RawInput& input) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
        case SDL_WINDOWEVENT:
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            HandleWindow(event, input);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            HandleMouse(event, input);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(event, input);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            HandleKey(event, input);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            HandleController(event, input);
            break;
        default:
            break;
    }
}

void SdlInput::HandleWindow(const SDL_Event& event, RawInput& input) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // Only raises a flag: Poll still handles the rest of the queue, and the host acts on
            // it afterwards.
            input.quitRequested = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            LoseFocus(input);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            input.focused = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    input.quitRequested = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    LoseFocus(input);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    input.focused = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// The left button is pointer 0; the right and middle buttons are keys. Touches SDL also reports
// as mouse events are read as touches only.
void SdlInput::HandleMouse(const SDL_Event& event, RawInput& input) {
    State& s = *state;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (event.button.button == SDL_BUTTON_RIGHT) input.keysPressed.push_back(keys::kMouseRight);
            if (event.button.button == SDL_BUTTON_MIDDLE) input.keysPressed.push_back(keys::kMouseMiddle);
            if (event.button.button != SDL_BUTTON_LEFT) break;
            s.mouseHeld = true;
            Pointer(input, PointerPhase::Down, 0, {float(event.button.x), float(event.button.y)});
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only during a drag, so hovering with no button down produces no
            // pointer events.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !s.mouseHeld) break;
            Pointer(input, PointerPhase::Move, 0, {float(event.motion.x), float(event.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            // Without a recorded press there is nothing to release. This drops the real button
            // release that arrives after LoseFocus has already sent one.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !s.mouseHeld)
                break;
            s.mouseHeld = false;
            Pointer(input, PointerPhase::Up, 0, {float(event.button.x), float(event.button.y)});
            break;
        default:
            break;
    }
}

void SdlInput::HandleFinger(const SDL_Event& event, RawInput& input) {
    State& s = *state;
    const glm::vec2 size(window.WindowSize());
    // SDL gives touch positions as fractions of the window, so they are scaled to window
    // coordinates first: (0.5, 0.25) in a 360 x 640 window is (180, 160).
    const glm::vec2 at{event.tfinger.x * size.x, event.tfinger.y * size.y};
    auto it = s.fingers.find(event.tfinger.fingerId);
    if (event.type == SDL_FINGERDOWN) {
        if (it != s.fingers.end()) return;
        // The smallest id not in use, so a lone finger is always pointer 1.
        int id = 1;
        // Starts at 1 because the mouse is pointer 0. With ids 1 and 2 in use a new finger gets 3;
        // if finger 1 lifts first, the new one gets 1 again.
        while (std::any_of(s.fingers.begin(), s.fingers.end(), [&](auto& f) { return f.second.id == id; }))
            ++id;
        s.fingers.emplace(event.tfinger.fingerId, State::Finger{id, window.ToCanvas(at)});
        Pointer(input, PointerPhase::Down, id, at);
    } else if (it != s.fingers.end()) {
        // Fingers missing from the map never get here, so moves and releases that follow a loss of
        // focus are dropped until the finger is pressed anew.
        it->second.canvas = window.ToCanvas(at);
        Pointer(input, event.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move, it->second.id, at);
        // Erased last, because the pointer event above still reads the id through the iterator.
        if (event.type == SDL_FINGERUP) s.fingers.erase(it);
    }
}

void SdlInput::HandleKey(const SDL_Event& event, RawInput& input) {
    if (event.type == SDL_TEXTINPUT) {
        // Appended, since one poll can bring several text events.
        input.text += event.text.text;
        return;
    }
    State& s = *state;
    const bool down = event.type == SDL_KEYDOWN;
    if (const std::uint32_t bit = HeldBit(event.key.keysym.scancode)) {
        s.held = down ? (s.held | bit) : (s.held & ~bit);
        UpdateHeld(input);
    }
    // Auto-repeat must not look like new presses. The direction bits may be handled before this
    // check, as setting a bit twice changes nothing.
    if (down && event.key.repeat) return;
    std::string name = KeyName(event.key.keysym.sym);
    if (name.empty()) return;
    (down ? input.keysPressed : input.keysReleased).push_back(std::move(name));
}

// The first controller connected drives the stick until it goes; B and back are "escape", A and
// start "return".
void SdlInput::HandleController(const SDL_Event& event, RawInput& input) {
    State& s = *state;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // In an added event "which" is a device index, while removal, axis and button events
            // carry the instance id. The map is therefore keyed by the instance id read from the
            // opened controller.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (!s.controllers.emplace(id, pad).second) {
                    SDL_GameControllerClose(pad);  // already open: SDL reports devices present at start twice
                } else {
                    if (s.stickOwner < 0) s.stickOwner = id;
                    const char* name = SDL_GameControllerName(pad);
                    Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = s.controllers.find(event.cdevice.which);
            if (it == s.controllers.end()) break;
            SDL_GameControllerClose(it->second);
            s.controllers.erase(it);
            if (s.stickOwner == event.cdevice.which) {
                // Any remaining controller may take over, as the map has no order. The stick is
                // centred so that the removed controller's last tilt does not stay; it moves again
                // with the new owner's next axis event.
                s.stickOwner = s.controllers.empty() ? -1 : s.controllers.begin()->first;
                input.stick = glm::vec2(0.0f);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (event.caxis.which != s.stickOwner) break;
            // SDL's axis runs from -32768 to 32767, so the lowest value would give slightly less
            // than -1 without the clamp.
            const float v = std::max(-1.0f, float(event.caxis.value) / 32767.0f);
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                input.stick.x = v;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                input.stick.y = -v;  // SDL's y grows downward
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Buttons count from every open controller, not just the one that owns the stick. A
            // button without a name here is ignored.
            const char* name = nullptr;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK:
                    name = "escape";
                    break;
                case SDL_CONTROLLER_BUTTON_A:
                case SDL_CONTROLLER_BUTTON_START:
                    name = "return";
                    break;
                default:
                    break;
            }
            if (name)
                (event.type == SDL_CONTROLLERBUTTONDOWN ? input.keysPressed : input.keysReleased)
                    .push_back(name);
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
