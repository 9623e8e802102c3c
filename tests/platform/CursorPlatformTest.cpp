/*
 * Checks that the SDL cursor host remembers the chosen cursor number even where SDL can make no
 * cursors. Images are registered by number, and TVynCursors chooses among them through the host
 * given to SetCursorHost.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "Vyn_PlatformCursors.h"

namespace {

TVynCursorImage Arrow() {
    TVynCursorImage img;
    img.Width = 4;
    img.Height = 4;
    img.Color.assign(16, 0x00FFFFFFu);
    img.Mask.assign(16, 0);
    img.Mask[15] = 0xFFFFFF;
    img.HotX = 1;
    img.HotY = 2;
    return img;
}

} // namespace

TEST(PlatformCursors, OffscreenDriverCarriesOnWithoutCursors) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        TVynSDLCursorHost host;
        SetCursorHost(&host);
        for (int n = 1; n <= 26; n++) host.RegisterCursor(n, Arrow());
        TVynCursors cursors;
        cursors.SetCursor(kc_Beacon);
        // Host numbers are one above the kc_ constants, and 0 reads back as kc_Default.
        EXPECT_EQ(host.GetCurrentCursor(), kc_Beacon + 1);
        EXPECT_EQ(cursors.GetCursor(), kc_Beacon);
        host.SetCurrentCursor(0);
        EXPECT_EQ(cursors.GetCursor(), kc_Default);
        // Whether the driver made them or not, nothing is left half-made.
        EXPECT_TRUE(host.SDLCursorCount() == 0 || host.SDLCursorCount() == 26);
        // An image whose pixels do not match its size is skipped, never read past its end.
        TVynCursorImage bad = Arrow();
        // Now claims 64 x 4 = 256 pixels while the arrays hold 16.
        bad.Width = 64;
        host.RegisterCursor(27, bad);
        bad = Arrow();
        bad.Mask.resize(3);
        host.RegisterCursor(28, bad);
        EXPECT_TRUE(host.SDLCursorCount() == 0 || host.SDLCursorCount() == 26);
        // The host is a local of this block, so it must be unset before it is destroyed.
        SetCursorHost(nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(PlatformCursors, WithoutVideoNothingIsMade) {
    TVynSDLCursorHost host;
    host.RegisterCursor(1, Arrow());
    host.SetCurrentCursor(1);
    EXPECT_EQ(host.SDLCursorCount(), 0);
    EXPECT_EQ(host.GetCurrentCursor(), 1);
}
