/*
 * Checks the map editor's two overlays: the areas of raw deposits and the defence positions of the
 * players. Maps drawn as text become a terrain, which has to be installed as gTerrain before the
 * editor searches it. UpdateDeposits then finds the connected areas, and small helpers turn them
 * into digits, amounts and coordinate texts that are compared with tables. Painting is checked
 * through a render hook that records its calls instead of drawing. One test fills the biggest map
 * on a thread with little stack, to prove that the search does not recurse from tile to tile.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AsciiMap.h"
#include "Vyn_Errors.h"
#include "Vyn_MapEditor.h"
#include "Vyn_RenderHooks.h"
#include "WorldFixture.h"
#include "players/Vyn_Player.h"
#include "units/Vyn_Units_Warrior.h"
#include "Vyn_Terrain.h"

namespace {

// Installs the terrain as gTerrain while it lives.
class TScopedTerrain {
public:
    // Remembers the terrain that was installed before and puts it back at the end, so scopes can
    // be nested.
    TScopedTerrain() : FOld(gTerrain) { gTerrain = &Terrain; }
    ~TScopedTerrain() { gTerrain = FOld; }
    TTerrain Terrain;

private:
    TTerrain* FOld;
};

// One tile per character, on the demo tileset: '.' grass, 'S' stone of 5, 's' stone of 1,
// 'C' coal of 4, 'c' coal of 1, 'I' iron of 4, 'G' gold of 4.
void BuildDeposits(TTerrain& T, const std::vector<std::string>& Rows) {
    // A character that is not in this table makes at() throw, so a typing error in a map fails the
    // test instead of becoming grass.
    static const std::map<char, uint8_t> legend = {{'.', 0},   {'S', 132}, {'s', 128}, {'C', 155},
                                                   {'c', 152}, {'I', 151}, {'G', 147}};
    T.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
    SetRandomSeed(1);
    // The width comes from the first row, so there must be at least one row and no row may be
    // longer than the first.
    T.CreateBlankMap(int32_t(Rows[0].size()), int32_t(Rows.size()), true);
    // The text counts from 0, the terrain from 1 and with the row first: the character at x 4 of
    // row 0 is Land(1, 5).
    for (size_t y = 0; y < Rows.size(); y++)
        for (size_t x = 0; x < Rows[y].size(); x++)
            T.Land(int32_t(y + 1), int32_t(x + 1)).Terrain = legend.at(Rows[y][x]);
}

// The area grid of a kind as rows of digits, '.' for none.
std::vector<std::string> AreaRows(const TVynDeposits& D, TRawDeposit Kind) {
    std::vector<std::string> out;
    for (const auto& row : D.Areas(Kind).AreaID) {
        std::string s;
        // Areas are numbered from 1, as 0 means none. One digit per tile keeps the columns
        // aligned, so areas above 9 all show as '+'.
        for (uint16_t id : row) s += id == 0 ? '.' : id <= 9 ? char('0' + id) : '+';
        out.push_back(s);
    }
    return out;
}

std::vector<std::string> Locations(const TVynDeposits& D, TRawDeposit Kind) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < D.GetAreaCount(Kind); i++) {
        char buf[48];
        const TVynPointF p = D.GetAreaLocation(Kind, i);
        // Four decimals make thirds such as 0.8333 comparable as text, without a tolerance for
        // floats.
        std::snprintf(buf, sizeof buf, "%.4f,%.4f", double(p.X), double(p.Y));
        out.push_back(buf);
    }
    return out;
}

std::vector<int32_t> Amounts(const TVynDeposits& D, TRawDeposit Kind) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < D.GetAreaCount(Kind); i++) out.push_back(D.GetAreaAmount(Kind, i));
    return out;
}

// Runs F on a thread with a small stack, where a recursive fill of a big area would overflow.
void RunOnSmallStack(std::function<void()> F) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t t;
    // Captures nothing, as pthread_create takes only a plain function pointer; F travels through
    // the argument instead.
    auto body = [](void* Arg) -> void* {
        (*static_cast<std::function<void()>*>(Arg))();
        return nullptr;
    };
    // On failure this leaves the function at once, so a thread that was never started is not
    // joined.
    ASSERT_EQ(pthread_create(&t, &attr, body, &F), 0);
    // F lives in this call's frame, so the thread must have ended before the function returns.
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

} // namespace

TEST(MapEditorDeposits, AreasOfAnEightByEightMapPerKind) {
    TScopedTerrain st;
    // Only tiles that share a side are joined: the lone stone in the third row touches two others
    // at its corners and stays alone. A single tile forms no area, which is also why the iron in
    // the second row is missing below.
    BuildDeposits(st.Terrain, {"SS..C...", //
                               "S...CI..", //
                               "..s.....", // lone stone
                               ".s.s..GG", // lone stone, then a pair
                               "...s..G.", //
                               "CI......", // coal beside iron: no common area
                               "CI...SS.", //
                               "......SS"});
    TVynMapEditor ed;
    EXPECT_TRUE(ed.ShowDeposits);
    EXPECT_FALSE(ed.ShowDefencePositions);
    EXPECT_EQ(ed.Deposits->GetAreaCount(rdStone), 0); // empty until the first update
    ed.UpdateDeposits();
    const TVynDeposits& d = *ed.Deposits;

    // Areas are numbered in the order a scan by rows meets them. A stone tile counts its amount
    // three times, so three tiles of 5 give 45; the other kinds count it once, so two coal tiles
    // of 4 give 8. The location is the mean of the tile centres: the first stone area has x 0, 1
    // and 0, whose mean 0.3333 plus 0.5 gives 0.8333.
    const struct {
        TRawDeposit Kind;
        std::vector<std::string> Rows;
        std::vector<int32_t> Amounts;
        std::vector<std::string> Locations;
    } table[] = {
        {rdStone,
         {"11......", "1.......", "........", "...2....", "...2....", "........", ".....33.", "......33"},
         {45, 6, 60},
         {"0.8333,0.8333", "3.5000,4.0000", "6.5000,7.0000"}},
        {rdCoal,
         {"....1...", "....1...", "........", "........", "........", "2.......", "2.......", "........"},
         {8, 8},
         {"4.5000,1.0000", "0.5000,6.0000"}},
        {rdIron,
         {"........", "........", "........", "........", "........", ".1......", ".1......", "........"},
         {8},
         {"1.5000,6.0000"}},
        {rdGold,
         {"........", "........", "........", "......11", "......1.", "........", "........", "........"},
         {12},
         {"6.8333,3.8333"}},
    };
    for (const auto& k : table) {
        EXPECT_EQ(AreaRows(d, k.Kind), k.Rows) << "kind " << int(k.Kind);
        EXPECT_EQ(d.GetAreaCount(k.Kind), int32_t(k.Amounts.size())) << "kind " << int(k.Kind);
        EXPECT_EQ(Amounts(d, k.Kind), k.Amounts) << "kind " << int(k.Kind);
        EXPECT_EQ(Locations(d, k.Kind), k.Locations) << "kind " << int(k.Kind);
    }
    // Iron has a single area, so index 1 is the first one out of range.
    EXPECT_THROW(d.GetAreaAmount(rdIron, 1), ERangeError);
    EXPECT_THROW(d.GetAreaLocation(rdGold, -1), ERangeError);
    EXPECT_THROW(d.GetAreaCount(TRawDeposit(4)), ERangeError);
    // An unknown kind yields 0 here, while GetAreaCount throws for the same value.
    EXPECT_EQ(TileDepositAmount(4, 0, 0), 0);
    EXPECT_EQ(TileDepositAmount(rdStone, 0, 0), 15);
    EXPECT_EQ(TileDepositAmount(rdStone, 2, 2), 3);

    // An update replaces what the last one found.
    st.Terrain.Land(1, 2).Terrain = 0;
    // Two of the three tiles of the first area are now gone. The one left in the corner is alone
    // and no longer an area, so the list starts with the 6 that was second before.
    st.Terrain.Land(2, 1).Terrain = 0;
    ed.UpdateDeposits();
    EXPECT_EQ(Amounts(d, rdStone), (std::vector<int32_t>{6, 60}));
    EXPECT_EQ(d.Areas(rdStone).AreaID[0][0], 0);
}

TEST(MapEditorDeposits, StoneOnEveryTileOfTheBiggestMapIsOneArea) {
    TScopedTerrain st;
    TTerrainTileData tiles;
    // Tile 7 alone carries a deposit, so a map made only of it must give one area and nothing of
    // another kind.
    tiles.Stone[7] = 5;
    st.Terrain.SetDataTables(tiles, TTerrainObjectData{});
    SetRandomSeed(1);
    st.Terrain.CreateBlankMap(MAX_MAP_SIZE, MAX_MAP_SIZE, true);
    for (int32_t y = 1; y <= MAX_MAP_SIZE; y++)
        for (int32_t x = 1; x <= MAX_MAP_SIZE; x++) st.Terrain.Land(y, x).Terrain = 7;
    TVynMapEditor ed;
    // A fill that called itself for each tile could nest 65,536 calls deep here.
    RunOnSmallStack([&] { ed.UpdateDeposits(); });
    const TVynDeposits& d = *ed.Deposits;
    ASSERT_EQ(d.GetAreaCount(rdStone), 1);
    // 256 x 256 tiles of 15 each, far above what 16 bits can hold.
    EXPECT_EQ(d.GetAreaAmount(rdStone, 0), 983040);
    // The tile indices 0 to 255 have the mean 127.5, and half a tile more is the centre of the
    // map.
    EXPECT_EQ(Locations(d, rdStone), std::vector<std::string>{"128.0000,128.0000"});
    EXPECT_EQ(d.Areas(rdStone).AreaID[255][255], 1);
    EXPECT_EQ(d.GetAreaCount(rdCoal), 0);
}

namespace {

struct TCircle {
    float X, Y, Radius;
    uint32_t Fill, Line;
    // Compares floats exactly, which works because the expected values are small whole numbers.
    bool operator==(const TCircle&) const = default;
};

class TCircleRecorder : public TRenderAux {
public:
    void DrawTerrainCircle(float X, float Y, float Radius, uint32_t FillColor, uint32_t LineColor) override {
        // Kept in the order of the calls, so the comparison checks the drawing order as well.
        Circles.push_back({X, Y, Radius, FillColor, LineColor});
    }
    std::vector<TCircle> Circles;
};

} // namespace

TEST(MapEditorDefencePositions, DrawnForEveryPlayerInOrderOnlyWhileTheOverlayIsOn) {
    worldfix::TPlayersWorld w({"........", "........", "........", "........"}, 3);
    // Player 1 gets no position, so the painting also has to pass over a player with an empty
    // list.
    w.Player(0).AI->DefencePositions.AppendPosition({{3, 2}, dir_S}, TWarriorGroupType::Melee, 4, dr_Hold);
    w.Player(2).AI->DefencePositions.AppendPosition({{5, 1}, dir_N}, TWarriorGroupType::Ranged, 6, dr_Reserve);
    // A radius of 0 is still drawn; nothing is filtered by size.
    w.Player(2).AI->DefencePositions.AppendPosition({{1, 4}, dir_E}, TWarriorGroupType::Mounted, 0, dr_Hold);
    TCircleRecorder rec;
    SetRenderAux(&rec);
    TVynMapEditor editor;
    editor.PaintDefencePositions(); // off at creation
    EXPECT_TRUE(rec.Circles.empty());
    editor.ShowDefencePositions = true;
    editor.PaintDefencePositions();
    // The hook holds a plain pointer to a local object, so it is removed before that object goes
    // out of scope.
    SetRenderAux(nullptr);
    // Players in order, and each player's positions in the order they were added. Colours do not
    // depend on player, group type or role.
    const std::vector<TCircle> expected = {{3, 2, 4, 0x20FF8000u, 0xFFFF8000u},
                                           {5, 1, 6, 0x20FF8000u, 0xFFFF8000u},
                                           {1, 4, 0, 0x20FF8000u, 0xFFFF8000u}};
    EXPECT_EQ(rec.Circles, expected);
}
