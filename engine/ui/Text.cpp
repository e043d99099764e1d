/*
 * Supplies a label's text as styled runs and caches them. The fields are public and can change
 * without notice, so Runs compares them with the values used last time and rebuilds only on a
 * difference.
 */
#include "engine/ui/Text.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Text);

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("text", text);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("fontStyle", fontStyle);
    v("richText", richText);
    v("lineSpacing", lineSpacing);
}

// The reference is to the cache itself: a later call after a change overwrites what it shows.
const std::vector<TextRun>& Text::Runs() const {
    TextStyle base;
    base.color = color;
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    base.size = fontSize;
    if (runsValid_ && runsRich_ == richText && runsStyle_ == base && runsText_ == text) return runs_;
    if (richText) {
        runs_ = ParseRichText(text, base);
    } else {
        runs_.clear();
        if (!text.empty()) runs_.push_back({text, base});
    }
    runsText_ = text;
    runsStyle_ = base;
    runsRich_ = richText;
    runsValid_ = true;
    return runs_;
}

std::string Text::PlainText() const {
    std::string out;
    for (const TextRun& r : Runs()) out += r.text;
    return out;
}

}  // namespace engine
