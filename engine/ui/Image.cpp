/*
 * Keeps a picture's fill settings in range and sizes its frame to its sprite. Awake corrects what
 * templates wrote, SetFillAmount what game code asks for, both through ClampFill.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Image);

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("sprite", sprite);
    v("type", type);
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillClockwise", fillClockwise);
    v("fillAmount", fillAmount_);
    v("preserveAspect", preserveAspect);
}

void Image::Awake() {
    // Templates write the field directly; bring it back into range before anything draws it.
    fillAmount_ = ClampFill(fillAmount_);
    // fillOrigin 3 is valid for Radial360, which has four starting sides, but becomes 0 for
    // Horizontal, which has two edges.
    const int origins = fillMethod == FillMethod::Radial360 ? 4 : 2;
    if (fillOrigin < 0 || fillOrigin >= origins) {
        Log::Error("Image on " + GetEntity()->Path() + ": fillOrigin " + std::to_string(fillOrigin) +
                   " is out of range for its fill method; using 0");
        fillOrigin = 0;
    }
}

float Image::ClampFill(float amount) {
    if (std::isnan(amount)) return 0;
    // Infinities need no case of their own: they clamp to 0 or 1.
    return std::fmin(std::fmax(amount, 0.0f), 1.0f);
}

void Image::SetFillAmount(float amount) { fillAmount_ = ClampFill(amount); }

void Image::SetNativeSize() {
    const Sprite* s = sprite.Get();
    // Null on an entity without a RectTransform, which has no size to set.
    RectTransform* rt = GetRectTransform();
    if (!s || !rt) return;
    rt->SetSize(s->size);
}

}  // namespace engine
