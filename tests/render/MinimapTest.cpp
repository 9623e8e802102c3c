/*
 * Checks the minimap's colours, sizes and stored form against small hand-made maps. A minimap
 * takes its size from gTerrain through AttachToTerrain, from a mission preview or from a stream;
 * Refresh then works out one colour per tile, and a recording GL keeps the uploaded texture for
 * comparison. Answers about units, fog and colours come from a test world that registers itself
 * globally, so it must exist before a refresh. Saving is tried with a round trip, and loading also
 * with shortened and damaged sections.
 */
#include <gtest/gtest.h>

#include "AsciiMap.h"
#include "RenderTestSupport.h"
#include "TestGameContext.h"
#include "Vyn_Errors.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_Minimap.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"

namespace {

// Red is the lowest byte and alpha the highest: Abgr(20, 0, 0) is 0xFF000014.
uint32_t Abgr(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 255) {
    return uint32_t(A) << 24 | uint32_t(B) << 16 | uint32_t(G) << 8 | R;
}

// Registers itself as the world the minimap asks, and leaves none registered when destroyed.
// Colours differ by owner, kind and terrain, so a result shows which question it came from.
struct TWorld : TMinimapWorld {
    TWorld() { SetMinimapWorld(this); }
    ~TWorld() override { SetMinimapWorld(nullptr); }
    const TVynFogOfWar* Fog = nullptr;
    const TTerrainTile* UnitTile = nullptr;
    const TTerrainTile* AnimalTile = nullptr;
    std::vector<TWarrior> Warriors;
    const TVynFogOfWar* LocalFog() const override { return Fog; }
    uint32_t FlagColor(int32_t Owner) const override { return Abgr(uint8_t(10 + Owner), 0, 200); }
    // Tiles are matched by address, so UnitTile and AnimalTile must point into the terrain being
    // drawn. The comma expressions fill both outputs before returning true.
    bool UnitOnTile(const TTerrainTile& T, int32_t& Owner, uint8_t& Kind) const override {
        if (&T == UnitTile) return Owner = 3, Kind = 5, true;
        if (&T == AnimalTile) return Owner = 254, Kind = 31, true;
        return false;
    }
    uint32_t UnitMapColor(uint8_t Kind) const override { return Abgr(Kind, Kind, Kind); }
    uint32_t TileColor(uint8_t Id) const override { return Abgr(100, uint8_t(100 + Id), 100); }
    void ForEachWarrior(const std::function<void(const TWarrior&)>& F) const override {
        for (const TWarrior& w : Warriors) F(w);
    }
};

struct TPreview : TMinimapPreview {
    void ReadMission(const std::string&) override {}
    int32_t MapX() const override { return 5; }
    int32_t MapY() const override { return 4; }
    TMinimapTileInfo GetTileInfo(int32_t X, int32_t Y) const override {
        TMinimapTileInfo t;
        t.TerrainID = 0;
        // The one raised tile, (2, 2), gives a slope to shade. Tile (4, 1) is both owned and
        // unrevealed, so it shows the difference between the two kinds of refresh.
        t.Height = uint8_t(X == 2 && Y == 2 ? 52 : 30);
        t.Owner = X == 4 && Y == 1 ? 2 : 0;
        t.Revealed = X <= 3;
        return t;
    }
    uint32_t PlayerColor(int32_t P) const override { return Abgr(uint8_t(P * 10), 0, 0); }
    TVynPoint PlayerStart(int32_t P) const override { return MakePoint(uint16_t(P), uint16_t(P + 1)); }
};

struct MinimapF : ::testing::Test {
    TTestGameContext Ctx;
    TRecordingGL GL;
    TNoWindowContext Window;
    TRenderGL Render{&Window, 64, 64, false};
    TWorld World;
    TTerrain Terrain;
    void SetUp() override {
        asciimap::Build(Terrain, {"......", "......", "......", "......"}, 30);
        gTerrain = &Terrain;
    }
    void TearDown() override { gTerrain = nullptr; }
    static uint32_t At(const TVynMinimap& M, int X, int Y) {
        // X and Y count from 1 and the rows follow each other: on a 6 wide map At(m, 2, 2) reads
        // index 7. An index past the end throws.
        return M.Colors.at(size_t((Y - 1) * M.MapX + X - 1));
    }
};

} // namespace

