// The main object: start-up on the demo pack, the display fall-back, the frame cap, closing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "Vyn_Clock.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_Log.h"
#include "Vyn_Main.h"
#include "Vyn_MainHost.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_Program.h"
#include "FakeDisplayModes.h"
#include "Vyn_Resolutions.h"
#include "Vyn_Settings.h"

namespace {

using progfix::ProgramTest;

// A setting that holds no mode reads "-1x-1@-1" here.
std::string ResText(const TScreenRes& R) {
    return std::to_string(R.Width) + "x" + std::to_string(R.Height) + "@" + std::to_string(R.RefreshRate);
}

// Replaces the whole settings file, so keys outside [GFX] are absent. ExeDir must already point at
// the test's own folder, and both callers write before they build the settings or the main object.
void WriteGfx(bool FullScreen, int W, int H, int Rate) {
    WriteFileText(ExeDir + SETTINGS_FILE, "[GFX]\r\nFullScreen=" + std::string(FullScreen ? "1" : "0") +
                                              "\r\nResolutionWidth=" + std::to_string(W) +
                                              "\r\nResolutionHeight=" + std::to_string(H) +
                                              "\r\nRefreshRate=" + std::to_string(Rate) + "\r\n");
}

} // namespace

// Each row settles one step of the choice. The configured 1280x720@60 is kept although the desktop
// is larger. A missing 1366x768 gives way to the desktop if that is listed, ahead of the earlier
// 1024x768. An 800x600 desktop that is not listed is passed over for the first entry, at its own
// 75 Hz. An empty list leaves -1 in each field and turns full screen off.
TEST(ResolutionFallback, ConfiguredDesktopFirstListedOrWindowed) {
    struct TCase {
        const char* Name;
        std::vector<TVynDisplayMode> Modes;
        TVynDisplayMode Desktop;
        std::string Want;
        bool FullScreen;
    } cases[] = {
        {"offered", {{1280, 720, 32, 60}, {1920, 1080, 32, 60}}, {1920, 1080, 32, 60}, "1280x720@60", true},
        {"qualifying desktop", {{1024, 768, 32, 60}, {1920, 1080, 32, 60}}, {1920, 1080, 32, 60}, "1920x1080@60",
         true},
        {"desktop too small", {{1024, 768, 32, 75}, {1280, 1024, 32, 60}}, {800, 600, 32, 60}, "1024x768@75", true},
        {"no mode", {}, {800, 600, 32, 60}, "-1x-1@-1", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempExeDir exe;
        // The first case's mode is offered; the others ask for one that is not.
        WriteGfx(true, c.Name == std::string("offered") ? 1280 : 1366, c.Name == std::string("offered") ? 720 : 768,
                 60);
        TFakeModes modes;
        modes.Modes = c.Modes;
        modes.Desktop = c.Desktop;
        TVynResolutions r(modes);
        TMainSettings s;
        ApplyResolutionFallback(r, s);
        EXPECT_EQ(ResText(s.Resolution()), c.Want);
        EXPECT_EQ(s.FullScreen(), c.FullScreen);
    }
}

TEST_F(ProgramTest, StartsOnTheDemoPackAndClosesCleanly) {
    TFakeModes modes; // no mode at all: windowed
    WriteGfx(true, 1366, 768, 60);
    {
        TVynMain main(Hidden(&modes));
        // The main object answers as the host while it lives; the check after the block shows that
        // MainHost() still returns an object once this one is destroyed.
        EXPECT_EQ(&MainHost(), &main);
        main.Start();
        ASSERT_NE(gGameApp, nullptr);
        EXPECT_FALSE(main.MainSettings->FullScreen());
        EXPECT_EQ(main.FormMain.PanelWidth(), 1024);
        EXPECT_EQ(main.FormMain.PanelHeight(), 768);
        EXPECT_EQ(std::string(SDL_GetWindowTitle(main.FormMain.Window()->Handle())), "Qor Vantor - Brenlow r4001");
        EXPECT_FALSE(main.FormLoading.Visible());
        EXPECT_EQ(main.FormLoading.VersionText, "Brenlow r4001");
        for (int i = 0; i < 3; i++) EXPECT_TRUE(main.RunOnePass());
        main.RequestClose();
        EXPECT_TRUE(main.Terminated());
        EXPECT_EQ(CountQuestions(), 0) << "closing in the main menu asks nothing";
        // Shutdown lets go of the application and the log while main itself still exists, so both
        // globals must be null before the destructor runs.
        main.Shutdown();
        EXPECT_EQ(gGameApp, nullptr);
        EXPECT_EQ(gLog, nullptr);
    }
    EXPECT_NE(&MainHost(), nullptr);
    EXPECT_TRUE(FileExists(ExeDir + SETTINGS_FILE));
    // Read after the block, so that the line written on closing is in the text.
    const std::string log = LogText();
    for (const char* line : {"ToggleFullscreen", "Form Width/Height: 1024:768", "Panel Width/Height: 1024:768",
                             "Qor Vantor closed"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The first idle pass counts from the start of the loop, not from boot.
TEST_F(ProgramTest, FirstIdlePassDoesNotCountTheTimeSinceBoot) {
    // Starting at 5000000 makes a wrong starting point show: counting from zero would put about
    // five million ms in FrameTimeTotal instead of 20. The clock is declared before main because
    // the sleep callback holds a reference to it.
    TFakeClock clock(5000000);
    TVynMain main(Hidden(nullptr, [&](uint32_t Ms) { clock.Advance(Ms); }));
    main.Start();
    clock.Advance(20);
    main.ApplicationIdle();
    EXPECT_EQ(main.FrameTimeTotal, 20u);
    EXPECT_EQ(main.FrameCount, 1u);
}

// With the cap on, short frames are padded to 16 ms, and the rate is shown with the cap.
TEST_F(ProgramTest, FrameCapFigures) {
    // FramesPerReport is the first frame at which the total reaches 1000 ms. With 3 ms of work a
    // frame is padded to 16 ms: 62 frames make 992 ms and 63 make 1008, and 63 * 1000 / 1008 is
    // 62.5 fps. With 20 ms nothing is added, so 50 frames make exactly 1000 ms.
    struct TCase {
        uint32_t WorkMs;
        const char* Status;
        uint32_t FramesPerReport;
    } cases[] = {{3, "62.5 fps (16)", 63}, {20, "50.0 fps (16)", 50}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        TFakeClock clock(1000);
        TVynMain main(Hidden(nullptr, [&](uint32_t Ms) { clock.Advance(Ms); }));
        // Start is not called here, so the time of the last frame is set by hand; the first pass
        // measures from it.
        main.LastFrameTime = clock.Now;
        const uint32_t start = clock.Now;
        for (uint32_t i = 0; i < c.FramesPerReport; i++) {
            // Checked before each pass, the last one included, so a report that comes a frame
            // early fails.
            EXPECT_EQ(main.FormMain.StatusText[3], "50.0 fps (50)") << "not reported before 1000 ms";
            clock.Advance(c.WorkMs);
            main.ApplicationIdle();
        }
        EXPECT_EQ(main.FormMain.StatusText[3], c.Status);
        EXPECT_EQ(main.FrameTimeTotal, 0u);
        EXPECT_EQ(main.FrameCount, 0u);
        // The cap holds every frame to 16 ms of real time, not every other one.
        EXPECT_EQ(clock.Now - start, c.FramesPerReport * std::max<uint32_t>(c.WorkMs, 16));
    }
}

TEST_F(ProgramTest, CloseQueryAsksDuringGamesThatAreNotReplays) {
    const std::string mission = ExeDir + "Maps/Highlands/Highlands.dat";
    struct TCase {
        const char* Name;
        std::function<void()> Start;
        bool Asks;
    };
    // The order matters: the single map case saves "q1", which the replay case then opens, and the
    // Saves folder is emptied only once, before the test. The lambdas read gGameApp when called,
    // so the list can be built before a main object exists.
    const std::vector<TCase> cases = {
        {"main menu", [] {}, false},
        {"single map",
         [&] {
             gGameApp->StartSingleMap(mission, "Highlands");
             ASSERT_NE(gGame, nullptr);
             gGame->SaveGame("q1");
         },
         true},
        {"replay", [] { gGameApp->StartReplay(TVynGameApp::SavePath("q1", "bas", false)); }, false},
        {"map editor", [] { gGameApp->StartMapEditor("", 32, 32); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVynMain main(Hidden());
        main.Start();
        c.Start();
        // Drops boxes shown while starting, so that only the close request's question is counted.
        // Answering No also shows that the cases that ask nothing close regardless of the answer.
        progfix::Boxes().clear();
        progfix::BoxAnswer() = false;
        main.RequestClose();
        EXPECT_EQ(CountQuestions(), c.Asks ? 1 : 0);
        if (c.Asks) {
            EXPECT_EQ(progfix::Boxes()[0].Text, "Any unsaved changes will be lost. Exit?");
            EXPECT_EQ(progfix::Boxes()[0].Caption, "Warning");
            EXPECT_FALSE(main.Terminated()) << "No keeps the program running";
            EXPECT_TRUE(main.RunOnePass());
            EXPECT_NE(gGame, nullptr);
            progfix::BoxAnswer() = true;
            main.RequestClose();
        }
        EXPECT_TRUE(main.Terminated());
    }
}

// A window or GL context that cannot be made stops the start with a clear message and exit code 1.
TEST_F(ProgramTest, StartWithoutAWindowFailsClearly) {
    // SDL's dummy driver offers no OpenGL, so the start fails while the window and its context are
    // being made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    const int code = RunProgram(0, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("Qor Vantor could not start: "), std::string::npos) << err;
    EXPECT_NE(err.find("OpenGL"), std::string::npos) << err;
    EXPECT_NE(LogText().find("Qor Vantor could not start: "), std::string::npos);
    EXPECT_EQ(gGameApp, nullptr);
    EXPECT_EQ(gLog, nullptr);
}

// With no display and no driver asked for, the program says so and ends with 1 instead of running
// unseen on a driver that shows nothing.
TEST_F(ProgramTest, WithoutADisplayItSaysSoAndEndsWith1) {
    // Runs in a child because the environment and SDL are changed for the whole process. The
    // parent sees only the exit code and the log file on disk, not the child's globals.
    const int status = progfix::InChild(
        [] {
            for (const char* v : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(v);
            // SDL's state is inherited over the fork, so it is shut down to make the next start
            // choose a driver from the changed environment.
            SDL_Quit();
            _exit(RunProgram(0, nullptr));
        },
        60);
    ASSERT_NE(status, -1) << "the program ran on without a display";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string log = LogText();
    EXPECT_NE(log.find("Qor Vantor could not start: "), std::string::npos) << log;
    EXPECT_NE(log.find("no display"), std::string::npos) << log;
}

// Quit and the display change come from a screen's own handler: they run after the event, so the
// application that handles the event is still there when it returns.
TEST_F(ProgramTest, StopAndDisplayChangeFromAHandlerRunAfterTheEvent) {
    TVynMain main(Hidden());
    main.Start();
    // Counts the display set-ups in the log, read anew at each call. The leading tab and the line
    // end keep out longer messages that merely contain the word.
    auto count = [] {
        const std::string log = LogText();
        size_t n = 0;
        for (size_t p = log.find("\tToggleFullscreen\r\n"); p != std::string::npos;
             p = log.find("\tToggleFullscreen\r\n", p + 1))
            n++;
        return n;
    };
    EXPECT_EQ(count(), 1u);
    MainHost().ToggleFullscreen(true);
    EXPECT_EQ(count(), 1u) << "not inside the handler";
    EXPECT_NE(gGameApp, nullptr);
    EXPECT_TRUE(main.RunOnePass());
    EXPECT_EQ(count(), 2u);
    EXPECT_NE(gGameApp, nullptr);

    // Unlike RequestClose, which ends the program at once in the main menu, Stop only leaves a
    // request: the next pass sets Terminated and returns false.
    MainHost().Stop();
    EXPECT_FALSE(main.Terminated());
    EXPECT_NE(gGameApp, nullptr);
    EXPECT_FALSE(main.RunOnePass());
    EXPECT_TRUE(main.Terminated());
    EXPECT_EQ(CountQuestions(), 0);
}
