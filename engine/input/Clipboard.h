#pragma once
// The system clipboard, through a backend the platform layer sets. Until one is set (headless
// runs, tests) the clipboard is a string kept in memory.

#include <memory>
#include <string>

namespace engine {

class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& utf8) = 0;
};

class Clipboard {
public:
    static std::string GetText();
    static void SetText(const std::string& utf8);
    // nullptr returns to the in-memory clipboard (empty).
    static void SetBackend(std::unique_ptr<ClipboardBackend> backend);
};

}  // namespace engine
