/*
 * Drives a World frame by frame and checks which callbacks its components get, and in what order.
 * Recorder writes its tag and the callback's name into one shared list, which the tests compare as
 * a whole, count in, or clear to look at a single phase. Other tests look at references and
 * queries instead, to see when a destroyed or inactive object stops being found. The fixture
 * starts each test with an empty list and a new world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {
namespace {

// One list for all Recorders, so it also shows the order between components. It outlives each
// test's world, which is why SetUp clears it.
std::vector<std::string> gCalls;

class Recorder : public Component {
    STILLCUT_COMPONENT(Recorder)
public:
    std::string tag = "r";
    // Runs after the call is recorded, so whatever the hook sets off appears in the list behind
    // this component's Update.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onDestroy;
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void Update() override {
        gCalls.push_back(tag + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override { gCalls.push_back(tag + ".FixedUpdate"); }
    void LateUpdate() override { gCalls.push_back(tag + ".LateUpdate"); }
    void OnDestroy() override {
        gCalls.push_back(tag + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
};

// The tag is set before the component is added, because adding it to an active entity runs Awake
// and OnEnable at once; set later, those two would be recorded under the default tag r.
Recorder* AddRecorder(Entity* e, const std::string& tag) {
    auto r = std::make_unique<Recorder>();
    r->tag = tag;
    return static_cast<Recorder*>(e->AddComponent(std::move(r)));
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        world.time.fixedDeltaTime = 1;  // no physics step unless a test asks for one
    }
    World world{false};
};

TEST_F(LifecycleTest, FrameRunsCallsInDocumentedOrder) {
    // The step is as long as the frame below, so exactly one FixedUpdate falls into it.
    world.time.fixedDeltaTime = 0.02f;
    Entity* e = world.CreateEntity("E");
    AddRecorder(e, "a");
    // Awake and OnEnable come from adding the component, before any frame has run; Start waits for
    // the frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    gCalls.clear();
    world.Frame(0.02f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    Entity* e = world.CreateEntity("E");
    Recorder* a = AddRecorder(e, "a");
    bool spawned = false;
    gCalls.clear();
    a->onUpdate = [&](Recorder&) {
        // The hook runs again in the second frame, and without this guard it would add another b
        // there.
        if (spawned) return;
        spawned = true;
        AddRecorder(world.CreateEntity("Late"), "b");
    };
    world.Frame(1 / 30.f);
    // b woke inside a's Update but gets no Update or LateUpdate before it has started.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate"}));
    gCalls.clear();
    world.Frame(1 / 30.f);
    // Waiting Start calls run before any Update, so b.Start comes even before a.Update, although a
    // is the older component.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveEntityWakesOnlyWhenActivated) {
    Entity* parent = world.CreateEntity("P");
    parent->SetActive(false);
    Entity* child = world.CreateEntity("C", parent);
    AddRecorder(child, "c");
    world.Frame(1 / 30.f);
    EXPECT_TRUE(gCalls.empty());
    parent->SetActive(true);
    // Both calls happen inside SetActive, with no frame in between.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    gCalls.clear();
    parent->SetActive(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnDisable"}));
    // Switching the parent off leaves the child's own flag set; only the combined state changes.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
}

TEST_F(LifecycleTest, DisabledComponentAwakesButGetsNoEnableOrUpdate) {
    Entity* e = world.CreateEntity("E");
    auto r = std::make_unique<Recorder>();
    r->tag = "d";
    // Disabled before it is added, since adding an enabled component to an active entity would
    // call OnEnable straight away.
    r->SetEnabled(false);
    Component* c = e->AddComponent(std::move(r));
    world.Frame(1 / 30.f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"d.Awake"}));
    gCalls.clear();
    c->SetEnabled(true);
    world.Frame(1 / 30.f);
    // OnEnable comes from SetEnabled itself and Start from the frame after it. Awake is not
    // repeated.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"d.OnEnable", "d.Start", "d.Update", "d.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRunsHandlersParentFirst) {
    Entity* parent = world.CreateEntity("P");
    Entity* child = world.CreateEntity("C", parent);
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    Ref<Entity> childRef(child);
    world.Frame(1 / 30.f);
    gCalls.clear();
    world.Destroy(parent);
    EXPECT_TRUE(childRef);  // still there until the frame ends
    world.Frame(1 / 30.f);
    EXPECT_FALSE(childRef);
    // Both components still get a full frame after Destroy. Then the parent finishes OnDisable and
    // OnDestroy before the child begins its own.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "p.OnDisable",
                                                "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsScaledTime) {
    Entity* e = world.CreateEntity("E");
    Ref<Entity> ref(e);
    world.Destroy(e, 0.1f);
    world.time.timeScale = 0;
    // Ten frames make 0.5 s of real time, five times the delay, but no scaled time at all.
    for (int i = 0; i < 10; ++i) world.Frame(0.05f);
    EXPECT_TRUE(ref) << "a frozen clock must not run the delay out";
    world.time.timeScale = 1;
    world.Frame(0.05f);
    EXPECT_TRUE(ref);
    // The second running frame brings the scaled time to 0.1 s, and the entity goes at the end of
    // it.
    world.Frame(0.05f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyHandlersRunOnceEvenWhenDestroyedTwice) {
    Entity* e = world.CreateEntity("E");
    AddRecorder(e, "a");
    world.Destroy(e);
    // The first call has only marked the entity, so the second one meets an object that is still
    // there.
    world.Destroy(e);
    world.Frame(1 / 30.f);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.OnDestroy"), 1);
}

TEST_F(LifecycleTest, RemovingOneComponentKeepsTheEntity) {
    Entity* e = world.CreateEntity("E");
    Recorder* a = AddRecorder(e, "a");
    AddRecorder(e, "b");
    Ref<Recorder> ra(a);
    world.Destroy(a);
    world.Frame(1 / 30.f);
    EXPECT_FALSE(ra);
    ASSERT_EQ(e->Components().size(), 1u);
    EXPECT_EQ(e->GetComponent<Recorder>()->tag, "b");
}

TEST_F(LifecycleTest, QuitFlagIsVisibleInDestroyHandlers) {
    Entity* e = world.CreateEntity("E");
    Recorder* r = AddRecorder(e, "a");
    bool sawQuitting = false;
    // Quit runs the destroy handlers before it returns, with the flag already set, so the result
    // can be checked right after the call without another frame.
    r->onDestroy = [&](Recorder& self) { sawQuitting = self.GetWorld().Quitting(); };
    world.Frame(1 / 30.f);
    world.Quit();
    EXPECT_TRUE(sawQuitting);
}

TEST_F(LifecycleTest, SafeReferencesReadEmptyAfterDestruction) {
    Entity* e = world.CreateEntity("E");
    Recorder* r = AddRecorder(e, "a");
    Ref<Entity> re(e);
    Ref<Recorder> rr(r);
    // A handle typed as the base class must go empty as well, not just one of the exact type.
    Ref<Component> rc(r);
    world.Destroy(e);
    world.Frame(1 / 30.f);
    EXPECT_EQ(re.Get(), nullptr);
    EXPECT_EQ(rr.Get(), nullptr);
    EXPECT_FALSE(rc);
    // A new object in the same slot must not revive the old handle.
    Entity* again = world.CreateEntity("Again");
    EXPECT_EQ(re.Get(), nullptr);
    EXPECT_NE(again, nullptr);
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTimeAndStopAtZero) {
    Entity* e = world.CreateEntity("E");
    AddRecorder(e, "a");
    world.time.fixedDeltaTime = 0.02f;
    world.Frame(0.1f);
    // A frame of 0.1 s holds five steps of 0.02 s.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.FixedUpdate"), 5);
    gCalls.clear();
    world.time.timeScale = 0;
    world.Frame(0.1f);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.FixedUpdate"), 0);
    gCalls.clear();
    world.time.timeScale = 0.5f;
    world.time.fixedDeltaTime = 0.01f;
    world.Frame(0.1f);
    // At half speed the 0.1 s frame is 0.05 s of scaled time, which holds five steps of 0.01 s.
    // Unscaled time would give ten.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.FixedUpdate"), 5);
}

TEST_F(LifecycleTest, QueriesFindComponentsUpAndDown) {
    Entity* root = world.CreateEntity("Root");
    Entity* mid = world.CreateEntity("Mid", root);
    Entity* leaf = world.CreateEntity("Leaf", mid);
    Recorder* top = AddRecorder(root, "top");
    Recorder* low = AddRecorder(leaf, "low");
    // The search upwards begins at the entity itself, so the leaf finds its own component before
    // the root's.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), low);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), top);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), low);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
    leaf->SetActive(false);
    // An inactive entity is skipped unless the caller passes true, and FindObjectsOfType below
    // follows the same rule.
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(true), low);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(world.Find("Root/Mid"), mid);
    EXPECT_EQ(world.Find("Leaf"), nullptr) << "inactive entities are not found by name";
}

}  // namespace
}  // namespace engine
