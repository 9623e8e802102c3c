#include "Vyn_Screens.h"

// The gameplay screen, its live minimap and the world frame are not built yet.
std::unique_ptr<TVynGamePlayInterface> CreateGamePlayScreen(bool, bool, bool, uint16_t, uint16_t) {
    return std::make_unique<TVynGamePlayInterface>();
}

std::unique_ptr<TVynGameMinimap> CreateGameMinimap(bool) { return std::make_unique<TVynGameMinimap>(); }

void DrawGameWorld() {}
