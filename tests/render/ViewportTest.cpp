#include <gtest/gtest.h>

#include <cmath>

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_SoundListener.h"
#include "Vyn_Stream.h"
#include "Vyn_Viewport.h"

namespace {

struct TListener : TVynSoundListener {
    TListener() { SetSoundListener(this); }
    ~TListener() override { SetSoundListener(nullptr); }
    void SetListenerPosition(TVynPointF P) override { Last = P, Calls++; }
    TVynPointF Last;
    int Calls = 0;
};

struct THost : TViewportHost {
    int32_t CX = 500, CY = 400;
    bool Active = true;
    uint8_t Cursor = 0;
    bool GetCursorPos(int32_t& X, int32_t& Y) const override { return X = CX, Y = CY, true; }
    bool GetScreenBounds(int32_t& L, int32_t& T, int32_t& R, int32_t& B) const override {
        return L = 0, T = 0, R = 1024, B = 768, true;
    }
    bool IsFormActive() const override { return Active; }
    uint8_t GetCursor() const override { return Cursor; }
    void SetCursor(uint8_t C) override { Cursor = C; }
};

} // namespace

TEST(Viewport, ZoomRulesKeepTheViewInsideTheMap) {
    TViewport v(1024, 768);
    EXPECT_EQ(v.ViewWidth, 800);
    EXPECT_EQ(v.ViewHeight, 768);
    EXPECT_FLOAT_EQ(v.Zoom, 1); // a 1 x 1 map has no side to fit, and nothing divides by zero
    v.SetZoom(0.01f);
    EXPECT_TRUE(std::isfinite(v.Zoom));
    EXPECT_TRUE(std::isfinite(v.Position.X) && std::isfinite(v.Position.Y));
    v.SetMapSize(1, 40);
    v.SetZoom(0.01f);
    EXPECT_FLOAT_EQ(v.Zoom, 768 / 40.0f / 40);

    v.SetMapSize(32, 32);
    v.SetZoom(1);
    EXPECT_FLOAT_EQ(v.Zoom, 1); // 20 columns shown of the 31 usable
    v.SetZoom(0.5f);            // 40 columns: the width rule uses MapX - 1
    EXPECT_FLOAT_EQ(v.Zoom, 800 / 40.0f / 31);
    v.SetZoom(20);
    EXPECT_FLOAT_EQ(v.Zoom, 8);
    v.SetMapSize(64, 10); // the height rule uses MapY
    v.SetZoom(1);
    EXPECT_FLOAT_EQ(v.Zoom, 768 / 40.0f / 10);
    v.SetMapSize(256, 256);
    v.SetZoom(0.001f);
    EXPECT_FLOAT_EQ(v.Zoom, 800 / 40.0f / 255);
    v.ResetZoom();
    EXPECT_FLOAT_EQ(v.Zoom, 1);
}

TEST(Viewport, PositionClampsAndMovesTheListener) {
    TListener listener;
    TViewport v(1024, 768);
    v.SetMapSize(32, 32);
    v.ResetZoom();
    v.SetPosition({0, 0}); // top left: one row above the map may show
    EXPECT_FLOAT_EQ(v.Position.X, 10);
    EXPECT_FLOAT_EQ(v.Position.Y, 9.6f - 1);
    EXPECT_FLOAT_EQ(listener.Last.X, 10);
    v.SetPosition({1000, 1000});
    EXPECT_FLOAT_EQ(v.Position.X, 32 - 10 - 1);
    EXPECT_FLOAT_EQ(v.Position.Y, 32 - 9.6f);
    // An empty range gives its upper end.
    v.SetMapSize(64, 10);
    v.SetZoom(8);
    v.SetMapSize(4, 4);
    EXPECT_FLOAT_EQ(v.Position.X, 4 - v.ViewWidth / 2.0f / 40 / v.Zoom - 1);
    // The position handed out stays on the map.
    v.SetMapSize(32, 32);
    v.ResetZoom();
    v.Position = {-5, 50};
    EXPECT_FLOAT_EQ(v.GetPosition().X, 1);
    EXPECT_FLOAT_EQ(v.GetPosition().Y, 32);
}

