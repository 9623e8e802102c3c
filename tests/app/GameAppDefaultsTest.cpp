#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "Vyn_Networking.h"

// With the default services (no window, the null audio driver, the null menu and network) the
// whole application runs headless: a mission starts, ticks, ends and everything is freed.
TEST(GameAppDefaults, RunsHeadless) {
    appfix::TDemoProgram program;
    TFakeClock clock(1000);
    {
        TVynGameApp app(nullptr, 1024, 768, true, nullptr, nullptr, nullptr);
        EXPECT_EQ(gGameApp, &app);
        EXPECT_TRUE(app.Renderer->IsInert());
        EXPECT_EQ(app.Campaigns->GetCount(), 1);
        EXPECT_TRUE(app.DataChecksumValid());
        // The lobby's networking object, with the room's changes announced by the application.
        app.InitNetworking();
        auto* net = dynamic_cast<TVynNetworkingTCP*>(app.Networking.get());
        ASSERT_NE(net, nullptr);
        EXPECT_TRUE(bool(net->OnMPGameInfoChanged));
        EXPECT_EQ(net->MyLang, "eng");
        app.MouseMove(0, 5, 5);
        app.Render(); // draws nothing without a window
        app.StartSingleMap(program.Exe.File("Maps/Highlands/Highlands.dat"), "High");
        ASSERT_NE(gGame, nullptr);
        for (int i = 0; i < 30; i++) {
            clock.Advance(100);
            app.PollTimers();
            app.UpdateIdle(16);
        }
        EXPECT_EQ(gGame->GameTick, 30u);
        EXPECT_EQ(app.GlobalTick, 30u);
        app.StopGame(gr_Win, "");
        EXPECT_EQ(gGame, nullptr);
        EXPECT_EQ(app.LastGameName, "High");
        // A save that is not there: the error page, not a crash.
        app.LoadMultiplayerSave("none");
        EXPECT_EQ(gGame, nullptr);
    }
    EXPECT_EQ(gGameApp, nullptr);
    EXPECT_EQ(gResource, nullptr);
    EXPECT_TRUE(FileExists(ExeDir + "Saves/Campaigns.dat"));
    EXPECT_NE(program.LogText().find("\tGameplay ended - gr_Win /\r\n"), std::string::npos);
}

// A creation that fails on the way leaves no global pointing into the dead application.
TEST(GameAppDefaults, FailedCreationLeavesNoGlobals) {
    appfix::TDemoProgram program;
    appfix::TFakeServices services;
    std::remove((ExeDir + "data/locales.txt").c_str());
    EXPECT_THROW(TVynGameApp(nullptr, 1024, 768, true, nullptr, nullptr, nullptr, &services), EAssertionFailed);
    EXPECT_EQ(gGameApp, nullptr);
    EXPECT_EQ(gLocales, nullptr);
    EXPECT_EQ(gTextLibrary, nullptr);

    // A later failure: the renderer and the texts made before it are freed again.
    WriteDemoPack(ExeDir);
    struct TThrowingServices : appfix::TFakeServices {
        std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t, uint16_t) override {
            throw EGameError("no menu");
        }
    } failing;
    EXPECT_THROW(TVynGameApp(nullptr, 1024, 768, true, nullptr, nullptr, nullptr, &failing), EGameError);
    EXPECT_EQ(gGameApp, nullptr);
    EXPECT_EQ(gResource, nullptr);
    EXPECT_EQ(gTextLibrary, nullptr);
    EXPECT_NE(gSoundLib, failing.Sound);
    EXPECT_GE(failing.Find("renderer freed"), 0);
}
