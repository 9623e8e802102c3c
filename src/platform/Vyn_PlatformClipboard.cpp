/*
 * Converts clipboard text between SDL's UTF-8 and the configured code page, and reads the
 * double-click hint; without SDL's video system, reading gives an empty string and writing does
 * nothing.
 */
#include "Vyn_PlatformClipboard.h"

#include <SDL.h>

#include <cstdlib>

#include "Vyn_PlatformInput.h"

std::string TVynSDLClipboard::GetText() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return "";
    char* t = SDL_GetClipboardText();
    if (!t) return "";
    const std::string s = Utf8ToCodePage(t, FCodePage);
    SDL_free(t);
    return s;
}

void TVynSDLClipboard::SetText(const std::string& Text) const {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_SetClipboardText(CodePageToUtf8(Text, FCodePage).c_str());
}

uint32_t SystemDoubleClickTime() {
    const char* h = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    if (h && *h) {
        // Text that is not a number gives 0 and, like values from 10000 up, falls through to 500.
        const long v = std::strtol(h, nullptr, 10);
        if (v > 0 && v < 10000) return uint32_t(v);
    }
    return 500;
}
