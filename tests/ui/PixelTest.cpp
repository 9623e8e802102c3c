// A few controls drawn on Mesa's software rasteriser, checked by their pixels, and the gallery
// of every control written as a PNG.
#include <cstdlib>
#include <set>

#include "../render/RenderTestSupport.h"
#include "FramePng.h"
#include "Shot_Gallery.h"
#include "Vyn_Clock.h"
#include "UITestSupport.h"

namespace {

// The window, GL driver, renderer and resources are made once for the suite, and each test then
// begins its own frame of 200 by 120 pixels. Tests draw first and read the frame back afterwards.
class UIPixels : public GLTest {
protected:
    static constexpr int32_t SW = 1024, SH = 768;
    static void SetUpTestSuite() {
        // The suite's window is large enough for the gallery; the rest is the shared fixture's.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Mesa's software rasteriser reads this setting when it starts, so it has to be in the
        // environment before the window is made. With 0 it draws on the calling thread.
        setenv("LP_NUM_THREADS", "0", 1);
        Window = std::make_unique<TVynWindow>("ui", SW, SH, true);
        Driver = std::make_unique<TVynGLDriver>();
        SetGL(Driver.get());
        // The renderer takes the window, and the resources below take the renderer, so this order
        // of construction is fixed.
        Render = std::make_unique<TRenderGL>(Window.get(), SW, SH, false);
        Res = new TUIResources(Render.get());
    }
    static void TearDownTestSuite() {
        // The resources were built on Render, so they go before the base class ends the suite.
        delete Res;
        Res = nullptr;
        GLTest::TearDownTestSuite();
    }
    void SetUp() override {
        GLTest::SetUp();
        SetCursorHost(&Cursors);
        // The same size as the TTestScreen the tests create, so a control's coordinates are also
        // the pixel coordinates in the frame read back.
        Render->SetViewportSize(200, 120);
        Render->StartFrame();
    }
    // Cursors is a member of the fixture and dies with the test, so the global pointer to it must
    // be cleared.
    void TearDown() override { SetCursorHost(nullptr); }
    // Red is the lowest byte, then green, then blue. Limits instead of one exact value let shaded
    // greens pass: red 38 and green 170 qualify as long as blue is under 60.
    static bool IsGreen(uint32_t C) {
        return (C & 0xFF) < 60 && ((C >> 8) & 0xFF) > 140 && ((C >> 16) & 0xFF) < 60;
    }
    // The sum runs from 0 for black to 765 for white; alpha is left out.
    static int Brightness(uint32_t C) { return int(C & 0xFF) + int((C >> 8) & 0xFF) + int((C >> 16) & 0xFF); }
    static inline TUIResources* Res = nullptr;
    TVynCursorHostNull Cursors;
    TFakeClock Clock{100000};
};

TEST_F(UIPixels, LayerFillAndOutline) {
    // The layer covers x 10 to 39 and y 10 to 29, so (39, 29) is its last pixel and x 41 is
    // outside. The fill colour comes first, then the outline, both with red in the low byte.
    TRenderUI::DrawLayer(10, 10, 30, 20, 0xFF0000FF, 0xFFFFFFFF);
    const std::vector<uint32_t> f = Render->ReadFrame();
    EXPECT_EQ(RGB(Pixel(f, 20, 20)), 0x0000FFu);
    EXPECT_EQ(RGB(Pixel(f, 10, 20)), 0xFFFFFFu) << "the outline on the left edge";
    EXPECT_EQ(RGB(Pixel(f, 39, 29)), 0xFFFFFFu) << "and on the bottom right corner";
    EXPECT_EQ(RGB(Pixel(f, 41, 20)), 0u);
}

TEST_F(UIPixels, ButtonBevelRaisedAndPressed) {
    TTestScreen screen(200, 120);
    auto* up = new TVynButton(screen.Top, 10, 10, 80, 40, "", bb_Game);
    auto* down = new TVynButton(screen.Top, 110, 10, 80, 40, "", bb_Game);
    // The pressed state is set directly, so no mouse event has to be routed through the screen.
    down->State.Include(csDown);
    (void)up;
    screen.Paint();
    const std::vector<uint32_t> f = Render->ReadFrame();
    // Raised: light top edge and dark bottom edge; pressed the other way round.
    EXPECT_GT(Brightness(Pixel(f, 50, 11)), Brightness(Pixel(f, 50, 48)));
    // Both buttons span y 10 to 49, so rows 11 and 48 lie one pixel inside the top and bottom
    // edges. Columns 50 and 150 are the middles of the buttons.
    EXPECT_LT(Brightness(Pixel(f, 150, 11)), Brightness(Pixel(f, 150, 48)));
}

TEST_F(UIPixels, PercentBarFillsItsShare) {
    TTestScreen screen(200, 120);
    auto* bar = new TVynPercentBar(screen.Top, 10, 10, 102, 16, fnt_Mini);
    // Of the 102 pixels 100 are inside the border, so half fills up to about x 61: 59 must be
    // green and 64 must not.
    bar->SetPosition(0.5f);
    screen.Paint();
    const std::vector<uint32_t> f = Render->ReadFrame();
    EXPECT_TRUE(IsGreen(Pixel(f, 30, 20))) << std::hex << Pixel(f, 30, 20);
    EXPECT_TRUE(IsGreen(Pixel(f, 59, 20)));
    EXPECT_FALSE(IsGreen(Pixel(f, 64, 20)));
    EXPECT_FALSE(IsGreen(Pixel(f, 100, 20)));
}

TEST_F(UIPixels, AScrollBarWithNothingToScrollShowsOnlyItsTrack) {
    TTestScreen screen(200, 120);
    // Two bars 20 wide and 110 high: track 70 px from y 30 to 100, thumb 17 px.
    auto* idle = new TVynScrollBar(screen.Top, 10, 10, 20, 110, sa_Vertical, bb_Game);
    idle->SetMaxValue(0);
    auto* busy = new TVynScrollBar(screen.Top, 110, 10, 20, 110, sa_Vertical, bb_Game);
    busy->SetMaxValue(10);
    // Halfway through the range, the thumb has (70 - 17) / 2 = 26.5 px of track above it and
    // covers about y 56 to 73, which includes the sampled middle at 65.
    busy->SetPosition(5);
    screen.Paint();
    const std::vector<uint32_t> f = Render->ReadFrame();
    // The middle of the track: a thumb's face on the bar that scrolls, the bare track on the other.
    const int32_t mid = 30 + 35;
    EXPECT_GT(Brightness(Pixel(f, 120, mid)), Brightness(Pixel(f, 20, mid)) + 30)
        << std::hex << Pixel(f, 120, mid) << " " << Pixel(f, 20, mid);
    EXPECT_EQ(RGB(Pixel(f, 20, mid)), RGB(Pixel(f, 20, 35))) << "the idle track is even from end to end";
}

TEST_F(UIPixels, AnOpenDropListHidesWhatLiesBelowIt) {
    TTestScreen screen(200, 120);
    // White under everything makes a see-through pop-up show: bare white has a brightness of 765,
    // while the checks below allow less than 60.
    auto* white = new TVynShape(screen.Top, 0, 0, 200, 120);
    white->FillColor = 0xFFFFFFFF;
    auto* drop = new TVynDropList(screen.Top, 10, 10, 120, 20, fnt_Game, "", bb_Menu);
    auto* cols = new TVynDropColumns(screen.Top, 140, 10, 50, 20, fnt_Game, "", bb_Menu);
    cols->SetColumns(fnt_Game, {"a"}, {0});
    cols->List->SetShowHeader(false);
    for (const char* t : {"one", "two", "three"}) {
        drop->Add(t);
        cols->AddItem(MakeListRow({t}));
    }
    // The lists are opened by calling the handler directly, with the control itself as the sender.
    drop->ListShow(drop);
    cols->ListShow(cols);
    ASSERT_TRUE(drop->ListVisible());
    ASSERT_TRUE(cols->ListVisible());
    screen.Paint();
    const std::vector<uint32_t> f = Render->ReadFrame();
    // Inside each pop-up, away from its text and edges.
    EXPECT_LT(Brightness(Pixel(f, 120, 55)), 60) << std::hex << Pixel(f, 120, 55);
    EXPECT_LT(Brightness(Pixel(f, 185, 55)), 60) << std::hex << Pixel(f, 185, 55);
}

TEST_F(UIPixels, TextIsClippedToItsWidth) {
    // The clip runs from x 10 to 40 and the twelve letters are much wider. The count below takes
    // column 40 as inside, which allows for the edge pixel.
    TRenderUI::WriteText(10, 10, 30, "WWWWWWWWWWWW", fnt_Metal, ta_Left, 0xFFFFFFFF);
    const std::vector<uint32_t> f = Render->ReadFrame();
    int inside = 0, outside = 0;
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 200; x++)
            if (RGB(Pixel(f, x, y)) != 0) (x <= 40 ? inside : outside)++;
    // Without this lower bound a text that drew nothing at all would pass.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // The clip is released: the next text draws in full.
    TRenderUI::WriteText(10, 60, 0, "WWWWWWWWWWWW", fnt_Metal, ta_Left, 0xFFFFFFFF);
    // No new frame was started, so the first text is still in this picture. Scanning only y 50 to
    // 99 and x from 60 leaves it out and looks beyond the old clip edge.
    const std::vector<uint32_t> g = Render->ReadFrame();
    int far = 0;
    for (int32_t y = 50; y < 100; y++)
        for (int32_t x = 60; x < 200; x++) far += RGB(Pixel(g, x, y)) != 0;
    EXPECT_GT(far, 20);
}

