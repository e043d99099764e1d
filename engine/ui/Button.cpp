/*
 * Runs a press: the interactable check comes first, then the one hook shared by all buttons, then
 * this button's own listeners.
 */
#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Button);

void Button::Fields(FieldVisitor& v) { Selectable::Fields(v); }

namespace {
std::function<void()>& PressHook() {
    // Local to the function, so it is built on first use, even by another static initialiser.
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void Button::SetPressHook(std::function<void()> hook) { PressHook() = std::move(hook); }

void Button::Press() {
    if (!IsInteractable()) return;
    if (const auto& hook = PressHook()) hook();
    onClick.Invoke();
}

}  // namespace engine