TEST_F(MinimapF, LiveColoursOfOwnedFoggedUnitAnimalAndShadedTiles) {
    TVynFogOfWar fog(7, 5);
    // The radius reaches (3, 3) but not (6, 4). Land takes the row first, so Land(1, 2) is At(m,
    // 2, 1).
    fog.RevealRadius(MakePoint(1, 1), 3, 255);
    World.Fog = &fog;
    Terrain.Land(1, 2).TileOwner = 4;       // owned and seen
    Terrain.Land(4, 6).TileOwner = 4;       // owned, under fog
    World.UnitTile = &Terrain.Land(2, 1);   // a unit of player 3
    World.AnimalTile = &Terrain.Land(2, 2); // an animal
    Terrain.Land(1, 3).Light = 0.25f;
    // Light adds 64 times its value to each channel: -2 takes 128 from (100, 109, 100), which
    // would go negative without the clamp.
    Terrain.Land(1, 4).Light = -2.0f;
    Terrain.Land(1, 4).Terrain = 9;
    TVynMinimap m(nullptr, false, false, &Render);
    m.AttachToTerrain(nullptr);
    ASSERT_EQ(m.MapX, 6);
    ASSERT_EQ(m.MapY, 4);
    m.Refresh();
    EXPECT_EQ(At(m, 2, 1), World.FlagColor(4));
    EXPECT_EQ(At(m, 6, 4), 0xFF000000u); // black, whoever owns it
    EXPECT_EQ(At(m, 1, 2), World.FlagColor(3));
    EXPECT_EQ(At(m, 2, 2), Abgr(31, 31, 31));
    EXPECT_EQ(At(m, 3, 1), Abgr(116, 116, 116)); // light 0.25: 16 brighter
    EXPECT_EQ(At(m, 4, 1), Abgr(0, 0, 0));       // shade clamps at 0
    EXPECT_EQ(At(m, 3, 3), Abgr(100, 100, 100));
    EXPECT_EQ(At(m, 1, 1), Abgr(36, 36, 36)); // the map edge has light -1
    // Uploaded into the texture's top left, the rest zero.
    const auto& img = GL.TexImages.at(m.TextureID);
    // The 6 wide map sits in an 8 wide texture, so index 6 is padding and the second row starts at
    // 8.
    EXPECT_EQ(img.Width, 8);
    EXPECT_EQ(img.Height, 4);
    EXPECT_EQ(img.Pixels[1], At(m, 2, 1));
    EXPECT_EQ(img.Pixels[6], 0u);
    EXPECT_EQ(img.Pixels[8 + 1], At(m, 2, 2));
}

TEST_F(MinimapF, SizesAndRanges) {
    asciimap::Build(Terrain,
                    std::initializer_list<const char*>(
                        {"...............................", "..............................."}),
                    30);
    TVynMinimap m(nullptr, false, false, &Render);
    m.AttachToTerrain(nullptr);
    EXPECT_EQ(m.MapX, 31);
    EXPECT_EQ(m.TexWidth, 32);
    EXPECT_FLOAT_EQ(m.TexRangeX, 31 / 32.0f);
    EXPECT_EQ(m.Colors.size(), size_t(31 * 2));
    TTerrain empty;
    gTerrain = &empty;
    EXPECT_THROW(m.AttachToTerrain(nullptr), ERangeError);
}

TEST_F(MinimapF, MapEditorMarksGroupMembers) {
    // This group colours exactly two tiles, and only in a minimap built with the editor flag, the
    // second argument.
    World.Warriors.push_back({MakePoint(3, 2), dir_S, 2, 2, Abgr(1, 2, 3)});
    TVynMinimap m(nullptr, true, false, &Render);
    m.AttachToTerrain(nullptr);
    m.Refresh();
    int marked = 0;
    for (uint32_t c : m.Colors) marked += c == Abgr(1, 2, 3);
    EXPECT_EQ(marked, 2);
    TVynMinimap game(nullptr, false, false, &Render);
    game.AttachToTerrain(nullptr);
    game.Refresh();
    for (uint32_t c : game.Colors) EXPECT_NE(c, Abgr(1, 2, 3));
}

TEST_F(MinimapF, PreviewRevealsOwnersAndShadesBySlope) {
    TVynMinimap m(std::make_unique<TPreview>(), false, false, &Render);
    m.ReadMissionPreview("any.dat");
    ASSERT_EQ(m.MapX, 4);
    ASSERT_EQ(m.MapY, 3);
    // Slots count from 0 and players from 1: slot 1 holds player 2's colour, 2 * 10, and slot 2
    // holds player 3's start, (3, 4).
    EXPECT_EQ(m.PlayerColors[1], Abgr(20, 0, 0));
    EXPECT_EQ(m.PlayerStarts[2], MakePoint(3, 4));
    m.Refresh(false);
    EXPECT_EQ(At(m, 4, 1), 0xE0000000u);         // not revealed
    EXPECT_EQ(At(m, 2, 2), Abgr(164, 164, 164)); // 22 higher than below and left: +64
    // This tile lies just below the raised one and keeps its plain colour: the step up to the tile
    // above does not count.
    EXPECT_EQ(At(m, 2, 3), Abgr(100, 100, 100));
    m.Refresh(true);
    EXPECT_EQ(At(m, 4, 1), Abgr(20, 0, 0));
}

