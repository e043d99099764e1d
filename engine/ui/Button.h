#pragma once
// A button: a tap on it (or a script click on its entity) calls its listeners, unless it is not
// interactable.

#include <functional>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    STILLCUT_COMPONENT(Button)
public:
    UIEvent<> onClick;

    void Fields(FieldVisitor& v) override;
    void OnPointerClick(const PointerEventData&) override { Press(); }
    // What a click does: the listeners run when the button is interactable, active and enabled.
    void Press();
    // Called before the listeners of every press that runs them (the game plays its tap sound
    // here); empty for none.
    static void SetPressHook(std::function<void()> hook);
};

}  // namespace engine
