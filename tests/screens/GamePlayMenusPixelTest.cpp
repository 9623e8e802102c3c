// The gameplay screen's overlays and bottom panels drawn by the real renderer on Mesa's software
// rasteriser: the pause darkens the map, and every overlay and panel paints. The frame with the
// message panel and the result panel open is kept as GamePlayPanels.png in the test's folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PixelScreen.h"
#include "ScreenPng.h"
#include "GamePlaySupport.h"
#include "Vyn_GL.h"
#include "Vyn_MainHost.h"
#include "Vyn_MessageList.h"
#include "Vyn_RenderGL.h"

namespace {

class GamePlayPanelPixels : public pixfix::TPixelScreen {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{1000};
    playfix::TPlayServices Services;

    void SetUp() override {
        OpenApp("play", Services, nullptr);
        App->StartSingleMap(Program.Exe.File("Maps/Highlands/Highlands.dat"), "Highlands");
        ASSERT_NE(playfix::Screen(), nullptr);
    }
    // The sum of the colour channels of a block of the map.
    static int64_t Brightness(const std::vector<uint32_t>& F, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
        int64_t sum = 0;
        for (int32_t y = Y1; y < Y2; y += 2)
            for (int32_t x = X1; x < X2; x += 2) {
                const uint32_t c = F.at(size_t(y) * SW + size_t(x));
                sum += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            }
        return sum;
    }
};

TEST_F(GamePlayPanelPixels, PauseDarkensTheMapAndEveryOverlayPaints) {
    TVynInterfaceGamePlay& s = *playfix::Screen();
    const std::vector<uint32_t> first = Frame();
    const int64_t before = Brightness(first, 500, 100, 900, 300);
    s.SetPause(true);
    const int64_t paused = Brightness(Frame(), 500, 100, 900, 300);
    EXPECT_LT(paused, before);
    s.SetPause(false);
    EXPECT_EQ(Brightness(Frame(), 500, 100, 900, 300), before);

    for (int i = 0; i < 40; i++) s.IssueMessage(uint8_t(i % 4), "a message|on two lines", {20, 20});
    s.ShowMessage(2);
    const int64_t strip = Brightness(Frame(), 300, 600, 700, 740);
    s.CloseMessage();
    EXPECT_NE(Brightness(Frame(), 300, 600, 700, 740), strip) << "the message panel is drawn";
    s.ShowMessage(2);
    s.ShowPlayMore(true, gr_Win);
    const std::vector<uint32_t> result = Frame();
    SaveScreenPNG("GamePlayPanels.png", SW, SH, result);
    EXPECT_LT(Brightness(result, 700, 100, 900, 300), Brightness(first, 700, 100, 900, 300))
        << "the single-player result darkens the view";
    s.ShowPlayMore(false, gr_Win);
    s.OpenChat();
    s.SetChatMessages("[$80FF80]Ann[] (All): hi|Bob (All): [ $FF0000]x");
    Frame();
    s.OpenAllies();
    Frame();
    s.ShowMPPlayMore(gr_Defeat);
    s.ShowNetWait(true, {"Ann", "Bob"}, true);
    s.UpdateState(1);
    const int64_t waiting = Brightness(Frame(), 500, 100, 900, 300);
    EXPECT_LT(waiting, before) << "the network wait darkens the view";
}

} // namespace
