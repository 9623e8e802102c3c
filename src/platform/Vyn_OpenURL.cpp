/*
 * Hands web addresses to SDL after checking their prefix and characters.
 */
#include "Vyn_OpenURL.h"

#include <SDL.h>

bool IsOpenableURL(const std::string& Address) {
    if (Address.rfind("https://", 0) != 0 && Address.rfind("http://", 0) != 0) return false;
    // Unsigned, so bytes above 0x7F pass instead of comparing as negative.
    for (unsigned char c : Address)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

bool OpenURL(const std::string& Address) {
    if (!IsOpenableURL(Address)) return false;
    return SDL_OpenURL(Address.c_str()) == 0;
}
