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
