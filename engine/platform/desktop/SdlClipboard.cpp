/*
 * Passes text between the engine and SDL's clipboard calls.
 */
#include "engine/platform/desktop/SdlClipboard.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

std::string SdlClipboard::GetText() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL allocated this text, so SDL must free it, after the copy is made; null is accepted.
    SDL_free(text);
    return out;
}

void SdlClipboard::SetText(const std::string& utf8) {
    if (SDL_SetClipboardText(utf8.c_str()) != 0)
        Log::Error(std::string("Cannot set the clipboard: ") + SDL_GetError());
}

}  // namespace engine
