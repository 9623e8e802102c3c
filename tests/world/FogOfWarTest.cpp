/*
 * Checks the fog grid from outside: reveals raise cells, and the visibility queries turn cells
 * into values from 0 to 255. The saved bytes hold the sizes, the animation step and each cell, so
 * comparing SaveBytes before and after a call shows whether the grid changed. The queries also
 * depend on state outside the grid, namely the running game and SW_DYNAMIC_FOG. Tests that call
 * them therefore create a TTestGameContext first and change the switch through a guard.
 */
#include <gtest/gtest.h>

#include "TestGameContext.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_Stream.h"

namespace {

std::vector<uint8_t> SaveBytes(const TVynFogOfWar& F) {
    TVynMemoryStream s;
    F.Save(s);
    return s.Bytes();
}

// Restores a build switch at the end of a test.
struct TSwitchGuard {
    bool& Switch;
    bool Old;
    // Old is read from S in the initialiser list, before the body overwrites S with V.
    TSwitchGuard(bool& S, bool V) : Switch(S), Old(S) { S = V; }
    ~TSwitchGuard() { Switch = Old; }
};

} // namespace

TEST(FogOfWar, SectionBytesForASmallMap) {
    TVynFogOfWar fog(3, 2);
    EXPECT_EQ(SaveBytes(fog), HexBytes("03 00 46 4F 57  03 00 02 00  00 00 00 00  00 00 00  00 00 00"));
    fog.RevealWholeMap(); // a 3 x 2 grid is all outer ring
    // 0x50 is 80, the cap of the outer ring, although the reveal covers the whole map.
    EXPECT_EQ(SaveBytes(fog), HexBytes("03 00 46 4F 57  03 00 02 00  00 00 00 00  50 50 50  50 50 50"));
    // The section of a 64 x 48 map: marker, sizes, step, one byte per vertex.
    EXPECT_EQ(SaveBytes(TVynFogOfWar(64, 48)).size(), 5u + 4 + 4 + 64 * 48);
}

TEST(FogOfWar, SaveLoadSaveKeepsBytes) {
    TVynFogOfWar fog(9, 7);
    // Two reveals of different strength leave unequal cells, so a load that shifted cells would
    // not save back to the same bytes.
    fog.RevealRadius(MakePoint(4, 3), 2, 255);
    fog.RevealRadius(MakePoint(0, 0), 3, 50);
    TVynMemoryStream s;
    fog.Save(s);
    s.SetPosition(0);
    TVynFogOfWar loaded(9, 7);
    loaded.Load(s);
    EXPECT_EQ(s.BytesLeft(), 0);
    EXPECT_EQ(SaveBytes(loaded), s.Bytes());
}

TEST(FogOfWar, BadSectionsFailAndChangeNothing) {
    TVynFogOfWar fog(9, 7);
    fog.RevealRadius(MakePoint(4, 3), 2, 255);
    const auto bytes = SaveBytes(fog);
    TVynFogOfWar target(9, 7);
    target.RevealWholeMap();
    const auto before = SaveBytes(target);
    // The section is 5 + 4 + 4 + 63 = 76 bytes, so each cut from 0 to 75 lacks at least one byte.
    // The comparison at the end of the test shows that no failed load left a partly read grid.
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        TVynMemoryStream s;
        s.LoadFromBytes(bytes.data(), cut);
        EXPECT_THROW(target.Load(s), EStreamError) << cut;
    }
    // A grid of another size than the map's is refused before any cell is read.
    TVynMemoryStream other;
    TVynFogOfWar(10, 7).Save(other);
    other.SetPosition(0);
    EXPECT_THROW(target.Load(other), EStreamError);
    EXPECT_EQ(SaveBytes(target), before);
}

TEST(FogOfWar, OuterRingIsCappedAtTheRevealThreshold) {
    TTestGameContext ctx;
    TVynFogOfWar fog(10, 10);
    // The centre lies on the ring. Radius 1 reaches (0, 5), (0, 4), (0, 6) and (1, 5), and of
    // these just (1, 5) is an inner cell that may pass 80.
    fog.RevealRadius(MakePoint(0, 5), 1, 255);
    EXPECT_EQ(fog.Cell(0, 5), 80);
    EXPECT_EQ(fog.Cell(0, 4), 80);
    EXPECT_EQ(fog.Cell(1, 5), 255);
    EXPECT_EQ(fog.TileVisibility(1, 5, false), 255);
    EXPECT_EQ(fog.TileVisibility(1, 8, false), 0);
    fog.RevealWholeMap();
    EXPECT_EQ(fog.Cell(9, 3), 80);
    EXPECT_EQ(fog.Cell(4, 9), 80);
    EXPECT_EQ(fog.Cell(4, 4), 255);
    // Tiles on the map's last column and row, and tile 0, are never visible.
    EXPECT_EQ(fog.TileVisibility(10, 5, false), 0);
    EXPECT_EQ(fog.TileVisibility(5, 10, false), 0);
    EXPECT_EQ(fog.TileVisibility(0, 5, false), 0);
}

