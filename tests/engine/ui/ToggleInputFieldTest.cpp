#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/TemplateLoader.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Keys.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Utf8.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

using ToggleTest = UiFixture;
using InputFieldTest = UiFixture;

TEST_F(ToggleTest, ClickFlipsAndNotifiesOnlyRealChanges) {
    Entity* e = Panel("Sound", nullptr, {0, 0}, {100, 100});
    auto* toggle = e->AddComponent<Toggle>();
    Entity* check = Panel("Check", e, {10, 10}, {20, 20});
    // The mark lies inside the toggle's own rectangle, so as a raycast target it would be the
    // thing hit by the tap at (15, 15).
    check->GetComponent<Image>()->raycastTarget = false;
    toggle->graphic = check->GetComponent<Image>();
    std::vector<bool> heard;
    // By the end this has heard three values: false and true from the two taps, then true from the
    // script click. Setting the same value, setting without notice and tapping while disabled add
    // nothing.
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

    ASSERT_TRUE(toggle->IsOn());
    Tap({50, 50});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(check->GetComponent<Image>()->Enabled()) << "the check mark hides while off";
    Tap({15, 15});  // on the check mark: it lets the tap through to the toggle
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(check->GetComponent<Image>()->Enabled());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));

    toggle->SetIsOn(true);  // no change, no call
    // Skipping the notification must not skip the graphic: the mark still hides. It also leaves
    // the toggle off, so the script click below turns it on.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(check->GetComponent<Image>()->Enabled());
    Input::QueueClick("Canvas/Sound/Check");  // a script click bubbles up to the toggle as well
    Frame();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(heard.size(), 3u);

    toggle->interactable = false;
    Tap({50, 50});
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(toggle->CurrentState(), Selectable::State::Disabled);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ToggleTest, TemplateStateReachesTheCheckMarkWhenItWakes) {
    auto tpl = TemplateLoader::FromJson(R"({
        "name": "Music",
        "components": [{"type": "RectTransform"}, {"type": "Image"},
                       {"type": "Toggle", "fields": {"isOn": false, "graphic": "Check", "interactable": true}}],
        "children": [{"name": "Check", "components": [{"type": "Image", "fields": {"color": "#00FF0080"}}]}]
    })", "toggle template");
    ASSERT_TRUE(tpl);
    Entity* e = world.Instantiate(tpl.get(), canvas);
    auto* toggle = e->GetComponent<Toggle>();
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->IsOn());
    Image* check = e->Find("Check")->GetComponent<Image>();
    // No setter has run here, so the off state from the template must reach the mark during
    // instantiation. The mark belongs to a child, so the name "Check" can only be resolved once
    // that child exists.
    EXPECT_FALSE(check->Enabled());
    EXPECT_NEAR(check->color.a, 128 / 255.f, 1e-4);
    EXPECT_EQ(toggle->graphic.Get(), check);
}

TEST(Utf8Test, CountsAndCutsWholeCharacters) {
    struct Case {
        std::string text;
        size_t length;
        size_t prefixCount;
        std::string prefix;
        std::string afterPop;
    };
    // Each Chinese character here takes three bytes and the emoji four, so a prefix of 2
    // characters from "兑换码AB" is 6 bytes long. Cutting by bytes could split a character. The empty
    // row also shows that PopBack accepts an empty string.
    const Case cases[] = {
        {"", 0, 3, "", ""},
        {"CODE42", 6, 4, "CODE", "CODE4"},
        {"兑换码AB", 5, 2, "兑换", "兑换码A"},
        {"a😀b", 3, 2, "a😀", "a😀"},
        {"ab\xE5", 3, 3, "ab\xE5", "ab"},      // a cut-off character counts as one
        {"\x80\x80x", 3, 1, "\x80", "\x80\x80"},  // stray continuation bytes too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::Length(c.text), c.length) << c.text;
        EXPECT_EQ(utf8::Prefix(c.text, c.prefixCount), c.prefix) << c.text;
        std::string t = c.text;
        utf8::PopBack(t);
        EXPECT_EQ(t, c.afterPop) << c.text;
    }
}

TEST(Utf8Test, DecodesOneCodePointPerCharacterAndReplacesBrokenOnes) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    // A sequence with all the bytes its lead byte calls for gives one U+FFFD even if its value is
    // not allowed, while an incomplete one gives one for each byte. The literal "\xE6" "b" is
    // split because a hex escape would otherwise take the b as another digit.
    const Case cases[] = {
        {"abc", U"abc"},
        {"暂停", U"暂停"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xE6\x9A", U"a\uFFFD\uFFFD"},  // cut short at the end: each stray byte stands alone
        {"\xE6"
         "b",
         U"\uFFFDb"},                   // lead byte then ASCII: the ASCII survives
        {"\xC0\x80", U"\uFFFD"},        // overlong NUL
        {"\xED\xA0\x80", U"\uFFFD"},    // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},  // past U+10FFFF
        {"\xFF"
         "x",
         U"\uFFFDx"},
    };
    for (const Case& c : cases) {
        const std::u32string decoded = utf8::Decode(c.bytes);
        EXPECT_TRUE(decoded == c.expected) << c.bytes;
        // Decode and Length must agree on broken input too, or a count of characters would not
        // match the code points produced.
        EXPECT_EQ(decoded.size(), utf8::Length(c.bytes)) << c.bytes;
    }
}

