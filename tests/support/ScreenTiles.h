#pragma once
// A pixel of the running game's view over a map tile, found through the game's own cursor mapping
// (heights shift tiles up the screen): the middle of the tile's pixels in the column of the
// viewport's estimate. None when no pixel of that column lands on the tile.
#include <optional>

#include "Vyn_CursorState.h"
#include "Vyn_Game.h"
#include "Vyn_Viewport.h"

inline std::optional<TVynPointI> PixelOverTile(const TViewport& View, TVynPoint Tile) {
    const TVynPointI est = View.MapPointToScreen({float(Tile.X) - 0.5f, float(Tile.Y) - 0.5f});
    auto over = [&](int32_t Y) {
        gGame->UpdateCursor(est.X, Y, 0);
        return CursorState.Cell == Tile;
    };
    for (int32_t dy = 0; dy <= 120; dy++)
        for (int32_t sign : {1, -1}) {
            int32_t top = est.Y + sign * dy;
            if (!over(top)) continue;
            int32_t bottom = top;
            while (top > est.Y - 160 && over(top - 1)) top--;
            while (bottom < est.Y + 160 && over(bottom + 1)) bottom++;
            gGame->UpdateCursor(est.X, (top + bottom) / 2, 0);
            return TVynPointI{est.X, (top + bottom) / 2};
        }
    return std::nullopt;
}
