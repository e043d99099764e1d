/*
 * Tests how coroutines run on the world's frames: when a routine first runs, when each kind of
 * wait resumes, and what ends it. Owner's routines append words to its log and its LateUpdate
 * appends "late", so the order of the log shows where in a frame a routine resumed. A test starts
 * a routine with StartCoroutine, advances the world with Frames, then compares or counts log
 * entries. Where a test needs state outside the component, it uses a local lambda coroutine and a
 * local variable instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {
namespace {

// The routines are member coroutines that reach log and flag through this, so none of them may be
// resumed once the component is gone.
class Owner : public Component {
    STILLCUT_COMPONENT(Owner)
public:
    std::vector<std::string> log;

    Routine Steps() {
        log.push_back("first");
        co_await NextFrame{};
        log.push_back("second");
    }
    Routine Scaled(float s) {
        co_await WaitForSeconds(s);
        log.push_back("scaled");
    }
    Routine Real(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    Routine Child() {
        log.push_back("child-start");
        co_await NextFrame{};
        log.push_back("child-end");
    }
    Routine Parent() {
        log.push_back("parent-start");
        co_await Child();
        log.push_back("parent-end");
    }
    Routine Immediate() {
        log.push_back("immediate");
        co_return;
    }
    Routine ParentOfImmediate() {
        co_await Immediate();
        log.push_back("after-immediate");
    }
    bool flag = false;
    Routine Until() {
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("until");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        log.push_back("end-of-frame");
    }
    Routine Forever() {
        // Ticks before it waits, so the count is one for the start plus one for each frame it is
        // resumed in.
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
    void LateUpdate() override { log.push_back("late"); }
};

class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() {
        world.time.fixedDeltaTime = 1;
        owner = world.CreateEntity("O")->AddComponent<Owner>();
    }
    World world{false};
    Owner* owner;
    // Waits are chosen against the default dt: 0.25 s of real time is still pending after two
    // frames (0.2 s) and over after the third (0.3 s).
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }
};

TEST_F(RoutineTest, FirstStepRunsBeforeStartReturns) {
    owner->StartCoroutine(owner->Steps());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"first"}));
    // "second" comes before "late": a NextFrame wait resumes ahead of LateUpdate.
    Frames(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"first", "second", "late"}));
}

TEST_F(RoutineTest, EachWaitUsesItsOwnClock) {
    // Time scale 0: scaled waits freeze, real-time waits go on.
    world.time.timeScale = 0;
    owner->StartCoroutine(owner->Scaled(0.25f));
    owner->StartCoroutine(owner->Real(0.25f));
    Frames(2);
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "real"), 0);
    Frames(1);
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "real"), 1);
    // These frames would be 2 s of real time but add nothing to the scaled wait, which still needs
    // its full 0.25 s when the scale changes below.
    Frames(20);
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "scaled"), 0);
    world.time.timeScale = 0.5f;
    Frames(4);  // 0.2 s of scaled time
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "scaled"), 0);
    Frames(1);  // 0.25 s reached exactly
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "scaled"), 1);
}

TEST_F(RoutineTest, WaitForSecondsCountsWholeFramesWithoutDrift) {
    owner->StartCoroutine(owner->Scaled(0.5f));
    // 1/30 has no exact float value, so a running sum may land just off 0.5. The wait must still
    // end on frame 15, neither one early nor one late.
    Frames(14, 1 / 30.f);
    EXPECT_TRUE(owner->log.empty() || owner->log.back() != "scaled");
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "scaled"), 0);
    Frames(1, 1 / 30.f);  // 15 frames of 1/30 s are half a second
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "scaled"), 1);
}

TEST_F(RoutineTest, AwaitedChildStartsAtOnceAndResumesParentWhenDone) {
    owner->StartCoroutine(owner->Parent());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"parent-start", "child-start"}));
    // When the child ends, the parent goes on in the same frame, before LateUpdate, without losing
    // a frame to the hand-over.
    Frames(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end", "late"}));
    owner->log.clear();
    // Immediate never suspends, so the parent runs to its end inside StartCoroutine and no frame
    // is needed.
    owner->StartCoroutine(owner->ParentOfImmediate());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"immediate", "after-immediate"}));
}

TEST_F(RoutineTest, ConditionAndEndOfFrameWaits) {
    owner->StartCoroutine(owner->Until());
    owner->StartCoroutine(owner->EndOfFrame());
    Frames(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"late", "end-of-frame"}));
    owner->flag = true;
    owner->log.clear();
    Frames(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"until", "late"}));
}

TEST_F(RoutineTest, WaitForRoutineResumesWhenTheOtherEnds) {
    RoutineHandle other = owner->StartCoroutine(owner->Scaled(0.2f));
    bool resumed = false;
    // The captures live in the lambda object, not in the coroutine's own frame. It needs a named
    // local that outlasts the routine; a temporary would leave the references dangling after the
    // first wait.
    auto waiter = [&]() -> Routine {
        co_await WaitForRoutine{other};
        resumed = true;
    };
    owner->StartCoroutine(waiter());
    Frames(1);
    EXPECT_FALSE(resumed);
    // The other routine's 0.2 s are over in the second frame. The third leaves room for the waiter
    // to resume in the frame after that.
    Frames(2);
    EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, RoutinesStopWithOwnerDestroyedOrDeactivatedOrStopped) {
    struct Case {
        const char* name;
        std::function<void(Owner&, RoutineHandle)> stop;
    };
    const std::vector<Case> cases = {
        {"destroyed", [&](Owner& o, RoutineHandle) { world.Destroy(o.GetEntity()); }},
        {"deactivated", [](Owner& o, RoutineHandle) { o.GetEntity()->SetActive(false); }},
        {"stopped", [](Owner& o, RoutineHandle h) { o.StopCoroutine(h); }},
        {"stop all", [](Owner& o, RoutineHandle) { o.StopAllCoroutines(); }},
    };
    for (const Case& c : cases) {
        Owner* o = world.CreateEntity(c.name)->AddComponent<Owner>();
        RoutineHandle h = o->StartCoroutine(o->Forever());
        Frames(2);
        const long ticks = std::count(o->log.begin(), o->log.end(), "tick");
        // Taken while the component surely exists; after the stop, the id is the way to ask
        // whether o may still be read.
        const ObjectId id = o->Id();
        c.stop(*o, h);
        Frames(3);
        EXPECT_FALSE(world.Routines().IsRunning(h)) << c.name;
        // In the "destroyed" case o dangles by now, so its log is read just for the cases where
        // the component lives on.
        if (ObjectTable::Find(id)) {
            EXPECT_EQ(std::count(o->log.begin(), o->log.end(), "tick"), ticks) << c.name;
        }
    }
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
    RoutineHandle h = owner->StartCoroutine(owner->Forever());
    owner->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(world.Routines().IsRunning(h));
    // One tick at the start, then one in each of the two frames.
    EXPECT_EQ(std::count(owner->log.begin(), owner->log.end(), "tick"), 3);
}

TEST_F(RoutineTest, RoutineStartedOnAnotherComponentLivesAndDiesWithThatComponent) {
    int ticks = 0;
    auto counter = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    Owner* runner = world.CreateEntity("Runner")->AddComponent<Owner>();
    RoutineHandle h = runner->StartCoroutine(counter());
    world.Destroy(owner->GetEntity());
    Frames(2);
    EXPECT_TRUE(world.Routines().IsRunning(h));
    EXPECT_EQ(ticks, 3);
    world.Destroy(runner->GetEntity());
    Frames(2);
    EXPECT_FALSE(world.Routines().IsRunning(h));
    // Destroy takes effect at the end of a frame, so the runner's routine ticks once more in the
    // first frame (3 to 4) and not in the second.
    EXPECT_EQ(ticks, 4);
}

}  // namespace
}  // namespace engine
