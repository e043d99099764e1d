// SDL events into RawInput: positions in canvas pixels through the letterbox, pointer ids for
// mouse and fingers, key names, held directions, quit and focus; and the SDL clipboard.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/desktop/DesktopWindow.h"
#include "engine/platform/desktop/SdlClipboard.h"
#include "engine/platform/desktop/SdlInput.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using engine::PointerPhase;
using engine::RawInput;

// Feeds hand-made SDL events to SdlInput, either straight through Handle or through SDL's queue
// and Poll, and checks what lands in a RawInput. The window is shared by the suite and fixes the
// mapping: 360 x 640 window pixels onto a 720 x 1280 canvas whose y goes up. SdlInput and RawInput
// are new for each test, so held keys and pointers do not carry over. Without a display the window
// stays null and the tests are skipped.
class SdlInputTest : public ::testing::Test {
protected:
    static inline std::unique_ptr<engine::DesktopWindow> window;
    std::unique_ptr<engine::SdlInput> sdl;
    RawInput input;

    static void SetUpTestSuite() {
        window = std::make_unique<engine::DesktopWindow>();
        engine::WindowOptions options;
        options.width = 360;  // half the reference size: every canvas pixel is half a window pixel
        options.height = 640;
        options.hidden = true;
        // The size must stay exactly 360 x 640, since the expected positions are worked out from
        // it.
        options.fitToDisplay = false;
        if (!window->Open(options))
            window.reset();
        else
            stillcut_test::PinGraphicsDrivers();
    }
    // Closes the window while the test program still runs, not during static destruction at exit.
    static void TearDownTestSuite() { window.reset(); }
    void SetUp() override {
        // A skip here leaves out the test body, but TearDown still runs, with sdl null.
        if (!window) GTEST_SKIP() << "no display: run under xvfb-run";
        sdl = std::make_unique<engine::SdlInput>(*window);
        // Opening the window or an earlier test can leave events queued, and Poll would mix them
        // with the ones a test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { sdl.reset(); }

    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so only the member that goes with the type is filled; button is
        // ignored for motion.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = button;
        }
        sdl->Handle(e, input);
    }
    // SDL gives touch positions as 0..1 fractions of the window with y down, not in pixels.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x, e.tfinger.y = y;
        sdl->Handle(e, input);
    }
    void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        sdl->Handle(e, input);
    }
};

TEST_F(SdlInputTest, MouseBecomesPointerZeroInCanvasPixels) {
    ASSERT_EQ(window->WindowSize(), glm::ivec2(360, 640));
    Mouse(SDL_MOUSEMOTION, 10, 10);  // not held: no event
    Mouse(SDL_MOUSEBUTTONDOWN, 180, 320);
    // Window y goes down and canvas y up: the bottom left corner (0, 640) becomes (0, 0), and
    // (360, 0) below becomes (720, 1280).
    Mouse(SDL_MOUSEMOTION, 0, 640);
    Mouse(SDL_MOUSEBUTTONUP, 360, 0);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT);  // only the left button is a pointer
    ASSERT_EQ(input.pointerEvents.size(), 3u);
    const struct {
        PointerPhase phase;
        glm::vec2 at;
    } expected[] = {
        {PointerPhase::Down, {360, 640}}, {PointerPhase::Move, {0, 0}}, {PointerPhase::Up, {720, 1280}}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(input.pointerEvents[i].phase, expected[i].phase);
        EXPECT_EQ(input.pointerEvents[i].pointerId, 0);
        EXPECT_NEAR(input.pointerEvents[i].position.x, expected[i].at.x, 0.5f) << i;
        EXPECT_NEAR(input.pointerEvents[i].position.y, expected[i].at.y, 0.5f) << i;
    }
}

