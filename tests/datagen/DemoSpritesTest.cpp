#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "DataGen_Demo.h"
#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_ResourceUnit.h"

namespace {

struct TDemoSprites {
    TTempDir Dir;
    std::vector<std::string> Files;
    TVynSpritePack Houses{rx_Houses}, Units{rx_Units}, GUI{rx_GUI};
    TDemoSprites() {
        WriteDemoPack(Dir.Path());
        Files = WriteDemoSprites(Dir.Path());
        EXPECT_TRUE(Houses.ReadRXX(Dir.File("data/sprites/Houses.rxx"), 1));
        EXPECT_TRUE(Units.ReadRXX(Dir.File("data/sprites/Units.rxx"), 1));
        EXPECT_TRUE(GUI.ReadRXX(Dir.File("data/sprites/GUI.rxx"), 1));
    }
};

// The pixels of sprite I, empty when it is not in the set.
std::vector<uint32_t> Pixels(const TVynSpritePack& P, int I) {
    const TRXData& d = P.RXData();
    return I >= 1 && I < d.Count ? d.RGBA[size_t(I)] : std::vector<uint32_t>();
}

} // namespace

TEST(DemoSprites, AreDeterministicAndRecognisable) {
    TDemoSprites s;
    {
        TTempDir again;
        WriteDemoPack(again.Path());
        EXPECT_EQ(WriteDemoSprites(again.Path()), s.Files);
        for (const std::string& f : s.Files)
            EXPECT_EQ(ReadFileBytes(again.File(f)), ReadFileBytes(s.Dir.File(f))) << f;
    }

    // Each house kind is a building of its own, with a team-colour area; its wood stage differs.
    TVynHouseDatCollection hd(s.Dir.File("data/defines/houses.dat"));
    std::set<std::vector<uint32_t>> houses;
    for (int k = hk_ArmorSmithy; k < HOUSE_KIND_COUNT; k++) {
        const THouseDatRecord& r = hd.GetHouseDat(THouseKind(k)).Dat;
        const std::vector<uint32_t> stone = Pixels(s.Houses, r.StoneStagePic + 1);
        ASSERT_FALSE(stone.empty()) << k;
        EXPECT_TRUE(houses.insert(stone).second) << k;
        EXPECT_TRUE(s.Houses.RXData().HasMask[size_t(r.StoneStagePic + 1)]) << k;
        EXPECT_NE(Pixels(s.Houses, r.WoodStagePic + 1), stone) << k;
    }

    // The timber and stone piles of a site grow with every ware delivered.
    auto inked = [&](int I) {
        const std::vector<uint32_t> px = Pixels(s.Houses, I);
        return std::count_if(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) != 0; });
    };
    for (int first : {260, 267})
        for (int n = 1; n < 6; n++) EXPECT_GT(inked(first + n), inked(first + n - 1)) << first + n;
    EXPECT_GT(inked(260), 16); // a board, not a dot

    // Units: a figure per kind, and per direction and step.
    TVynUnitDatCollection ud(s.Dir.File("data/defines/unit.dat"));
    std::set<std::vector<uint32_t>> kinds;
    for (int k = uk_Serf; k < UNIT_KIND_COUNT; k++)
        EXPECT_TRUE(
            kinds.insert(Pixels(s.Units, ud.GetUnitDat(TUnitKind(k)).ActionAnimation(ua_Walk, 5).Step[0] + 1))
                .second)
            << k;
    std::set<std::vector<uint32_t>> dirs;
    for (int d = 1; d <= 8; d++) {
        const TVynAnimation a = ud.GetUnitDat(uk_Serf).ActionAnimation(ua_Walk, d);
        EXPECT_NE(Pixels(s.Units, a.Step[0] + 1), Pixels(s.Units, a.Step[1] + 1)) << d;
        dirs.insert(Pixels(s.Units, a.Step[0] + 1));
    }
    EXPECT_GE(dirs.size(), 5u); // north, south and the sides at least
    EXPECT_NE(Pixels(s.Units, ud.GetSerfCarryAnim(wk_Trunk, 5).Step[0] + 1),
              Pixels(s.Units, ud.GetSerfCarryAnim(wk_Fish, 5).Step[0] + 1));

    // Ware icons differ, and every cursor has a picture.
    std::set<std::vector<uint32_t>> wares;
    for (int w = wk_Trunk; w <= wk_Fish; w++) EXPECT_TRUE(wares.insert(Pixels(s.GUI, w + 350)).second) << w;
    for (int k = 0; k < CURSOR_COUNT - 1; k++) EXPECT_FALSE(Pixels(s.GUI, CursorInfo[k].Sprite).empty()) << k;
}

