#pragma once
// The window and the game application of a test that draws through the real renderer on Mesa's
// software rasteriser, 1024 x 768. The fixture keeps its own program folder, clock and services;
// the application is torn down with the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Vyn_AppServices.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_MainHost.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_RenderGL.h"

namespace pixfix {

// A main object over a 1024 x 768 desktop whose window fills it and has the focus.
class TDesktopHost : public TVynMainHost {
public:
    TVynRect GetScreenBounds() const override { return {0, 0, 1024, 768}; }
    bool IsFormActive() const override { return true; }
};

class TPixelScreen : public ::testing::Test {
protected:
    static constexpr int32_t SW = 1024, SH = 768;
    std::unique_ptr<TVynWindow> Window;
    std::unique_ptr<TVynGameApp> App;

    // Host, when given, is the main object while the application lives.
    void OpenApp(const char* Title, TVynAppServices& Services, TVynMainHost* Host) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        if (Host) SetMainHost(Host);
        FHostSet = Host != nullptr;
        Window = std::make_unique<TVynWindow>(Title, SW, SH, true);
        App = std::make_unique<TVynGameApp>(Window.get(), SW, SH, false, nullptr, nullptr, nullptr, &Services);
    }
    void TearDown() override {
        App.reset();
        Window.reset();
        if (FHostSet) SetMainHost(nullptr);
    }
    TRenderGL& Render() { return dynamic_cast<TRenderGL&>(App->Renderer->Textures()); }
    // The running game's frame as read back.
    std::vector<uint32_t> Frame() {
        App->Renderer->StartFrame();
        gGame->Render();
        return Render().ReadFrame();
    }

private:
    bool FHostSet = false;
};

} // namespace pixfix
