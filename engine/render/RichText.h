#pragma once
// Rich-text markup for labels: <color=#RRGGBB> (or #RRGGBBAA, or a colour name such as red),
// <b>, <i> and <size=N>, each closed by its </tag>. A tag that is malformed or closes nothing
// stays in the text as typed, so a typo shows on screen instead of eating the label.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RichRun {
    std::u32string text;
    glm::vec4 colour{1.0f};
    bool bold = false;
    bool italic = false;
    float size = 0.0f;  // 0: the label's own size
};

class RichText {
public:
    // Splits `utf8` into runs of one style. Adjacent runs always differ in style.
    static std::vector<RichRun> Parse(std::string_view utf8, const glm::vec4& baseColour);
    // One run holding the whole text, for labels with markup turned off.
    static std::vector<RichRun> Plain(std::string_view utf8, const glm::vec4& baseColour);
    // "#RRGGBB", "#RRGGBBAA" or a colour name; false if it is none of these.
    static bool ParseColour(std::string_view value, glm::vec4& colour);
};

}  // namespace engine