namespace {

// The side an arrow picture points to (0 up, 1 right, 2 down, 3 left), or -1 when it shows no
// arrow: its head is the end of the picture where the ink spreads widest across the shaft, the
// other end being the narrow tail.
int ArrowDirection(const TVynSpritePack& P, int I) {
    const TRXData& d = P.RXData();
    const int w = d.Size[size_t(I)].X, h = d.Size[size_t(I)].Y;
    const std::vector<uint32_t>& px = d.RGBA[size_t(I)];
    // The spread of the ink across the axis within the first and the last third along it.
    auto spread = [&](bool Vertical, bool Far) {
        const int len = Vertical ? h : w, across = Vertical ? w : h;
        int lo = across, hi = -1;
        for (int a = 0; a < len; a++) {
            if (Far ? a < len - len / 3 : a >= len / 3) continue;
            for (int c = 0; c < across; c++)
                if (px[size_t(Vertical ? a * w + c : c * w + a)] >> 24) {
                    lo = std::min(lo, c);
                    hi = std::max(hi, c);
                }
        }
        return hi - lo;
    };
    const int top = spread(true, false), bottom = spread(true, true);
    const int left = spread(false, false), right = spread(false, true);
    const int vertical = std::abs(top - bottom), horizontal = std::abs(left - right);
    if (vertical == horizontal) return -1;
    if (vertical > horizontal) return top > bottom ? 0 : 2;
    return left > right ? 3 : 1;
}

} // namespace

// The toolkit's arrow buttons and sort marks show arrows that point where they scroll or sort.
TEST(DemoSprites, InterfaceArrowsPointTheirWay) {
    TDemoSprites s;
    struct TCase {
        int Sprite, Direction;
    };
    for (const TCase& c :
         {TCase{591, 0}, TCase{590, 2}, TCase{2, 3}, TCase{3, 1}, TCase{59, 0}, TCase{60, 2}})
        EXPECT_EQ(ArrowDirection(s.GUI, c.Sprite), c.Direction) << "sprite " << c.Sprite;
}

namespace {

int Brightness(uint32_t C) {
    return int(C & 0xFF) + int(C >> 8 & 0xFF) + int(C >> 16 & 0xFF);
}

} // namespace

