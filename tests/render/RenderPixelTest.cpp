// Drawing on Mesa's software rasteriser, read back from the framebuffer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AsciiMap.h"
#include "DataGen_Demo.h"
#include "DataGen_Sprites.h"
#include "DataGen_Maps.h"
#include "RenderTestSupport.h"
#include "TestGameContext.h"
#include "TestSupport.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_RenderTerrain.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"

namespace {

uint32_t Rgb(uint8_t R, uint8_t G, uint8_t B) {
    return uint32_t(B) << 16 | uint32_t(G) << 8 | R;
}

} // namespace

using RenderPixels = GLTest;

TEST_F(RenderPixels, RevealMaskAndChildShowTheirColumns) {
    // 32 x 32 sprites whose mask alpha grows by column: (column + 1) x 8 - 1.
    std::vector<uint32_t> red(32 * 32, 0xFF0000FFu), blue(32 * 32, 0xFFFF0000u), mask(32 * 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) mask[size_t(y * 32 + x)] = uint32_t((x + 1) * 8 - 1) << 24 | 0xFFFFFFu;
    TTestSprites sprites;
    sprites.Set(rx_Houses, 1, int32_t(Render->CreateTexture(32, 32, tf_RGBA8, red.data())),
                int32_t(Render->CreateTexture(32, 32, tf_Alpha8, mask.data())), 32, 32);
    sprites.Set(rx_Houses, 2, int32_t(Render->CreateTexture(32, 32, tf_RGBA8, blue.data())),
                int32_t(Render->CreateTexture(32, 32, tf_Alpha8, mask.data())), 32, 32);
    gGL->Scalef(40, 40, 1); // one sprite pixel is one screen pixel
    TRenderList list;
    list.AppendParent(rx_Houses, 1, 1, 2, 1, 2, 0, 0.5f); // alpha above 127.5: columns 16 and up
    list.AppendChild(rx_Houses, 2, 1, 2, 0, 0.25f);       // above 191.25: columns 24 and up
    list.Render(nullptr);
    const std::vector<uint32_t> f = Render->ReadFrame();
    for (int x = 0; x < 32; x++) {
        const uint32_t want = x < 16 ? 0 : x < 24 ? Rgb(255, 0, 0) : Rgb(0, 0, 255);
        EXPECT_EQ(RGB(Pixel(f, x, 20)), want) << "column " << x;
    }
    EXPECT_EQ(RGB(Pixel(f, 40, 20)), 0u);
}

namespace {

// Tile textures: a colour per tile id with a white marker in the texture's top left quarter.
uint32_t TileColour(int Id) {
    return 0xFF000000u |
           Rgb(uint8_t(40 + Id * 37 % 200), uint8_t(40 + Id * 91 % 200), uint8_t(40 + Id * 53 % 200));
}

struct TTerrainScene {
    TTestGameContext Context;
    TTestSprites Sprites;
    TTerrain Terrain;
    TVynFogOfWar Fog{12, 12};

    explicit TTerrainScene(TRenderGL& Render) {
        TDataGenMap m(12, 12);
        for (auto& t : m.Tiles) t.Height = 0;
        for (int y = 7; y <= 10; y++)
            for (int x = 8; x <= 10; x++) m.At(x, y).Height = uint8_t((x * 9 + y * 5) % 50 + 10);
        for (int x = 3; x <= 6; x++) {
            m.At(x, 2).Terrain = 1;
            m.At(x, 2).Rotation = uint8_t(x - 3);
        }
        for (int y = 8; y <= 10; y++)
            for (int x = 2; x <= 4; x++) m.At(x, y).Terrain = 48;
        DataGenMapComputeLight(m);
        TTempDir dir;
        DataGenWriteMap(dir.File("t.map"), m);
        Terrain.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
        Terrain.LoadMapFile(dir.File("t.map"), false);
        for (int x = 2; x <= 6; x++) Terrain.Land(5, x).TileOverlay = to_Road;
        Terrain.Land(4, 5).TileOverlay = to_Road;
        Terrain.Land(6, 5).TileOverlay = to_Road;
        Terrain.Land(3, 8).TileOverlay = to_Dig3;
        gTerrain = &Terrain;
        Fog.RevealRadius(MakePoint(5, 5), 6, 255);

        std::vector<uint32_t> px(32 * 32);
        auto make = [&](int Id, uint32_t C) {
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) px[size_t(y * 32 + x)] = (x < 16 && y < 16) ? 0xFFFFFFFFu : C;
            Sprites.Set(rx_Tileset, uint16_t(Id + 1),
                        int32_t(Render.CreateTexture(32, 32, tf_RGBA8, px.data())));
        };
        for (int id : {0, 1, 48, 248, 250, 252, 253, 254}) make(id, TileColour(id));
        make(48 + 300, 0x80FF8000u); // one water frame, half transparent
    }
    ~TTerrainScene() { gTerrain = nullptr; }
};

} // namespace