TEST_F(SdlInputTest, FingersGetSmallIdsThatAreReused) {
    Finger(SDL_FINGERDOWN, 501, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 777, 0.25f, 0.75f);
    Finger(SDL_FINGERMOTION, 777, 0.25f, 1.0f);
    Finger(SDL_FINGERUP, 501, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 900, 0.0f, 0.0f);      // the free id 1 is taken again
    Finger(SDL_FINGERMOTION, 12345, 0.1f, 0.1f);  // never went down: ignored
    ASSERT_EQ(input.pointerEvents.size(), 5u);
    // 501 takes 1 and 777 takes 2, as 0 is the mouse's. The release of 501 is still reported under
    // 1, and only then can 900 have it.
    const int ids[] = {1, 2, 2, 1, 1};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(input.pointerEvents[i].pointerId, ids[i]) << i;
    EXPECT_NEAR(input.pointerEvents[0].position.x, 360, 0.5f);
    EXPECT_NEAR(input.pointerEvents[1].position.y, 320, 0.5f);
    EXPECT_NEAR(input.pointerEvents[2].position.y, 0, 0.5f);
    EXPECT_NEAR(input.pointerEvents[4].position.y, 1280, 0.5f);

    // Losing focus releases what is held, so the joystick does not stay pushed.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Clears the five earlier events, so the two counted below are the releases of 777 and 900,
    // the fingers still down.
    input.BeginFrame();
    sdl->Handle(focus, input);
    EXPECT_FALSE(input.focused);
    ASSERT_EQ(input.pointerEvents.size(), 2u);
    for (const engine::PointerEvent& e : input.pointerEvents) EXPECT_EQ(e.phase, PointerPhase::Up);
}

TEST_F(SdlInputTest, KeysByNameAndHeldDirections) {
    Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK);
    Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, true);  // auto-repeat: not a new press
    Key(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP);
    Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE);
    EXPECT_EQ(input.keysPressed, (std::vector<std::string>{"escape", "escape", "a", "up", "space"}));
    EXPECT_TRUE(input.WasPressed("escape"));
    EXPECT_TRUE(input.left);
    EXPECT_TRUE(input.up);
    EXPECT_FALSE(input.right);

    input.BeginFrame();  // held state survives a new frame, presses do not
    EXPECT_TRUE(input.keysPressed.empty());
    EXPECT_TRUE(input.left);
    // Left is now held by two keys, A and the arrow, and must stay true until both are up.
    Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT);
    Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    EXPECT_TRUE(input.left);  // the arrow still holds it
    Key(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT);
    EXPECT_FALSE(input.left);
    EXPECT_EQ(input.keysReleased, (std::vector<std::string>{"a", "left"}));
}

TEST_F(SdlInputTest, QuitCloseAndTextArriveThroughPoll) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "码");
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    // Poll has to drop the last frame's presses before it collects new ones, so this entry must be
    // gone afterwards.
    input.keysPressed.push_back("stale");
    sdl->Poll(input);
    EXPECT_TRUE(input.quitRequested);
    EXPECT_EQ(input.text, "码");
    EXPECT_TRUE(input.keysPressed.empty());

    // A fresh RawInput, because input already has quitRequested set by SDL_QUIT.
    RawInput other;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    sdl->Handle(close, other);
    EXPECT_TRUE(other.quitRequested);
}

// SDL's clipboard needs its video subsystem running, which is why this test uses the window
// fixture.
TEST_F(SdlInputTest, ClipboardRoundTripThroughTheEngineClipboard) {
    engine::Clipboard::SetBackend(std::make_unique<engine::SdlClipboard>());
    engine::Clipboard::SetText("兑换码 STILL-42");
    EXPECT_EQ(engine::Clipboard::GetText(), "兑换码 STILL-42");
    char* system = SDL_GetClipboardText();  // really on the system clipboard, not a copy of ours
    EXPECT_STREQ(system, "兑换码 STILL-42");
    // SDL_GetClipboardText hands over an allocated string that the caller must free with SDL_free.
    SDL_free(system);
    // The backend is shared state, so later tests must not inherit this one.
    engine::Clipboard::SetBackend(nullptr);
}

}  // namespace
