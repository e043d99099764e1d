#include "engine/input/TextInput.h"

namespace engine {

namespace {
std::string& Pending() {
    static std::string s;
    return s;
}
// Nobody takes text in a world without a UI system; cap what can pile up there.
constexpr size_t kMaxPending = 4096;
}  // namespace

void TextInput::Queue(const std::string& utf8) {
    if (Pending().size() + utf8.size() <= kMaxPending) Pending() += utf8;
}

std::string TextInput::Take() {
    std::string out;
    out.swap(Pending());
    return out;
}

const std::string& TextInput::Peek() { return Pending(); }

void TextInput::Clear() { Pending().clear(); }

}  // namespace engine
