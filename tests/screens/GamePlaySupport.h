#pragma once
// The game application on the demo pack with the real gameplay screen, live minimap and world
// frame installed, as the program installs them; the rest of the services are the defaults, or
// quiet stand-ins for the dialogs.
#include <memory>
#include <string>

#include "../app/AppTestSupport.h"
#include "Vyn_Screens.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"

namespace playfix {

class TPlayServices : public TVynAppServices {
public:
    std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool MapEditor, bool Multiplayer,
                                                               bool Replay) override {
        return CreateGamePlayScreen(MapEditor, Multiplayer, Replay, gGameApp->Renderer->ScreenX(),
                                    gGameApp->Renderer->ScreenY());
    }
    std::unique_ptr<TVynGameMinimap> CreateMinimap(bool MapEditor) override { return CreateGameMinimap(MapEditor); }
    void DrawWorld() override { DrawGameWorld(); }
    void ShowWarning(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// The running game's screen, when it is the gameplay screen.
inline TVynInterfaceGamePlay* Screen() {
    return gGame ? dynamic_cast<TVynInterfaceGamePlay*>(gGame->ActiveInterface.get()) : nullptr;
}

} // namespace playfix