TEST_F(InputFieldTest, TextNeverExceedsTheCharacterLimit) {
    struct Case {
        int limit;
        std::string set;
        std::string expected;
    };
    const Case cases[] = {
        {0, "no limit at all", "no limit at all"},
        {6, "ABCDEFGH", "ABCDEF"},
        {6, "ABC", "ABC"},
        {3, "兑换码兑换", "兑换码"},  // characters, not bytes
        {2, "a😀b", "a😀"},
    };
    Entity* e = Panel("Code", nullptr, {0, 0}, {300, 80});
    auto* field = e->AddComponent<InputField>();
    int changes = 0;
    field->onValueChanged.AddListener([&](const std::string&) { ++changes; });
    for (const Case& c : cases) {
        // Emptying the field silently makes the next SetText a real change, so the count starts
        // from zero and must reach exactly 1.
        field->SetTextWithoutNotify("");
        changes = 0;
        field->characterLimit = c.limit;
        field->SetText(c.set);
        EXPECT_EQ(field->GetText(), c.expected) << c.limit << " " << c.set;
        EXPECT_EQ(changes, 1);
        field->SetText(c.set);  // the same again changes nothing
        field->AppendText("Z");  // a full field takes no more
        // With limit 6, "ABCDEFGH" is cut to "ABCDEF" and the appended Z is refused, leaving one
        // change. "ABC" has room and becomes "ABCZ", which makes two. A limit of 0 means
        // unlimited, so that field is never full.
        const bool full = c.limit > 0 && utf8::Length(c.expected) == size_t(c.limit);
        EXPECT_EQ(changes, full ? 1 : 2) << c.limit << " " << c.set;
    }
}

TEST_F(InputFieldTest, ATrimmingFieldDropsSpacesAroundTheTextBeforeTheLimit) {
    // Typed one piece at a time (as a keyboard sends them), and set at once (a paste), with
    // spaces on either side: the field holds the text without them, so whoever reads it gets one
    // answer.
    struct Case {
        std::vector<std::string> typed;
        std::string expected;
        std::string expectedAtOnce;
    };
    const Case cases[] = {
        {{" ", "0", "3", "5", "8", "6"}, "03586", "03586"},
        {{"0", "3", "5", "8", "6", " "}, "03586", "03586"},
        {{" 03586 "}, "03586", "03586"},
        {{"\t\t03586\n"}, "03586", "03586"},
        // An ideographic space, as a Chinese keyboard types it.
        {{"\xE3\x80\x80", "0", "3", "5", "8", "6"}, "03586", "03586"},
        {{"  ", "\xE3\x80\x80"}, "", ""},
        {{" 0358 "}, "0358", "0358"},
        {{"123456789"}, "12345", "12345"},  // the limit still holds
        // A space typed last is gone before the next character; one inside a pasted text stays.
        {{"035", " ", "86"}, "03586", "035 8"},
        {{"码 码"}, "码 码", "码 码"},
    };
    Entity* e = Panel("Code", nullptr, {0, 0}, {300, 80});
    auto* field = e->AddComponent<InputField>();
    field->characterLimit = 5;
    field->trimWhitespace = true;
    for (const Case& c : cases) {
        std::string whole;
        for (const std::string& t : c.typed) whole += t;
        SCOPED_TRACE(testing::PrintToString(whole));
        field->SetText("");
        for (const std::string& t : c.typed) field->AppendText(t);
        EXPECT_EQ(field->GetText(), c.expected) << "typed";
        field->SetText(whole);
        EXPECT_EQ(field->GetText(), c.expectedAtOnce) << "set at once";
    }
    // A field that does not trim keeps its spaces, and the limit counts them.
    field->trimWhitespace = false;
    field->SetText(" 03586");
    EXPECT_EQ(field->GetText(), " 0358");
}

