#pragma once
// The game application on the demo pack with the real gameplay screen, live minimap and world
// frame installed, as the program installs them; the rest of the services are the defaults, or
// quiet stand-ins for the dialogs.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../app/AppTestSupport.h"
#include "Vyn_Screens.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"

namespace playfix {

class TPlayServices : public TVynGameScreenServices {
public:
    void ShowWarning(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// The running game's screen, when it is the gameplay screen.
inline TVynInterfaceGamePlay* Screen() {
    return gGame ? dynamic_cast<TVynInterfaceGamePlay*>(gGame->ActiveInterface.get()) : nullptr;
}

// The demo building mission running in the application without a window, with the real screen.
class TDemoGame : public ::testing::Test {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{1000};
    TPlayServices Services;
    std::unique_ptr<TVynGameApp> App;
    TVynInterfaceGamePlay* S = nullptr;

    void SetUp() override {
        App = std::make_unique<TVynGameApp>(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &Services);
        App->StartSingleMap(Program.Exe.File("Maps/Highlands/Highlands.dat"), "Highlands");
        S = Screen();
        ASSERT_NE(S, nullptr);
    }
    void TearDown() override { App.reset(); }
    static std::string Text(int32_t Id) { return gTextLibrary->GetText(uint16_t(Id)); }
};

} // namespace playfix
