#pragma once
// The program's main menu in an off-screen window over a demo pack, for the menu benchmarks.
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Vyn_AppServices.h"
#include "Vyn_GameApp.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_Screens.h"
#include "menu/Vyn_InterfaceMainMenu.h"

namespace bench {

class TMenuServices : public TVynAppServices {
public:
    std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t Width, uint16_t Height) override {
        return CreateMainMenuScreen(Width, Height);
    }
};

struct TMenuScene {
    TMenuServices Services;
    TVynWindow Window;
    std::unique_ptr<TVynGameApp> App;
    TMenuScene(int32_t W, int32_t H) : Window("bench", W, H, true) {
        App = std::make_unique<TVynGameApp>(&Window, W, H, false, nullptr, nullptr, nullptr, &Services);
        App->ShowStartPage(false);
        App->Resize(W, H);
    }
    TVynMainMenuInterface& Menu() { return *MainMenuInterfaceOf(App->MainMenuInterface.get()); }
};

// One scene for the whole program (it lives to the end, with the GL context), over the demo pack
// written to the temporary folder Dir.
inline TMenuScene& MenuScene(const std::string& Dir, bool WithMaps, int32_t W, int32_t H) {
    static TMenuScene* s = [&] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        SetExeDir(DemoDir(Dir, WithMaps));
        return new TMenuScene(W, H);
    }();
    return *s;
}

} // namespace bench
