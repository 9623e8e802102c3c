#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DataGen_Demo.h"
#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_Images.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceSprites.h"

namespace {

// A GUI sprite that a screen, the toolkit or the map drawing shows for an action or a sign, and
// what it means there. Numbers that several places use with one meaning appear once.
struct TIconUse {
    int Sprite;
    const char* Meaning;
    bool Figure = false; // a unit's or animal's picture: told apart by its pixels alone
};

// clang-format off
const TIconUse IconUses[] = {
    // The army's orders and the formation picture.
    {27, "walk"}, {26, "halt"}, {25, "attack"}, {23, "turn left"}, {28, "storm"}, {24, "turn right"},
    {33, "fewer per row"}, {32, "more per row"}, {31, "split the group"}, {30, "join a group"},
    {29, "send for food"}, {43, "formation man"}, {50, "formation leader"},
    // School and barracks.
    {35, "previous"}, {42, "train or equip"}, {36, "next"},
    // The house page, the store and the woodcutter.
    {37, "deliveries on"}, {38, "deliveries off"}, {39, "repairs on"}, {40, "repairs off"},
    {49, "not accepted"}, {51, "cut only"}, {310, "cut and plant (the woodcutter's icon)"},
    {41, "empty slot"},
    // The build page.
    {335, "plan a road"}, {337, "plan a corn field"}, {336, "plan a vineyard"}, {340, "erase"},
    {327, "no ware chosen (the market's icon)"}, {353, "timber"}, {352, "stone"}, {359, "wine"}, {360, "corn"},
    // The column: tabs, back, the clock, messages, chat and allies.
    {439, "build"}, {440, "ware distribution"}, {441, "statistics"}, {442, "menu"}, {443, "back"},
    {491, "text message"}, {492, "house message"}, {493, "unit message"}, {495, "warning"},
    {494, "chat"}, {496, "allies"}, {52, "close"},
    {556, "clock 0"}, {557, "clock 1"}, {558, "clock 2"}, {559, "clock 3"}, {560, "clock 4"},
    {561, "clock 5"}, {562, "clock 6"}, {563, "clock 7"}, {564, "clock 8"}, {565, "clock 9"},
    {566, "clock 10"}, {567, "clock 11"}, {568, "clock 12"}, {569, "clock 13"}, {570, "clock 14"},
    {571, "clock 15"},
    // The replay bar.
    {582, "restart the replay"}, {583, "pause"}, {584, "one tick"}, {585, "resume"}, {586, "leave the replay"},
    // The results pages.
    {53, "army"}, {588, "citizens"}, {587, "houses"}, {589, "citizens and houses"},
    // The map: beacons, the attacked mark, the placement marks.
    {54, "beacon"}, {250, "beacon"}, {479, "blocked"}, {480, "blocked mine"}, {482, "blocked entrance"},
    // The toolkit: scroll arrows, sort marks, the scroll bar's thumb.
    {2, "left"}, {3, "right"}, {591, "up"}, {59, "up"}, {590, "down"}, {60, "down"}, {132, "thumb"},
    // The map editor: tabs and sub-tabs.
    {381, "terrain"}, {368, "village (the iron shield)"}, {389, "menu"},
    {383, "brushes"}, {388, "heights"}, {382, "tiles and colours"}, {385, "objects"},
    {454, "buildings"},
    // Units: the editor's buttons, the school's and the barracks' portraits.
    {141, "serf", true}, {521, "serf", true}, {522, "woodcutter", true}, {523, "miner", true},
    {61, "militia", true}, {62, "axeman", true}, {63, "swordman", true}, {64, "bowman", true},
    {65, "crossbowman", true}, {66, "lanceman", true}, {67, "pikeman", true}, {68, "cavalry", true},
    {69, "heavy cavalry", true}, {70, "barbarian", true}, {79, "rebel", true}, {80, "rogue", true},
    {81, "warrior", true}, {82, "vagabond", true}, {535, "militia", true}, {536, "axeman", true},
    {537, "swordman", true},
    {71, "wolf", true}, {72, "fish", true}, {73, "watersnake", true}, {74, "seastar", true},
    {75, "crab", true}, {76, "waterflower", true}, {77, "waterleaf", true}, {78, "duck", true},
};
// clang-format on

struct TPic {
    int W = 0, H = 0;
    std::vector<uint32_t> Px;
};

TPic Pic(const TVynSpritePack& P, int I) {
    const TRXData& d = P.RXData();
    if (I < 1 || I >= d.Count || !d.Flags[size_t(I)]) return {};
    return {d.Size[size_t(I)].X, d.Size[size_t(I)].Y, d.RGBA[size_t(I)]};
}

// The drawn shape: the pixels that differ from the picture's commonest colour (its ground, be
// it clear or a button face). A symbol repeated on differently tinted faces keeps its shape.
std::vector<bool> Shape(const TPic& P) {
    std::map<uint32_t, int> count;
    for (uint32_t p : P.Px) count[p >> 24 ? p : 0]++;
    const uint32_t ground = std::max_element(count.begin(), count.end(), [](auto& A, auto& B) {
                                return A.second < B.second;
                            })->first;
    std::vector<bool> out;
    for (uint32_t p : P.Px) out.push_back((p >> 24 ? p : 0) != ground);
    return out;
}

int Opaque(const TPic& P) {
    return int(std::count_if(P.Px.begin(), P.Px.end(), [](uint32_t p) { return p >> 24 != 0; }));
}

struct TDemoGui {
    TTempDir Dir;
    TVynSpritePack GUI{rx_GUI};
    TDemoGui() {
        WriteDemoPack(Dir.Path());
        WriteDemoSprites(Dir.Path());
        EXPECT_TRUE(GUI.ReadRXX(Dir.File("data/sprites/GUI.rxx"), 1));
    }
};

// A sheet of the table's pictures at twice their size on a button-brown ground, for a look: the
// test writes it where QOR_ICONS_PNG names.
void SaveContactSheet(const TVynSpritePack& P, const std::string& File) {
    const int cell = 100, cols = 12, n = int(std::size(IconUses));
    TVynBitmap b;
    b.Width = cols * cell;
    b.Height = (n + cols - 1) / cols * cell;
    b.Pixels.assign(size_t(b.Width) * b.Height, 0xFF3C5A78u);
    for (int k = 0; k < n; k++) {
        const TPic p = Pic(P, IconUses[k].Sprite);
        const int ox = k % cols * cell + 2, oy = k / cols * cell + 2;
        for (int y = 0; y < cell - 4; y++)
            for (int x = 0; x < cell - 4; x++) b.Pixels[size_t(oy + y) * b.Width + ox + x] = 0xFF3A5C8Cu;
        for (int y = 0; y < std::min(p.H * 2, cell - 4); y++)
            for (int x = 0; x < std::min(p.W * 2, cell - 4); x++) {
                const uint32_t c = p.Px[size_t(y / 2) * p.W + x / 2];
                if (c >> 24) b.Pixels[size_t(oy + y) * b.Width + ox + x] = c | 0xFF000000u;
            }
    }
    SavePNG(File, b);
}

} // namespace

