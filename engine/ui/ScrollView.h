#pragma once
// A scrolling list: dragging moves the content inside the viewport, held so the content never
// leaves a gap where it is larger than the viewport (and stays at the top or left where it is
// smaller). Content outside the viewport is clipped: neither drawn nor hit.

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;
struct Rect;
struct UILayout;

class ScrollView : public Component, public IDragHandler {
    STILLCUT_COMPONENT(ScrollView)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: the scroll view's own rectangle
    bool horizontal = false;
    bool vertical = true;

    UIEvent<vec2> onValueChanged;  // the normalised position after a move

    void Fields(FieldVisitor& v) override;
    void OnDrag(const PointerEventData& e) override;

    // Moves the content by a canvas-pixel offset along the allowed axes, then holds it in.
    void ScrollBy(vec2 canvasDelta);
    // 0..1 on each axis: x 0 shows the left end, y 1 the top end. 0 on an axis that cannot move.
    vec2 NormalizedPosition() const;
    void SetNormalizedPosition(vec2 position);

    // The clip rectangle in canvas pixels, given this entity's frame.
    Rect ViewportRect(const UILayout& ownLayout) const;
    Rect ViewportRect() const;
};

}  // namespace engine
