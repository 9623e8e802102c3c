#pragma once
// The screens the program installs into the game application: the main menu, the running game's
// screen with its minimap and world frame. The application makes them through its services; the
// program's services call these makers.
#include <cstdint>
#include <memory>

#include "Vyn_AppServices.h"
#include "Vyn_MainHost.h"

std::unique_ptr<TVynMainMenu> CreateMainMenuScreen(uint16_t Width, uint16_t Height);

std::unique_ptr<TVynGamePlayInterface> CreateGamePlayScreen(bool MapEditor, bool Multiplayer, bool Replay,
                                                            uint16_t Width, uint16_t Height);
std::unique_ptr<TVynGameMinimap> CreateGameMinimap(bool MapEditor);
// The running game's map frame through its viewport (the render pool), before its screen paints.
void DrawGameWorld();