TEST_F(UIPixels, GalleryOfEveryControl) {
    // SetUp began a frame for the small viewport, so the frame is started again at the gallery's
    // size.
    Render->SetViewportSize(SW, SH);
    Render->StartFrame();
    DrawControlGallery(SW, SH);
    const std::vector<uint32_t> f = Render->ReadFrame();
    // Every band of the gallery holds drawn controls in many colours.
    for (int32_t band = 0; band < 6; band++) {
        // Band 0 is sampled over y 20 to 99 and band 5 over y 570 to 649, all within the 768 rows.
        // An empty band would give one colour only.
        std::set<uint32_t> colours;
        for (int32_t y = band * 110 + 20; y < band * 110 + 100; y++)
            for (int32_t x = 0; x < SW; x += 2) colours.insert(RGB(Pixel(f, x, y)));
        EXPECT_GT(colours.size(), 8u) << "band " << band;
    }
    TTempDir dir;
    const char* out = std::getenv("QOR_GALLERY_PNG"); // keeps the picture for a look
    // An empty variable counts as unset. The picture then goes to the temporary directory, which
    // has to live until the file is read back.
    const std::string file = out && *out ? std::string(out) : dir.File("gallery.png");
    SaveFramePNG(file, SW, SH, f);
    EXPECT_GT(ReadFileBytes(file).size(), 1000u);
}

} // namespace

namespace {

TEST_F(UIPixels, ScrollingLabelIsClippedToItsRectangle) {
    TVynLabelScroll l(nullptr, 10, 10, 150, 30, "WWWW|WWWW|WWWW", fnt_Metal, ta_Left);
    // The text rises 20 px a second, so after half a second its top is at 40 - 10 = 30. Only rows
    // 30 to 40 may be lit, as the rest of the three lines is still below the label.
    l.ScrollStart = GetTimeMs() - 500; // 10 px up from the bottom edge
    l.Paint();
    const std::vector<uint32_t> f = Render->ReadFrame();
    int inside = 0, outside = 0;
    for (int32_t y = 0; y < 120; y++)
        for (int32_t x = 0; x < 200; x++)
            if (RGB(Pixel(f, x, y)) != 0) (y >= 30 && y <= 40 ? inside : outside)++;
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

} // namespace
