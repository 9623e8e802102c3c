#pragma once
// SDL2 colour cursors behind the resources library's cursor registration.
#include <map>

#include "Vyn_ResourceCursors.h"

struct SDL_Cursor;

class TVynSDLCursorHost : public TVynCursorHost {
public:
    ~TVynSDLCursorHost() override;
    // Drivers without cursors (offscreen) make no SDL cursor; the numbers are still tracked.
    void RegisterCursor(int32_t Number, const TVynCursorImage& Image) override;
    void SetCurrentCursor(int32_t Number) override;
    int32_t GetCurrentCursor() const override { return FCurrent; }
    // How many cursors SDL holds.
    int32_t SDLCursorCount() const { return int32_t(FCursors.size()); }

private:
    std::map<int32_t, SDL_Cursor*> FCursors;
    int32_t FCurrent = 0;
    bool FFailureLogged = false;
};
