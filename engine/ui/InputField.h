#pragma once
// A one-line text entry. A click focuses it; while focused, typed text (TextInput) is added,
// "backspace" removes the last character and "return" submits. Its text never holds more than
// characterLimit characters (UTF-8 code points; 0: no limit), whoever sets it. A field that
// trims whitespace drops spaces, tabs and ideographic spaces at either end before the limit
// applies, so a stray space typed or pasted around a short entry never takes a place of it.

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
    STILLCUT_COMPONENT(InputField)
public:
    int characterLimit = 0;
    bool trimWhitespace = false;
    Ref<Text> textComponent;  // shows the text
    Ref<Graphic> placeholder;  // shown while the text is empty

    UIEvent<const std::string&> onValueChanged;  // every change of the text
    UIEvent<const std::string&> onSubmit;        // "return" while focused
    UIEvent<const std::string&> onEndEdit;       // focus lost (submit included)

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData&) override;

    const std::string& GetText() const { return text_; }
    // Cut to the limit; listeners hear only real changes.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    // Typing: appends what still fits.
    void AppendText(const std::string& typed);
    void Backspace();
    void Submit();

    bool IsFocused() const { return focused_; }
    // Focus moves here from any other field of the world (which ends its edit).
    void ActivateInputField();
    // Ends the edit: onEndEdit runs when the field was focused.
    void DeactivateInputField();

private:
    friend class UISystem;
    std::string Limited(const std::string& text) const;
    void Sync();

    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