TEST_F(RenderPixels, TerrainFromBuffersEqualsTileByTile) {
    TTerrainScene scene(*Render);
    TRenderTerrain rt(Render.get());
    ASSERT_NE(rt.VertexBuffer, 0u);
    auto draw = [&](bool Buffers) {
        Driver->BuffersAllowed = Buffers;
        Render->StartFrame();
        gGL->Scalef(20, 20, 1);
        gGL->Translatef(0, 1, 0);
        rt.Render(MakeRect(1, 1, 11, 11), 0, &scene.Fog);
        EXPECT_EQ(rt.UseVBO, Buffers);
        return Render->ReadFrame();
    };
    const std::vector<uint32_t> withBuffers = draw(true), tileByTile = draw(false);
    size_t differ = 0;
    for (size_t i = 0; i < withBuffers.size(); i++) differ += withBuffers[i] != tileByTile[i];
    EXPECT_EQ(differ, 0u);

    const std::vector<uint32_t>& f = withBuffers;
    // Flat ground of height 0 and light 0: tile (X, Y) spans pixels (X - 1) x 20 .. and Y x 20 ..
    auto at = [&](int TX, int TY, int DX, int DY) { return RGB(Pixel(f, (TX - 1) * 20 + DX, TY * 20 + DY)); };
    const uint32_t white = 0xFFFFFFu, one = RGB(TileColour(1));
    // Rotations turn the marker clockwise: top left, top right, bottom right, bottom left.
    const int mx[4] = {5, 15, 15, 5}, my[4] = {5, 5, 15, 15};
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(at(3 + r, 2, mx[r], my[r]), white) << "rotation " << r;
        EXPECT_EQ(at(3 + r, 2, 20 - mx[r], 20 - my[r]), one) << "rotation " << r;
    }
    EXPECT_EQ(at(2, 3, 15, 15), RGB(TileColour(0)));
    EXPECT_EQ(at(5, 5, 15, 15), RGB(TileColour(254))); // roads on all four sides
    EXPECT_EQ(at(2, 5, 5, 15), RGB(TileColour(248)));  // a road only to its right: 248 turned once
    EXPECT_EQ(at(2, 5, 15, 5), white);
    EXPECT_EQ(at(8, 3, 15, 15), RGB(TileColour(253))); // dig stage 3
    // Water: the tile under a half transparent animation frame, lifted by its own light.
    const uint32_t w = at(3, 9, 15, 15);
    EXPECT_GT((w >> 16) & 255, (RGB(TileColour(48)) >> 16 & 255) / 2);
    EXPECT_NE(w, RGB(TileColour(48)));
    // Unrevealed ground is black whatever its light.
    EXPECT_EQ(at(11, 11, 10, 10), 0u);
    EXPECT_EQ(at(11, 1, 10, 10), 0u);
}

namespace {

// The demo pack's houses and units as a game loads them: its house and unit tables, and its
// Houses and Units sprite sets with textures made by the loader, installed for the render pool;
// the house pictures' pixels beside.
struct TDemoPack {
    TTempDir Dir;
    TTestGameContext Context;
    std::unique_ptr<TVynHouseDatCollection> Dat;
    std::unique_ptr<TVynUnitDatCollection> UnitDat;
    TVynSprites Sprites;
    TVynSpritePack Pictures{rx_Houses};

