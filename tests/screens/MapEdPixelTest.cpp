// The map editor drawn by the real renderer on Mesa's software rasteriser: the map through the
// editor's camera, and the labels over defence positions only where their point lies on the
// screen. The frame is kept as MapEditorFrame.png in the test's working folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "MapEdSupport.h"
#include "PixelScreen.h"
#include "ScreenPng.h"
#include "Vyn_MainHost.h"
#include "Vyn_MapEditor.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Stream.h"

namespace {

class MapEdPixels : public pixfix::TPixelScreen {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{1000};
    mapedfix::TEditorServices Services;
    pixfix::TDesktopHost Desktop;
    TVynMapEdInterface* S = nullptr;

    void SetUp() override {
        OpenApp("editor", Services, &Desktop);
        App->StartMapEditor("", 64, 64);
        S = mapedfix::Editor();
        ASSERT_NE(S, nullptr);
    }
    // Pixels that differ inside the box round the screen point.
    static int32_t Differing(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B, TVynPointI P) {
        int32_t n = 0;
        for (int32_t y = std::max(P.Y - 25, 0); y < std::min(P.Y + 10, SH); y++)
            for (int32_t x = std::max(P.X - 40, 0); x < std::min(P.X + 40, SW); x++) {
                const size_t i = size_t(y * SW + x);
                n += A[i] != B[i] ? 1 : 0;
            }
        return n;
    }
};

} // namespace

TEST_F(MapEdPixels, DefenceLabelsAreDrawnOnlyWhereTheirPointIsOnScreen) {
    TAIDefencePositions& posts = gPlayers->GetPlayer(0).AI->DefencePositions;
    posts.AppendPosition({{30, 30}, dir_N}, TWarriorGroupType(0), 10, dr_Hold);
    S->SetViewPosition({30, 30});
    const TVynPointI on = S->View.Viewport->MapPointToScreen(gTerrain->RaisePointByHeight({30, 30}));
    ASSERT_GT(on.X, 300);
    ASSERT_LT(on.X, SW - 50);

    gGame->MapEditor->ShowDefencePositions = false;
    const std::vector<uint32_t> plain = Frame();
    gGame->MapEditor->ShowDefencePositions = true;
    const std::vector<uint32_t> labelled = Frame();
    SaveScreenPNG("MapEditorFrame.png", SW, SH, labelled);
    EXPECT_GT(Differing(plain, labelled, on), 200) << "the frame and the two labels over the post";

    // The view moved so far that the post lies above the screen: nothing of it is drawn.
    S->SetViewPosition({30, 60});
    gGame->MapEditor->ShowDefencePositions = false;
    const std::vector<uint32_t> far = Frame();
    gGame->MapEditor->ShowDefencePositions = true;
    EXPECT_EQ(far, Frame());
}

// A camera section whose position is no number puts the editor's camera on the map, and the next
// frame draws.
TEST_F(MapEdPixels, NonFiniteCameraSectionLoadsOntoTheMap) {
    const std::vector<uint32_t> before = Frame();
    for (const TVynPointF cam : {TVynPointF{std::nanf(""), 20}, TVynPointF{INFINITY, std::nanf("")}}) {
        SCOPED_TRACE(std::to_string(cam.X) + ", " + std::to_string(cam.Y));
        TVynMemoryStream out;
        S->SaveViewport(out);
        TVynMemoryStream in;
        in.WriteString("Viewport");
        in.WriteWord(64);
        in.WriteWord(64);
        in.WriteSingle(cam.X);
        in.WriteSingle(cam.Y);
        ASSERT_EQ(in.Size(), out.Size());
        in.SetPosition(0);
        S->LoadViewport(in);
        EXPECT_TRUE(std::isfinite(S->ViewPosition().X) && std::isfinite(S->ViewPosition().Y));
        std::vector<uint32_t> f;
        ASSERT_NO_THROW(f = Frame());
        EXPECT_EQ(f.size(), before.size());
    }
}
