#pragma once
// Typed text (UTF-8) waiting for the focused input field. Platform layers queue what the
// keyboard produced; the UI system takes it at the start of each frame.

#include <string>

namespace engine {

class TextInput {
public:
    static void Queue(const std::string& utf8);
    // The text queued since the last call, which empties the queue.
    static std::string Take();
    // The text queued so far, left in the queue (what a recording of the frame writes down).
    static const std::string& Peek();
    static void Clear();
};

}  // namespace engine