TEST(FogOfWar, StaticThresholdsAndAccumulation) {
    TTestGameContext ctx;
    TVynFogOfWar fog(10, 10);
    // A static fog has no values in between: 79 is still hidden, and one more point makes 80,
    // which is seen as 255.
    fog.RevealRadius(MakePoint(3, 3), 0, 79);
    EXPECT_EQ(fog.VertexVisibility(3, 3, false), 0);
    fog.RevealRadius(MakePoint(3, 3), 0, 1);
    EXPECT_EQ(fog.VertexVisibility(3, 3, false), 255);
    fog.RevealRadius(MakePoint(6, 6), 0, 50);
    EXPECT_EQ(fog.VertexVisibility(6, 6, false), 0);
    fog.RevealRadius(MakePoint(6, 6), 0, 50);
    EXPECT_EQ(fog.Cell(6, 6), 100);
    EXPECT_EQ(fog.VertexVisibility(6, 6, false), 255);
    // 100 + 5 x 50 would be 350. The sum stops at 255 and does not wrap round to 94.
    for (int i = 0; i < 5; i++) fog.RevealRadius(MakePoint(6, 6), 0, 50);
    EXPECT_EQ(fog.Cell(6, 6), 255);
}

TEST(FogOfWar, DiscShapeAndLargeRadii) {
    TVynFogOfWar fog(20, 20);
    fog.RevealRadius(MakePoint(10, 10), 2, 255);
    EXPECT_EQ(fog.Cell(12, 10), 255);
    EXPECT_EQ(fog.Cell(11, 11), 255);
    EXPECT_EQ(fog.Cell(12, 11), 0); // 4 + 1 > 4
    EXPECT_EQ(fog.Cell(13, 10), 0);
    // A radius whose square does not fit 16 bits still reveals its whole disc.
    for (uint16_t radius : {uint16_t(256), uint16_t(300), uint16_t(65535)}) {
        // Kept in 16 bits, 256 squared would be 0 and the disc would shrink to its centre.
        TVynFogOfWar big(20, 20);
        big.RevealRadius(MakePoint(10, 10), radius, 255);
        EXPECT_EQ(big.Cell(1, 1), 255) << radius;
        EXPECT_EQ(big.Cell(19, 19), 80) << radius;
    }
    // A centre off the map still reaches the cells within the radius.
    TVynFogOfWar far(20, 20);
    // For (18, 18) the squared distance is 2 x 82 x 82 = 13448, within 120 x 120 = 14400. For (1,
    // 1) it is 2 x 99 x 99 = 19602, outside.
    far.RevealRadius(MakePoint(100, 100), 120, 255);
    EXPECT_EQ(far.Cell(18, 18), 255);
    EXPECT_EQ(far.Cell(1, 1), 0);
    // The squared distance to (10, 18) is 8586002914, above the squared radius 4294836225. In 32
    // bits the sum would wrap to 4291035618 and the cell would wrongly count as inside.
    far.RevealRadius(MakePoint(65535, 65535), 65535, 255);
    EXPECT_EQ(far.Cell(10, 18), 0);
    far.RevealRadius(MakePoint(65535, 0), 65535, 255);
    EXPECT_EQ(far.Cell(10, 10), 255);
}