// The screens' panel backgrounds, frames and menu pictures fill the places they are drawn into:
// opaque, textured, and (but for the tiled button faces, which the buttons bevel themselves) lit
// along the top and left edge and shaded along the bottom and right one.
TEST(DemoSprites, PanelsFillTheirPlaces) {
    TDemoSprites s;
    TVynSpritePack menu{rx_GUIMain};
    ASSERT_TRUE(menu.ReadRXX(s.Dir.File("data/sprites/GUIMain.rxx"), 1));
    struct TCase {
        TRXType Set;
        int Sprite, Width, Height;
        bool Bevelled;
    };
    // The gameplay column (behind the pages, its top round the minimap, its middle), the message,
    // chat and allies panels, the game-style button face; the menu's briefing and statistics
    // panel, emblem, two pictures, results page, button face, pop-up back and backdrop quarters.
    const TCase cases[] = {
        {rx_GUI, 404, 224, 400, true},     {rx_GUI, 407, 224, 200, true},
        {rx_GUI, 554, 224, 168, true},     {rx_GUI, 409, 800, 190, true},
        {rx_GUI, 402, 128, 128, false},    {rx_GUIMain, 3, 360, 430, true},
        {rx_GUIMain, 4, 423, 164, true},   {rx_GUIMain, 5, 283, 378, true},
        {rx_GUIMain, 6, 269, 384, true},   {rx_GUIMain, 7, 1024, 768, true},
        {rx_GUIMain, 9, 128, 128, false},  {rx_GUIMain, 15, 340, 310, true},
        {rx_GUIMain, 17, 960, 600, false}, {rx_GUIMain, 18, 960, 600, false},
        {rx_GUIMain, 19, 960, 600, false}, {rx_GUIMain, 20, 960, 600, false},
    };
    for (const TCase& c : cases) {
        const TVynSpritePack& pack = c.Set == rx_GUI ? s.GUI : menu;
        const std::string what =
            std::string(c.Set == rx_GUI ? "GUI " : "GUIMain ") + std::to_string(c.Sprite);
        ASSERT_LT(c.Sprite, pack.RXData().Count) << what;
        const TSpriteSize sz = pack.RXData().Size[size_t(c.Sprite)];
        ASSERT_EQ(sz.X, c.Width) << what;
        ASSERT_EQ(sz.Y, c.Height) << what;
        const std::vector<uint32_t> px = Pixels(pack, c.Sprite);
        EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint32_t p) { return p >> 24 == 255; })) << what;
        EXPECT_GE(std::set<uint32_t>(px.begin(), px.end()).size(), 16u) << what;
        if (!c.Bevelled) continue;
        auto at = [&](int X, int Y) { return Brightness(px[size_t(Y) * c.Width + X]); };
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int x = 3; x < c.Width - 3; x++) {
            top += at(x, 2);
            bottom += at(x, c.Height - 3);
        }
        for (int y = 3; y < c.Height - 3; y++) {
            left += at(2, y);
            right += at(c.Width - 3, y);
        }
        EXPECT_GT(top, bottom + 60 * (c.Width - 6)) << what;
        EXPECT_GT(left, right + 60 * (c.Height - 6)) << what;
    }
    // Icons stay icons: the empty ware slot and a house tablet keep their small boxes.
    EXPECT_EQ(s.GUI.RXData().Size[41].X, 20);
    EXPECT_EQ(s.GUI.RXData().Size[size_t(HouseStaticTable[hk_Store].IconSprite)].X, 36);
    // The menu's small signs (statistics mark, campaign flags and route dot, lobby swatches, ready
    // marks, computer flag) are signs, not pictures squeezed into them.
    for (int i : {8, 10, 11, 16, 30, 31, 32, 33, 62}) {
        ASSERT_LT(i, menu.RXData().Count) << i;
        const TSpriteSize sz = menu.RXData().Size[size_t(i)];
        EXPECT_TRUE(sz.X >= 6 && sz.X <= 23 && sz.Y >= 6 && sz.Y <= 29) << i;
    }
}

// The map's field borders and plans are strips of their own, laid along tile edges and across
// tiles, and the house cursor's placement marks say what they mark.
TEST(DemoSprites, MapMarksHaveTheirOwnPictures) {
    TDemoSprites s;
    const TRXData& d = s.GUI.RXData();
    // Road plan and plan outline, corn, vineyard and wall plans; corn field, vineyard and house
    // site borders, along and across.
    std::set<std::vector<uint32_t>> strips;
    for (int i : {105, 107, 108, 111, 117, 461, 462, 463, 465, 466, 467}) {
        ASSERT_LT(i, d.Count) << i;
        const TSpriteSize sz = d.Size[size_t(i)];
        EXPECT_LE(sz.X, 10) << i; // a line's thickness
        EXPECT_GE(sz.Y, 40) << i; // a tile's length at least
        EXPECT_TRUE(strips.insert(Pixels(s.GUI, i)).second) << i;
    }
    // The sides are long enough for an edge down a slope.
    for (int i : {117, 465, 466, 467}) EXPECT_GE(d.Size[size_t(i)].Y, 100) << i;
    auto has = [&](int I, auto Test) {
        const std::vector<uint32_t> px = Pixels(s.GUI, I);
        return std::any_of(px.begin(), px.end(), [&](uint32_t p) {
            return (p >> 24) == 255 && Test(int(p & 0xFF), int(p >> 8 & 0xFF), int(p >> 16 & 0xFF));
        });
    };
    auto red = [](int R, int G, int B) { return R > 180 && G < 80 && B < 80; };
    auto green = [](int R, int G, int B) { return G > 160 && R < 100 && B < 100; };
    // Blocked, blocked mine tile, fit entrance, blocked entrance.
    std::set<std::vector<uint32_t>> marks;
    for (int i : {479, 480, 481, 482}) {
        EXPECT_EQ(d.Size[size_t(i)].X, 24) << i;
        EXPECT_TRUE(marks.insert(Pixels(s.GUI, i)).second) << i;
        EXPECT_EQ(has(i, red), i != 481) << i;
        EXPECT_EQ(has(i, green), i == 481) << i;
    }
}
