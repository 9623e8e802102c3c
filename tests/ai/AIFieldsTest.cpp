#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AITestSupport.h"
#include "TestSupport.h"
#include "Vyn_AIFieldsFull.h"
#include "Vyn_Defaults.h"
#include "Vyn_RenderHooks.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

struct TSwitches {
    TSwitches(bool Influence, bool NavMesh) : FInfluence(SW_AI_INFLUENCE_MAPS), FNavMesh(SW_AI_NAVMESH) {
        SW_AI_INFLUENCE_MAPS = Influence;
        SW_AI_NAVMESH = NavMesh;
    }
    ~TSwitches() {
        SW_AI_INFLUENCE_MAPS = FInfluence;
        SW_AI_NAVMESH = FNavMesh;
    }
    bool FInfluence, FNavMesh;
};

// Counts the debug shapes by kind and colour.
class TAuxRecorder : public TRenderAux {
public:
    TAuxRecorder() { SetRenderAux(this); }
    ~TAuxRecorder() override { SetRenderAux(nullptr); }
    void FillTile(int32_t X, int32_t Y, uint32_t Color) override { Tiles[{X, Y}] = Color; }
    void DrawSegment(uint32_t Color, float, float, float, float) override { Segments[Color]++; }
    void DrawTriangle(uint32_t Color, float, float, float, float, float, float) override { Triangles[Color]++; }
    std::map<std::pair<int32_t, int32_t>, uint32_t> Tiles;
    std::map<uint32_t, int32_t> Segments, Triangles;
};

// Rows of grass with cliffs ('#') where the pattern says.
std::vector<std::string> Rows(std::initializer_list<const char*> R) {
    return std::vector<std::string>(R.begin(), R.end());
}

int64_t Cross(TVynPointI A, TVynPointI B, TVynPointI C) {
    return int64_t(B.X - A.X) * (C.Y - A.Y) - int64_t(B.Y - A.Y) * (C.X - A.X);
}

} // namespace

