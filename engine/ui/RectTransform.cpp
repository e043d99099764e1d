/*
 * Computes where UI elements sit on the canvas from their anchors, pivot, size and scale. LayoutOf
 * climbs to the root canvas and applies ChildLayout on the way back down, so each call works from
 * the current fields. SetCanvasPosition and SetSize compare layouts and turn the canvas distance
 * back into anchoredPosition.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(RectTransform);

void RectTransform::Fields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
    v("pivot", pivot);
}

vec2 UILayout::ToLocal(vec2 canvas) const {
    vec2 out{0};
    // An axis scaled to 0 cannot be inverted, so its coordinate stays 0.
    for (int i = 0; i < 2; ++i)
        if (scale[i] != 0) out[i] = (canvas[i] - offset[i]) / scale[i];
    return out;
}

Rect UILayout::CanvasRect() const {
    // A negative scale mirrors the element; the rectangle it covers is the same either way.
    const vec2 a = ToCanvas(rect.min), b = ToCanvas(rect.Max());
    return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

UILayout RectTransform::RootLayout(vec2 referenceSize) {
    UILayout l;
    l.rect = Rect({0, 0}, referenceSize);
    return l;
}

UILayout RectTransform::ChildLayout(const UILayout& parent, const Entity& child) {
    const auto* rt = child.GetComponent<RectTransform>();
    // Without a RectTransform the entity takes its parent's layout unchanged, and its own local
    // scale is ignored.
    if (!rt) return parent;
    const Rect& p = parent.rect;
    const vec2 lo = p.min + rt->anchorMin * p.size;
    const vec2 hi = p.min + rt->anchorMax * p.size;
    // In a 720 wide parent starting at 0, anchors 0 and 1 with sizeDelta -40 give a width of 680.
    // With pivot 0.5 and no anchoredPosition, the pivot lands at 360 and the rect runs from -340
    // to 340 around it.
    const vec2 size = (hi - lo) + rt->sizeDelta;
    const vec2 pivotInParent = lo + (hi - lo) * rt->pivot + rt->anchoredPosition;
    const vec3 s = child.transform.LocalScale();
    UILayout l;
    l.offset = parent.ToCanvas(pivotInParent);
    l.scale = parent.scale * vec2(s.x, s.y);
    l.rect = Rect(-rt->pivot * size, size);
    return l;
}

UILayout RectTransform::LayoutOf(const Entity& e) {
    if (const Canvas* c = Canvas::RootCanvasOn(e)) return RootLayout(c->ReferenceSize());
    const UILayout parent = e.Parent() ? LayoutOf(*e.Parent()) : RootLayout(Canvas::kReferenceResolution);
    return ChildLayout(parent, e);
}

UILayout RectTransform::Layout() const { return LayoutOf(*GetEntity()); }

void RectTransform::SetCanvasPosition(vec2 canvasPoint) {
    const Entity* parent = GetEntity()->Parent();
    const UILayout p = parent ? LayoutOf(*parent) : RootLayout(Canvas::kReferenceResolution);
    const UILayout mine = ChildLayout(p, *GetEntity());
    // The pivot's place in the parent moves one for one with anchoredPosition.
    const vec2 current = p.ToLocal(mine.offset);
    // Where the parent's scale is 0 both terms are 0, so that axis does not move.
    anchoredPosition += p.ToLocal(canvasPoint) - current;
}

void RectTransform::SetSize(vec2 size) {
    const Entity* parent = GetEntity()->Parent();
    const UILayout p = parent ? LayoutOf(*parent) : RootLayout(Canvas::kReferenceResolution);
    // Keep the pivot where it is while the anchors collapse.
    const vec2 pivotBefore = ChildLayout(p, *GetEntity()).offset;
    // With the anchors together the parent's size adds nothing, and sizeDelta is the whole size.
    anchorMax = anchorMin;
    sizeDelta = size;
    const vec2 pivotAfter = ChildLayout(p, *GetEntity()).offset;
    // Under a 720 wide parent at scale 1, anchors 0 and 1 with pivot 0.5 put the pivot at 360;
    // collapsing them moves it to 0, so anchoredPosition.x gains 360.
    for (int i = 0; i < 2; ++i)
        if (p.scale[i] != 0) anchoredPosition[i] += (pivotBefore[i] - pivotAfter[i]) / p.scale[i];
}

}  // namespace engine
