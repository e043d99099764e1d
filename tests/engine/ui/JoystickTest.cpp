/*
 * Drives one on-screen joystick from touch, keys, script and gamepad and checks that they all end
 * in the same direction, dragging flag and active source. Pointer events are fed through the
 * fixture's Frame, while the other inputs are set in global Input and Gamepad state that the
 * joystick reads when asked. A script override wins over a finger, and a deflected gamepad stick
 * over the keys. Whatever the source, the direction is never longer than 1.
 */
#include <gtest/gtest.h>

#include "engine/input/Keys.h"
#include "engine/ui/Joystick.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

// Compares each component with a small tolerance, since normalised directions such as 0.70711 are
// rounded; the text says which step failed.
void ExpectVec(vec2 v, vec2 expected, const std::string& what) {
    EXPECT_NEAR(v.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-4) << what;
}

// The joystick covers the lower half of the screen, as in the game scene.
class JoystickTest : public UiFixture {
public:
    // The handle is a child of the background, so its anchored position is the knob's offset from
    // the base. The base rests at (300, 100), the place it must return to after a release.
    JoystickTest() {
        Entity* area = world.CreateEntity("Joystick", canvas);
        Place(area, {0, 0}, {720, 640});
        stick = area->AddComponent<Joystick>();
        Entity* bg = world.CreateEntity("Background", area);
        stick->background = Place(bg, {300, 100}, {0, 0});
        stick->handle = Place(world.CreateEntity("Handle", bg), {0, 0}, {0, 0});
    }
    Joystick* stick;
};

TEST_F(JoystickTest, FingerDeflectsFromWhereItCameDown) {
    struct Step {
        PointerEvent event;
        bool dragging;
        vec2 direction;
    };
    // The steps form one gesture and build on each other. Each deflection is measured from the
    // press at (200, 300), not from the previous point: (300, 400) is (100, 100) away, which is
    // longer than the range and is shortened to (0.70711, 0.70711).
    const Step steps[] = {
        {Down({200, 300}), true, {0, 0}},     // pressed: dragging, not yet deflected
        {Move({250, 300}), true, {0.5f, 0}},  // half of handleRange (100) to the right
        {Move({200, 240}), true, {0, -0.6f}},
        {Move({400, 300}), true, {1, 0}},     // beyond the range: length stays 1
        {Move({300, 400}), true, {0.70711f, 0.70711f}},
        {Move({200, 1200}), true, {0, 1}},    // the finger may leave the area
        {Up({200, 1200}), false, {0, 0}},
    };
    for (const Step& s : steps) {
        Frame({s.event});
        const std::string what = "at " + std::to_string(s.event.position.x) + "," + std::to_string(s.event.position.y);
        EXPECT_EQ(stick->IsDragging(), s.dragging) << what;
        ExpectVec(stick->Direction(), s.direction, what);
        EXPECT_FLOAT_EQ(stick->Horizontal(), stick->Direction().x);
        EXPECT_FLOAT_EQ(stick->Vertical(), stick->Direction().y);
        // The small excess over 1 allows for rounding when a vector is normalised.
        EXPECT_LE(glm::length(stick->Direction()), 1.0001f);
        EXPECT_EQ(stick->ActiveSource(), s.dragging ? Joystick::Source::Pointer : Joystick::Source::None);
    }
}

TEST_F(JoystickTest, BaseFollowsThePressAndTheKnobTheDeflection) {
    // Both events arrive in one frame and are handled in order. The offset (30, 40) is 50 long and
    // within the range of 100, so the knob moves exactly as far as the finger.
    Frame({Down({200, 300}), Move({230, 340})});
    EXPECT_EQ(stick->background->CanvasPosition(), vec2(200, 300));
    ExpectVec(stick->handle->anchoredPosition, {30, 40}, "knob");
    Frame({Up({230, 340})});
    EXPECT_EQ(stick->background->CanvasPosition(), vec2(300, 100)) << "back home";
    EXPECT_EQ(stick->handle->anchoredPosition, vec2(0));
}

TEST_F(JoystickTest, OnlyPressesOnItsAreaThatNothingCoversCount) {
    Tap({200, 900});  // the upper half is not the joystick's
    // A press that begins outside stays outside: even while the finger moves, the joystick must
    // not pick it up.
    Frame({Down({200, 900}), Move({300, 900})});
    EXPECT_FALSE(stick->IsDragging());
    Frame({Up({300, 900})});

    // A button laid over the area takes the tap.
    MakeButton("Settings", canvas, {600, 500}, {100, 100});
    Frame({Down({650, 550})});
    EXPECT_FALSE(stick->IsDragging());
    Frame({Up({650, 550})});
    EXPECT_EQ(clicked, std::vector<std::string>{"Settings"});

    // A second finger neither takes over nor releases the stick.
    Frame({Down({100, 100}, 0), Down({500, 100}, 1), Move({600, 100}, 1)});
    ExpectVec(stick->Direction(), {0, 0}, "second finger");
    // Lifting finger 1 must leave finger 0 in charge, and its move of 50 from (100, 100) then
    // gives 0.5.
    Frame({Up({600, 100}, 1), Move({150, 100}, 0)});
    EXPECT_TRUE(stick->IsDragging());
    ExpectVec(stick->Direction(), {0.5f, 0}, "first finger");

    // Hiding the joystick lets go of the stick.
    stick->GetEntity()->SetActive(false);
    EXPECT_FALSE(stick->IsDragging());
    stick->GetEntity()->SetActive(true);
    // The first finger is still down, but its drag ended when the joystick was hidden. Moving it
    // must not revive the drag; that takes a new press.
    Frame({Move({200, 100}, 0)});
    EXPECT_FALSE(stick->IsDragging());
}

