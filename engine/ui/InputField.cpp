/*
 * Keeps a field's text trimmed and within its limit, and reports edits to listeners. Typing,
 * deleting and SetText all pass through SetTextWithoutNotify, which runs Limited and then Sync, so
 * the label and placeholder follow the stored text. Focus is settled with the world's UISystem: a
 * click asks for it, while submitting or disabling the field gives it up and raises onEndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Utf8.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(InputField);

void InputField::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    // The visitor gets text_ itself, so a value it writes skips the limit and the label until
    // Awake applies both.
    v("text", text_);
    v("characterLimit", characterLimit);
    v("trimWhitespace", trimWhitespace);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
}

void InputField::Awake() {
    if (characterLimit < 0) {
        Log::Error("InputField on " + GetEntity()->Path() + ": characterLimit " + std::to_string(characterLimit) +
                   " is negative; using 0 (no limit)");
        characterLimit = 0;
    }
    text_ = Limited(text_);
    Sync();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) ActivateInputField();
}

namespace {
// The length of the whitespace character that starts (front) or ends `s`, or 0.
size_t SpaceAt(std::string_view s, bool front) {
    static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000
    if (s.empty()) return 0;
    const char c = front ? s.front() : s.back();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
    if (front ? s.starts_with(kIdeographicSpace) : s.ends_with(kIdeographicSpace))
        return kIdeographicSpace.size();
    return 0;
}

// Returns a view into the argument's bytes, so the string behind it must outlive the result.
// U+3000 followed by "ab " loses 3 bytes in front and 1 at the back, leaving "ab".
std::string_view Trimmed(std::string_view s) {
    while (size_t n = SpaceAt(s, true)) s.remove_prefix(n);
    while (size_t n = SpaceAt(s, false)) s.remove_suffix(n);
    return s;
}
}  // namespace

std::string InputField::Limited(const std::string& text) const {
    const std::string_view kept = trimWhitespace ? Trimmed(text) : std::string_view(text);
    if (characterLimit <= 0) return std::string(kept);
    return std::string(utf8::Prefix(kept, static_cast<size_t>(characterLimit)));
}

void InputField::SetText(const std::string& text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    // Compared after limiting, so typing into a full field calls no listener.
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    text_ = Limited(text);
    Sync();
}

void InputField::AppendText(const std::string& typed) {
    // Line breaks would submit on a phone keyboard; in a one-line field they are dropped.
    std::string clean;
    // Going byte by byte is fine: no multi-byte UTF-8 character contains these two values.
    for (char c : typed)
        if (c != '\n' && c != '\r') clean += c;
    if (!clean.empty()) SetText(text_ + clean);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    std::string t = text_;
    utf8::PopBack(t);
    SetText(t);
}

void InputField::Submit() {
    // A copy, because a listener may change text_ while the event still passes the string on.
    const std::string t = text_;
    onSubmit.Invoke(t);
    DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (focused_) return;
    if (GetEntity() && GetEntity()->IsLive())
        if (UISystem* ui = GetWorld().GetSystem<UISystem>()) {
            ui->SetFocus(this);
            return;
        }
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before SetFocus, so a nested call returns at the check above and onEndEdit runs
    // once. Focus is released only if this field still holds it, not when another has taken over.
    focused_ = false;
    if (GetEntity() && GetEntity()->IsLive())
        if (UISystem* ui = GetWorld().GetSystem<UISystem>(); ui && ui->Focused() == this) ui->SetFocus(nullptr);
    const std::string t = text_;
    onEndEdit.Invoke(t);
}

void InputField::Sync() {
    if (Text* label = textComponent.Get()) label->text = text_;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

}  // namespace engine
