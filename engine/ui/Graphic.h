#pragma once
// Something a canvas draws: an image or a text label. Its colour (alpha included) tints what it
// draws; it takes pointer hits unless raycastTarget is off. A disabled graphic is neither drawn
// nor hit.

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class RectTransform;

class Graphic : public Component, public IRaycastTarget {
    STILLCUT_COMPONENT(Graphic)
public:
    Color color;
    bool raycastTarget = true;

    void Fields(FieldVisitor& v) override;
    bool IsRaycastTarget() const override { return raycastTarget; }

    // Keeps the colour, changes its alpha (fades).
    void SetAlpha(float alpha) { color.a = alpha; }
    // The RectTransform on this entity, or nullptr (the graphic then fills its parent's rect).
    RectTransform* GetRectTransform() const;
};

}  // namespace engine
