#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

using PointerRoutingTest = UiFixture;

// Two overlapping buttons: Low covers [100, 300]^2, High (a later sibling, so drawn on top)
// covers [200, 400]^2. Each case changes the scene, then taps (250, 250), inside both.
TEST_F(PointerRoutingTest, TapGoesToTheTopmostElementThatTakesThePointer) {
    struct Case {
        const char* what;
        std::function<void(PointerRoutingTest&, Button* low, Button* high)> change;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"later sibling is on top", [](auto&, auto*, auto*) {}, {"High"}},
        {"inactive element is skipped", [](auto&, auto*, Button* high) { high->GetEntity()->SetActive(false); }, {"Low"}},
        {"disabled image is no target",
         [](auto&, auto*, Button* high) { high->GetEntity()->GetComponent<Image>()->SetEnabled(false); },
         {"Low"}},
        {"raycastTarget off lets the tap through",
         [](auto&, auto*, Button* high) { high->GetEntity()->GetComponent<Image>()->raycastTarget = false; },
         {"Low"}},
        {"a child is drawn over its parent",
         [](PointerRoutingTest& t, Button* low, auto*) { t.MakeButton("LowChild", low->GetEntity(), {100, 100}, {50, 50}); },
         {"High"}},
        {"a child over everything",
         [](PointerRoutingTest& t, auto*, Button* high) { t.MakeButton("HighChild", high->GetEntity(), {0, 0}, {100, 100}); },
         {"HighChild"}},
        {"a plain image on top blocks the tap",
         [](PointerRoutingTest& t, auto*, auto*) { t.Panel("Blocker", nullptr, {0, 0}, {720, 1280}); },
         {}},
        {"a label on a button passes the tap to the button",
         [](PointerRoutingTest& t, auto*, Button* high) {
             Entity* label = t.world.CreateEntity("Label", high->GetEntity());
             label->AddComponent<Text>()->raycastTarget = true;
         },
         {"High"}},
        {"a later canvas of the same sorting order is on top",
         [](PointerRoutingTest& t, auto*, auto*) {
             t.MakeButton("OverlayButton", t.MakeCanvas("Overlay", 0), {240, 240}, {20, 20});
         },
         {"OverlayButton"}},
        {"a canvas of lower sorting order is beneath, though later in the scene",
         [](PointerRoutingTest& t, auto*, auto*) {
             t.MakeButton("OverlayButton", t.MakeCanvas("Overlay", -1), {240, 240}, {20, 20});
         },
         {"High"}},
        {"a disabled button still blocks what is beneath",
         [](auto&, auto*, Button* high) { high->interactable = false; },
         {}},
        {"a disabled canvas takes nothing",
         [](PointerRoutingTest& t, auto*, auto*) { t.canvas->GetComponent<Canvas>()->SetEnabled(false); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicked.clear();
        // A fresh scene per case.
        std::vector<Entity*> roots;
        world.ForEachEntity([&](Entity& e) {
            if (!e.Parent()) roots.push_back(&e);
        });
        for (Entity* r : roots) world.DestroyImmediate(r);
        canvas = MakeCanvas("Canvas");
        Button* low = MakeButton("Low", canvas, {100, 100}, {200, 200});
        Button* high = MakeButton("High", canvas, {200, 200}, {200, 200});
        c.change(*this, low, high);
        Tap({250, 250});
        EXPECT_EQ(clicked, c.expected);
    }
}

TEST_F(PointerRoutingTest, ClickNeedsPressAndReleaseOverTheSameButton) {
    MakeButton("A", canvas, {0, 0}, {100, 100});
    MakeButton("B", canvas, {200, 0}, {100, 100});
    Frame({Down({50, 50})});
    Frame({Move({250, 50})});
    Frame({Up({250, 50})});
    EXPECT_TRUE(clicked.empty()) << "released over another button";
    Frame({Down({50, 50}), Move({250, 50}), Move({60, 60}), Up({60, 60})});
    EXPECT_EQ(clicked, std::vector<std::string>{"A"}) << "came back before releasing";
    Tap({150, 50});  // between the two: over nothing
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(PointerRoutingTest, TwoFingersClickTwoButtonsAtOnce) {
    MakeButton("A", canvas, {0, 0}, {100, 100});
    MakeButton("B", canvas, {200, 0}, {100, 100});
    Frame({Down({50, 50}, 0), Down({250, 50}, 1)});
    Frame({Up({250, 50}, 1), Up({50, 50}, 0)});
    EXPECT_EQ(clicked, (std::vector<std::string>{"B", "A"}));
}

// A behaviour that wants the pointer on its own element, as the drawing canvas does.
class PointerRecorder : public Component, public IPointerHandler {
    STILLCUT_COMPONENT(PointerRecorder)
public:
    std::vector<std::string> calls;
    void OnPointerDown(const PointerEventData& e) override { Record("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Record("up", e); }
    void OnDrag(const PointerEventData& e) override { Record("drag", e); }
    void OnPointerClick(const PointerEventData& e) override { Record("click", e); }

private:
    void Record(const char* what, const PointerEventData& e) {
        calls.push_back(std::string(what) + " " + std::to_string(int(e.position.x)) + "," +
                        std::to_string(int(e.position.y)) + " d" + std::to_string(int(e.delta.x)));
    }
};

TEST_F(PointerRoutingTest, BehaviourReceivesDownDragAndUpOnItsOwnElement) {
    Entity* area = Panel("DrawArea", nullptr, {100, 100}, {400, 400});
    auto* rec = area->AddComponent<PointerRecorder>();
    // Drags follow the finger at once (no threshold) and keep coming outside the element; the
    // release outside still reaches it, but is no click.
    Frame({Down({150, 150})});
    Frame({Move({153, 150})});
    Frame({Move({650, 150}), Up({700, 150})});
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down 150,150 d0", "drag 153,150 d3", "drag 650,150 d497",
                                                     "drag 700,150 d50", "up 700,150 d0"}));
    rec->calls.clear();
    Tap({200, 200});
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down 200,200 d0", "up 200,200 d0", "click 200,200 d0"}));
    // A press outside the element is not its business.
    rec->calls.clear();
    Tap({600, 600});
    EXPECT_TRUE(rec->calls.empty());
    // Disabled, it hears nothing, though its image still blocks.
    rec->SetEnabled(false);
    Tap({200, 200});
    EXPECT_TRUE(rec->calls.empty());
}

TEST_F(PointerRoutingTest, ScrollViewTakesDragsFromItsButtonsAndClipsThem) {
    // A 200x200 viewport at (100, 100) with a 200x600 content list; buttons every 200 pixels.
    Entity* view = Panel("List", nullptr, {100, 100}, {200, 200});
    auto* sv = view->AddComponent<ScrollView>();
    Entity* content = world.CreateEntity("Content", view);
    auto* crt = Place(content, {0, -400}, {200, 600});  // top aligned with the viewport top
    sv->content = crt;
    MakeButton("Item0", content, {0, 400}, {200, 200});  // visible
    MakeButton("Item1", content, {0, 200}, {200, 200});  // below the viewport
    Panel("Under", nullptr, {0, 0}, {720, 100});         // what lies under the clipped item
    std::vector<vec2> positions;
    sv->onValueChanged.AddListener([&](vec2 p) { positions.push_back(p); });
    EXPECT_FLOAT_EQ(sv->NormalizedPosition().y, 1);

    // Item1 hangs below the viewport, over "Under": it is clipped, the tap goes beneath.
    Tap({150, 50});
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(Ui().Raycast({150, 50})->Name(), "Under");

    // A small wobble still clicks the item.
    Frame({Down({150, 150}), Move({152, 156}), Up({152, 156})});
    EXPECT_EQ(clicked, std::vector<std::string>{"Item0"});

    // A real drag scrolls instead and cancels the click.
    Frame({Down({150, 150})});
    Frame({Move({150, 250})});
    Frame({Up({150, 250})});
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_NEAR(crt->anchoredPosition.y, -300, 1e-3);
    ASSERT_FALSE(positions.empty());
    EXPECT_NEAR(positions.back().y, 0.75f, 1e-4);
    // Item1 has scrolled into view.
    Tap({150, 150});
    EXPECT_EQ(clicked.back(), "Item1");

    // Dragging past the end holds the content at the bottom of the list.
    Frame({Down({150, 120}), Move({150, 290}), Move({150, 1000}), Up({150, 1000})});
    EXPECT_NEAR(crt->anchoredPosition.y, 0, 1e-3);
    EXPECT_FLOAT_EQ(sv->NormalizedPosition().y, 0);
    sv->SetNormalizedPosition({0, 1});
    EXPECT_NEAR(crt->anchoredPosition.y, -400, 1e-3);
}

TEST_F(PointerRoutingTest, ScriptClicksByEntityPath) {
    Entity* panel = world.CreateEntity("Panel", canvas);
    Button* ok = MakeButton("Ok", panel, {0, 0}, {100, 100});
    Input::QueueClick("Canvas/Panel/Ok");
    Frame();
    EXPECT_EQ(clicked, std::vector<std::string>{"Ok"});

    LogCapture cap;
    Input::QueueClick("Canvas/Panel/Missing");
    Frame();
    EXPECT_TRUE(cap.ContainsError("Canvas/Panel/Missing"));

    // A script tests what a player can do: a click a tap could not make is refused, with a
    // warning naming the path.
    struct Case {
        const char* what;
        std::function<void()> make, undo;
    };
    Entity* cover = nullptr;
    const Case cases[] = {
        {"not interactable", [&] { ok->interactable = false; }, [&] { ok->interactable = true; }},
        {"scaled to nothing", [&] { ok->GetEntity()->transform.SetLocalScale(vec3(0)); },
         [&] { ok->GetEntity()->transform.SetLocalScale(vec3(1)); }},
        {"covered by", [&] { cover = Panel("Cover", nullptr, {0, 0}, {720, 1280}); },
         [&] { world.DestroyImmediate(cover); }},
        {"inactive", [&] { panel->SetActive(false); }, [&] { panel->SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture refused;
        c.make();
        Input::QueueClick("Canvas/Panel/Ok");
        Frame();
        EXPECT_EQ(clicked.size(), 1u);
        EXPECT_TRUE(refused.Contains("Canvas/Panel/Ok"));
        c.undo();
        Input::QueueClick("Canvas/Panel/Ok");
        Frame();
        EXPECT_EQ(clicked.size(), 2u) << "reachable again";
        clicked.pop_back();
    }

    // An element without a click handler takes the click of nothing.
    Panel("Plain", nullptr, {300, 300}, {50, 50});
    Input::QueueClick("Canvas/Plain");
    Frame();
    EXPECT_TRUE(cap.Contains("Canvas/Plain"));
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(PointerRoutingTest, ListenersMayChangeTheSceneWhileTheyRun) {
    Button* b = MakeButton("Once", canvas, {0, 0}, {100, 100});
    int calls = 0;
    b->onClick.AddListener([&] {
        ++calls;
        b->onClick.RemoveAllListeners();
        world.Destroy(b->GetEntity());
    });
    Tap({50, 50});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clicked, std::vector<std::string>{"Once"});
    Tap({50, 50});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Ui().Raycast({50, 50}), nullptr);
}

}  // namespace
}  // namespace engine::test