TEST(Viewport, VisibleTilesAndMinimapFrame) {
    TViewport v(1024, 768);
    v.SetMapSize(128, 128);
    v.ResetZoom();
    v.SetPosition({50.3f, 40.7f});
    EXPECT_EQ(v.GetVisibleTiles(), MakeRect(40, 31, 61, 54)); // 4 more rows below
    EXPECT_EQ(v.GetMinimapFrame(), MakeRect(41, 33, 61, 50));
    v.SetPosition({0, 0});
    EXPECT_EQ(v.GetVisibleTiles(), MakeRect(1, 1, 21, 22));
    v.SetPosition({500, 500});
    const TVynRect r = v.GetVisibleTiles();
    EXPECT_EQ(r.Right, 127);
    EXPECT_EQ(r.Bottom, 127);
    EXPECT_EQ(v.GetMinimapFrame().Right, 128);
    v.SetZoom(0.01f); // fully out: the whole width
    EXPECT_EQ(v.GetVisibleTiles().Left, 1);
    EXPECT_EQ(v.GetVisibleTiles().Right, 127);
}

TEST(Viewport, ScreenPointsOfSeededMapPointsTurnBack) {
    TViewport v(1280, 1024);
    v.SetMapSize(128, 96);
    SetRandomSeed(7);
    for (float zoom : {0.5f, 1.0f, 2.5f}) {
        v.SetZoom(zoom);
        v.SetPosition({60.25f, 40.5f});
        for (int i = 0; i < 100; i++) {
            const TVynPointF p{float(40 + SeededRandom(40)) + 0.5f, float(25 + SeededRandom(30)) + 0.5f};
            const TVynPointI s = v.MapPointToScreen(p);
            const float x = v.Position.X + (s.X - v.ScreenWidth / 2.0f - 112) / 40 / v.Zoom;
            const float y = v.Position.Y + (s.Y - v.ScreenHeight / 2.0f) / 40 / v.Zoom;
            EXPECT_EQ(std::floor(x), std::floor(p.X)) << zoom;
            EXPECT_EQ(std::floor(y), std::floor(p.Y)) << zoom;
        }
    }
    v.ResetZoom();
    v.SetPosition({60, 40});
    EXPECT_EQ(v.MapPointToScreen({60, 40}), (TVynPointI{640 + 112, 512}));
    EXPECT_EQ(v.MapPointToScreen({61, 39}), (TVynPointI{640 + 112 + 40, 512 - 40}));
}

TEST(Viewport, SaveLoadSaveKeepsTheBytes) {
    TViewport v(1024, 768);
    v.SetMapSize(128, 100);
    v.SetPosition({33.25f, 44.5f});
    TVynMemoryStream a;
    v.Save(a);
    TViewport w(1024, 768);
    a.SetPosition(0);
    w.Load(a);
    EXPECT_FLOAT_EQ(w.Position.X, 33.25f);
    TVynMemoryStream b;
    w.Save(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());

    for (int64_t n = 0; n < a.Size(); n++) {
        TVynMemoryStream cut;
        cut.LoadFromBytes(a.Memory(), size_t(n));
        TViewport u(1024, 768);
        EXPECT_THROW(u.Load(cut), EGameError) << n;
        EXPECT_EQ(u.MapX, 1);
    }
    // A position outside the view limits comes back clamped; a bad map size is refused.
    TVynMemoryStream c;
    c.WriteString("Viewport");
    c.WriteWord(32);
    c.WriteWord(32);
    c.WriteSingle(-100);
    c.WriteSingle(1e9f);
    c.SetPosition(0);
    TViewport u(1024, 768);
    u.Load(c);
    EXPECT_FLOAT_EQ(u.Position.X, 10);
    EXPECT_FLOAT_EQ(u.Position.Y, 32 - 9.6f);
    TVynMemoryStream d;
    d.WriteString("Viewport");
    d.WriteWord(0);
    d.WriteWord(300);
    d.WriteSingle(1);
    d.WriteSingle(1);
    d.SetPosition(0);
    EXPECT_THROW(u.Load(d), EStreamError);
    EXPECT_EQ(u.MapX, 32);
}

