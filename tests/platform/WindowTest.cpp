/*
 * Checks the program's window on SDL's windowless drivers: its size after creation and resizing,
 * the minimum size, windowed mode, and the error when no OpenGL context can be made. Each test
 * picks the driver through the environment before it creates the window.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Vyn_Errors.h"
#include "Vyn_PlatformWindow.h"

TEST(PlatformWindow, OffscreenGivesACurrentContextOfTheAskedSize) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    TVynWindow w("test", 120, 80, true);
    EXPECT_EQ(w.Width(), 120);
    EXPECT_EQ(w.Height(), 80);
    w.SetSize(60, 40);
    EXPECT_EQ(w.Width(), 60);
    w.SwapBuffers();
}

TEST(PlatformWindow, ContextThatCannotBeMadeIsAClearError) {
    // The dummy driver has no OpenGL: start-up must stop with a message, not go on black.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    try {
        TVynWindow w("test", 32, 32, true);
        ADD_FAILURE() << "a window without GL was reported as made";
    } catch (const EGameError& e) {
        EXPECT_NE(std::string(e.what()).find("OpenGL"), std::string::npos) << e.what();
    }
    // The environment outlives the test, so the driver is put back for whatever runs next in this
    // process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

TEST(PlatformWindow, DragBelowTheMinimumStopsAtIt) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TVynWindow w("test", 1024, 768, true);
    w.SetMinimumSize(1024, 576);
    // Each side is held to its own minimum: 1000 becomes 1024 and 500 becomes 576.
    w.SetSize(1000, 500);
    EXPECT_EQ(w.Width(), 1024);
    EXPECT_EQ(w.Height(), 576);
    w.SetSize(1200, 700);
    EXPECT_EQ(w.Width(), 1200);
    EXPECT_EQ(w.Height(), 700);
}

TEST(PlatformWindow, WindowedModeIsCentredAtItsClientSize) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TVynWindow w("test", 1280, 720, true);
    w.SetFullScreen(false, 1024, 768);
    EXPECT_FALSE(w.IsFullScreen());
    EXPECT_EQ(w.Width(), 1024);
    EXPECT_EQ(w.Height(), 768);
}