TEST_F(MinimapF, SepiaTonesWhite) {
    struct TWhite : TPreview {
        TMinimapTileInfo GetTileInfo(int32_t, int32_t) const override { return {0, 30, 0, true}; }
    };
    // Built after the fixture's World, it takes over as the registered world. Equal heights and no
    // owner let the white reach the sepia step unshaded.
    struct TWhiteWorld : TWorld {
        uint32_t TileColor(uint8_t) const override { return 0xFFFFFFFFu; }
    } white;
    TVynMinimap m(std::make_unique<TWhite>(), false, true, &Render);
    m.ReadMissionPreview("x");
    m.Refresh(true);
    EXPECT_EQ(m.Colors[0], Abgr(255, 255, 249));
}

TEST_F(MinimapF, SaveLoadSaveKeepsTheBytes) {
    TVynMinimap m(nullptr, false, false, &Render);
    m.AttachToTerrain(nullptr);
    m.Refresh();
    m.PlayerColors[3] = 0xFF123456u;
    m.PlayerStarts[3] = MakePoint(7, 9);
    TVynMemoryStream a;
    m.Save(a);
    // A length word and "Minimap", two size words, the colour count, 24 colours of 4 bytes, then
    // eight players with a colour and a two-word start: 177 bytes.
    EXPECT_EQ(a.Size(), int64_t(2 + 7 + 2 + 2 + 4 + 6 * 4 * 4 + 8 * 8));
    TVynMinimap n(nullptr, false, false, &Render);
    n.AttachToTerrain(nullptr); // a game's minimap takes only a section of its map's size
    GL.TexImages.clear();
    a.SetPosition(0);
    n.Load(a);
    EXPECT_EQ(GL.TexImages.count(n.TextureID), 1u); // loading rebuilds the texture
    EXPECT_EQ(n.TexWidth, 8);
    TVynMemoryStream b;
    n.Save(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());

    // Every cut copy fails cleanly and leaves the minimap as it was.
    for (int64_t k = 0; k < a.Size(); k++) {
        TVynMemoryStream cut;
        cut.LoadFromBytes(a.Memory(), size_t(k));
        TVynMinimap u(nullptr, false, false, &Render);
        EXPECT_THROW(u.Load(cut), EStreamError) << k;
        EXPECT_EQ(u.MapX, 0);
        EXPECT_TRUE(u.Colors.empty());
    }
}

TEST_F(MinimapF, DamagedSectionsAreRefusedBeforeReadingColours) {
    auto section = [](uint16_t X, uint16_t Y, uint32_t N) {
        auto s = std::make_unique<TVynMemoryStream>();
        s->WriteString("Minimap");
        s->WriteWord(X);
        s->WriteWord(Y);
        s->WriteCardinal(N);
        // Writing stops at 70000 colours, so a huge claimed count does not fill memory, while the
        // largest valid one, 255 * 255 = 65025, is still written in full.
        for (uint32_t i = 0; i < N && i < 70000; i++) s->WriteCardinal(0xFF00FF00u);
        for (int i = 0; i < 8; i++) {
            s->WriteCardinal(0);
            s->WriteWord(0);
            s->WriteWord(0);
        }
        s->SetPosition(0);
        return s;
    };
    TVynMinimap m(nullptr, false, false, &Render);
    EXPECT_THROW(m.Load(*section(4, 4, 15)), EStreamError);    // count not MapX x MapY
    // 256 * 1 agrees with the count, so it is the size limit that refuses this one.
    EXPECT_THROW(m.Load(*section(256, 1, 256)), EStreamError); // wider than a map can be
    EXPECT_THROW(m.Load(*section(300, 300, 90000)), EStreamError);
    EXPECT_THROW(m.Load(*section(2, 2, 0xFFFFFFFFu)), EStreamError);
    EXPECT_EQ(m.MapX, 0);
    // A 0 x 0 minimap loads and uploads nothing.
    GL.TexImages.clear();
    m.Load(*section(0, 0, 0));
    EXPECT_TRUE(GL.TexImages.empty());
    m.Load(*section(255, 255, 255 * 255));
    EXPECT_EQ(m.TexWidth, 256);
    TVynMemoryStream bad;
    // As long as "Minimap", so the text itself has to be compared, not just its length.
    bad.WriteString("Minimax");
    bad.SetPosition(0);
    EXPECT_THROW(m.Load(bad), EGameError);
}