    explicit TDemoPack(TRenderGL& Render) : Sprites(&Render, nullptr, nullptr) {
        WriteDemoPack(Dir.Path());
        WriteDemoSprites(Dir.Path());
        Dat = std::make_unique<TVynHouseDatCollection>(Dir.File("data/defines/houses.dat"));
        UnitDat = std::make_unique<TVynUnitDatCollection>(Dir.File("data/defines/unit.dat"));
        Context.HouseData = Dat.get();
        Context.UnitData = UnitDat.get();
        for (TRXType rx : {rx_Houses, rx_Units}) {
            TVynSpritePack& pack = Sprites.GetSpritePack(rx);
            EXPECT_TRUE(pack.ReadRXX(Dir.File(std::string("data/sprites/") + (rx == rx_Houses ? "Houses" : "Units") +
                                              ".rxx"),
                                     1));
            pack.CreateTextures(&Render, true, 1); // RGBA textures: colours come back exact
        }
        EXPECT_TRUE(Pictures.ReadRXX(Dir.File("data/sprites/Houses.rxx"), 1));
        SetRenderSprites(&Sprites);
    }
    ~TDemoPack() { SetRenderSprites(nullptr); }
    const THouseDatRecord& Of(THouseKind K) const { return Dat->GetHouseDat(K).Dat; }
};

// The house's entrance in map units: its tile's top left corner is the screen pixel (80, 120).
const TVynPoint HouseAt = MakePoint(3, 4);
constexpr int AnchorX = 80, AnchorY = 120;

} // namespace

// A finished house shows its walls and roof and none of its wooden frame; under construction the
// frame and then the walls rise from the foot; the owner's colour flies on flags that stand on
// the house.
TEST_F(RenderPixels, DemoHousesShowTheirBuildStagesAndFlags) {
    TDemoPack demo(*Render);
    TRenderPoolGL pool(Render.get());
    auto draw = [&](const std::function<void()>& Queue) {
        Render->StartFrame();
        gGL->Scalef(40, 40, 1);
        Queue();
        pool.RenderList->Render(nullptr);
        return Render->ReadFrame();
    };
    for (THouseKind kind : {hk_Store, hk_Bakery, hk_Woodcutters}) {
        SCOPED_TRACE(int(kind));
        const THouseDatRecord& r = demo.Of(kind);
        const TRXData& px = demo.Pictures.RXData();
        const size_t stone = size_t(r.StoneStagePic + 1), wood = size_t(r.WoodStagePic + 1);
        ASSERT_EQ(px.Size[stone].X, px.Size[wood].X);
        ASSERT_EQ(px.Pivot[stone].X, px.Pivot[wood].X);
        const int w = px.Size[stone].X, h = px.Size[stone].Y;
        const int left = AnchorX + px.Pivot[stone].X, top = AnchorY + px.Pivot[stone].Y;
        ASSERT_TRUE(left >= 0 && top >= 0 && left + w <= W && top + h <= H);
        auto colour = [&](size_t Pic, int X, int Y) { return px.RGBA[Pic][size_t(Y) * w + X]; };
        // The picture's rows that hold anything: the foot and the top of the stage.
        int first = h, last = -1;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (colour(stone, x, y) >> 24) first = std::min(first, y), last = std::max(last, y);
        ASSERT_LT(first, last);
        const int fifth = (last - first) / 5;
        // Of the picture's opaque pixels in rows Y1..Y2, how many the frame shows as they are.
        auto shown = [&](const std::vector<uint32_t>& F, size_t Pic, int Y1, int Y2) {
            int all = 0, same = 0;
            for (int y = Y1; y <= Y2; y++)
                for (int x = 0; x < w; x++) {
                    const uint32_t c = colour(Pic, x, y);
                    if ((c >> 24) == 0) continue;
                    all++;
                    same += RGB(Pixel(F, left + x, top + y)) == RGB(c);
                }
            return all == 0 ? 0.0 : double(same) / all;
        };

        const std::vector<uint32_t> done = draw([&] { pool.QueueHouseWalls(kind, HouseAt, 1); });
        EXPECT_EQ(shown(done, stone, 0, h - 1), 1.0);
        int frameShows = 0; // wood where the finished house has no pixel of its own
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if ((colour(wood, x, y) >> 24) && !(colour(stone, x, y) >> 24))
                    frameShows += RGB(Pixel(done, left + x, top + y)) != 0;
        EXPECT_EQ(frameShows, 0);

        // The stone stage half done: its foot shows, its top not yet; the frame stands above.
        const std::vector<uint32_t> half = draw([&] { pool.QueueHouseWalls(kind, HouseAt, 0.5f); });
        EXPECT_GT(shown(half, stone, last - fifth, last), 0.9);
        EXPECT_LT(shown(half, stone, first, first + fifth), 0.1);
        EXPECT_GT(shown(half, wood, first, first + 2 * fifth), 0.5);
        double before = -1;
        for (float step : {0.2f, 0.4f, 0.6f, 0.8f}) {
            const double now =
                shown(draw([&] { pool.QueueHouseWalls(kind, HouseAt, step); }), stone, first, last);
            EXPECT_GT(now, before) << step;
            before = now;
        }
        // The wood stage half done: posts up to half their height.
        const std::vector<uint32_t> frame = draw([&] { pool.QueueHouseFrame(kind, HouseAt, 0.5f); });
        EXPECT_GT(shown(frame, wood, last - fifth, last), 0.9);
        EXPECT_LT(shown(frame, wood, first, first + fifth), 0.1);

        // The owner's colour on the three flags, each on the house: every flag's pole (the column
        // left of its cloth) runs down from the cloth to the house without a gap.
        const uint32_t red = 0xFF0000FF;
        const uint32_t flags = 1u << 6 | 1u << 8 | 1u << 9 | 1u << 10;
        const std::vector<uint32_t> flown = draw([&] {
            pool.QueueHouseWalls(kind, HouseAt, 1);
            pool.QueueHouseAnimations(kind, HouseAt, red, 0, flags);
        });
        const uint32_t team = Rgb(254, 0, 0); // the colour with a 256th off
        auto onHouse = [&](int X, int Y) {
            return X >= left && X < left + w && Y >= top && Y < top + h && (colour(stone, X - left, Y - top) >> 24);
        };
        int teamPixels = 0, cloths = 0, lowest = -1;
        for (int x = 0; x <= W; x++) {
            int low = -1;
            for (int y = 0; x < W && y < H; y++)
                if (RGB(Pixel(flown, x, y)) == team) teamPixels++, low = y;
            if (low >= 0) {
                EXPECT_TRUE(x >= left && x < left + w) << "flag beside the house in column " << x;
                if (lowest < 0) { // a cloth begins: its pole is the column before
                    int y = low;
                    while (y < H && !onHouse(x - 1, y) && RGB(Pixel(flown, x - 1, y)) != 0) y++;
                    EXPECT_TRUE(y < H && onHouse(x - 1, y)) << "flag above nothing in column " << x;
                    cloths++;
                }
                lowest = std::max(lowest, low);
            } else {
                lowest = -1;
            }
        }
        EXPECT_EQ(cloths, 3);
        EXPECT_GT(teamPixels, 3 * 20);
    }
}

