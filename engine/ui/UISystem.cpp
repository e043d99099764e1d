/*
 * Turns queued input into calls on UI components. A raycast picks the entity under the pointer,
 * and a walk up its ancestors picks a component for each kind of event. Those choices are kept in
 * a Press per pointer id, which carries them from down through the moves to up. Components are
 * held as Refs and checked again before pointer calls, because handlers may disable or destroy
 * them in between. Script clicks use no Press: they are tested against the same raycast, then call
 * the click handler directly.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Keys.h"
#include "engine/input/Pointer.h"
#include "engine/input/TextInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Before every other system: what the player touched is known before anything acts on it.
STILLCUT_REGISTER_SYSTEM(UISystem, -100);

namespace {

// The first active and enabled component implementing I on `e` or an ancestor.
template <class I>
Component* FindHandler(Entity* e) {
    for (; e; e = e->Parent())
        for (const auto& c : e->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return c.get();
    return nullptr;
}

template <class I>
I* Live(const Ref<Component>& r) {
    Component* c = r.Get();
    return c && c->IsActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
}

bool IsRaycastTarget(const Entity& e) {
    for (const auto& c : e.Components())
        if (auto* t = dynamic_cast<IRaycastTarget*>(c.get()); t && c->IsActiveAndEnabled() && t->IsRaycastTarget())
            return true;
    return false;
}

PointerEventData MakeData(const PointerEvent& e, vec2 pressPosition, vec2 lastPosition, bool dragging, Entity* hit) {
    PointerEventData d;
    d.pointerId = e.pointerId;
    d.position = e.position;
    d.delta = e.position - lastPosition;
    d.pressPosition = pressPosition;
    d.dragging = dragging;
    d.hit = hit;
    return d;
}

}  // namespace

UISystem::UISystem(World& world) : world_(world) {}

void UISystem::FrameStart(World&) {
    // Copied: a handler that queues input of its own (a tutorial replaying a tap) must not pull
    // the list from under this loop.
    const std::vector<PointerEvent> events = Input::PointerEvents();
    for (const PointerEvent& e : events) {
        Pointer::Apply(e);
        HandlePointer(e);
    }
    const std::vector<std::string> clicks = Input::Clicks();
    for (const std::string& path : clicks) ClickPath(path);
    HandleTyping();
}

Entity* UISystem::Raycast(vec2 point) const {
    Entity* top = nullptr;
    for (Canvas* canvas : Canvas::RootCanvases(world_))
        canvas->ForEachElement([&](Entity& e, const UILayout& layout, const Rect& clip) {
            // There is no early exit: each later match overwrites the one before, so the visiting
            // order decides which element counts as topmost.
            if (clip.Contains(point) && layout.CanvasRect().Contains(point) && IsRaycastTarget(e)) top = &e;
        });
    return top;
}

void UISystem::HandlePointer(const PointerEvent& e) {
    switch (e.phase) {
        case PointerPhase::Down: PointerDown(e); break;
        case PointerPhase::Move: PointerMove(e); break;
        case PointerPhase::Up: PointerUp(e); break;
    }
}

void UISystem::PointerDown(const PointerEvent& e) {
    if (auto it = presses_.find(e.pointerId); it != presses_.end()) {
        // The release of the previous press never arrived: end it here, without a click.
        SendUp(it->second, e, nullptr);
        presses_.erase(it);
    }
    Entity* hit = Raycast(e.position);
    if (InputField* f = focused_.Get()) {
        const Entity* fe = f->GetEntity();
        // This runs before the down handler, so a handler that sets the focus itself has the last
        // word.
        if (!hit || !hit->IsChildOf(fe)) SetFocus(nullptr);
    }
    Press p;
    p.pressPosition = p.lastPosition = e.position;
    if (hit) {
        // The three lookups are independent: one press may click a button while its drag belongs
        // to a scroll view further up.
        p.down = FindHandler<IPointerDownHandler>(hit);
        p.click = FindHandler<IPointerClickHandler>(hit);
        p.drag = FindHandler<IDragHandler>(hit);
    }
    // Stored before the handler runs, and the call below uses the local copy, so changes to the
    // map from inside the handler do not affect it.
    presses_[e.pointerId] = p;
    if (auto* h = Live<IPointerDownHandler>(p.down)) h->OnPointerDown(MakeData(e, e.position, e.position, false, hit));
}

void UISystem::PointerMove(const PointerEvent& e) {
    auto it = presses_.find(e.pointerId);
    if (it == presses_.end()) return;  // a hovering mouse: nothing is pressed
    Press& p = it->second;
    IDragHandler* drag = Live<IDragHandler>(p.drag);
    if (drag && !p.dragging) {
        // Distance is measured from the press, not summed over moves: from (100,100), a move to
        // (103,104) is 5 and waits, while (106,108) is exactly 10 and starts the drag.
        const bool far = glm::length(e.position - p.pressPosition) >= kDragThreshold;
        if (!drag->UseDragThreshold() || far) {
            p.dragging = true;
            // When one component takes both drag and click, the press stays eligible and can still
            // end in a click after dragging.
            if (p.drag.Get() != p.click.Get()) {
                // Another element takes the drag (a scroll view under a button): the press is
                // over for the pressed element, and it will not be clicked.
                p.eligibleForClick = false;
                if (p.down.Get() != p.drag.Get()) SendUp(p, e, nullptr);
            }
        }
    }
    // The delta counts from the last event, even one before the drag began: with x going 100, 104,
    // 112, the first OnDrag gets 8, not 12. pressPosition still gives the whole distance.
    if (drag && p.dragging) drag->OnDrag(MakeData(e, p.pressPosition, p.lastPosition, true, nullptr));
    p.lastPosition = e.position;
}

void UISystem::SendUp(Press& p, const PointerEvent& e, Entity* hit) {
    if (p.upSent) return;
    // Set before the call, so a press gets at most one OnPointerUp, even if the handler leads back
    // here.
    p.upSent = true;
    if (auto* h = Live<IPointerUpHandler>(p.down)) h->OnPointerUp(MakeData(e, p.pressPosition, p.lastPosition, p.dragging, hit));
}

void UISystem::PointerUp(const PointerEvent& e) {
    auto it = presses_.find(e.pointerId);
    if (it == presses_.end()) return;
    // Copied out and erased before any handler runs, so a handler may begin a new press with the
    // same id.
    Press p = it->second;
    presses_.erase(it);
    if (p.lastPosition != e.position) {
        // The release moved the pointer: deliver that last bit of drag first.
        if (auto* drag = Live<IDragHandler>(p.drag); drag && p.dragging)
            drag->OnDrag(MakeData(e, p.pressPosition, p.lastPosition, true, nullptr));
        // The up and click data built below therefore carry a zero delta.
        p.lastPosition = e.position;
    }
    // Cast after the last OnDrag, which may have moved elements under the pointer.
    Entity* hit = Raycast(e.position);
    SendUp(p, e, hit);
    if (!p.eligibleForClick || !hit) return;
    Component* clickHere = FindHandler<IPointerClickHandler>(hit);
    // Handlers are compared, not entities: pressing a button's label and releasing on its
    // background still clicks. Live then checks again, since OnPointerUp may have disabled the
    // component.
    if (clickHere && clickHere == p.click.Get())
        if (auto* h = Live<IPointerClickHandler>(p.click)) h->OnPointerClick(MakeData(e, p.pressPosition, p.lastPosition, p.dragging, hit));
}

bool UISystem::Click(Entity& entity) {
    Component* handler = FindHandler<IPointerClickHandler>(&entity);
    if (!handler) {
        Log::Warning("click: nothing on " + entity.Path() + " or above it takes clicks");
        return false;
    }
    PointerEventData d;
    d.hit = &entity;
    d.position = d.pressPosition = RectTransform::LayoutOf(entity).CanvasRect().Center();
    dynamic_cast<IPointerClickHandler*>(handler)->OnPointerClick(d);
    return true;
}

std::string UISystem::WhyNotTappable(Entity& entity) const {
    Component* handler = FindHandler<IPointerClickHandler>(&entity);
    if (!handler) return "nothing on it or above it takes clicks";
    if (auto* s = dynamic_cast<Selectable*>(handler); s && !s->IsInteractable()) return "it is not interactable";
    const Rect r = RectTransform::LayoutOf(entity).CanvasRect();
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(r.size.x > 0) || !(r.size.y > 0)) return "it is scaled to nothing";
    Entity* hit = Raycast(r.Center());
    if (!hit) return "nothing at its centre takes taps (off screen or no picture)";
    // A child drawn over the entity does not count as cover if its clicks reach the same handler.
    if (FindHandler<IPointerClickHandler>(hit) != handler) return "it is covered by " + hit->Path();
    return {};
}

bool UISystem::ClickPath(const std::string& path) {
    Entity* e = world_.Find(path);
    if (!e) {
        Log::Error("click: no active entity at \"" + path + "\"");
        return false;
    }
    // A script tests what a player can do: a tap at the element's centre must reach it.
    if (const std::string why = WhyNotTappable(*e); !why.empty()) {
        Log::Warning("click: \"" + path + "\" refused: a tap cannot reach it (" + why + ")");
        return false;
    }
    return Click(*e);
}

InputField* UISystem::Focused() const { return focused_.Get(); }

void UISystem::SetFocus(InputField* field) {
    InputField* previous = focused_.Get();
    if (previous == field) return;
    // Switched before the old field is deactivated, so code run by that call already sees the new
    // focus.
    focused_ = field;
    if (previous) previous->DeactivateInputField();
    if (field) field->focused_ = true;
}

void UISystem::AddCanvas(Canvas* canvas) { canvases_.push_back(canvas); }

void UISystem::RemoveCanvas(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& r) { return r.Get() == canvas || !r; });
}

std::vector<Canvas*> UISystem::EnabledCanvases() {
    // Destroyed canvases are dropped first, so the returned list holds no null pointers.
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : canvases_) out.push_back(r.Get());
    return out;
}

void UISystem::HandleTyping() {
    InputField* f = focused_.Get();
    const std::string typed = TextInput::Take();
    // Text taken while no field has focus is dropped, not kept for a later one.
    if (!f) return;
    if (!f->IsInteractable()) {
        SetFocus(nullptr);
        return;
    }
    // Within one frame text is appended first, then Backspace removes from the result, and Submit
    // comes last so it sees both edits.
    if (!typed.empty()) f->AppendText(typed);
    if (Input::GetKeyDown(keys::kBackspace)) f->Backspace();
    if (Input::GetKeyDown(keys::kReturn)) f->Submit();
}

}  // namespace engine
