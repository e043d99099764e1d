/*
 * Exercises haptics, clipboard, pointer and text input through their static functions, so state
 * outlives a single call and could leak from one test to the next. The tests therefore clear or
 * reset that state, and take out the backends they install. Haptics and the clipboard are checked
 * both with a backend and with their built-in fallback.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Haptics.h"
#include "engine/input/Pointer.h"
#include "engine/input/TextInput.h"

namespace engine {
namespace {

TEST(HapticsTest, HeavyImpactLogsOrReachesTheBackend) {
    {
        LogCapture cap;
        Haptics::HeavyImpact();
        EXPECT_TRUE(cap.Contains("haptic: heavy impact"));
    }
    std::vector<HapticImpact> felt;
    Haptics::SetBackend([&](HapticImpact k) { felt.push_back(k); });
    {
        LogCapture cap;
        Haptics::HeavyImpact();
        Haptics::Impact(HapticImpact::Light);
        // With a backend set, the impact goes there instead of to the log, not to both.
        EXPECT_TRUE(cap.lines.empty());
    }
    EXPECT_EQ(felt, (std::vector<HapticImpact>{HapticImpact::Heavy, HapticImpact::Light}));
    // The callback refers to the local list, so it must be removed before the test returns. This
    // also brings back the log fallback, and the list stays at two entries.
    Haptics::SetBackend(nullptr);
    LogCapture cap;
    Haptics::HeavyImpact();
    EXPECT_TRUE(cap.Contains("haptic: heavy impact"));
    EXPECT_EQ(felt.size(), 2u);
}

// Writes go to a list owned by the test, because the clipboard takes ownership of the backend
// itself. The list must outlive the backend.
class RecordingClipboard : public ClipboardBackend {
public:
    explicit RecordingClipboard(std::vector<std::string>& log) : log_(log) {}
    // A fixed text that is never written, so a read served from memory would show up.
    std::string GetText() override { return "from the system"; }
    void SetText(const std::string& t) override { log_.push_back(t); }

private:
    std::vector<std::string>& log_;
};

TEST(ClipboardTest, MemoryUntilABackendIsSet) {
    Clipboard::SetText("兑换码 A1B2");
    EXPECT_EQ(Clipboard::GetText(), "兑换码 A1B2");
    std::vector<std::string> written;
    Clipboard::SetBackend(std::make_unique<RecordingClipboard>(written));
    Clipboard::SetText("CODE");
    EXPECT_EQ(written, std::vector<std::string>{"CODE"});
    EXPECT_EQ(Clipboard::GetText(), "from the system");
    Clipboard::SetBackend(nullptr);
    // The text stored before the backend was set does not come back.
    EXPECT_EQ(Clipboard::GetText(), "");
}

TEST(PointerStateTest, TracksEachPointerAndTheLatest) {
    Pointer::Reset();
    Pointer::Apply({PointerPhase::Down, {10, 20}, 0});
    Pointer::Apply({PointerPhase::Down, {500, 600}, 1});
    EXPECT_TRUE(Pointer::IsDown(0));
    EXPECT_TRUE(Pointer::IsDown(1));
    // Without an id, the position is that of the pointer with the latest event, here pointer 1.
    EXPECT_EQ(Pointer::Position(), vec2(500, 600));
    Pointer::Apply({PointerPhase::Move, {15, 25}, 0});
    Pointer::Apply({PointerPhase::Up, {510, 610}, 1});
    EXPECT_EQ(Pointer::Position(0), vec2(15, 25));
    EXPECT_EQ(Pointer::Position(1), vec2(510, 610)) << "a lifted finger keeps its last place";
    EXPECT_FALSE(Pointer::IsDown(1));
    EXPECT_TRUE(Pointer::AnyDown());
    Pointer::Apply({PointerPhase::Up, {15, 25}, 0});
    EXPECT_FALSE(Pointer::AnyDown());
    // An id that has had no event reads as up.
    EXPECT_FALSE(Pointer::IsDown(7));
    Pointer::Reset();
}

TEST(TextInputTest, TakeEmptiesTheQueueAndTheQueueIsBounded) {
    TextInput::Clear();
    TextInput::Queue("ab");
    TextInput::Queue("码");
    EXPECT_EQ(TextInput::Take(), "ab码");
    EXPECT_EQ(TextInput::Take(), "");
    // Queues 10000 bytes without taking any, well past the limit of 4096.
    for (int i = 0; i < 10000; ++i) TextInput::Queue("x");
    EXPECT_LE(TextInput::Take().size(), 4096u);
}

}  // namespace
}  // namespace engine