// A warrior group's flag flies over its leader in the owner's colour, and white while the group
// is selected.
TEST_F(RenderPixels, DemoGroupFlagShowsTheSelection) {
    TDemoPack demo(*Render);
    TRenderPoolGL pool(Render.get());
    struct TSeen {
        int Count = 0, Top = H, Left = W, Right = -1;
    };
    auto draw = [&](int64_t FlagColor, uint32_t Want) {
        Render->StartFrame();
        gGL->Scalef(40, 40, 1);
        pool.QueueWarriorWithFlag(uk_Militia, ua_Walk, 0xFF00FF00, FlagColor, 3, 4, 0, 0, dir_S);
        pool.RenderList->Render(nullptr);
        const std::vector<uint32_t> f = Render->ReadFrame();
        TSeen s;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (RGB(Pixel(f, x, y)) == Want) {
                    s.Count++;
                    s.Top = std::min(s.Top, y);
                    s.Left = std::min(s.Left, x);
                    s.Right = std::max(s.Right, x);
                }
        return s;
    };
    const uint32_t white = Rgb(254, 254, 254), red = Rgb(254, 0, 0);
    const TSeen owned = draw(0xFF0000FF, red), selected = draw(-1, white), unselected = draw(0xFF0000FF, white);
    EXPECT_GT(owned.Count, 30);
    EXPECT_EQ(selected.Count, owned.Count);
    EXPECT_EQ(unselected.Count, 0);
    // Over the warrior (standing at pixel column 120, his feet on row 160): above his head, within
    // a tile of him.
    EXPECT_LT(selected.Top, 160 - 40);
    EXPECT_GT(selected.Left, 120 - 40);
    EXPECT_LT(selected.Right, 120 + 40);
}
