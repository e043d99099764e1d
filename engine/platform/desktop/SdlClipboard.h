#pragma once
// The system clipboard through SDL2, as the engine's clipboard backend while a window is open
// (SDL's clipboard needs its video subsystem).

#include <string>

#include "engine/input/Clipboard.h"

namespace engine {

class SdlClipboard : public ClipboardBackend {
public:
    // UTF-8; empty when the clipboard holds no text.
    std::string GetText() override;
    // A refusal by the system is an error line; the clipboard then keeps what it had.
    void SetText(const std::string& utf8) override;
};

}  // namespace engine