// Every control picture of the table is a picture, and no two controls that mean different
// things look alike: the player tells them apart without reading their hints.
TEST(DemoIcons, EachControlShowsAPictureOfItsOwn) {
    TDemoGui g;
    std::map<std::string, int> firstOf;
    for (const TIconUse& u : IconUses) {
        const TPic p = Pic(g.GUI, u.Sprite);
        ASSERT_FALSE(p.Px.empty()) << u.Sprite << " " << u.Meaning;
        EXPECT_TRUE(p.W >= 9 && p.H >= 9) << u.Sprite << " " << u.Meaning << " is " << p.W << " x " << p.H;
        EXPECT_GE(Opaque(p), 30) << u.Sprite << " " << u.Meaning;
        firstOf.emplace(u.Meaning, u.Sprite);
    }
    for (size_t i = 0; i < std::size(IconUses); i++)
        for (size_t j = i + 1; j < std::size(IconUses); j++) {
            const TIconUse &a = IconUses[i], &b = IconUses[j];
            if (std::string(a.Meaning) == b.Meaning) continue;
            const TPic pa = Pic(g.GUI, a.Sprite), pb = Pic(g.GUI, b.Sprite);
            if (pa.W != pb.W || pa.H != pb.H) continue;
            const bool same = a.Figure && b.Figure ? pa.Px == pb.Px : Shape(pa) == Shape(pb);
            EXPECT_FALSE(same) << a.Sprite << " (" << a.Meaning << ") looks like " << b.Sprite << " ("
                               << b.Meaning << ")";
        }
    // The clock's hand goes round: its first and middle pictures mirror each other top to bottom.
    const TPic c0 = Pic(g.GUI, 556), c8 = Pic(g.GUI, 564);
    ASSERT_EQ(c0.W, c8.W);
    auto ink = [](const TPic& P, bool Top) {
        int n = 0;
        for (int y = Top ? 4 : P.H / 2 + 4; y < (Top ? P.H / 2 - 4 : P.H - 4); y++)
            for (int x = P.W / 2 - 1; x <= P.W / 2 + 1; x++) {
                const uint32_t p = P.Px[size_t(y) * P.W + x];
                n += (p & 0xFF) < 120 || ((p & 0xFF) > 180 && (p >> 8 & 0xFF) < 90); // hand: dark or red
            }
        return n;
    };
    EXPECT_GT(ink(c0, true), ink(c0, false) + 10);
    EXPECT_GT(ink(c8, false), ink(c8, true) + 10);

    // Numbers that a control shares with a house or a ware icon keep the icon's picture.
    for (int h = hk_ArmorSmithy; h < HOUSE_KIND_COUNT; h++) {
        const TPic p = Pic(g.GUI, HouseStaticTable[h].IconSprite);
        EXPECT_TRUE(p.W == 36 && p.H == 32) << "house icon " << HouseStaticTable[h].IconSprite;
    }
    for (int w = wk_Trunk; w <= wk_Fish; w++) {
        const TPic p = Pic(g.GUI, 350 + w);
        EXPECT_TRUE(p.W == 20 && p.H == 20) << "ware icon " << 350 + w;
    }

    if (const char* out = std::getenv("QOR_ICONS_PNG"); out && *out) SaveContactSheet(g.GUI, out);
}
