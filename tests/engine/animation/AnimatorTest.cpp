/*
 * Runs the Animator and its controllers frame by frame in small worlds and checks states,
 * parameters, poses and logged errors. Most tests build a rig, set parameters or play a state,
 * advance a counted number of frames and compare the result. One rig drives a single bone with a
 * machine written out as text, which makes its angles and times easy to work out; the other has
 * the humanoid bones and loads the shipped controllers. Log captures check that a fault is
 * reported, and in several tests how many times. Steps within a test build on each other, so their
 * order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/TemplateLoader.h"

using namespace engine;

namespace {

// Thirty frames make one second, so frame counts turn into simple fractions of the clips: 15
// frames are half of the one-second "Swing".
constexpr float kFrame = 1.0f / 30.0f;

// Parameters of every kind, a clip on one bone, and transitions of every condition mode.
const char* kMachine = R"({
  "parameters": [
    {"name": "Run", "type": "bool"},
    {"name": "attack", "type": "int"},
    {"name": "Speed", "type": "float", "default": 1},
    {"name": "Hit", "type": "trigger"}
  ],
  "clips": {
    "Swing": {"length": 1, "tracks": [{"bone": "Arm", "rotation": {"x": [[0, 0], [1, 90]]}}]},
    "Lift": {"loop": true, "tracks": [{"bone": "Arm", "position": {"y": [[0, 0], [0.5, 1]]}}]}
  },
  "states": [
    {"name": "Idle"},
    {"name": "Run", "clip": "Lift", "speedParameter": "Speed"},
    {"name": "Dash"},
    {"name": "Slow"},
    {"name": "Swing", "clip": "Swing"},
    {"name": "Hurt"}
  ],
  "transitions": [
    {"from": "Any", "to": "Hurt", "conditions": [{"parameter": "Hit"}], "blend": 0},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "is": true}], "blend": 0},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "is": false}], "blend": 0},
    {"from": "Run", "to": "Dash", "conditions": [{"parameter": "attack", "greater": 0}], "blend": 0},
    {"from": "Dash", "to": "Run", "conditions": [{"parameter": "attack", "equals": 0}], "blend": 0},
    {"from": "Run", "to": "Slow", "conditions": [{"parameter": "Speed", "less": 0.5}], "blend": 0},
    {"from": "Swing", "to": "Idle", "exitTime": 1, "blend": 0},
    {"from": "Hurt", "to": "Idle", "exitTime": 0.5, "blend": 0}
  ]
})";

// One character with the single bone that the clips of kMachine move. `world` is declared first
// because the entities below are created from it, and so it is also destroyed last.
struct Rig {
    World world;
    Entity* root = world.CreateEntity("Character");
    Entity* arm = world.CreateEntity("Arm", root);
    Animator* anim = nullptr;

    explicit Rig(const char* machine = kMachine) {
        // Away from the origin on purpose: clip positions are offsets from the rest pose, and with
        // a rest at zero a test could not tell an offset from an absolute position.
        arm->transform.SetLocalPosition(vec3(0.3f, 1.4f, 0));
        anim = root->AddComponent<Animator>();
        // Parsed from the text given, so these tests need no file; the second argument is the name
        // of the source.
        anim->controller = Asset<AnimatorController>(AnimatorController::FromText(machine, "test machine"));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
};

// The humanoid bone layout the shipped controllers animate (docs/animation.md), with a sword held
// forward in the right hand.
struct Humanoid {
    World world;
    Entity* root = world.CreateEntity("Enemy");
    Entity* body = world.CreateEntity("Body", root);
    Entity* head = world.CreateEntity("Head", body);
    Entity* armL = world.CreateEntity("ArmL", body);
    Entity* armR = world.CreateEntity("ArmR", body);
    // The shipped clips move neither the hand nor the sword, as
    // ShippedControllersAnswerTheGamesNames checks. Both are carried along by ArmR, so the sword's
    // world position shows what the arm does.
    Entity* handR = world.CreateEntity("HandR", armR);
    Entity* sword = world.CreateEntity("Sword", handR);
    Entity* legL = world.CreateEntity("LegL", root);
    Entity* legR = world.CreateEntity("LegR", root);
    Animator* anim = nullptr;

    explicit Humanoid(const char* controller) {
        body->transform.SetLocalPosition(vec3(0, 0.9f, 0));
        head->transform.SetLocalPosition(vec3(0, 0.7f, 0));
        armL->transform.SetLocalPosition(vec3(-0.3f, 0.5f, 0));
        armR->transform.SetLocalPosition(vec3(0.3f, 0.5f, 0));
        handR->transform.SetLocalPosition(vec3(0, -0.6f, 0));
        sword->transform.SetLocalPosition(vec3(0, 0, 0.9f));  // the blade's tip, forward of the hand
        legL->transform.SetLocalPosition(vec3(-0.15f, 0.9f, 0));
        legR->transform.SetLocalPosition(vec3(0.15f, 0.9f, 0));
        anim = root->AddComponent<Animator>();
        // Given by resource path, where Rig hands over a controller it has already parsed.
        anim->controller = Asset<AnimatorController>(std::string(controller));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
};

}  // namespace

TEST(Animator, ParametersKeepTheirTypesAndStatesPlayByName) {
    Rig r;
    EXPECT_EQ(r.anim->CurrentState(), "Idle");  // the first state unless the controller names one
    EXPECT_FLOAT_EQ(r.anim->GetFloat("Speed"), 1);  // the declared default
    r.anim->SetBool("Run", true);
    r.anim->SetInteger("attack", 3);
    r.anim->SetFloat("Speed", 0.75f);
    EXPECT_TRUE(r.anim->GetBool("Run"));
    EXPECT_EQ(r.anim->GetInteger("attack"), 3);
    EXPECT_FLOAT_EQ(r.anim->GetFloat("Speed"), 0.75f);

    r.anim->Play("Swing");
    EXPECT_TRUE(r.anim->IsInState("Swing"));
    // 15 frames are 0.5 s of a one-second clip, hence the normalized time of 0.5.
    r.Frames(15);
    EXPECT_NEAR(r.anim->NormalizedTime(), 0.5f, 1e-4f);
    r.anim->Play("Swing");  // already playing: goes on
    EXPECT_NEAR(r.anim->NormalizedTime(), 0.5f, 1e-4f);
    r.anim->Play("Swing", 0);  // with a time: restarts
    EXPECT_EQ(r.anim->NormalizedTime(), 0);

    // Opened only now, so the count of three below covers just the four faulty calls that follow.
    LogCapture cap;
    r.anim->SetBool("Speed", true);  // a float, not a bool
    // Repeated on purpose: the same mistake must not be logged again, which leaves one error each
    // for "Speed", "Jump" and "Fly".
    r.anim->SetBool("Speed", true);
    r.anim->SetBool("Jump", true);  // not in the controller
    r.anim->Play("Fly");
    EXPECT_TRUE(cap.ContainsError("parameter \"Speed\" is a float, not a bool"));
    EXPECT_TRUE(cap.ContainsError("no parameter \"Jump\" in the controller"));
    EXPECT_TRUE(cap.ContainsError("no state \"Fly\""));
    EXPECT_EQ(cap.Count(LogLevel::Error), 3);  // each fault once
    // The refused calls must change nothing: the float keeps its value and the state goes on
    // playing.
    EXPECT_FLOAT_EQ(r.anim->GetFloat("Speed"), 0.75f);
    EXPECT_TRUE(r.anim->IsInState("Swing"));

    // Without a controller the values are simply kept, without a word.
    World world;
    // A fresh capture, so the errors provoked above do not count against the animator without a
    // controller.
    LogCapture quiet;
    auto* bare = world.CreateEntity("UI")->AddComponent<Animator>();
    bare->SetBool("gameStart", true);
    bare->SetInteger("bossLvl", 1);
    EXPECT_TRUE(bare->GetBool("gameStart"));
    EXPECT_EQ(bare->GetInteger("bossLvl"), 1);
    // Without a controller, a name that was never set reads as false and is not an error either.
    EXPECT_FALSE(bare->GetBool("missing"));
    EXPECT_EQ(quiet.Count(LogLevel::Error), 0);
}

// The steps share one rig, and each starts in the state the one before it ended in, so they cannot
// be reordered or run singly. For example, "int equals" returns to Run only because the step
// before it went to Dash.
TEST(Animator, TransitionsFollowTheirConditions) {
    Rig r;
    struct Step {
        const char* what;
        std::function<void(Animator&)> act;
        // How many frames to run after `act` before the state is compared.
        int frames;
        const char* expect;
    } steps[] = {
        {"bool true", [](Animator& a) { a.SetBool("Run", true); }, 1, "Run"},
        {"int greater", [](Animator& a) { a.SetInteger("attack", 1); }, 1, "Dash"},
        {"int equals", [](Animator& a) { a.SetInteger("attack", 0); }, 1, "Run"},
        {"float less", [](Animator& a) { a.SetFloat("Speed", 0.2f); }, 1, "Slow"},
        {"no way back from Slow", [](Animator& a) { a.SetBool("Run", false); }, 3, "Slow"},
        {"trigger from any state", [](Animator& a) { a.SetTrigger("Hit"); }, 1, "Hurt"},
        {"trigger is used up", [](Animator&) {}, 14, "Hurt"},
        {"exit time", [](Animator&) {}, 1, "Idle"},
        {"bool false keeps idle", [](Animator& a) { a.SetBool("Run", false); }, 2, "Idle"},
        {"played state leaves at its end", [](Animator& a) { a.Play("Swing"); }, 29, "Swing"},
        {"after its exit time", [](Animator&) {}, 1, "Idle"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*r.anim);
        // The counts sit on both sides of an exit time. Swing leaves at its end, so it is still
        // there after 29 frames and gone after the 30th. Hurt has no clip and counts as one second
        // long: its exit time of 0.5 falls 15 frames after it was entered, so 14 frames stay and
        // one more leaves.
        r.Frames(s.frames);
        EXPECT_EQ(r.anim->CurrentState(), s.expect);
    }
    // One transition per frame, the first in list order that holds.
    r.anim->SetFloat("Speed", 1);
    r.anim->SetBool("Run", true);
    r.anim->SetInteger("attack", 2);
    // Idle to Run and Run to Dash both have their conditions met now. Were transitions chained
    // within a frame, this one would already end in Dash.
    r.Frames(1);
    EXPECT_EQ(r.anim->CurrentState(), "Run");
    r.Frames(1);
    EXPECT_EQ(r.anim->CurrentState(), "Dash");
}

TEST(Animator, PoseFollowsTheClipAndFreezesWhenDisabled) {
    Rig r;
    // The lift is measured against this height later, since the clip adds to the rest position.
    const vec3 rest = r.arm->transform.LocalPosition();
    r.anim->Play("Swing");
    r.Frames(10);  // a third of the way: 30 degrees about x
    // The curve runs straight from 0 to 90 degrees in one second, so 10 of 30 frames give 30
    // degrees. The angle is taken from the identity rotation, which is the arm's rest.
    EXPECT_NEAR(math::Angle(r.arm->transform.LocalRotation(), quat(1, 0, 0, 0)), 30, 1e-2f);
    r.anim->SetEnabled(false);
    const quat frozen = r.arm->transform.LocalRotation();
    r.Frames(20);
    EXPECT_EQ(r.arm->transform.LocalRotation(), frozen);
    EXPECT_TRUE(r.anim->IsInState("Swing"));
    r.anim->SetEnabled(true);
    // The clip's time must stand still while disabled: 10 frames before and 5 after make 15, or 45
    // degrees. Had the 20 disabled frames counted, the swing would be over.
    r.Frames(5);
    EXPECT_NEAR(math::Angle(r.arm->transform.LocalRotation(), quat(1, 0, 0, 0)), 45, 1e-2f);
    // The state's speed comes from the Speed parameter; the lift clip loops.
    r.anim->SetFloat("Speed", 0.5f);
    // Needed to stay in the state, because Run goes back to Idle while this flag is false. A speed
    // of exactly 0.5 does not trigger the way to Slow either, which asks for less than 0.5.
    r.anim->SetBool("Run", true);
    r.anim->Play("Run");
    r.Frames(15);  // 0.25 s of clip: half way up
    EXPECT_NEAR(r.arm->transform.LocalPosition().y, rest.y + 0.5f, 1e-3f);
    EXPECT_NEAR(math::Angle(r.arm->transform.LocalRotation(), quat(1, 0, 0, 0)), 0, 1e-2f);  // back at rest
    // A paused world (time scale 0) holds the pose too.
    r.world.time.timeScale = 0;
    const vec3 held = r.arm->transform.LocalPosition();
    // The animator is enabled this time, so it is the world's time alone that holds the pose.
    // Nothing moves, so the positions are compared exactly.
    r.Frames(10);
    EXPECT_EQ(r.arm->transform.LocalPosition(), held);
}

TEST(Animator, ChannelsNoClipAnimatesAreLeftToWhoeverSetsThem) {
    // The machine's clips move the arm's rotation and position, never its scale: a scale set by
    // other code (a power-up's) stays while every state plays; the driven channels still come
    // back to rest when a state leaves them alone.
    Rig r;
    const vec3 restPosition = r.arm->transform.LocalPosition();
    // One frame runs before the scale is changed, so the animator is already at work with the old
    // scale of 1. If it wrote that back as part of the rest pose, the checks in the loop would
    // fail.
    r.Frames(1);
    r.arm->transform.SetLocalScale(vec3(2));
    struct Step {
        const char* state;
        int frames;
    };
    // The states differ in what they drive: Swing has a rotation track, Run a position track, Idle
    // and Hurt no clip at all. The scale must survive each of them.
    for (const Step& step : {Step{"Swing", 10}, Step{"Run", 7}, Step{"Idle", 3}, Step{"Hurt", 5}}) {
        r.anim->Play(step.state);
        r.Frames(step.frames);
        EXPECT_EQ(r.arm->transform.LocalScale(), vec3(2)) << step.state;
    }
    // The last state played, Hurt, drives nothing, so both channels moved earlier must be back at
    // rest.
    EXPECT_EQ(r.arm->transform.LocalPosition(), restPosition);
    EXPECT_NEAR(math::Angle(r.arm->transform.LocalRotation(), quat(1, 0, 0, 0)), 0, 1e-2f);
    // A bone that is not in the machine at all is never touched.
    Entity* other = r.world.CreateEntity("Other", r.root);
    other->transform.SetLocalPosition(vec3(5, 0, 0));
    r.anim->Play("Run");
    r.Frames(5);
    EXPECT_EQ(other->transform.LocalPosition(), vec3(5, 0, 0));
}

TEST(Animator, CrossFadeBlendsFromThePreviousPose) {
    Rig r;
    // Started half way so that the swing reaches its end within the first half of the fade: 0.5
    // plus 16 frames of 1/30 is just over 1, where the last key holds 90 degrees.
    r.anim->Play("Swing", 0.5f);
    r.Frames(1);
    r.anim->CrossFade("Slow", 1.0f);
    EXPECT_TRUE(r.anim->IsInTransition());
    r.Frames(15);  // half the fade
    // The swing plays on while it fades out (now at its end, 90 degrees), and the slow state
    // holds the rest pose: half way between is 45 degrees.
    EXPECT_NEAR(math::Angle(r.arm->transform.LocalRotation(), quat(1, 0, 0, 0)), 45, 0.5f);
    // Another 15 frames complete the one-second fade, after which only the rest pose of Slow is
    // left.
    r.Frames(15);
    EXPECT_FALSE(r.anim->IsInTransition());
    EXPECT_NEAR(math::Angle(r.arm->transform.LocalRotation(), quat(1, 0, 0, 0)), 0, 1e-2f);
}

TEST(Animator, SwordRunnerStrikeSweepsTheWeaponAcrossTheFront) {
    Humanoid h("Animators/Enemy");
    // One frame first, so that the resting tip is measured in the pose the controller gives and
    // not in the one the rig was built in.
    h.Frames(1);
    const vec3 restTip = h.sword->transform.Position();
    // The extremes start inverted so that the first sample replaces them. If no sample ever passes
    // the test in the loop, maxX - minX stays hugely negative and the width check fails, as it
    // should.
    float minX = 1e9f, maxX = -1e9f, maxAhead = -1e9f, path = 0;
    vec3 last = restTip;
    h.anim->Play("Attack");
    for (int i = 0; i < 15; ++i) {
        h.Frames(1);
        const vec3 tip = h.sword->transform.Position();
        // Added up frame by frame: the blade ends near where it began, so the distance between
        // start and end would say little about the swing.
        path += glm::distance(tip, last);
        last = tip;
        // Only the part of the strike where the blade is up and ahead counts as the sweep.
        if (tip.y > 1.0f && tip.z > 0.3f) {
            minX = std::min(minX, tip.x);
            maxX = std::max(maxX, tip.x);
        }
        // Taken over the whole strike, not just the part with the blade up, so it is kept outside
        // the condition above.
        maxAhead = std::max(maxAhead, tip.z);
    }
    EXPECT_GT(maxAhead, 0.8f);        // well in front of the body
    EXPECT_GT(maxX - minX, 1.2f);     // from its right to its left while in front
    EXPECT_GT(path, 3.0f);            // a real swing, not a twitch
    // 19 frames after the start, about 0.63 s, the strike must have ended by itself; nothing here
    // plays Idle.
    h.Frames(4);
    EXPECT_EQ(h.anim->CurrentState(), "Idle");
    h.Frames(10);  // the strike returns the blade to where it was held
    EXPECT_LT(glm::distance(h.sword->transform.Position(), restTip), 0.1f);
}

TEST(Animator, ShippedControllersAnswerTheGamesNames) {
    // For each shipped controller, the parameter and state names it has to answer to. Renaming one
    // in the data without changing this table fails the test.
    struct Case {
        const char* path;
        std::vector<std::string> parameters, states;
    } cases[] = {
        {"Animators/Character", {"Speed", "Run", "inAir"}, {"Idle", "Run", "InAir", "Die1", "Win1", "HostageKilled1", "HostageKilled2"}},
        {"Animators/Enemy", {"Speed", "run", "Attack", "attack", "Taunt"}, {"Idle", "Run", "Attack", "Taunt"}},
        {"Animators/Robot", {"Speed", "run", "attacking", "Taunt"}, {"Idle", "Walk", "Fire", "Taunt"}},
        {"Animators/Hostage", {"lookPlayer", "happyIndice"}, {"Scared", "Happy1", "Happy2"}},
        {"Animators/WaitingCharacter", {}, {"Idle", "Praying", "Waving", "Win1"}},
    };
    // Opened before the controllers are loaded, so an error logged while loading any of them fails
    // the count after the loop.
    LogCapture cap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto ctrl = Resources::Load<AnimatorController>(c.path);
        // An ASSERT, because the lines below use the pointer. It ends the whole test, so later
        // controllers are not checked either.
        ASSERT_TRUE(ctrl);
        // The lookup gives an index, and 0 is a valid one, so "found" means zero or more.
        for (const auto& p : c.parameters) EXPECT_GE(ctrl->FindParameter(p), 0) << p;
        for (const auto& s : c.states) EXPECT_GE(ctrl->FindState(s), 0) << s;
        // Every clip moves only bones of the documented humanoid layout.
        for (const auto& bone : ctrl->bones)
            EXPECT_TRUE(bone == "Body" || bone == "Body/Head" || bone == "Body/ArmL" || bone == "Body/ArmR" ||
                        bone == "LegL" || bone == "LegR")
                << bone;
    }
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);

    // The player's states by flag: run, jump, land, die.
    Humanoid h("Animators/Character");
    struct Step {
        std::function<void(Animator&)> act;
        const char* expect;
    } steps[] = {
        {[](Animator& a) { a.SetBool("Run", true); }, "Run"},
        {[](Animator& a) { a.SetBool("inAir", true); }, "InAir"},
        {[](Animator& a) { a.SetBool("inAir", false); }, "Run"},
        {[](Animator& a) { a.SetBool("Run", false); }, "Idle"},
        {[](Animator& a) { a.Play("Die1"); }, "Die1"},
        {[](Animator& a) { a.SetBool("Run", true); }, "Die1"},  // the dead stay dead
    };
    // One character goes through all the steps and parameters stay set between them: it lands in
    // Run because Run is still true from the first step, and goes to Idle only when that is
    // cleared.
    for (const Step& s : steps) {
        s.act(*h.anim);
        h.Frames(2);
        EXPECT_EQ(h.anim->CurrentState(), s.expect);
    }
    // The run cycle swings the legs.
    Humanoid runner("Animators/Character");
    runner.anim->SetBool("Run", true);
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 20; ++i) {
        runner.Frames(1);
        // The minimum and maximum collect the leg's pitch in radians over 20 frames; the range is
        // turned into degrees only for the check.
        const float pitch = glm::pitch(runner.legL->transform.LocalRotation());
        minX = std::min(minX, pitch);
        maxX = std::max(maxX, pitch);
    }
    EXPECT_GT(glm::degrees(maxX - minX), 50);
}

TEST(Animator, TemplatesNameTheControllerAndStartState) {
    auto tpl = TemplateLoader::FromJson(R"({
      "name": "Girl",
      "components": [{"type": "Animator", "fields": {"controller": "Animators/WaitingCharacter", "state": "Waving"}}],
      "children": [{"name": "Body", "children": [{"name": "ArmR"}, {"name": "Head"}, {"name": "ArmL"}]}]
    })", "test template");
    // Stops here if the template did not parse, since it is instantiated next.
    ASSERT_TRUE(tpl);
    World world;
    Entity* girl = world.Instantiate(tpl.get());
    auto* anim = girl->GetComponent<Animator>();
    ASSERT_TRUE(anim);
    // The start state named by the template is checked after a first frame has run.
    world.Frame(kFrame);
    EXPECT_EQ(anim->CurrentState(), "Waving");
    anim->Play("Idle");
    // A live copy carries on in the state its original is in.
    Entity* copy = world.Instantiate(girl);
    // The original was moved from "Waving" to "Idle" before it was copied. A copy that started
    // again from the template's field would be in "Waving".
    world.Frame(kFrame);
    EXPECT_EQ(copy->GetComponent<Animator>()->CurrentState(), "Idle");
}

TEST(Animator, MissingBonesAndControllersAreReportedOnce) {
    World world;
    LogCapture cap;
    Entity* e = world.CreateEntity("Lonely");
    auto* anim = e->AddComponent<Animator>();
    // The entity has no children, so not one bone of the controller can be found below it.
    anim->controller = Asset<AnimatorController>(std::string("Animators/Enemy"));
    // Five frames with six missing bones would give 30 errors if they were reported each frame;
    // the count of six shows that each bone is named once.
    for (int i = 0; i < 5; ++i) world.Frame(kFrame);
    EXPECT_TRUE(cap.ContainsError("bone \"Body/ArmR\" is not below Lonely"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 6);  // one per bone of the controller, once

    Entity* f = world.CreateEntity("NoFile");
    auto* broken = f->AddComponent<Animator>();
    broken->controller = Asset<AnimatorController>(std::string("Animators/DoesNotExist"));
    // With a controller that cannot be loaded, calls must still work: the value set here is kept
    // and read back at the end, as it is for an animator without a controller.
    broken->SetBool("run", true);
    broken->Play("Run");
    world.Frame(kFrame);
    EXPECT_TRUE(cap.ContainsError("cannot open the file"));
    EXPECT_TRUE(cap.ContainsError("could not be loaded"));
    EXPECT_TRUE(broken->GetBool("run"));
}

TEST(AnimatorController, BadDataNamesTheFault) {
    // Each entry is a faulty document and a part of the message it must produce. The part names
    // the place as well as the fault, such as the state's number or the clip, track and channel.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"[1, 2]", "document: expected an object"},
        {"{\"states\": []}", "\"states\" must be a list of at least one state"},
        {"{\"states\": [{\"name\": \"A\"}], \"stats\": 1}", "document: unknown key \"stats\""},
        {"{\"states\": [{\"name\": \"A\", \"clip\": \"Nope\"}]}", "state 0 (\"A\"): no clip \"Nope\""},
        {"{\"states\": [{\"name\": \"A\"}, {\"name\": \"A\"}]}", "the name is used twice"},
        {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"from\": \"A\", \"to\": \"A\"}]}",
         "needs conditions or an exit time"},
        {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"from\": \"B\", \"to\": \"A\", \"exitTime\": 1}]}",
         "transition 0 from: no state \"B\""},
        {"{\"parameters\": [{\"name\": \"n\", \"type\": \"int\"}], \"states\": [{\"name\": \"A\"}],"
         " \"transitions\": [{\"from\": \"A\", \"to\": \"A\", \"conditions\": [{\"parameter\": \"n\", \"is\": true}]}]}",
         "a number condition takes one of"},
        {"{\"parameters\": [{\"name\": \"f\", \"type\": \"float\"}], \"states\": [{\"name\": \"A\"}],"
         " \"transitions\": [{\"from\": \"A\", \"to\": \"A\", \"conditions\": [{\"parameter\": \"f\", \"equals\": 1}]}]}",
         "compared with greater or less only"},
        {"{\"parameters\": [{\"name\": \"x\", \"type\": \"vector\"}], \"states\": [{\"name\": \"A\"}]}",
         "type must be float, int, bool or trigger"},
        {"{\"clips\": {\"C\": {\"tracks\": [{\"bone\": \"Arm\", \"rotation\": {\"x\": [[1, 0], [0, 1]]}}]}},"
         " \"states\": [{\"name\": \"A\"}]}",
         "clip \"C\" track 0 rotation.x: curve keys must be in time order"},
        {"{\"clips\": {\"C\": {\"tracks\": [{\"bone\": \"Arm\"}]}}, \"states\": [{\"name\": \"A\"}]}",
         "a track moves position, rotation or scale"},
        {"{\"states\": [{\"name\": \"A\", \"speed\": \"fast\"}]}", "\"speed\" must be a number"},
        {"{\"states\": [{\"name\": \"A\"}]", "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new capture for each case, so a message left by an earlier one cannot satisfy the
        // check.
        LogCapture cap;
        EXPECT_FALSE(AnimatorController::FromText(c.json, "bad.json"));
        // On a failure the last captured line is printed to show what was said instead. The test
        // for emptiness is needed because back() on an empty list is undefined.
        EXPECT_TRUE(cap.ContainsError(c.error)) << (cap.lines.empty() ? "" : cap.lines.back().text);
        // The message must also carry the source name passed to FromText, so that the faulty file
        // can be found from the log.
        EXPECT_TRUE(cap.ContainsError("animator controller bad.json"));
    }
}
