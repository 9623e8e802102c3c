#pragma once
// The main menu under test: the game application on the demo program with recording fakes of its
// services, the real main menu screen, a fake main object and a fake clock. Input goes through
// the application, as the window hands it on.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../app/AppTestSupport.h"
#include "DataGen_Missions.h"
#include "FakeDisplayModes.h"
#include "Vyn_InputTypes.h"
#include "Vyn_MainHost.h"
#include "Vyn_MainLoopQueue.h"
#include "Vyn_Maps.h"
#include "Vyn_Networking.h"
#include "Vyn_Resolutions.h"
#include "Vyn_Saves.h"
#include "Vyn_Screens.h"
#include "Vyn_UIHost.h"
#include "menu/Vyn_InterfaceMainMenu.h"

namespace menufix {

// Runs the main loop's queue until a map scan has ended (bounded at ten seconds).
inline void PumpMapScan(TVynMapsCollection& Maps) {
    for (int i = 0; i < 2000 && !Maps.ScanFinished; i++) {
        gMainLoopQueue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gMainLoopQueue.Drain();
    ASSERT_TRUE(Maps.ScanFinished);
}

// The collection scanned again with no page told of it: its items are inserted and re-sorted while
// the page's rows still show the order they had, as when a click comes before the scan's notice.
inline void RescanUnheard(TVynMapsCollection& Maps) {
    Maps.Refresh(nullptr);
    PumpMapScan(Maps);
}
inline void RescanUnheard(TVynSavesCollection& Saves, bool Multiplayer) {
    Saves.Refresh(Multiplayer, nullptr);
    for (int i = 0; i < 2000 && !Saves.ScanFinished; i++) {
        gMainLoopQueue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gMainLoopQueue.Drain();
    ASSERT_TRUE(Saves.ScanFinished);
}

class TFakeMainHost : public TVynMainHost {
public:
    bool LockFree = true;
    int Held = 0;
    std::vector<std::string> Log;
    TMainSettings* Settings = nullptr;
    const TVynResolutions* Modes = nullptr;
    bool AcquireInstanceMutex() override {
        Log.push_back("acquire");
        if (LockFree) Held = 1;
        return LockFree;
    }
    void ReleaseInstanceMutex() override {
        Log.push_back("release");
        Held = 0;
    }
    void Stop() override { Log.push_back("stop"); }
    void ToggleFullscreen(bool ReturnToOptions) override {
        Log.push_back(std::string("fullscreen ") + (ReturnToOptions ? "options" : "main"));
    }
    TMainSettings* GetMainSettings() override { return Settings; }
    const TVynResolutions* GetResolutions() const override { return Modes; }
};

class TMenuServices : public appfix::TFakeServices {
public:
    std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t W, uint16_t H) override {
        Log.push_back("menu " + std::to_string(W) + "x" + std::to_string(H));
        return CreateMainMenuScreen(W, H);
    }
};

using ::TFakeModes;

// Writes Maps/<Name>/<Name>.dat and .map below ExeDir.
inline void WriteMap(const std::string& Name, int32_t Size, int32_t Players, bool Tactic = false) {
    const std::string base = ExeDir + "Maps/" + Name + "/" + Name;
    TDataGenMission m;
    m.SetMap(Name);
    if (Tactic) m.Cmd("SET_TACTIC");
    m.Cmd("SET_MAX_PLAYER", {Players}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
    m.Cmd("ADD_GOAL", {4, 1, 0, 1});
    DataGenWriteMission(base + ".dat", m);
    DataGenWriteMap(base + ".map", TDataGenMap(Size, Size));
}

class MenuTest : public ::testing::Test {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{1000};
    TMenuServices Services;
    TFakeMainHost Host;
    std::unique_ptr<TVynGameApp> App;

    void SetUp() override {
        SetMainHost(&Host);
        NewApp(1024, 768);
    }
    void TearDown() override {
        App.reset();
        SetMainHost(nullptr);
        gMainLoopQueue.Clear();
    }
    void NewApp(uint16_t W, uint16_t H) {
        App.reset();
        App = std::make_unique<TVynGameApp>(nullptr, W, H, false, nullptr, nullptr, nullptr, &Services);
        App->ShowStartPage(false);
        App->Resize(W, H);
    }
    TVynMainMenuInterface& Menu() {
        TVynMainMenuInterface* m = MainMenuInterfaceOf(App->MainMenuInterface.get());
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // A left click through the application; time moves on so clicks are never taken for pairs.
    void Click(int32_t X, int32_t Y, uint32_t Pause = 1000) {
        Clock.Advance(Pause);
        App->MouseMove(0, X, Y);
        App->MouseDown(mbLeft, TShiftState{ssLeft}.Bits(), X, Y);
        App->MouseUp(mbLeft, 0, X, Y);
    }
    // A click in the middle of a control.
    void ClickOn(const TVynControl* C, uint32_t Pause = 1000) {
        Click(C->AbsLeft() + C->Width / 2, C->AbsTop() + C->Height / 2, Pause);
    }
    // Runs the main loop until the single map page's scan has ended (bounded).
    void PumpMaps() { PumpMapScan(*Menu().MapsSP); }
    // The visible page among the main panel's pages.
    const TVynPanel* Visible() {
        const TVynPanel* shown = nullptr;
        for (TVynControl* c : Menu().PanelMain->Childs)
            if (auto* p = dynamic_cast<TVynPanel*>(c); p && p->Visible) {
                EXPECT_EQ(shown, nullptr) << "two pages visible";
                shown = p;
            }
        return shown;
    }
};

// A port nobody listens on right now: the system's pick for a socket that is closed again.
inline uint16_t FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
                    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    close(s);
    return ok ? ntohs(a.sin_port) : 0;
}

// The real networking object, over a real connection or over the null one (joins go nowhere, and
// with no master server the server query answers at once with an empty list).
class TNetMenuServices : public TMenuServices {
public:
    explicit TNetMenuServices(bool RealConnection, std::string MasterServer = "")
        : FReal(RealConnection), FMasterServer(std::move(MasterServer)) {}
    std::unique_ptr<TVynNetworking> CreateNetworking(const std::string&, uint16_t, uint16_t, uint16_t,
                                                     const std::string& Locale) override {
        TVynNetSettings s;
        s.MasterServer = FMasterServer;
        return std::make_unique<TVynNetworkingTCP>(
            Locale, FReal ? std::make_unique<TVynNetClientConnection>() : nullptr, s);
    }
    void BindGameInfoChanged(TVynNetworking&, std::function<void()>) override {}

private:
    bool FReal;
    std::string FMasterServer;
};

class TSoundHost : public TVynUIHost {
public:
    int Errors = 0;
    void PlayFileSound(TFileSound S, bool, float) override { Errors += S == fs_Error; }
};

// The menu with the networking object and a sound host that counts the error sounds.
class NetMenuTest : public MenuTest {
protected:
    explicit NetMenuTest(bool RealConnection, std::string MasterServer = "")
        : NetServices(RealConnection, std::move(MasterServer)) {}
    TNetMenuServices NetServices;
    TSoundHost Sounds;

    void SetUp() override {
        SetMainHost(&Host);
        SetUIHost(&Sounds);
        App = std::make_unique<TVynGameApp>(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &NetServices);
        App->ShowStartPage(false);
        App->Resize(1024, 768);
    }
    void TearDown() override {
        MenuTest::TearDown();
        SetUIHost(nullptr);
    }
    TVynNetworkingTCP& Net() { return *dynamic_cast<TVynNetworkingTCP*>(App->Networking.get()); }
};

} // namespace menufix
