#include <gtest/gtest.h>

#include "AsciiMap.h"
#include "Vyn_CursorState.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"

namespace {

TVynPoint P(int X, int Y) {
    return MakePoint(uint16_t(X), uint16_t(Y));
}

TEST(TerrainHeights, LightOfFlatAndSlopedGround) {
    TTerrain t;
    asciimap::Build(t, {"....", ".~..", "....", "...."});
    for (int y = 1; y <= 5; y++)
        for (int x = 1; x <= 5; x++) {
            const float want = (x == 1 || y == 1 || x == 5 || y == 5) ? -1.0f
                               : (x == 2 && y == 2)                   ? 0.1f
                                                                      : 0.0f;
            EXPECT_FLOAT_EQ(t.Land(y, x).Light, want) << x << ":" << y;
        }
    t.Land(3, 3).Height = 41; // 11 above its south and west neighbours
    t.Land(3, 4).Height = 63;
    t.UpdateLighting(MakeRect(1, 1, 5, 5));
    EXPECT_FLOAT_EQ(t.Land(3, 3).Light, 0.5f);
    EXPECT_FLOAT_EQ(t.Land(3, 4).Light, 1.0f);   // clamped
    EXPECT_FLOAT_EQ(t.Land(2, 3).Light, -0.25f); // south neighbour 11 higher: (30 - 35.5) / 22
}

TEST(TerrainHeights, InterpolatedHeight) {
    TTerrain t;
    asciimap::Build(t, {"...", "...", "..."});
    t.Land(2, 2).Height = 60; // vertex (2,2) sits at (1,1)
    EXPECT_FLOAT_EQ(t.InterpolateHeight(1, 1), 60 / 33.333f);
    EXPECT_FLOAT_EQ(t.InterpolateHeight(0, 0), 30 / 33.333f);
    EXPECT_FLOAT_EQ(t.InterpolateHeight(1.5f, 1), 45 / 33.333f);
    EXPECT_FLOAT_EQ(t.InterpolateHeight(1.25f, 1), 52 / 33.333f); // edges round to whole heights (52.5 -> 52)
    EXPECT_FLOAT_EQ(t.InterpolateHeight(1, 1.5f), 45 / 33.333f);
    // Beyond the last vertex column: the last cell with the point's fraction.
    t.Land(1, 4).Height = 90;
    EXPECT_FLOAT_EQ(t.InterpolateHeight(5.5f, 0), 60 / 33.333f);
    EXPECT_FLOAT_EQ(t.RaiseByHeight(0, 2), 2 - 30 / 33.333f);
}

TEST(TerrainHeights, NoMapYetReadsAsFlatGround) {
    TTerrain t; // MapX = MapY = 0: no vertex may be read
    EXPECT_EQ(t.InterpolateHeight(1.5f, 2.5f), 0);
    EXPECT_EQ(t.RaiseByHeight(1.5f, 2.5f), 2.5f);
    EXPECT_EQ(t.ScreenYToMapY(1.5f, 2.5f), 2.5f);
}

TEST(TerrainHeights, ScreenRowOnFlatGround) {
    TTerrain t;
    asciimap::Build(t, {"......", "......", "......", "......", "......", "......"}, 0);
    EXPECT_NEAR(t.ScreenYToMapY(2.5f, 3.25f), 3.25f, 1e-5);
    EXPECT_NEAR(t.ScreenYToMapY(1.0f, 2.0f), 2.0f, 1e-5);
}

TEST(TerrainHeights, ScreenRowOnSlopedGround) {
    // Worked out by hand from the vertex rows' screen positions (height / 33.333 above them).
    TTerrain t;
    asciimap::Build(t, {"......", "......", "......", "......", "......", "......"}, 0);
    // Rising southward by 10 a row: screen row 3.25 lies over map row 5.07.
    for (int y = 1; y <= t.MapY; y++)
        for (int x = 1; x <= t.MapX; x++) t.Land(y, x).Height = uint8_t(10 * y);
    EXPECT_NEAR(t.ScreenYToMapY(2.5f, 3.25f), 5.071455f, 1e-4);
    // Rising eastward by 10 a column: x 2.25 mixes columns 3 and 4 as 0.75 and 0.25.
    for (int y = 1; y <= t.MapY; y++)
        for (int x = 1; x <= t.MapX; x++) t.Land(y, x).Height = uint8_t(10 * x);
    EXPECT_NEAR(t.ScreenYToMapY(2.25f, 2.0f), 2.975010f, 1e-4);
}

struct BrushCase {
    TCursorMode Mode;
    uint8_t Shift, Size;
};

void Brush(TTerrain& t, TCursorMode Mode, uint8_t Shift, uint8_t Size, float X, float Y) {
    CursorState = TCursorState{};
    CursorState.Mode = Mode;
    CursorState.Shift = Shift;
    CursorState.BrushSize = Size;
    CursorState.BrushSlope = 5; // exponent 1
    CursorState.Float = {X, Y};
    t.ApplyEditorBrush();
}

TEST(TerrainHeights, HeightBrushes) {
    TTerrain t;
    asciimap::Build(t, {"........", "........", "........", "........", "........", "........", "........"});
    // Elevate: left raises most at the centre, right lowers.
    Brush(t, cm_Elevate, SHIFT_LEFT_BUTTON, 2, 3, 3); // centre vertex (4,4)
    EXPECT_EQ(t.Land(4, 4).Height, 31);
    EXPECT_EQ(t.Land(4, 5).Height, 30);
    EXPECT_EQ(t.Land(4, 5).HeightFraction, 128); // half way out: 0.5 of a unit
    EXPECT_EQ(t.Land(1, 1).Height, 30);
    Brush(t, cm_Elevate, SHIFT_RIGHT_BUTTON, 2, 3, 3);
    EXPECT_EQ(t.Land(4, 4).Height, 30);

    // A brush of size 0 does nothing, whatever its shape (the falloff would divide by zero).
    const uint8_t before = t.Land(4, 4).Height;
    for (uint8_t shape : {0, 1})
        for (TCursorMode mode : {cm_Elevate, cm_Equalize})
            for (uint8_t button : {SHIFT_LEFT_BUTTON, SHIFT_RIGHT_BUTTON}) {
                CursorState = TCursorState{};
                CursorState.Mode = mode;
                CursorState.Shift = button;
                CursorState.BrushShape = shape;
                CursorState.BrushSlope = 5;
                CursorState.Float = {3, 3};
                ASSERT_NO_THROW(t.ApplyEditorBrush()) << int(shape) << " " << int(mode);
                EXPECT_EQ(t.Land(4, 4).Height, before) << int(shape) << " " << int(mode);
                EXPECT_EQ(t.Land(4, 4).HeightFraction, 0) << int(shape) << " " << int(mode);
            }

    // Flatten (right) pulls towards the vertex under the cursor; one already there stays.
    t.Land(4, 4).Height = 30;
    t.Land(4, 5).Height = 40;
    t.Land(4, 5).HeightFraction = 0;
    Brush(t, cm_Equalize, SHIFT_RIGHT_BUTTON, 3, 3, 3);
    EXPECT_EQ(t.Land(4, 4).Height, 30);
    EXPECT_EQ(t.Land(4, 4).HeightFraction, 0);
    EXPECT_LT(t.Land(4, 5).Height, 40);

    // Unequalize (left) pushes away from the north-east neighbour.
    t.Land(4, 4).Height = 30;
    t.Land(4, 4).HeightFraction = 0;
    t.Land(3, 5).Height = 35;
    Brush(t, cm_Equalize, SHIFT_LEFT_BUTTON, 3, 3, 3);
    EXPECT_LT(t.Land(4, 4).Height, 30);
}

TEST(TerrainHeights, TilePaintingDrawsARotationEachFrame) {
    TTerrain t;
    asciimap::Build(t, {"...", "...", "..."});
    CursorState = TCursorState{};
    CursorState.Mode = cm_Tiles;
    CursorState.Shift = SHIFT_LEFT_BUTTON;
    CursorState.Cell = P(2, 2);
    CursorState.Tag1 = 48;
    CursorState.Tag2 = 4;
    SetRandomSeed(777);
    t.ApplyEditorBrush();
    t.ApplyEditorBrush();
    SetRandomSeed(777);
    SeededRandom(4);
    const int32_t second = SeededRandom(4);
    EXPECT_EQ(t.Land(2, 2).Terrain, 48);
    EXPECT_EQ(t.Land(2, 2).Rotation, second);
    EXPECT_TRUE(t.CheckPassability(P(2, 2), CanFish));
    CursorState.Tag2 = 2;
    CursorState.Cell = P(4, 4); // outside: nothing
    t.ApplyEditorBrush();
    EXPECT_EQ(t.Land(4, 4).Terrain, 0);
    CursorState = TCursorState{};
}

} // namespace
