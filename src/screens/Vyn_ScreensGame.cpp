/*
 * Builds the game or map editor screen and its minimap, and draws the world of whichever screen is
 * active. The makers pass on the OpenGL renderer found by AppRenderer, so what they build may
 * receive null when nothing draws.
 */
#include "Vyn_Screens.h"

#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_RenderGL.h"
#include "editor/Vyn_InterfaceMapEditor.h"
#include "gameplay/Vyn_GameMinimapLive.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"

namespace {

// The application's OpenGL renderer, when one draws.
TRenderGL* AppRenderer() {
    // An inert renderer counts as none; the cast also gives null when the textures belong to
    // another renderer class.
    if (!gGameApp || !gGameApp->Renderer || gGameApp->Renderer->IsInert()) return nullptr;
    return dynamic_cast<TRenderGL*>(&gGameApp->Renderer->Textures());
}

} // namespace

std::unique_ptr<TVynGamePlayInterface> CreateGamePlayScreen(bool MapEditor, bool Multiplayer, bool Replay,
                                                            uint16_t Width, uint16_t Height) {
    if (MapEditor) return std::make_unique<TVynMapEdInterface>(Width, Height, AppRenderer());
    return std::make_unique<TVynInterfaceGamePlay>(Width, Height, Multiplayer, Replay, AppRenderer());
}

std::unique_ptr<TVynGameMinimap> CreateGameMinimap(bool MapEditor) {
    return std::make_unique<TVynGameMinimapLive>(MapEditor, AppRenderer());
}

void DrawGameWorld() {
    if (!gGame) return;
    // The two screen classes are told apart at run time; with another interface, or none, nothing
    // is drawn.
    if (auto* screen = dynamic_cast<TVynInterfaceGamePlay*>(gGame->ActiveInterface.get()))
        screen->DrawWorld();
    else if (auto* editor = dynamic_cast<TVynMapEdInterface*>(gGame->ActiveInterface.get()))
        editor->DrawWorld();
}

std::unique_ptr<TVynGamePlayInterface> TVynGameScreenServices::CreateGameInterface(bool MapEditor, bool Multiplayer,
                                                                                   bool Replay) {
    // Without a renderer the screen is built for 1024 by 768. An inert renderer still supplies its
    // own size here.
    const uint16_t w = gGameApp && gGameApp->Renderer ? gGameApp->Renderer->ScreenX() : 1024;
    const uint16_t h = gGameApp && gGameApp->Renderer ? gGameApp->Renderer->ScreenY() : 768;
    return CreateGamePlayScreen(MapEditor, Multiplayer, Replay, w, h);
}
