/*
 * Builds SDL cursors from colour and mask pixels, keeps them by number and shows the chosen one,
 * or SDL's default when that number has none. The map owns the cursors, which are freed on
 * replacement or in the destructor.
 */
#include "Vyn_PlatformCursors.h"

#include <SDL.h>

#include <string>

#include "Vyn_Log.h"

TVynSDLCursorHost::~TVynSDLCursorHost() {
    for (auto& [n, c] : FCursors) SDL_FreeCursor(c);
}

void TVynSDLCursorHost::RegisterCursor(int32_t Number, const TVynCursorImage& Image) {
    // The old cursor goes first, so a rejected new image leaves the number without one.
    auto old = FCursors.find(Number);
    if (old != FCursors.end()) {
        SDL_FreeCursor(old->second);
        FCursors.erase(old);
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || Image.Width <= 0 || Image.Height <= 0) return;
    const size_t px = size_t(Image.Width) * size_t(Image.Height);
    if (Image.Color.size() != px || Image.Mask.size() != px) {
        LogLine("Cursor " + std::to_string(Number) + " skipped: its image and mask do not match its size");
        return;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, Image.Width, Image.Height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_LockSurface(s);
    for (int32_t y = 0; y < Image.Height; y++) {
        // Rows are found by pitch, which may be larger than four bytes per pixel.
        auto* row = reinterpret_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int32_t x = 0; x < Image.Width; x++) {
            const size_t p = size_t(y) * Image.Width + x;
            const uint32_t c = Image.Color[p];
            // A black mask pixel is opaque and any other is transparent; the top byte is ignored.
            const bool opaque = (Image.Mask[p] & 0xFFFFFF) == 0;
            // Red is the lowest byte: 0x112233 gives red 0x33, green 0x22, blue 0x11.
            row[x * 4 + 0] = uint8_t(c);
            row[x * 4 + 1] = uint8_t(c >> 8);
            row[x * 4 + 2] = uint8_t(c >> 16);
            row[x * 4 + 3] = opaque ? 255 : 0;
        }
    }
    SDL_UnlockSurface(s);
    SDL_Cursor* cur = SDL_CreateColorCursor(s, Image.HotX, Image.HotY);
    SDL_FreeSurface(s);
    if (!cur) {
        if (!FFailureLogged) LogLine(std::string("Cursors are not available: ") + SDL_GetError());
        FFailureLogged = true;
        return;
    }
    FCursors[Number] = cur;
}

void TVynSDLCursorHost::SetCurrentCursor(int32_t Number) {
    FCurrent = Number;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    auto it = FCursors.find(Number);
    if (it != FCursors.end())
        SDL_SetCursor(it->second);
    else if (SDL_Cursor* def = SDL_GetDefaultCursor())
        SDL_SetCursor(def);
}
