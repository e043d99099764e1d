#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Button);

void Button::Fields(FieldVisitor& v) { Selectable::Fields(v); }

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
