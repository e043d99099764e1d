#pragma once
// Rich text markup of labels: <color=#RRGGBB>..</color> (also #RRGGBBAA, quoted values and a few
// colour names), <b>..</b>, <i>..</i>, <size=N>..</size>. Tags nest; an unclosed tag runs to the
// end, and a closing tag ends the innermost open tag of its kind. Anything that is not a
// well-formed tag, and a closing tag with none of its kind open, is shown as written. The renderer
// draws the runs one after the other.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

struct TextStyle {
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 0;  // font size in reference pixels; 0: the label's own
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string text;  // UTF-8
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

// Splits `text` into runs of one style; neighbouring runs always differ in style. A tag's colour
// replaces the base colour but keeps fading with it: the run's alpha is the tag's alpha times the
// base alpha.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base);
// The text without its markup.
std::string StripRichText(std::string_view text);

}  // namespace engine