// A damaged save's camera that is no number at all loads onto the map, and the tiles to draw can
// be asked of it.
TEST(Viewport, NonFinitePositionLoadsOntoTheMap) {
    const float nan = std::nanf(""), inf = INFINITY;
    const TVynPointF cases[] = {{nan, 40},    {40, nan}, {nan, nan}, {inf, 40},
                                {-inf, -inf}, {40, inf}, {inf, nan}};
    for (const TVynPointF p : cases) {
        SCOPED_TRACE(std::to_string(p.X) + ", " + std::to_string(p.Y));
        TVynMemoryStream s;
        s.WriteString("Viewport");
        s.WriteWord(128);
        s.WriteWord(96);
        s.WriteSingle(p.X);
        s.WriteSingle(p.Y);
        s.SetPosition(0);
        TViewport v(1024, 768);
        v.Load(s);
        EXPECT_TRUE(v.Position.X >= 10 && v.Position.X <= 128 - 10 - 1) << v.Position.X;
        EXPECT_TRUE(v.Position.Y >= 9.6f - 1 && v.Position.Y <= 96 - 9.6f) << v.Position.Y;
        EXPECT_NO_THROW(v.GetVisibleTiles());
        EXPECT_NO_THROW(v.GetMinimapFrame());
        EXPECT_NO_THROW(v.MapPointToScreen({20, 20}));
        // A coordinate that was a number stays where the clamp puts it.
        if (p.X == 40) {
            EXPECT_FLOAT_EQ(v.Position.X, 40);
        }
    }
}

TEST(Viewport, ScrollByKeysAndEdges) {
    THost host;
    TViewport v(1024, 768);
    v.SetHost(&host);
    v.SetMapSize(128, 128);
    v.SetPosition({64, 64});
    // Opposite keys cancel.
    v.ScrollKeyLeft = v.ScrollKeyRight = true;
    v.ScrollByEdgeAndKeys(100);
    EXPECT_FLOAT_EQ(v.Position.X, 64);
    EXPECT_EQ(v.ScrollIndex, 1);
    EXPECT_FLOAT_EQ(v.ScrollHistory[1], 10 / 3.0f + 1);
    v.ClearScrollKeys();
    // 4 pixels from the left edge: the west cursor, no movement.
    host.CX = 4;
    v.ScrollByEdgeAndKeys(100);
    EXPECT_EQ(host.Cursor, 22);
    EXPECT_TRUE(v.Scrolling);
    EXPECT_FLOAT_EQ(v.Position.X, 64);
    // On the edge pixel the full speed: the average of the 24 slots.
    host.CX = 0;
    v.ScrollByEdgeAndKeys(100);
    EXPECT_NEAR(v.Position.X, 64 - 3 * (10 / 3.0f + 1) / 24, 1e-4);
    host.CY = 0; // north-west
    v.ScrollByEdgeAndKeys(100);
    EXPECT_EQ(host.Cursor, 23);
    // Inactive: keys released, scroll cursor back to the default, nothing moves.
    const float x = v.Position.X;
    v.ScrollKeyUp = true;
    host.Active = false;
    v.ScrollByEdgeAndKeys(100);
    EXPECT_FALSE(v.ScrollKeyUp);
    EXPECT_FALSE(v.Scrolling);
    EXPECT_EQ(host.Cursor, 0);
    EXPECT_FLOAT_EQ(v.Position.X, x);
    // Without a host nothing scrolls.
    v.SetHost(nullptr);
    v.ScrollKeyUp = true;
    v.ScrollByEdgeAndKeys(100);
    EXPECT_FLOAT_EQ(v.Position.X, x);
}
