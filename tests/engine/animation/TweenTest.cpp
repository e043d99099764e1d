/*
 * Checks tweens mostly by building a small World, starting them through the static Tween calls and
 * stepping the world by hand in frames of 1/30 s. Time moves only when a test runs a frame, so the
 * end of a tween can be stated as a frame count: 1 s is 30 frames, 0.5 s is 15. Results are read
 * back from the target's transform or component, from the returned handle and from the active
 * count of the world's TweenSystem. Two small components help: one starts a tween from inside a
 * frame, the other holds plain values for accessor-based tweens to write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tween.h"
#include "engine/animation/TweenSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Passes the unscaled frame length; the world applies time.timeScale itself, so frames still have
// to be run for real time to pass while the level is frozen.
void RunFrames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
}

// Starts a scale tween from its Update on a chosen frame.
class TweenStarter : public Component {
    STILLCUT_COMPONENT(TweenStarter)
public:
    long frame = 3;
    TweenHandle handle;
    void Update() override {
        // The equality lets this fire in a single frame. frameCount starts at 0, so the default of
        // 3 is the fourth frame run.
        if (GetWorld().time.frameCount == frame) handle = Tween::Scale(GetEntity(), vec3(2), 1.0f);
    }
};

// A component standing in for a UI graphic whose alpha a fade writes.
class FakeGraphic : public Component {
    STILLCUT_COMPONENT(FakeGraphic)
public:
    float alpha = 1;
    vec2 anchored{0, 0};
};

}  // namespace

// Each case pins the end from both sides: still active one frame before framesToEnd, finished on
// it. At half speed a 1 s tween takes 60 frames, unless it ignores the time scale and ends after
// 30.
TEST(Tween, ClockFollowsTimeScaleUnlessIgnored) {
    struct Case {
        bool ignoreTimeScale;
        float timeScale;
        int framesToEnd;  // -1: must not end within 120 frames
    } cases[] = {
        {true, 0.0f, 30},   // real time keeps going while the level is frozen
        {false, 0.0f, -1},  // scaled time stands still
        {false, 1.0f, 30},
        {false, 0.5f, 60},
        {true, 0.5f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ignore " + std::to_string(c.ignoreTimeScale) + " scale " + std::to_string(c.timeScale));
        World world;
        world.time.timeScale = c.timeScale;
        Entity* e = world.CreateEntity("Enemy");
        // Starting from zero makes a tween that never moved easy to tell from one that ran.
        e->transform.SetLocalScale(vec3(0));
        TweenHandle h = Tween::Scale(e, vec3(2, 3, 4), 1.0f).SetIgnoreTimeScale(c.ignoreTimeScale);
        if (c.framesToEnd < 0) {
            RunFrames(world, 120);
            EXPECT_TRUE(h.IsActive());
            EXPECT_EQ(e->transform.LocalScale(), vec3(0));
            continue;
        }
        RunFrames(world, c.framesToEnd - 1);
        EXPECT_TRUE(h.IsActive());
        EXPECT_LT(e->transform.LocalScale().x, 2.0f);
        RunFrames(world, 1);
        EXPECT_FALSE(h.IsActive());
        // Exact equality on purpose: the last step must land on the target value itself, not on an
        // interpolated value close to it.
        EXPECT_EQ(e->transform.LocalScale(), vec3(2, 3, 4));
    }
}

TEST(Tween, TweenMadeDuringAFrameFirstMovesOnTheNext) {
    World world;
    Entity* e = world.CreateEntity("E");
    auto* starter = e->AddComponent<TweenStarter>();
    RunFrames(world, 4);  // frames 0..3; the tween is made in frame 3 and has not moved
    ASSERT_TRUE(starter->handle.IsActive());
    EXPECT_EQ(e->transform.LocalScale(), vec3(1));
    // The tween starts counting in frame 4, so these 29 frames bring it to 29/30 s, one frame
    // short of its end.
    RunFrames(world, 29);
    EXPECT_TRUE(starter->handle.IsActive());
    RunFrames(world, 1);  // 30 frames after the one it was made in, like WaitForSeconds(1)
    EXPECT_FALSE(starter->handle.IsActive());
    EXPECT_EQ(e->transform.LocalScale(), vec3(2));
}

// Half way through, out-quad gives 1 - (1 - 0.5)^2 = 0.75, so x is 7.5 of 10, while linear gives
// 5. A tween without SetEase must show the first value.
TEST(Tween, DefaultEaseIsOutQuadAndCanBeChanged) {
    World world;
    Entity* a = world.CreateEntity("A");
    Entity* b = world.CreateEntity("B");
    a->transform.SetLocalPosition(vec3(0));
    b->transform.SetLocalPosition(vec3(0));
    Tween::LocalMove(a, vec3(10, 0, 0), 1.0f);
    Tween::LocalMove(b, vec3(10, 0, 0), 1.0f).SetEase(Ease::Linear);
    RunFrames(world, 15);  // half way
    EXPECT_NEAR(a->transform.LocalPosition().x, 7.5f, 1e-3f);
    EXPECT_NEAR(b->transform.LocalPosition().x, 5.0f, 1e-3f);
}

// The target is a world position, so the parent's offset and scale have to be undone. With the
// parent at x = 5 and scale 2, world (1, 2, 3) is local (-2, 1, 1.5); writing the target as a
// local position would put the child at (7, 4, 6).
TEST(Tween, WorldMoveUnderAParent) {
    World world;
    Entity* parent = world.CreateEntity("Parent");
    parent->transform.SetPosition(vec3(5, 0, 0));
    parent->transform.SetLocalScale(vec3(2));
    Entity* child = world.CreateEntity("Child", parent);
    Tween::Move(child, vec3(1, 2, 3), 0.5f);
    // 20 frames are about 0.67 s, past the 0.5 s the move lasts.
    RunFrames(world, 20);
    const vec3 p = child->transform.Position();
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, 3, 1e-4f);
}

TEST(Tween, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by the index of its names, which relies on the values of Ease running from 0
    // in the order of that list. An ease added to both is covered here without further work.
    for (size_t i = 0; i < EnumNames<Ease>::Get().size(); ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EnumNames<Ease>::Get()[i]);
        EXPECT_EQ(Evaluate(e, 0), 0.0f);
        EXPECT_EQ(Evaluate(e, 1), 1.0f);
        // Progress outside 0..1 is clamped, so a frame that steps past the end still yields the
        // end value.
        EXPECT_EQ(Evaluate(e, -3), 0.0f);
        EXPECT_EQ(Evaluate(e, 7), 1.0f);
        // The bounds are wider than 0..1 because some eases overshoot on purpose.
        const float mid = Evaluate(e, 0.5f);
        EXPECT_GT(mid, -0.5f);
        EXPECT_LT(mid, 1.5f);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    // The first half of in-out-quad is 2t^2: 2 * 0.25^2 = 0.125.
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);   // pulls back first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);  // overshoots
}

// Runs once at normal speed and once with the level frozen; since the punch ignores the time
// scale, both runs must behave alike.
TEST(Tween, PunchShakesAndReturnsExactlyToTheOriginalScale) {
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        World world;
        world.time.timeScale = timeScale;
        Entity* holder = world.CreateEntity("Holder");
        const vec3 original(2.0f, 2.0f, 2.0f);
        holder->transform.SetLocalScale(original);
        TweenHandle h = Tween::PunchScale(holder, vec3(0.5f), 1.0f).SetIgnoreTimeScale(true);
        float maxUp = 0, maxDown = 0;
        bool changed = false;
        // One frame more than the 30 that the 1 s punch needs. The offset from the original is
        // sampled after each frame, because the swing can't be seen in the end state.
        for (int i = 0; i < 31; ++i) {
            world.Frame(kFrame);
            const float d = holder->transform.LocalScale().x - original.x;
            maxUp = std::max(maxUp, d);
            maxDown = std::min(maxDown, d);
            changed = changed || d != 0;
        }
        EXPECT_TRUE(changed);
        EXPECT_GT(maxUp, 0.2f);
        // The punch of 0.5 is the largest offset allowed; the small addition only absorbs float
        // rounding.
        EXPECT_LE(maxUp, 0.5f + 1e-5f);
        EXPECT_LT(maxDown, -0.1f);  // elastic: it swings below the original too
        EXPECT_FALSE(h.IsActive());
        // Must be exact: a remainder left after each punch would add up when the same object is
        // punched again and again.
        EXPECT_EQ(holder->transform.LocalScale(), original);
    }
}

// The scale to return to is read when the delay is over, not when PunchScale is called. Had it
// been read at the call, the holder would end at its initial scale of 1 and the 3 set in between
// would be lost.
TEST(Tween, PunchUsesTheScaleAtItsStart) {
    World world;
    Entity* holder = world.CreateEntity("Holder");
    Tween::PunchScale(holder, vec3(0.5f), 1.0f).SetDelay(0.1f);
    holder->transform.SetLocalScale(vec3(3));  // set after the call, before the start
    // 45 frames are 1.5 s, enough for the 0.1 s delay and the 1 s punch.
    RunFrames(world, 45);
    EXPECT_EQ(holder->transform.LocalScale(), vec3(3));
}

TEST(Tween, CallbacksFireOnceInOrderAfterTheDelay) {
    World world;
    Entity* panel = world.CreateEntity("Panel");
    panel->transform.SetLocalScale(vec3(0));
    std::vector<std::string> events;
    int updates = 0;
    TweenHandle h = Tween::Scale(panel, vec3(1), 0.25f)
                        .SetDelay(0.5f)
                        .OnStart([&] {
                            events.push_back("start@" + std::to_string(world.time.frameCount));
                            // The start value is taken after the start callback is called, and
                            // not before the delay is over.
                            EXPECT_EQ(panel->transform.LocalScale(), vec3(0));
                        })
                        .OnUpdate([&] { ++updates; })
                        .OnComplete([&] { events.push_back("complete@" + std::to_string(world.time.frameCount)); });
    // Runs far past the end, so a callback that fired again would show up as an extra event or
    // update.
    RunFrames(world, 60);
    // Made before frame 0; 0.5 s of delay is reached on frame 14, 0.75 s on frame 22.
    ASSERT_EQ(events.size(), 2u);
    // Frame 14 is the 15th frame run, and 15/30 is 0.5 s.
    EXPECT_EQ(events[0], "start@14");
    // 0.75 s is 22.5 frames, so the end is reached on the 23rd frame, which is number 22.
    EXPECT_EQ(events[1], "complete@22");
    // Frames 14 to 22 inclusive: the starting frame and the completing frame both count as
    // updates.
    EXPECT_EQ(updates, 9);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(panel->transform.LocalScale(), vec3(1));
}

TEST(Tween, KillStopsWithOrWithoutCompletion) {
    World world;
    Entity* a = world.CreateEntity("A");
    Entity* b = world.CreateEntity("B");
    int completedA = 0, completedB = 0;
    TweenHandle ha = Tween::Scale(a, vec3(5), 1).OnComplete([&] { ++completedA; });
    TweenHandle hb = Tween::Scale(b, vec3(5), 1).OnComplete([&] { ++completedB; });
    RunFrames(world, 5);
    ha.Kill();
    // Kill(true) jumps to the end value and calls OnComplete, whereas a plain Kill leaves the
    // scale where it is and calls nothing.
    hb.Kill(true);
    ha.Kill(true);  // already dead: nothing
    // Together with the first 5 frames this passes the 1 s end, so a tween that had survived Kill
    // would have completed by now.
    RunFrames(world, 40);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedB, 1);
    EXPECT_LT(a->transform.LocalScale().x, 5.0f);
    EXPECT_EQ(b->transform.LocalScale(), vec3(5));
    EXPECT_EQ(world.GetSystem<TweenSystem>()->ActiveCount(), 0u);
}

// Destroys the target while the scale tween is under way and the fade is still in its delay.
// Neither may call back afterwards, and the loss of the target is a normal event that logs
// nothing.
TEST(Tween, DestroyedTargetStopsSilently) {
    World world;
    LogCapture cap;
    Entity* e = world.CreateEntity("Tip");
    auto* graphic = e->AddComponent<FakeGraphic>();
    int calls = 0;
    Tween::Scale(e, vec3(4), 1).OnComplete([&] { ++calls; });
    // The accessors hold a raw pointer to the component. Passing it again as the last argument
    // ties the tween to its life, so the accessors are not used once it is gone.
    Tween::Fade([graphic] { return graphic->alpha; }, [graphic](float a) { graphic->alpha = a; }, 0.3f, 1, graphic)
        .SetDelay(0.5f)
        .OnStart([&] { ++calls; })
        .OnComplete([&] { ++calls; });
    RunFrames(world, 5);
    world.Destroy(e);
    // The fade would have ended 1.5 s, or 45 frames, after its creation, so 65 frames in all would
    // expose a callback that still fired.
    RunFrames(world, 60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.GetSystem<TweenSystem>()->ActiveCount(), 0u);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
}

TEST(Tween, UiHelpersMoveAnchoredYAndFadeAlpha) {
    World world;
    Entity* tip = world.CreateEntity("Tip");
    auto* g = tip->AddComponent<FakeGraphic>();
    g->anchored = vec2(40, 0);
    // Both vertical moves share this pair. They read and write the whole vector, yet must change y
    // alone, which the check that x is still 40 confirms.
    auto get = [g] { return g->anchored; };
    auto set = [g](vec2 v) { g->anchored = v; };
    bool moved = false;
    // The tip's three tweens: up to 100, then after 0.5 s a fade to 0.3 and a move up to 300.
    Tween::AnchoredMoveY(get, set, 100, 0.3f).SetIgnoreTimeScale(true);
    Tween::Fade([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.3f, 0.3f, g)
        .SetDelay(0.5f)
        .SetIgnoreTimeScale(true);
    Tween::AnchoredMoveY(get, set, 300, 0.3f, g).SetDelay(0.5f).SetIgnoreTimeScale(true).OnComplete([&] {
        moved = true;
    });
    // This pair exposes x only: it reports y as 0 and drops the y it is given, so it does not
    // disturb the vertical moves.
    Tween::Vector2([g] { return vec2(g->anchored.x, 0); }, [g](vec2 v) { g->anchored.x = v.x; }, vec2(80, 0), 0.8f,
                   g)
        .SetEase(Ease::Linear);
    world.time.timeScale = 0;  // the x tween runs on scaled time and stays
    // The first move takes 9 frames and is done; the fade waits for 15 and has not touched alpha.
    RunFrames(world, 10);
    EXPECT_FLOAT_EQ(g->anchored.y, 100);
    EXPECT_FLOAT_EQ(g->alpha, 1);
    // Frame 25 in total: the delayed tweens need 15 frames of delay and 9 of motion, which makes
    // 24.
    RunFrames(world, 15);
    EXPECT_TRUE(moved);
    EXPECT_FLOAT_EQ(g->anchored.y, 300);
    EXPECT_FLOAT_EQ(g->alpha, 0.3f);
    EXPECT_FLOAT_EQ(g->anchored.x, 40);
    world.time.timeScale = 1;
    // With time running again, the 0.8 s tween needs 24 of these 30 frames and starts from the x
    // it was frozen at.
    RunFrames(world, 30);
    EXPECT_FLOAT_EQ(g->anchored.x, 80);
}

TEST(Tween, KillAllOfAnOwnerAndTweensMadeInCallbacks) {
    World world;
    Entity* e = world.CreateEntity("Pulse");
    const vec3 origin(1);
    std::vector<int> order;
    // A pulse that chains the way back from the completion of the way out.
    Tween::Scale(e, vec3(2), 0.2f).OnComplete([&] {
        order.push_back(1);
        // Adds a tween while the system is in the middle of calling back, so the system has to
        // cope with its set of tweens growing at that point.
        Tween::Scale(e, origin, 0.2f).OnComplete([&] { order.push_back(2); });
    });
    // Each way lasts 6 frames and the way back first moves in the frame after its creation, so 12
    // are needed.
    RunFrames(world, 14);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(e->transform.LocalScale(), origin);
    Tween::Scale(e, vec3(3), 1);
    Tween::LocalMove(e, vec3(3), 1);
    // Returns how many tweens it stopped, whatever property they drive. They are gone at once,
    // with no frame in between.
    EXPECT_EQ(Tween::KillAll(e), 2);
    EXPECT_EQ(world.GetSystem<TweenSystem>()->ActiveCount(), 0u);
}

TEST(Tween, BadCallsReportAndDoNothing) {
    {
        World world;
        LogCapture cap;
        EXPECT_FALSE(Tween::Scale(nullptr, vec3(1), 1).IsActive());
        EXPECT_TRUE(cap.ContainsError("Tween::Scale: the target is missing"));
        EXPECT_FALSE(Tween::Float(nullptr, [](float) {}, 1, 1, nullptr).IsActive());
        EXPECT_TRUE(cap.ContainsError("Tween::Float: an accessor is missing"));
        Entity* e = world.CreateEntity("E");
        // A negative duration and a NaN delay are reported but still give a tween; both count as
        // no time, so one frame brings it to its end value.
        Tween::Scale(e, vec3(2), -1).SetDelay(std::nanf(""));
        EXPECT_TRUE(cap.ContainsError("is not a length of time"));
        RunFrames(world, 1);
        EXPECT_EQ(e->transform.LocalScale(), vec3(2));  // ends at once
        TweenHandle().SetDelay(1).OnComplete([] {}).Kill();  // an empty handle is harmless
    }
    // Created with false, the world has no tween system, so the call must log an error and return
    // an inactive handle.
    World bare(false);
    LogCapture cap;
    Entity* e = bare.CreateEntity("E");
    EXPECT_FALSE(Tween::Scale(e, vec3(2), 1).IsActive());
    EXPECT_TRUE(cap.ContainsError("no tween system"));
}
