#pragma once
// An on/off switch: a click flips it and tells the listeners the new value. Its graphic (a check
// mark) is shown only while it is on.

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
    STILLCUT_COMPONENT(Toggle)
public:
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    void Fields(FieldVisitor& v) override;
    void Awake() override { SyncGraphic(); }
    void OnPointerClick(const PointerEventData&) override;

    bool IsOn() const { return isOn_; }
    // Listeners hear only real changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

private:
    void SyncGraphic();
    bool isOn_ = true;
};

}  // namespace engine
