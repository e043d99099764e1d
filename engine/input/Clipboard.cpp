/*
 * Forwards clipboard reads and writes to one shared backend, created on first use as an in-memory
 * string.
 */
#include "engine/input/Clipboard.h"

namespace engine {

namespace {
class MemoryClipboard : public ClipboardBackend {
public:
    std::string GetText() override { return text_; }
    void SetText(const std::string& utf8) override { text_ = utf8; }

private:
    std::string text_;
};

std::unique_ptr<ClipboardBackend>& Backend() {
    static std::unique_ptr<ClipboardBackend> b = std::make_unique<MemoryClipboard>();
    return b;
}
}  // namespace

std::string Clipboard::GetText() { return Backend()->GetText(); }
void Clipboard::SetText(const std::string& utf8) { Backend()->SetText(utf8); }

void Clipboard::SetBackend(std::unique_ptr<ClipboardBackend> backend) {
    // GetText and SetText dereference the backend without a check, so null is replaced by a new,
    // empty MemoryClipboard.
    Backend() = backend ? std::move(backend) : std::make_unique<MemoryClipboard>();
}

}  // namespace engine
