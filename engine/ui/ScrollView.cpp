/*
 * Moves a content element under a viewport and holds it there. Drags and SetNormalizedPosition
 * both end in ScrollBy, which shifts anchoredPosition, measures the moved rectangle, corrects it
 * and notifies listeners. Rectangles are compared in canvas pixels, and offsets are divided by the
 * scale of the content's parent before they are stored.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/ui/RectTransform.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(ScrollView);

void ScrollView::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
}

Rect ScrollView::ViewportRect(const UILayout& ownLayout) const {
    if (const RectTransform* vp = viewport.Get()) return vp->CanvasRect();
    return ownLayout.CanvasRect();
}

// Needs the component attached to an entity, even when a viewport is set.
Rect ScrollView::ViewportRect() const { return ViewportRect(RectTransform::LayoutOf(*GetEntity())); }

void ScrollView::OnDrag(const PointerEventData& e) { ScrollBy(e.delta); }

namespace {
// Canvas pixels per pixel of the content's anchoredPosition, per axis.
vec2 ParentScale(const RectTransform& rt) {
    const Entity* parent = rt.GetEntity()->Parent();
    return parent ? RectTransform::LayoutOf(*parent).scale : vec2(1);
}

// How far (canvas pixels) the content must move on one axis to sit right in the viewport.
float Correction(float contentMin, float contentSize, float viewMin, float viewSize, bool alignHigh) {
    if (contentSize <= viewSize) {
        // Too small to scroll: pinned to the top (vertical) or the left (horizontal).
        return alignHigh ? (viewMin + viewSize) - (contentMin + contentSize) : viewMin - contentMin;
    }
    // Larger content must cover the viewport. With a view of 0..100 and content of size 300 at min
    // 5, the result is -5; at min -210 its end lies at 90, so the result is 10.
    if (contentMin > viewMin) return viewMin - contentMin;
    if (contentMin + contentSize < viewMin + viewSize) return (viewMin + viewSize) - (contentMin + contentSize);
    return 0;
}
}  // namespace

void ScrollView::ScrollBy(vec2 canvasDelta) {
    RectTransform* rt = content.Get();
    if (!rt) return;
    const vec2 before = NormalizedPosition();
    const vec2 scale = ParentScale(*rt);
    const bool axis[2] = {horizontal, vertical};
    // A canvas drag of 10 under a parent scale of 2 moves anchoredPosition by 5. A zero scale is
    // skipped, as it cannot be divided by.
    for (int i = 0; i < 2; ++i)
        if (axis[i] && scale[i] != 0) rt->anchoredPosition[i] += canvasDelta[i] / scale[i];
    // Measured after the move, so the correction starts from where the content landed.
    const Rect c = rt->CanvasRect(), view = ViewportRect();
    for (int i = 0; i < 2; ++i) {
        if (!axis[i] || scale[i] == 0) continue;
        rt->anchoredPosition[i] += Correction(c.min[i], c.size[i], view.min[i], view.size[i], i == 1) / scale[i];
    }
    const vec2 after = NormalizedPosition();
    if (after != before) onValueChanged.Invoke(after);
}

vec2 ScrollView::NormalizedPosition() const {
    const RectTransform* rt = content.Get();
    if (!rt) return vec2(0);
    const Rect c = rt->CanvasRect(), view = ViewportRect();
    vec2 out{0};
    for (int i = 0; i < 2; ++i) {
        // Without spare room the axis stays 0, which also avoids dividing by zero.
        const float room = c.size[i] - view.size[i];
        if (room > 0) out[i] = std::fmin(std::fmax((view.min[i] - c.min[i]) / room, 0.0f), 1.0f);
    }
    return out;
}

void ScrollView::SetNormalizedPosition(vec2 position) {
    RectTransform* rt = content.Get();
    if (!rt) return;
    const Rect c = rt->CanvasRect(), view = ViewportRect();
    vec2 delta{0};
    for (int i = 0; i < 2; ++i) {
        const float room = c.size[i] - view.size[i];
        if (room <= 0) continue;
        // With view min 0, room 200 and p 0.25, the content's min goes to -50.
        const float p = std::fmin(std::fmax(position[i], 0.0f), 1.0f);
        // Content min = view min - p * room.
        delta[i] = (view.min[i] - p * room) - c.min[i];
    }
    // ScrollBy drops the axes that are switched off and holds the others in.
    ScrollBy(delta);
}

}  // namespace engine
