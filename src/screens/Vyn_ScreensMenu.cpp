#include "Vyn_Screens.h"

// The main menu screen is not built yet.
std::unique_ptr<TVynMainMenu> CreateMainMenuScreen(uint16_t, uint16_t) {
    return std::make_unique<TVynMainMenuNull>();
}