TEST_F(InputFieldTest, FocusTypingBackspaceAndSubmit) {
    Entity* e = Panel("Code", nullptr, {0, 0}, {300, 80});
    auto* field = e->AddComponent<InputField>();
    field->characterLimit = 8;
    Entity* label = world.CreateEntity("Text", e);
    field->textComponent = label->AddComponent<Text>();
    Entity* hint = world.CreateEntity("Placeholder", e);
    field->placeholder = hint->AddComponent<Text>();
    Panel("Elsewhere", nullptr, {400, 400}, {100, 100});
    std::vector<std::string> changed, submitted, ended;
    field->onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
    field->onSubmit.AddListener([&](const std::string& t) { submitted.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

    // The frame must use up this text even though no field takes it; otherwise it would turn up in
    // the field once the tap gives it focus.
    TextInput::Queue("lost");  // typed while nothing is focused: dropped
    Frame();
    EXPECT_EQ(field->GetText(), "");
    Tap({100, 40});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_EQ(Ui().Focused(), field);
    TextInput::Queue("码AB");
    Frame();
    TextInput::Queue("CD");
    // The order shows in the result: "码ABCD" loses its D. Handling the key first would remove the
    // B and end with "码ACD".
    Input::PressKey(keys::kBackspace);  // typed text comes first, then the key
    Frame();
    EXPECT_EQ(field->GetText(), "码ABC");
    EXPECT_EQ(changed, (std::vector<std::string>{"码AB", "码ABCD", "码ABC"}));
    EXPECT_EQ(field->textComponent->text, "码ABC");
    EXPECT_FALSE(hint->GetComponent<Text>()->Enabled());

    // Return raises both onSubmit and onEndEdit and gives up focus. Losing focus to a press
    // elsewhere raises only onEndEdit, hence the final counts of two and one.
    Input::PressKey(keys::kReturn);
    Frame();
    EXPECT_EQ(submitted, std::vector<std::string>{"码ABC"});
    EXPECT_EQ(ended, std::vector<std::string>{"码ABC"});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(Ui().Focused(), nullptr);

    // A press anywhere else ends the edit; a press on the field itself keeps it.
    Tap({100, 40});
    Tap({150, 40});
    EXPECT_TRUE(field->IsFocused());
    Tap({450, 450});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(submitted.size(), 1u);

    // Deleting everything shows the placeholder again.
    field->SetText("");
    EXPECT_TRUE(hint->GetComponent<Text>()->Enabled());
}

TEST_F(InputFieldTest, FocusMovesBetweenFieldsAndLeavesHiddenOnes) {
    auto* a = Panel("A", nullptr, {0, 0}, {100, 100})->AddComponent<InputField>();
    auto* b = Panel("B", nullptr, {200, 0}, {100, 100})->AddComponent<InputField>();
    int endedA = 0;
    a->onEndEdit.AddListener([&](const std::string&) { ++endedA; });
    Tap({50, 50});
    // One tap has to end the edit in A and start one in B, so that the text queued next reaches B
    // alone.
    Tap({250, 50});
    EXPECT_FALSE(a->IsFocused());
    EXPECT_TRUE(b->IsFocused());
    EXPECT_EQ(endedA, 1);
    TextInput::Queue("x");
    Frame();
    EXPECT_EQ(a->GetText(), "");
    EXPECT_EQ(b->GetText(), "x");
    // A field hidden while focused stops taking text.
    b->GetEntity()->SetActive(false);
    // Focus is gone as soon as the entity is deactivated, with no frame run in between.
    EXPECT_EQ(Ui().Focused(), nullptr);
    TextInput::Queue("y");
    Frame();
    EXPECT_EQ(b->GetText(), "x");
    // A field that is not interactable cannot be focused.
    a->interactable = false;
    Tap({50, 50});
    EXPECT_FALSE(a->IsFocused());
}

TEST_F(InputFieldTest, PasteFromTheClipboardKeepsTheLimit) {
    auto* field = Panel("Code", nullptr, {0, 0}, {300, 80})->AddComponent<InputField>();
    field->characterLimit = 4;
    Clipboard::SetText("AB12CD");
    // The text goes through SetText, so the clipboard gets no way round the limit: six characters
    // are cut to four.
    field->SetText(Clipboard::GetText());
    EXPECT_EQ(field->GetText(), "AB12");
    Clipboard::SetBackend(nullptr);
}

TEST_F(InputFieldTest, TemplateFieldsAreCheckedWhenItWakes) {
    auto tpl = TemplateLoader::FromJson(R"({
        "name": "Level",
        "components": [{"type": "InputField", "fields": {"text": "123456", "characterLimit": 3}}],
        "children": [{"name": "Bad", "components": [{"type": "InputField", "fields": {"characterLimit": -2}}]}]
    })", "input template");
    ASSERT_TRUE(tpl);
    LogCapture cap;
    Entity* e = world.Instantiate(tpl.get(), canvas);
    EXPECT_EQ(e->GetComponent<InputField>()->GetText(), "123");
    // A negative limit is reported with the entity's path and becomes 0, which means no limit. The
    // parent's valid limit of 3 instead cuts its template text to "123".
    EXPECT_EQ(e->Find("Bad")->GetComponent<InputField>()->characterLimit, 0);
    EXPECT_TRUE(cap.ContainsError("Level/Bad"));
    EXPECT_TRUE(cap.ContainsError("characterLimit"));
}

}  // namespace
}  // namespace engine::test