TEST(FogOfWar, PointVisibilityInterpolatesBetweenCells) {
    TTestGameContext ctx;
    TVynFogOfWar fog(5, 5);
    fog.RevealRadius(MakePoint(2, 2), 0, 255);
    EXPECT_EQ(fog.PointVisibility(MakePointF(2, 2), false), 255);
    EXPECT_EQ(fog.PointVisibility(MakePointF(1.5f, 2), false), 128); // 127.5 rounds up to even
    // Fading fog shows partial values: 156 is seen as 249, and half of it, 124.5, rounds down.
    TScopedSwitch fading(SW_DYNAMIC_FOG, true);
    TVynFogOfWar dim(5, 5);
    dim.RevealRadius(MakePoint(2, 2), 0, 156);
    EXPECT_EQ(dim.VertexVisibility(2, 2, false), 249);
    EXPECT_EQ(dim.PointVisibility(MakePointF(1.5f, 2), false), 124);
    // The one lit cell has the weight 0.75 x 0.5 = 0.375 here, and 255 x 0.375 = 95.6 rounds to
    // 96.
    EXPECT_EQ(fog.PointVisibility(MakePointF(2.25f, 2.5f), false), 96);
    EXPECT_EQ(fog.PointVisibility(MakePointF(3, 3), false), 0);
    EXPECT_EQ(fog.PointVisibility(MakePointF(0, 2), false), 0);
    EXPECT_EQ(fog.PointVisibility(MakePointF(2, 4), false), 0);
}

TEST(FogOfWar, ReplayShowsEverythingButKeepsTheGrid) {
    TTestGameContext ctx;
    TVynFogOfWar fog(8, 8);
    ctx.Replay = true;
    // With true as the last argument a replay overrides the fog. With false the answer comes from
    // the grid, which nobody has revealed.
    EXPECT_EQ(fog.VertexVisibility(3, 3, true), 255);
    EXPECT_EQ(fog.TileVisibility(3, 3, true), 255);
    EXPECT_EQ(fog.PointVisibility(MakePointF(3.5f, 3.5f), true), 255);
    EXPECT_EQ(fog.VertexVisibility(3, 3, false), 0);
    EXPECT_EQ(fog.TileVisibility(3, 3, false), 0);
    EXPECT_EQ(fog.Cell(3, 3), 0);
    ctx.Replay = false;
    EXPECT_EQ(fog.TileVisibility(3, 3, true), 0);
    // Outside any running game the screens see the whole map.
    ctx.Game = false;
    EXPECT_EQ(fog.TileVisibility(3, 3, true), 255);
    // The vertex query, unlike the tile query, does not open up when no game runs.
    EXPECT_EQ(fog.VertexVisibility(3, 3, true), 0);
}

TEST(FogOfWar, AlliedSightMergesToTheLargerValue) {
    TVynFogOfWar mine(10, 10), ally(10, 10);
    mine.RevealRadius(MakePoint(2, 2), 1, 255);
    mine.RevealRadius(MakePoint(7, 7), 0, 40);
    ally.RevealRadius(MakePoint(7, 7), 1, 100);
    // (7, 7) holds 40 here and 100 at the ally. The result is 100, not the sum 140, so merging the
    // same ally again would change nothing.
    mine.MergeFrom(ally);
    EXPECT_EQ(mine.Cell(2, 2), 255);
    EXPECT_EQ(mine.Cell(7, 7), 100);
    EXPECT_EQ(mine.Cell(7, 8), 100);
    EXPECT_EQ(ally.Cell(2, 2), 0);
    TVynFogOfWar other(11, 10);
    EXPECT_THROW(mine.MergeFrom(other), EAssertionFailed);
}

TEST(FogOfWar, DynamicFogFadesAndScales) {
    TTestGameContext ctx;
    TSwitchGuard dyn(SW_DYNAMIC_FOG, true);
    TVynFogOfWar fog(10, 10);
    fog.RevealRadius(MakePoint(5, 5), 3, 160);
    EXPECT_EQ(fog.VertexVisibility(5, 5, false), 255);
    fog.UpdateState();
    EXPECT_EQ(fog.AnimStep(), 1u);
    // Step N fades the cells whose x + 10y + N is a multiple of 10: column 4 at step 6.
    for (int i = 0; i < 5; i++) fog.UpdateState();
    // Cell (4, 5) gives 4 + 50 + 6 = 60, so step 6 took 12 from its 160. Cell (3, 5) has its turn
    // at step 7.
    EXPECT_EQ(fog.Cell(4, 5), 148);
    EXPECT_EQ(fog.VertexVisibility(4, 5, false), 148 * 256 / 160);
    EXPECT_EQ(fog.Cell(3, 5), 160);
    // Guards are destroyed in reverse order: this one puts back true, then dyn puts back the value
    // from before the test.
    TSwitchGuard stat(SW_DYNAMIC_FOG, false);
    fog.UpdateState();
    EXPECT_EQ(fog.AnimStep(), 6u);
}
