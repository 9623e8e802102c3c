// The running game's cursor against the real viewport: what the viewport draws at a screen pixel
// is the tile the cursor finds there; and a save's preview read into the real minimap.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Vyn_CursorState.h"
#include "Vyn_Minimap.h"
#include "Vyn_Random.h"
#include "Vyn_Saves.h"
#include "Vyn_Viewport.h"

using namespace gamefix;

namespace {

// The game's screen seam over a real viewport, as the gameplay screen keeps it.
class TViewportScreen : public TRecordingScreen {
public:
    explicit TViewportScreen(TCallLog& Log) : TRecordingScreen(Log) {}
    // The view calls below go to this real viewport and the rest stays with the recorder, so the
    // game and the test work on one view state.
    TViewport V{1024, 768};
    void SetViewPosition(TVynPointF P) override { V.SetPosition(P); }
    TVynPointF ViewPosition() const override { return V.Position; }
    float ViewZoom() const override { return V.Zoom; }
    void SetViewZoom(float Z) override { V.SetZoom(Z); }
    TVynPointI ViewScreenSize() const override { return {V.ScreenWidth, V.ScreenHeight}; }
    void SetViewMapSize(int32_t X, int32_t Y) override { V.SetMapSize(X, Y); }
    void SaveViewport(TVynMemoryStream& S) const override { V.Save(S); }
    void LoadViewport(TVynMemoryStream& S) override { V.Load(S); }
};

class TMinimapSeam : public TVynGameMinimap {
public:
    // Built with no preview source and no renderer: the colours can be worked out and compared
    // without a texture.
    TVynMinimap M{nullptr, false, false, nullptr};
    void AttachToTerrain() override { M.AttachToTerrain(nullptr); }
    void Refresh() override { M.Refresh(); }
    void Save(TVynMemoryStream& S) const override { M.Save(S); }
    void Load(TVynMemoryStream& S) override { M.Load(S); }
};

class TRenderHost : public TRecordingHost {
public:
    // Set when the game asks for its screen and minimap. The game owns both objects, so these
    // pointers hold only while it keeps them, and they are replaced when the next game creates its
    // own.
    TViewportScreen* Screen = nullptr;
    TMinimapSeam* Minimap = nullptr;
    std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool, bool, bool) override {
        auto s = std::make_unique<TViewportScreen>(Log);
        Screen = s.get();
        return s;
    }
    std::unique_ptr<TVynGameMinimap> CreateMinimap(bool) override {
        auto m = std::make_unique<TMinimapSeam>();
        Minimap = m.get();
        return m;
    }
};

} // namespace

TEST(GameCursorViewport, DrawnTilesComeBackAsTheCursorsTilesAtThreeZooms) {
    TRenderHost host;
    TGameWorld w(sm_Single, OpenRows(64, 64), 1);
    w.Start();
    TViewport& v = host.Screen->V;
    SetRandomSeed(77);
    for (float zoom : {0.5f, 1.0f, 2.0f}) {
        v.SetZoom(zoom);
        // Each zoom must come through unclamped, or the loop would test fewer scales than it
        // lists.
        ASSERT_FLOAT_EQ(v.Zoom, zoom);
        v.SetPosition({30.3f, 28.7f});
        for (int i = 0; i < 100; i++) {
            // A tile inside the view, drawn at its centre raised by the ground's height.
            const TVynRect r = v.GetVisibleTiles();
            // The bounds are inclusive, hence the + 1: a Left of 20 and a Right of 39 make 20
            // columns.
            const uint16_t x = uint16_t(r.Left + SeededRandom(r.Right - r.Left + 1));
            const uint16_t y = uint16_t(r.Top + SeededRandom(r.Bottom - r.Top + 1));
            // Tile x covers x - 1 to x, so tile (30, 28) has its centre at (29.5, 27.5). On raised
            // ground the pixel would be wrong without the height, and the cursor could find a
            // neighbouring tile.
            const TVynPointF drawn = gTerrain->RaisePointByHeight({x - 0.5f, y - 0.5f});
            const TVynPointI px = v.MapPointToScreen(drawn);
            w.Game().UpdateCursor(px.X, px.Y, 0);
            ASSERT_EQ(CursorState.Cell, MakePoint(x, y))
                << "zoom " << zoom << " tile " << x << "," << y << " pixel " << px.X << "," << px.Y;
        }
    }
}

TEST(GameCursorViewport, ASavesPreviewIsItsGamesMinimap) {
    TTempExeDir exe;
    TRenderHost host;
    std::vector<uint32_t> colors;
    {
        TGameWorld w(sm_Single, PondRows32(), 2);
        PopulateTwoTowns(w);
        w.Start();
        w.Run(10);
        host.Minimap->Refresh();
        // Copied out because the minimap belongs to the game, which ends with this block. The
        // refresh just before brings the colours up to the state that is saved.
        colors = host.Minimap->M.Colors;
        ASSERT_EQ(colors.size(), 32u * 32u);
        w.Game().SaveGame("look");
    }
    // Not attached to a terrain, so size and colours must come from the save alone.
    TMinimapSeam preview;
    TVynSaveInfo info(ExeDir + "Saves/", "look");
    ASSERT_TRUE(info.LoadMinimap(preview));
    EXPECT_EQ(preview.M.MapX, 32);
    EXPECT_EQ(preview.M.MapY, 32);
    EXPECT_EQ(preview.M.Colors, colors);
    // The viewport's own section comes back with the load.
    TGameWorld l(sm_Single, TGameWorld::Empty);
    l.Game().Load(ExeDir + "Saves/look.sav");
    // host.Screen is now the second game's. The viewport keeps a size one more than the 32 tiles
    // the minimap shows.
    EXPECT_EQ(host.Screen->V.MapX, 33);
}
