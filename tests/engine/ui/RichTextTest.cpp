/*
 * Checks how marked-up text becomes a list of runs, each a piece of text with one style.
 * ParseRichText starts from a base style, lets tags override parts of it and restores the outer
 * style when a tag closes; markup it can't use stays in the text. Text builds its runs from its
 * current fields in the same way, so the last test edits those fields directly and reads the runs
 * again.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

TextRun R(std::string text, Color color = kWhite, bool bold = false, int size = 0, bool italic = false) {
    return {std::move(text), {color, bold, italic, size}};
}

TEST(RichTextTest, ParsesRunsOfColourAndBold) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<TextRun> runs;
    };
    // Runs are split by style, not by tag: "a<b></b>b" has nothing bold in it, so its two plain
    // pieces join into one run. Rejecting an opening tag also leaves its closing tag as text, as
    // the #GG0000 row shows.
    const Case cases[] = {
        {"plain text", "墨水值：50%", {R("墨水值：50%")}},
        {"empty", "", {}},
        {"a coloured part", "墨水值：<color=#FF0000>50</color>%", {R("墨水值："), R("50", kRed), R("%")}},
        {"bold", "<b>Win</b> x3", {R("Win", kWhite, true), R(" x3")}},
        {"nesting", "<color=#00FF00>a<b>b</b>c</color>", {R("a", kGreen), R("b", kGreen, true), R("c", kGreen)}},
        {"closing restores the outer colour", "<color=#FF0000>r<color=#00FF00>g</color>r</color>",
         {R("r", kRed), R("g", kGreen), R("r", kRed)}},
        {"unclosed tag runs to the end", "<b>bold", {R("bold", kWhite, true)}},
        {"stray closing tag is text", "</b>x", {R("</b>x")}},
        {"bad colour is text", "<color=#GG0000>x</color>", {R("<color=#GG0000>x</color>")}},
        {"unknown tag is text", "<u>x</u>", {R("<u>x</u>")}},
        {"a lone bracket is text", "1 < 2 > 0", {R("1 < 2 > 0")}},
        {"unterminated tag is text", "a <b", {R("a <b")}},
        {"colour names and quotes", "<color=red>r</color><color=\"#00FF00\">g</color>", {R("r", kRed), R("g", kGreen)}},
        {"size and italic", "<size=40><i>big</i></size>", {R("big", kWhite, false, 40, true)}},
        {"empty tags leave no runs", "<b></b>x", {R("x")}},
        {"same style merges", "a<b></b>b", {R("ab")}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text, {kWhite}), c.runs) << c.what;
}

TEST(RichTextTest, TagColoursFadeWithTheLabel) {
    TextStyle base{Color(1, 1, 1, 0.5f), true, false, 30};
    const auto runs = ParseRichText("<color=#FF000080>x</color>y", base);
    ASSERT_EQ(runs.size(), 2u);
    // The tag's alpha multiplies the label's instead of replacing it: 0x80 is 128, so 0.5 * 128 /
    // 255 is about 0.25.
    EXPECT_NEAR(runs[0].style.color.a, 0.5f * 128 / 255.f, 1e-4);
    EXPECT_EQ(runs[0].style.color.r, 1);
    EXPECT_TRUE(runs[0].style.bold) << "the label's own style holds inside tags";
    EXPECT_EQ(runs[0].style.size, 30);
    EXPECT_EQ(runs[1].style.color, base.color);
    EXPECT_EQ(StripRichText("墨水值：<color=#FF0000>50</color>%"), "墨水值：50%");
}

TEST(RichTextTest, LabelRunsFollowItsTextAndSettings) {
    Text label;
    label.text = "<b>1</b>";
    label.color = kRed;
    ASSERT_EQ(label.Runs().size(), 1u);
    // The 30 is the label's default font size, since the test has not set one yet.
    EXPECT_EQ(label.Runs()[0], R("1", kRed, true, 30));
    label.text = "<b>2</b>3";  // a change is seen without any call
    EXPECT_EQ(label.PlainText(), "23");
    label.richText = false;
    // With richText off the tags are ordinary characters, and the whole string is one run in the
    // label's own style.
    EXPECT_EQ(label.Runs(), std::vector<TextRun>{R("<b>2</b>3", kRed, false, 30)});
    label.fontStyle = Text::FontStyle::Bold;
    label.fontSize = 12;
    EXPECT_EQ(label.Runs(), std::vector<TextRun>{R("<b>2</b>3", kRed, true, 12)});
    label.text.clear();
    EXPECT_TRUE(label.Runs().empty());
}

}  // namespace
}  // namespace engine