TEST_F(JoystickTest, DeadZoneReadsZeroButStillDrags) {
    stick->deadZone = 0.2f;
    // 15 of 100 is 0.15, below the dead zone of 0.2. Outside the zone the value is not stretched:
    // 60 of 100 reads 0.6, unlike the gamepad stick, which is rescaled.
    Frame({Down({200, 300}), Move({215, 300})});
    EXPECT_TRUE(stick->IsDragging());
    ExpectVec(stick->Direction(), {0, 0}, "inside the dead zone");
    Frame({Move({260, 300})});
    ExpectVec(stick->Direction(), {0.6f, 0}, "outside");
}

TEST_F(JoystickTest, ArrowKeysAndWasdSteerTheSameState) {
    struct Case {
        std::vector<const char*> held;
        vec2 direction;
        bool dragging;
    };
    using namespace keys;
    // Each key adds one step along its axis and the sum is shortened to length 1. Keys that cancel
    // count as no input at all, so the stick is then not dragging and has no source.
    const Case cases[] = {
        {{}, {0, 0}, false},
        {{kW}, {0, 1}, true},
        {{kDown}, {0, -1}, true},
        {{kLeft}, {-1, 0}, true},
        {{kD, kW}, {0.70711f, 0.70711f}, true},   // diagonals are no faster
        {{kRight, kS}, {0.70711f, -0.70711f}, true},
        {{kA, kD}, {0, 0}, false},                // opposite keys cancel
        {{kUp, kW}, {0, 1}, true},                // both up keys: still one step
    };
    for (const Case& c : cases) {
        for (const char* k : c.held) Input::SetKeyHeld(k, true);
        Frame();
        std::string what;
        for (const char* k : c.held) what += std::string(k) + " ";
        EXPECT_EQ(stick->IsDragging(), c.dragging) << what;
        ExpectVec(stick->Direction(), c.direction, what);
        EXPECT_EQ(stick->ActiveSource(), c.dragging ? Joystick::Source::Keys : Joystick::Source::None) << what;
        // Held keys are global and stay down until released, so each case lifts its own before the
        // next one starts.
        for (const char* k : c.held) Input::SetKeyHeld(k, false);
    }
    // A key pressed by a script line counts for its one frame.
    Input::PressKey(kRight);
    EXPECT_TRUE(stick->IsDragging());
    Input::EndFrame();
    EXPECT_FALSE(stick->IsDragging());
}

TEST_F(JoystickTest, ScriptOverrideWinsAndControllerStickHasADeadZone) {
    Input::SetJoystickOverride(vec2(0.3f, 0.4f));
    EXPECT_TRUE(stick->IsDragging());
    EXPECT_EQ(stick->ActiveSource(), Joystick::Source::Script);
    ExpectVec(stick->Direction(), {0.3f, 0.4f}, "script");
    // The finger is tracked although the script hides it. Its offset of 100 is full deflection,
    // which appears as soon as the override is lifted.
    Frame({Down({200, 300}), Move({300, 300})});
    ExpectVec(stick->Direction(), {0.3f, 0.4f}, "script over finger");
    // (3, 4) has length 5 and is scaled down to (0.6, 0.8), so the direction is kept.
    Input::SetJoystickOverride(vec2(3, 4));
    ExpectVec(stick->Direction(), {0.6f, 0.8f}, "script beyond full deflection");
    Input::SetJoystickOverride(std::nullopt);  // the script lifts its thumb: the finger is back
    ExpectVec(stick->Direction(), {1, 0}, "finger");
    // The finger is lifted so that it cannot take part in the gamepad cases that follow.
    Frame({Up({300, 300})});

    struct Case {
        vec2 raw;
        vec2 direction;
    };
    // The dead zone applies to the length, not to each axis: (0.1, 0.1) is 0.14 long and reads as
    // zero. (1, 1) is 1.41 long, so rescaling would give more than 1, and the result is held at
    // length 1.
    const Case cases[] = {
        {{0.1f, 0.1f}, {0, 0}},  // resting stick drift
        {{0.6f, 0}, {0.5f, 0}},  // (0.6 - 0.2) / 0.8
        {{0, -1}, {0, -1}},
        {{1, 1}, {0.70711f, 0.70711f}},  // corner of a square gate
    };
    for (const Case& c : cases) {
        Gamepad::SetLeftStick(c.raw);
        const std::string what = std::to_string(c.raw.x) + "," + std::to_string(c.raw.y);
        ExpectVec(stick->Direction(), c.direction, what);
        EXPECT_EQ(stick->IsDragging(), c.direction != vec2(0)) << what;
    }
    // The stick still holds (1, 1) from the last case, so it and the arrow key are both active
    // here.
    Input::SetKeyHeld(keys::kLeft, true);
    EXPECT_EQ(stick->ActiveSource(), Joystick::Source::Gamepad) << "the stick before the keys";
    Gamepad::SetLeftStick({0, 0});
    ExpectVec(stick->Direction(), {-1, 0}, "keys once the stick rests");
}

}  // namespace
}  // namespace engine::test
