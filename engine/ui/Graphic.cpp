/*
 * Lets templates set a graphic's colour and hit switch, and finds its rect, giving nullptr while
 * it has no entity.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Entity.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("color", color);
    v("raycastTarget", raycastTarget);
}

RectTransform* Graphic::GetRectTransform() const { return GetEntity() ? GetEntity()->GetComponent<RectTransform>() : nullptr; }

}  // namespace engine
