#pragma once
// A text label: UTF-8 text in one font at a size, colour and alignment, with optional markup
// (RichText.h). The renderer lays the runs out in the element's rectangle.

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

class Text : public Graphic {
    STILLCUT_COMPONENT(Text)
public:
    enum class Alignment {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight
    };
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

    std::string text;
    int fontSize = 30;  // reference pixels
    Alignment alignment = Alignment::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    float lineSpacing = 1;

    // Labels let the pointer through unless asked: a caption laid over a button must not swallow
    // its taps.
    Text() { raycastTarget = false; }
    void Fields(FieldVisitor& v) override;

    // The runs to draw: the markup parsed when richText is on, else the text as one run. Kept
    // until the text, colour, style, size or richText changes.
    const std::vector<TextRun>& Runs() const;
    // What the label reads without markup.
    std::string PlainText() const;

private:
    mutable std::vector<TextRun> runs_;
    mutable std::string runsText_;
    mutable TextStyle runsStyle_;
    mutable bool runsRich_ = false;
    mutable bool runsValid_ = false;
};

template <>
struct EnumNames<Text::Alignment> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
        return names;
    }
};
template <>
struct EnumNames<Text::FontStyle> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"Normal", "Bold", "Italic", "BoldAndItalic"};
        return names;
    }
};

}  // namespace engine
