// The demo building mission running through the game application with the real renderer on
// Mesa's software rasteriser: the map drawn through the viewport, the left column with its
// minimap and tabs, the camera keys and the wheel. The frame is kept as GamePlayFrame.png in the
// test's working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "PixelScreen.h"
#include "ScreenPng.h"
#include "GamePlaySupport.h"
#include "Vyn_GL.h"
#include "Vyn_MainHost.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Terrain.h"
#include "TestSupport.h"

namespace {

class GamePlayPixels : public pixfix::TPixelScreen {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{1000};
    playfix::TPlayServices Services;
    pixfix::TDesktopHost Desktop;

    void SetUp() override {
        OpenApp("play", Services, &Desktop);
        App->StartSingleMap(Program.Exe.File("Maps/Highlands/Highlands.dat"), "Highlands");
        ASSERT_NE(playfix::Screen(), nullptr);
        // A second of interface ticks: the minimap refreshes on the tenth.
        for (int i = 0; i < 10; i++) {
            Clock.Advance(100);
            App->PollTimers();
        }
    }
    static uint32_t At(const std::vector<uint32_t>& F, int32_t X, int32_t Y) {
        return F.at(size_t(Y) * SW + size_t(X)) & 0xFFFFFFu;
    }
    static size_t Colours(const std::vector<uint32_t>& F, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
        std::set<uint32_t> c;
        for (int32_t y = Y1; y < Y2; y += 3)
            for (int32_t x = X1; x < X2; x += 3) c.insert(At(F, x, y));
        return c.size();
    }
};

} // namespace

TEST_F(GamePlayPixels, DemoMissionShowsMapColumnAndMinimap) {
    const std::vector<uint32_t> f = Frame();
    SaveScreenPNG("GamePlayFrame.png", SW, SH, f);
    EXPECT_NE(Program.LogText().find("\tGameplay initialized ... done\r\n"), std::string::npos);
    // The map right of the column: the ground in many shades, not a cleared screen.
    EXPECT_GT(Colours(f, 240, 20, 1000, 740), 40u);
    // The column: its pictures below the minimap, and the minimap showing the map's colours.
    EXPECT_GT(Colours(f, 0, 200, 224, 760), 4u);
    // The minimap: the revealed land round the store in colour, the rest under the fog black.
    EXPECT_GT(Colours(f, 20, 20, 180, 180), 8u);
    EXPECT_EQ(At(f, 14, 14), 0u);
    // The four tabs at the column panel's top (368 on a 768-high screen).
    EXPECT_NE(At(f, 8 + 21, 368 + 4 + 18), At(f, 6, 368 + 4 + 18));
}

TEST_F(GamePlayPixels, ArrowKeysScrollAndTheWheelZooms) {
    TVynInterfaceGamePlay& s = *playfix::Screen();
    // The pointer in the middle of the map, away from the screen edges.
    App->MouseMove(0, 600, 400);
    const TVynPointF start = s.ViewPosition();
    App->KeyDown(VK_RIGHT, 0);
    App->KeyDown(VK_DOWN, 0);
    for (int i = 0; i < 10; i++) App->UpdateIdle(100);
    App->KeyUp(VK_RIGHT, 0);
    App->KeyUp(VK_DOWN, 0);
    const TVynPointF moved = s.ViewPosition();
    EXPECT_GT(moved.X, start.X);
    EXPECT_GT(moved.Y, start.Y);
    for (int i = 0; i < 10; i++) App->UpdateIdle(100);
    EXPECT_EQ(s.ViewPosition().X, moved.X) << "released keys stop the scrolling";
    EXPECT_EQ(s.ViewPosition().Y, moved.Y);

    // The wheel over the map zooms; over the column it leaves the map alone.
    App->MouseWheel(0, 480, 600, 400);
    EXPECT_GT(s.ViewZoom(), 1.0f);
    const float zoomed = s.ViewZoom();
    App->MouseWheel(0, 480, 100, 500);
    EXPECT_EQ(s.ViewZoom(), zoomed);
    App->KeyUp(VK_BACK, 0);
    EXPECT_EQ(s.ViewZoom(), 1.0f);
    // A zoomed-in frame still draws the map.
    App->MouseWheel(0, 960, 600, 400);
    const std::vector<uint32_t> f = Frame();
    EXPECT_GT(Colours(f, 240, 20, 1000, 740), 20u);
}

// A save whose camera is no number (a damaged file) loads with the camera on the map, and its
// first frame draws the map.
TEST_F(GamePlayPixels, SaveWithANonFiniteCameraLoadsAndDraws) {
    const float nan = std::nanf(""), inf = INFINITY;
    for (const TVynPointF cam : {TVynPointF{nan, 30}, TVynPointF{inf, -inf}}) {
        SCOPED_TRACE(std::to_string(cam.X) + ", " + std::to_string(cam.Y));
        gGame->SaveGame("camera");
        const std::string file = TVynGame::SavePath("camera", "sav", false);
        std::vector<uint8_t> bytes = ReadFileBytes(file);
        // The viewport section: its marker, the map size, then the camera's two floats.
        const std::string marker("\x08\x00Viewport", 10);
        const auto at = std::find_end(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        ASSERT_NE(at, bytes.end());
        const size_t pos = size_t(at - bytes.begin()) + marker.size() + 4;
        std::memcpy(&bytes[pos], &cam.X, 4);
        std::memcpy(&bytes[pos + 4], &cam.Y, 4);
        WriteFileBytes(file, bytes);

        App->LoadSingleSave("camera");
        TVynInterfaceGamePlay* s = playfix::Screen();
        ASSERT_NE(s, nullptr) << Program.LogText();
        const TVynPointF p = s->ViewPosition();
        EXPECT_TRUE(p.X >= 1 && p.X <= gTerrain->MapX && p.Y >= 0 && p.Y <= gTerrain->MapY)
            << p.X << ", " << p.Y;
        if (cam.Y == 30) {
            EXPECT_FLOAT_EQ(p.Y, 30) << "the coordinate that was a number is kept";
        }
        std::vector<uint32_t> f;
        ASSERT_NO_THROW(f = Frame());
        // The camera may look at unexplored land (black); the column and its minimap draw.
        EXPECT_GT(Colours(f, 0, 200, 224, 760), 4u);
        EXPECT_GT(Colours(f, 20, 20, 180, 180), 8u);
    }
}
