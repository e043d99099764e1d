#pragma once
// Delivers input to the canvas at the start of every frame: this frame's pointer events in
// order, then the script clicks, then typed text and editing keys for the focused input field.
//
// A pointer event goes to the topmost element under it: of the active elements that are raycast
// targets and contain the point (inside every scroll view's viewport above them), the one drawn
// last (canvases by sortingOrder, then hierarchy order). That element stops the event even when
// nothing on it handles pointers; otherwise each kind of event goes to the first handler of its
// kind on the element or its ancestors (PointerHandler.h).

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/input/Input.h"

namespace engine {

class Canvas;
class Component;
class InputField;

class UISystem : public System {
public:
    // A press becomes a drag after moving this far (canvas pixels), for handlers that use it.
    static constexpr float kDragThreshold = 10;

    explicit UISystem(World& world);
    void FrameStart(World& world) override;

    // One pointer event, as if it came from the window this frame.
    void HandlePointer(const PointerEvent& e);
    // A click on this entity, wherever it is on screen: the first click handler on it or its
    // ancestors takes it. False (and a warning) when none does.
    bool Click(Entity& entity);
    // A script click: the active entity at this path, clicked only when a tap at its centre
    // would click it (interactable, not scaled to nothing, not covered by another element that
    // takes the tap). False, with an error line when no active entity has that path, or a
    // warning naming the path and the reason when a tap could not reach it.
    bool ClickPath(const std::string& path);
    // Why a tap at the entity's centre would not click it; empty when it would.
    std::string WhyNotTappable(Entity& entity) const;
    // The topmost element at a canvas point, or nullptr.
    Entity* Raycast(vec2 canvasPoint) const;

    InputField* Focused() const;
    void SetFocus(InputField* field);

    // Canvases enabled on active entities, kept by the canvases themselves, in no set order.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    std::vector<Canvas*> EnabledCanvases();

private:
    struct Press {
        Ref<Component> down, click, drag;
        vec2 pressPosition{0}, lastPosition{0};
        bool dragging = false;
        bool eligibleForClick = true;
        bool upSent = false;
    };
    void PointerDown(const PointerEvent& e);
    void PointerMove(const PointerEvent& e);
    void PointerUp(const PointerEvent& e);
    void SendUp(Press& p, const PointerEvent& e, Entity* hit);
    void HandleTyping();

    World& world_;
    std::map<int, Press> presses_;  // by pointer id
    Ref<InputField> focused_;
    std::vector<Ref<Canvas>> canvases_;
};

}  // namespace engine
