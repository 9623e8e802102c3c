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

// Services that give a running game its screen (gameplay or map editor, sized to the renderer), the live
// minimap and the world frame; the program's services and the screen tests build on them.
class TVynGameScreenServices : public TVynAppServices {
public:
    std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool MapEditor, bool Multiplayer,
                                                               bool Replay) override;
    std::unique_ptr<TVynGameMinimap> CreateMinimap(bool MapEditor) override { return CreateGameMinimap(MapEditor); }
    void DrawWorld() override { DrawGameWorld(); }
};