// Player 0 owns (5, 5), player 1 owns (10, 8); a cliff wall runs down column 8 from row 2 to 6.
TEST(AIFields, InfluenceFallsByTwoStraightAndThreeDiagonallyAndSparesCliffs) {
    TTempExeDir exe;
    TSwitches on(true, false);
    worldfix::TPlayersWorld w(Rows({"............",
                                    ".......#....",
                                    ".......#....",
                                    ".......#....",
                                    ".......#....",
                                    ".......#....",
                                    "............",
                                    "............",
                                    "............",
                                    "............"}),
                              2);
    w.Terrain.Land(5, 5).TileOwner = 0;
    w.Terrain.Land(8, 10).TileOwner = 1;
    w.Terrain.Land(4, 8).TileOwner = 1; // a seed on the cliff stays and feeds its neighbours
    w.Terrain.Land(5, 1).TileOwner = 0; // the edge columns keep their seeds only
    TVynAIFieldsFull f;
    f.SetupInfluenceArrays();
    f.ComputeInfluence();
    ASSERT_EQ(f.PlayerCount, 2);
    struct TCase {
        int32_t Player, X, Y, Influence;
    } cases[] = {
        {0, 5, 5, 255}, {0, 6, 5, 253}, {0, 5, 3, 251}, {0, 6, 6, 252}, {0, 7, 7, 249}, {0, 7, 6, 250},
        {0, 2, 5, 253}, // next to the edge seed
        {0, 1, 6, 0},   // on the edge: never spread to
        {0, 8, 4, 0},   // the cliff
        {0, 9, 4, 240}, // round the wall's foot: (5,5) to (8,7) is 2*3 + 2, on to (9,4) is 2*3 + 1
        {1, 8, 4, 255}, {1, 9, 4, 253}, {1, 10, 8, 255}, {1, 9, 7, 252},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(f.InfluenceAt(c.Player, c.X, c.Y), c.Influence)
            << "player " << c.Player << " at " << c.X << "," << c.Y;
    // The balance: own influence, or -512 off the walkable land, less every other player's.
    EXPECT_EQ(f.BalanceAt(0, 5, 5), 255 - f.InfluenceAt(1, 5, 5));
    EXPECT_EQ(f.BalanceAt(1, 9, 4), 253 - 240);
    EXPECT_EQ(f.BalanceAt(0, 8, 4), -512 - 255);
    EXPECT_EQ(f.BalanceAt(1, 8, 4), -512);
    for (const char* name : {"Infl0.bmp", "Infl1.bmp", "InflMin0.bmp", "InflMin1.bmp"})
        EXPECT_TRUE(std::filesystem::exists(exe.File(name))) << name;
}

TEST(AIFields, WithTheSwitchesOffNothingIsMadeOrDrawn) {
    TTempExeDir exe;
    TSwitches off(false, false);
    worldfix::TPlayersWorld w(Rows({"........", "..##....", "..##....", "........", "........"}), 3);
    w.Terrain.Land(2, 2).TileOwner = 0;
    TVynAIFieldsFull f;
    f.RefreshNavMesh();
    f.SetupInfluenceArrays();
    f.ComputeInfluence();
    EXPECT_EQ(f.PlayerCount, 3);
    EXPECT_TRUE(f.Influence.empty());
    EXPECT_EQ(f.RawOutlines.Count, 0);
    EXPECT_EQ(f.Triangulation, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(exe.Path()));
    TAuxRecorder aux;
    gLocalPlayer = &w.Player(0);
    f.ShowInfluence = true;
    f.DrawDebug(MakeRect(1, 1, 8, 5));
    gLocalPlayer = nullptr;
    EXPECT_TRUE(aux.Tiles.empty());
    EXPECT_TRUE(aux.Segments.empty());
    EXPECT_TRUE(aux.Triangles.empty());
}

// Two 3 x 3 cliffs touching at a corner: the saddle cell between them goes the way that keeps
// them apart, whichever diagonal they share.
TEST(AIFields, OutlinesPartAtTheSaddleBetweenDiagonalObstacles) {
    TSwitches on(false, true);
    const std::vector<TVynPointI> around[2][2] = {
        {// Top left and bottom right: the trace arrives from the left and turns up.
         {{2, 3}, {2, 4}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {5, 4}, {5, 3}, {5, 2}, {4, 2}, {3, 2}, {2, 2}},
         // ... and on the second trace arrives from the right and turns down.
         {{5, 5}, {5, 6}, {5, 7}, {5, 8}, {6, 8}, {7, 8}, {8, 8}, {8, 7}, {8, 6}, {8, 5}, {7, 5}, {6, 5}}},
        {// Top right and bottom left: the trace comes down and turns right...
         {{5, 3}, {5, 4}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {7, 2}, {6, 2}, {5, 2}},
         // ... and on the second comes up and turns left.
         {{2, 6}, {2, 7}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {5, 7}, {5, 6}, {5, 5}, {4, 5}, {3, 5}, {2, 5}}},
    };
    const std::vector<std::string> maps[2] = {
        Rows({"..........", "..........", "..###.....", "..###.....", "..###.....", ".....###..", ".....###..",
              ".....###..", "..........", ".........."}),
        Rows({"..........", "..........", ".....###..", ".....###..", ".....###..", "..###.....", "..###.....",
              "..###.....", "..........", ".........."}),
    };
    for (int m = 0; m < 2; m++) {
        SCOPED_TRACE("map " + std::to_string(m));
        worldfix::TPlayersWorld w(maps[m], 1);
        TVynAIFieldsFull f;
        f.RefreshNavMesh();
        ASSERT_EQ(f.RawOutlines.Count, 2);
        EXPECT_EQ(f.RawOutlines.Shape[0].Nodes, around[m][0]);
        EXPECT_EQ(f.RawOutlines.Shape[1].Nodes, around[m][1]);
        // Straight runs go; the corners stay, the saddle among them.
        EXPECT_EQ(f.Outlines.Shape[0].Count, 4);
    }
}

// A rock of 3 x 3 tiles (walked round in 12 steps) is kept; one of 2 x 2 (8 steps) is not.
TEST(AIFields, TheNavMeshTriangulatesOutlinesBorderAndGridPoints) {
    TSwitches on(false, true);
    std::vector<std::string> rows(40, std::string(48, '.'));
    auto block = [&](int X, int Y, int W, int H) {
        for (int y = Y; y < Y + H; y++)
            for (int x = X; x < X + W; x++) rows[size_t(y - 1)][size_t(x - 1)] = '#';
    };
    block(10, 10, 2, 2);
    block(30, 5, 1, 1);
    block(40, 10, 3, 3);
    block(20, 28, 9, 4);
    block(5, 30, 6, 8);
    worldfix::TPlayersWorld w(rows, 1);
    TVynAIFieldsFull f;
    f.RefreshNavMesh();
    ASSERT_EQ(f.RawOutlines.Count, 3);
    EXPECT_EQ(f.RawOutlines.Shape[0].Count, 12);
    ASSERT_NE(f.Triangulation, nullptr);
    const TVynNavMesh& m = f.NavMesh;
    ASSERT_GT(m.Polygons.size(), 0u);
    // Every simplified outline point and every corner of the map's 16-tile border grid is a node.
    auto isNode = [&](TVynPointI P) { return std::find(m.Nodes.begin(), m.Nodes.end(), P) != m.Nodes.end(); };
    for (const TVynNodesArray& s : f.SimplifiedOutlines.Shape)
        for (const TVynPointI& p : s.Nodes) EXPECT_TRUE(isNode(p)) << p.X << "," << p.Y;
    // MapX 49, MapY 41: 3 x 2 cells of 16 x 20 tiles, and one staggered inner point.
    for (TVynPointI p : {TVynPointI{0, 0}, {16, 0}, {48, 0}, {0, 20}, {48, 40}, {32, 40}, {24, 20}})
        EXPECT_TRUE(isNode(p)) << p.X << "," << p.Y;
    // The corners of the bounding rectangle lie outside the map, so the hull is theirs alone.
    EXPECT_EQ(int32_t(m.Polygons.size()), 2 * int32_t(m.Nodes.size()) - 6);
    ASSERT_EQ(f.TriMesh.Vertices, m.Nodes);
    ASSERT_EQ(f.TriMesh.Polygons.size(), m.Polygons.size());
    for (size_t i = 0; i < m.Polygons.size(); i++) {
        const auto& t = m.Polygons[i].Indices;
        EXPECT_EQ(f.TriMesh.Polygons[i], (std::array<int32_t, 3>{t[0], t[1], t[2]}));
        EXPECT_NE(Cross(m.Nodes[t[0]], m.Nodes[t[1]], m.Nodes[t[2]]), 0);
    }

    // The overlay: outlines, filled triangles, their edges, the simplified outlines.
    TAuxRecorder aux;
    f.DrawDebug(MakeRect(1, 1, 48, 40));
    int32_t outline = 0, simplified = 0;
    for (int32_t i = 0; i < f.Outlines.Count; i++) outline += f.Outlines.Shape[i].Count;
    for (int32_t i = 0; i < f.SimplifiedOutlines.Count; i++) simplified += f.SimplifiedOutlines.Shape[i].Count;
    EXPECT_EQ(aux.Segments[0xFFFF00FFu], outline);
    EXPECT_EQ(aux.Segments[0xFF00FF00u], simplified);
    EXPECT_EQ(aux.Segments[0xFFFF8000u], 3 * int32_t(m.Polygons.size()));
    EXPECT_EQ(aux.Triangles[0x40FF8000u], int32_t(m.Polygons.size()));
    f.ShowNavMesh = false;
    aux.Segments.clear();
    f.DrawDebug(MakeRect(1, 1, 48, 40));
    EXPECT_TRUE(aux.Segments.empty());
}

TEST(AIFields, TheInfluenceOverlayShowsTheLocalPlayersMap) {
    TTempExeDir exe;
    TSwitches on(true, false);
    worldfix::TPlayersWorld w(worldfix::OpenRows(10, 10), 2);
    w.Terrain.Land(4, 4).TileOwner = 1;
    TVynAIFieldsFull f;
    f.SetupInfluenceArrays();
    f.ComputeInfluence();
    TAuxRecorder aux;
    gLocalPlayer = &w.Player(1);
    f.DrawDebug(MakeRect(3, 3, 5, 4));
    EXPECT_TRUE(aux.Tiles.empty()); // not asked for
    f.ShowInfluence = true;
    f.DrawDebug(MakeRect(3, 3, 5, 4));
    gLocalPlayer = nullptr;
    EXPECT_EQ(aux.Tiles.size(), 6u);
    EXPECT_EQ(aux.Tiles[std::make_pair(4, 4)], 0xB00000FFu);
    EXPECT_EQ(aux.Tiles[std::make_pair(5, 3)], 0xB00000FCu);
}

// A map crowded with small rocks has more outline points than the mesh can hold: it is refused
// and the fields stay empty.
TEST(AIFields, AMapBeyondTheMeshStoresIsLeftWithoutAMesh) {
    TSwitches on(false, true);
    std::vector<std::string> rows(150, std::string(150, '.'));
    for (int y = 2; y + 2 < 149; y += 4)
        for (int x = 2; x + 2 < 149; x += 4)
            for (int i = 0; i < 9; i++) rows[size_t(y + i / 3)][size_t(x + i % 3)] = '#';
    worldfix::TPlayersWorld w(rows, 1);
    TVynAIFieldsFull f;
    ASSERT_NO_THROW(f.RefreshNavMesh());
    EXPECT_GT(f.SimplifiedOutlines.Count, 1000);
    ASSERT_NE(f.Triangulation, nullptr);
    EXPECT_TRUE(f.Triangulation->Overflowed());
    EXPECT_TRUE(f.NavMesh.Polygons.empty());
    EXPECT_TRUE(f.TriMesh.Polygons.empty());
}

TEST(AIFields, TheComputerPlayersBringTheFieldsToEveryMap) {
    RecreateAIFields();
    EXPECT_EQ(dynamic_cast<TVynAIFieldsFull*>(gAIFields), nullptr);
    {
        aifix::TFullAIInstalled full;
        RecreateAIFields();
        EXPECT_NE(dynamic_cast<TVynAIFieldsFull*>(gAIFields), nullptr);
    }
    RecreateAIFields();
    EXPECT_EQ(dynamic_cast<TVynAIFieldsFull*>(gAIFields), nullptr);
    FreeAIFields();
}
