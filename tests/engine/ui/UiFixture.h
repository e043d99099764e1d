#pragma once
// A world with one canvas and helpers to place elements and feed the pointer, shared by the UI
// and joystick tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/Pointer.h"
#include "engine/input/TextInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine::test {

inline void ResetInput() {
    Input::Reset();
    Pointer::Reset();
    TextInput::Clear();
    Gamepad::Reset();
}

class UiFixture : public ::testing::Test {
public:
    UiFixture() { ResetInput(); }
    ~UiFixture() override { ResetInput(); }

    World world;
    Entity* canvas = MakeCanvas("Canvas");

    Entity* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        Entity* e = world.CreateEntity(name);
        e->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return e;
    }

    // An entity whose rectangle is [min, min + size] inside its parent (bottom-left anchored).
    static RectTransform* Place(Entity* e, vec2 min, vec2 size) {
        auto* rt = e->GetComponent<RectTransform>();
        if (!rt) rt = e->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = vec2(0);
        rt->anchoredPosition = min;
        rt->sizeDelta = size;
        return rt;
    }
    Entity* Panel(const std::string& name, Entity* parent, vec2 min, vec2 size) {
        Entity* e = world.CreateEntity(name, parent ? parent : canvas);
        Place(e, min, size);
        e->AddComponent<Image>();
        return e;
    }
    // A button that records its name in `clicked` when it is clicked.
    Button* MakeButton(const std::string& name, Entity* parent, vec2 min, vec2 size) {
        Entity* e = Panel(name, parent, min, size);
        auto* b = e->AddComponent<Button>();
        b->onClick.AddListener([this, name] { clicked.push_back(name); });
        return b;
    }

    UISystem& Ui() { return *world.GetSystem<UISystem>(); }

    // Runs one frame with these pointer events (and whatever else was queued).
    void Frame(std::vector<PointerEvent> events = {}) {
        for (const auto& e : events) Input::QueuePointer(e);
        world.Frame(1 / 30.f);
        Input::EndFrame();
    }
    static PointerEvent Down(vec2 p, int id = 0) { return {PointerPhase::Down, p, id}; }
    static PointerEvent Move(vec2 p, int id = 0) { return {PointerPhase::Move, p, id}; }
    static PointerEvent Up(vec2 p, int id = 0) { return {PointerPhase::Up, p, id}; }
    void Tap(vec2 p) { Frame({Down(p), Up(p)}); }

    std::vector<std::string> clicked;
};

}  // namespace engine::test
