// Procedural sprites of the demo pack: simple but recognisable pictures for every sprite number
// the demo tables use. Only integer drawing, so every machine writes the same bytes.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "DataGen_Canvas.h"
#include "DataGen_Demo.h"
#include "DataGen_DemoIcons.h"
#include "DataGen_Sprites.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"

namespace {

using namespace datagen;

// A small repeatable noise value 0..255 for texture speckles.
int Noise(int A, int B2, int C) {
    uint32_t h = uint32_t(A) * 73856093u ^ uint32_t(B2) * 19349663u ^ uint32_t(C) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return int(h & 0xFF);
}

// Team colour is drawn as grey of the mask strength, as the game's pictures store it.
constexpr uint8_t TEAM = 255;
const uint32_t TeamGrey = RGBA(230, 230, 230);


// The sprites of a set by number; numbers without a picture become small grey squares.
using TSpriteMap = std::map<int, TGenSprite>;

std::vector<TGenSprite> ToList(const TSpriteMap& M, int MinCount) {
    int count = MinCount;
    if (!M.empty()) count = std::max(count, M.rbegin()->first);
    std::vector<TGenSprite> out;
    for (int i = 1; i <= count; i++) {
        auto it = M.find(i);
        out.push_back(it != M.end() ? it->second : SolidSprite(4, 4, RGBA(128, 128, 128)));
    }
    return out;
}

void AddAnim(std::vector<int>& Out, const TVynAnimation& A) {
    for (int s = 0; s < std::clamp<int>(A.Count, 0, 30); s++)
        if (A.Step[s] >= 0) Out.push_back(A.Step[s] + 1);
}

// ---- Ware icons, drawn into a 16 x 16 box. Numbers past the wares are signs of their own.
enum : int {
    icon_Mug = 29,
    icon_Chest,
    icon_Scales,
    icon_Book,
    icon_Crate
};

void WareIcon(TCanvas& C, int X, int Y, int Ware) {
    const uint32_t dark = RGBA(40, 30, 20), wood = RGBA(150, 100, 50), iron = RGBA(160, 170, 185),
                   gold = RGBA(240, 200, 40), rock = RGBA(130, 130, 135);
    auto lumps = [&](uint32_t Base, uint32_t Speck) {
        C.Ellipse(X + 5, Y + 10, 4, 3, Base);
        C.Ellipse(X + 11, Y + 11, 4, 3, Shade(Base, -15));
        C.Ellipse(X + 8, Y + 6, 4, 3, Shade(Base, 15));
        for (int k = 0; k < 5; k++) C.Rect(X + 3 + k * 2 + k % 2, Y + 6 + (k * 3) % 6, 2, 1, Speck);
    };
    switch (Ware) {
    case wk_Trunk:
        C.Rect(X + 1, Y + 6, 12, 6, wood);
        C.Rect(X + 1, Y + 6, 12, 1, Shade(wood, 30));
        C.Ellipse(X + 13, Y + 9, 2, 3, RGBA(220, 180, 120));
        C.Put(X + 13, Y + 9, wood);
        break;
    case wk_Stone:
        C.Rect(X + 1, Y + 9, 7, 5, rock);
        C.Rect(X + 8, Y + 9, 7, 5, Shade(rock, -15));
        C.Rect(X + 4, Y + 4, 7, 5, Shade(rock, 20));
        break;
    case wk_Timber:
        for (int k = 0; k < 3; k++) {
            C.Rect(X + 1, Y + 4 + k * 4, 14, 3, RGBA(210, 160, 90));
            C.Rect(X + 1, Y + 6 + k * 4, 14, 1, Shade(wood, -20));
        }
        break;
    case wk_IronOre:
        lumps(rock, RGBA(170, 80, 40));
        break;
    case wk_GoldOre:
        lumps(rock, gold);
        break;
    case wk_Coal:
        lumps(RGBA(45, 45, 50), RGBA(90, 90, 100));
        break;
    case wk_Steel:
        C.Rect(X + 2, Y + 9, 12, 4, iron);
        C.Rect(X + 3, Y + 5, 10, 4, Shade(iron, 25));
        break;
    case wk_Gold:
        C.Rect(X + 2, Y + 9, 12, 4, gold);
        C.Rect(X + 4, Y + 5, 8, 4, Shade(gold, 15));
        C.Rect(X + 2, Y + 12, 12, 1, Shade(gold, -60));
        break;
    case wk_Wine:
        C.Rect(X + 6, Y + 1, 4, 4, RGBA(60, 20, 60));
        C.Ellipse(X + 8, Y + 10, 4, 5, RGBA(110, 30, 90));
        C.Rect(X + 6, Y + 8, 2, 3, RGBA(200, 120, 200));
        break;
    case wk_Corn:
        for (int k = 0; k < 5; k++) C.Line(X + 8, Y + 14, X + 2 + k * 3, Y + 2, RGBA(220, 190, 60));
        C.Rect(X + 5, Y + 9, 6, 2, RGBA(150, 100, 30));
        break;
    case wk_Bread:
        C.Ellipse(X + 8, Y + 9, 7, 4, RGBA(190, 120, 50));
        for (int k = 0; k < 3; k++) C.Line(X + 4 + k * 3, Y + 7, X + 6 + k * 3, Y + 10, RGBA(230, 180, 110));
        break;
    case wk_Flour:
        C.Ellipse(X + 8, Y + 9, 5, 6, RGBA(235, 235, 225));
        C.Rect(X + 6, Y + 2, 4, 2, RGBA(180, 160, 120));
        break;
    case wk_Leather:
        C.Ellipse(X + 8, Y + 9, 7, 4, RGBA(170, 110, 60));
        C.Ellipse(X + 13, Y + 9, 2, 4, RGBA(120, 70, 35));
        break;
    case wk_Sausages:
        for (int k = 0; k < 4; k++) C.Ellipse(X + 3 + k * 3, Y + 6 + (k % 2) * 4, 2, 2, RGBA(180, 50, 40));
        break;
    case wk_Pig:
        C.Ellipse(X + 8, Y + 8, 6, 4, RGBA(240, 160, 170));
        C.Disc(X + 14, Y + 7, 2, RGBA(250, 170, 180));
        C.Rect(X + 4, Y + 12, 2, 3, RGBA(200, 120, 130));
        C.Rect(X + 10, Y + 12, 2, 3, RGBA(200, 120, 130));
        C.Put(X + 15, Y + 7, dark);
        break;
    case wk_Skin:
        C.Ellipse(X + 8, Y + 8, 6, 5, RGBA(200, 160, 110));
        C.Rect(X + 1, Y + 3, 3, 3, RGBA(200, 160, 110));
        C.Rect(X + 12, Y + 11, 3, 3, RGBA(200, 160, 110));
        C.Disc(X + 7, Y + 7, 1, RGBA(120, 80, 50));
        C.Disc(X + 10, Y + 10, 1, RGBA(120, 80, 50));
        break;
    case wk_WoodenShield:
        C.Disc(X + 8, Y + 8, 7, wood);
        C.Disc(X + 8, Y + 8, 2, iron);
        C.Line(X + 8, Y + 1, X + 8, Y + 15, Shade(wood, -30));
        break;
    case wk_IronShield:
        C.Rect(X + 3, Y + 1, 11, 8, iron);
        C.Ellipse(X + 8, Y + 9, 5, 6, iron);
        C.Line(X + 8, Y + 2, X + 8, Y + 14, Shade(iron, -40));
        break;
    case wk_LeatherArmor:
    case wk_IronArmor: {
        const uint32_t c = Ware == wk_IronArmor ? iron : RGBA(150, 95, 50);
        C.Rect(X + 1, Y + 2, 14, 4, c);
        C.Rect(X + 4, Y + 2, 8, 13, c);
        C.Rect(X + 6, Y + 2, 4, 2, 0);
        C.Rect(X + 4, Y + 9, 8, 1, Shade(c, -40));
        break;
    }
    case wk_Axe:
        C.Line(X + 3, Y + 14, X + 11, Y + 2, wood, 2);
        C.Ellipse(X + 11, Y + 4, 3, 3, iron);
        break;
    case wk_Sword:
        C.Line(X + 8, Y + 1, X + 8, Y + 11, iron, 2);
        C.Rect(X + 4, Y + 11, 9, 2, gold);
        C.Rect(X + 7, Y + 13, 3, 3, wood);
        break;
    case wk_Lance:
        C.Line(X + 1, Y + 15, X + 13, Y + 3, wood);
        C.Line(X + 13, Y + 3, X + 15, Y + 1, iron, 2);
        break;
    case wk_Pike:
        C.Line(X + 1, Y + 15, X + 12, Y + 4, wood, 2);
        C.Ellipse(X + 13, Y + 3, 2, 2, iron);
        C.Line(X + 10, Y + 2, X + 14, Y + 6, iron);
        break;
    case wk_Bow:
        for (int y = 1; y < 15; y++) C.Put(X + 10 - (7 - std::abs(y - 8)) * 6 / 7, Y + y, wood);
        C.Line(X + 10, Y + 1, X + 10, Y + 15, RGBA(230, 230, 230));
        break;
    case wk_Crossbow:
        C.Rect(X + 7, Y + 3, 2, 12, wood);
        for (int x = 1; x < 15; x++) C.Put(X + x, Y + 5 - (7 - std::abs(x - 8)) / 3, iron);
        C.Line(X + 1, Y + 5, X + 15, Y + 5, RGBA(230, 230, 230));
        break;
    case wk_Horse:
        C.Ellipse(X + 7, Y + 9, 5, 3, RGBA(140, 90, 50));
        C.Line(X + 11, Y + 8, X + 14, Y + 3, RGBA(140, 90, 50), 2);
        C.Rect(X + 3, Y + 11, 1, 4, RGBA(100, 60, 30));
        C.Rect(X + 10, Y + 11, 1, 4, RGBA(100, 60, 30));
        C.Line(X + 11, Y + 4, X + 10, Y + 8, dark);
        break;
    case wk_Fish:
        C.Ellipse(X + 7, Y + 8, 6, 3, RGBA(90, 150, 200));
        for (int k = 0; k < 4; k++) C.Line(X + 13, Y + 8, X + 15, Y + 5 + k * 2, RGBA(60, 110, 170));
        C.Put(X + 3, Y + 7, dark);
        break;
    case icon_Mug:
        C.Rect(X + 3, Y + 4, 8, 11, RGBA(200, 160, 80));
        C.Rect(X + 3, Y + 2, 8, 3, RGBA(250, 250, 240));
        C.Frame(X + 11, Y + 6, 4, 6, RGBA(200, 160, 80));
        break;
    case icon_Chest:
        C.Rect(X + 1, Y + 6, 14, 9, wood);
        C.Rect(X + 1, Y + 3, 14, 4, Shade(wood, 20));
        C.Rect(X + 7, Y + 6, 2, 3, gold);
        break;
    case icon_Scales:
        C.Line(X + 8, Y + 2, X + 8, Y + 14, dark);
        C.Line(X + 2, Y + 4, X + 14, Y + 4, dark);
        C.Ellipse(X + 3, Y + 9, 3, 1, gold);
        C.Ellipse(X + 13, Y + 9, 3, 1, gold);
        C.Rect(X + 5, Y + 14, 7, 2, dark);
        break;
    case icon_Book:
        C.Rect(X + 2, Y + 3, 12, 11, RGBA(120, 40, 40));
        C.Rect(X + 4, Y + 4, 9, 9, RGBA(240, 230, 200));
        C.Rect(X + 8, Y + 4, 1, 9, RGBA(120, 40, 40));
        break;
    case icon_Crate:
        C.Rect(X + 2, Y + 2, 12, 12, wood);
        C.Frame(X + 2, Y + 2, 12, 12, Shade(wood, -40));
        C.Line(X + 2, Y + 2, X + 13, Y + 13, Shade(wood, -40));
        break;
    default:
        C.Disc(X + 8, Y + 8, 5, RGBA(128, 128, 128));
        break;
    }
}

// ---- Houses: a building of its own for each kind.
// House activities (bits of the house's current action) whose pictures the house's own picture
// has to meet: the chimney smoke and the three flags.
enum : int {
    act_Smoke = 5,
    act_FlagStaff = 6,
    act_Idle = 7,
    act_Flag1 = 8,
    act_Flag2 = 9,
    act_Flag3 = 10,
    act_Fire1 = 11
};
enum THouseShape : uint8_t {
    hs_House,
    hs_Hall,
    hs_Tower,
    hs_Mine,
    hs_Hut,
    hs_Barn,
    hs_Stall
};
enum THouseExtra : uint8_t {
    hx_None,
    hx_Sails,
    hx_Battlements,
    hx_Pen,
    hx_Pier,
    hx_Logs,
    hx_Blocks,
    hx_Bell,
    hx_Hides,
    hx_Vines,
    hx_Crates
};
struct THouseLook {
    THouseShape Shape;
    uint32_t Wall, Roof;
    bool Chimney;
    THouseExtra Extra;
    int Sign; // ware or icon_ number on the sign board, 0 none
};

THouseLook HouseLook(int Kind) {
    const uint32_t plaster = RGBA(225, 210, 170), stone = RGBA(150, 150, 155), wood = RGBA(150, 105, 60),
                   red = RGBA(170, 60, 40), slate = RGBA(80, 85, 100), thatch = RGBA(190, 160, 80);
    switch (Kind) {
    case hk_ArmorSmithy:
        return {hs_House, stone, slate, true, hx_None, wk_IronArmor};
    case hk_ArmorWorkshop:
        return {hs_House, wood, thatch, false, hx_None, wk_WoodenShield};
    case hk_Bakery:
        return {hs_House, plaster, red, true, hx_None, wk_Bread};
    case hk_Barracks:
        return {hs_Hall, stone, slate, false, hx_Battlements, wk_Sword};
    case hk_Butchery:
        return {hs_House, RGBA(235, 235, 230), red, true, hx_None, wk_Sausages};
    case hk_CoalMine:
        return {hs_Mine, RGBA(90, 80, 70), wood, false, hx_None, wk_Coal};
    case hk_Farm:
        return {hs_Barn, RGBA(160, 50, 40), RGBA(110, 70, 40), false, hx_None, wk_Corn};
    case hk_FisherHut:
        return {hs_Hut, wood, thatch, false, hx_Pier, wk_Fish};
    case hk_GoldMine:
        return {hs_Mine, RGBA(140, 120, 80), wood, false, hx_None, wk_GoldOre};
    case hk_Inn:
        return {hs_House, RGBA(230, 200, 120), red, true, hx_None, icon_Mug};
    case hk_IronMine:
        return {hs_Mine, RGBA(120, 90, 80), wood, false, hx_None, wk_IronOre};
    case hk_IronSmelter:
        return {hs_House, RGBA(110, 110, 115), slate, true, hx_None, wk_Steel};
    case hk_Market:
        return {hs_Stall, wood, RGBA(200, 50, 50), false, hx_Crates, icon_Scales};
    case hk_GoldSmelter:
        return {hs_House, RGBA(130, 125, 110), slate, true, hx_None, wk_Gold};
    case hk_Mill:
        return {hs_Tower, plaster, RGBA(120, 70, 40), false, hx_Sails, wk_Flour};
    case hk_Quarry:
        return {hs_Hut, stone, wood, false, hx_Blocks, wk_Stone};
    case hk_Sawmill:
        return {hs_Hall, wood, RGBA(120, 80, 40), false, hx_Logs, wk_Timber};
    case hk_School:
        return {hs_House, plaster, RGBA(60, 80, 150), false, hx_Bell, icon_Book};
    case hk_IdleWorkshop:
        return {hs_Hall, wood, slate, false, hx_Logs, wk_Steel};
    case hk_HorseStable:
        return {hs_Barn, wood, thatch, false, hx_Pen, wk_Horse};
    case hk_Store:
        return {hs_Hall, plaster, red, false, hx_Crates, icon_Crate};
    case hk_SwineStable:
        return {hs_Barn, RGBA(200, 170, 130), thatch, false, hx_Pen, wk_Pig};
    case hk_Tannery:
        return {hs_House, wood, thatch, false, hx_Hides, wk_Leather};
    case hk_GoldDepot:
        return {hs_House, stone, RGBA(200, 160, 40), false, hx_None, icon_Chest};
    case hk_Tower:
        return {hs_Tower, stone, slate, false, hx_Battlements, 0};
    case hk_WeaponSmithy:
        return {hs_House, stone, RGBA(70, 70, 80), true, hx_None, wk_Crossbow};
    case hk_WeaponWorkshop:
        return {hs_House, wood, RGBA(120, 80, 40), false, hx_None, wk_Bow};
    case hk_Vineyard:
        return {hs_Hut, plaster, red, false, hx_Vines, wk_Wine};
    case hk_Woodcutters:
        return {hs_Hut, RGBA(120, 80, 45), RGBA(90, 120, 60), false, hx_Logs, wk_Axe};
    default:
        return {hs_House, RGBA(128, 128, 128), RGBA(100, 100, 100), false, hx_None, 0};
    }
}

// The box of a shape's walls on a 72 x 64 canvas: X, Y, W, H.
struct TBox {
    int X, Y, W, H;
};
TBox WallBox(THouseShape S) {
    switch (S) {
    case hs_Hall:
        return {6, 32, 60, 28};
    case hs_Tower:
        return {24, 14, 24, 46};
    case hs_Mine:
        return {16, 34, 40, 26};
    case hs_Hut:
        return {18, 36, 34, 24};
    case hs_Barn:
        return {12, 30, 48, 30};
    case hs_Stall:
        return {10, 38, 52, 22};
    default:
        return {14, 32, 44, 28};
    }
}

// A house picture is 72 x 64 pixels with its door in the middle of the bottom row; the pivot puts
// the door on the entrance tile and the picture's foot on the bottom edge of that tile. Offsets of
// the house table count from the entrance tile's top left corner, so picture pixel (x, y) lies at
// offset (x + HOUSE_PIVOT_X, y + HOUSE_PIVOT_Y).
constexpr int HOUSE_W = 72, HOUSE_H = 64, HOUSE_PIVOT_X = 20 - HOUSE_W / 2, HOUSE_PIVOT_Y = 40 - HOUSE_H;

// The build order of a stage picture, kept in its mask: rows appear from the foot up, each pixel
// a little earlier or later than its row so that the walls rise brick by brick. Every pixel that
// is opaque in the picture or in Under (the stage before, which the picture covers as it grows)
// gets an order above 0, so the complete stage shows all of it and hides all of Under.
void SetBuildOrder(TGenSprite& S, const TGenSprite* Under, int Seed) {
    auto opaque = [&](size_t I) { return (S.RGBA[I] >> 24) != 0 || (Under && (Under->RGBA[I] >> 24) != 0); };
    int top = S.Height, bottom = -1;
    for (int y = 0; y < S.Height; y++)
        for (int x = 0; x < S.Width; x++)
            if (opaque(size_t(y) * S.Width + x)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    S.Mask.assign(size_t(S.Width) * S.Height, 0);
    S.HasMask = bottom >= 0;
    if (!S.HasMask) {
        S.Mask.clear();
        return;
    }
    const int span = std::max(1, bottom - top);
    for (int y = top; y <= bottom; y++)
        for (int x = 0; x < S.Width; x++) {
            const size_t i = size_t(y) * S.Width + x;
            if (!opaque(i)) continue;
            const int order = 12 + 236 * (bottom - y) / span + Noise(x / 4, y / 3, Seed) % 15 - 7;
            S.Mask[i] = uint8_t(std::clamp(255 - order, 1, 255));
        }
}

// The picture pixel a house table offset names.
int HousePixelX(int32_t OffX) {
    return int(OffX) - HOUSE_PIVOT_X;
}
int HousePixelY(int32_t OffY) {
    return int(OffY) - HOUSE_PIVOT_Y;
}

TGenSprite HouseStage(int Kind, bool Stone, const THouseDatRecord* Rec);

// A stage picture with its build order; the stone stage covers the wood stage as it grows.
// Rec, when given, places the chimney under the smoke and the masts under the flags.
TGenSprite House(int Kind, bool Stone, const THouseDatRecord* Rec = nullptr) {
    TGenSprite s = HouseStage(Kind, Stone, Rec);
    if (Stone) {
        const TGenSprite wood = HouseStage(Kind, false, Rec);
        SetBuildOrder(s, &wood, Kind * 2 + 1);
    } else {
        SetBuildOrder(s, nullptr, Kind * 2);
    }
    return s;
}

TGenSprite HouseStage(int Kind, bool Stone, const THouseDatRecord* Rec) {
    TCanvas c(HOUSE_W, HOUSE_H, HOUSE_PIVOT_X, HOUSE_PIVOT_Y);
    const THouseLook l = HouseLook(Kind);
    const TBox w = WallBox(l.Shape);
    const uint32_t beam = RGBA(110, 75, 40), doorC = RGBA(70, 45, 25);
    const int doorX = w.X + w.W / 2 - 4;

    if (!Stone) {
        // The wood stage: posts, beams and braces in the finished house's outline.
        for (int x = w.X; x <= w.X + w.W - 3; x += 8) c.Rect(x, w.Y, 3, w.H, beam);
        c.Rect(w.X + w.W - 3, w.Y, 3, w.H, beam);
        c.Rect(w.X, w.Y, w.W, 3, beam);
        c.Rect(w.X, w.Y + w.H - 3, w.W, 3, Shade(beam, -20));
        c.Line(w.X, w.Y + w.H - 1, w.X + w.W / 2, w.Y, Shade(beam, 20), 2);
        c.Line(w.X + w.W / 2, w.Y, w.X + w.W - 1, w.Y + w.H - 1, Shade(beam, 20), 2);
        if (l.Shape != hs_Tower && l.Shape != hs_Mine) {
            const int top = w.Y - 18;
            c.Line(w.X, w.Y, w.X + w.W / 2, top, beam, 2);
            c.Line(w.X + w.W / 2, top, w.X + w.W - 1, w.Y, beam, 2);
        }
        return c.Done();
    }

    switch (l.Shape) {
    case hs_Mine:
        // A hill with a timbered tunnel mouth.
        c.Ellipse(36, 60, 34, 30, Shade(l.Wall, 10));
        c.Ellipse(30, 52, 16, 10, Shade(l.Wall, 30));
        c.Ellipse(36, 50, 10, 12, RGBA(25, 20, 15));
        c.Rect(26, 40, 3, 20, l.Roof);
        c.Rect(43, 40, 3, 20, l.Roof);
        c.Rect(24, 38, 24, 4, l.Roof);
        c.Rect(22, 56, 28, 4, RGBA(90, 70, 50));
        break;
    case hs_Tower:
        c.Rect(w.X, w.Y, w.W, w.H, l.Wall);
        for (int y = w.Y + 3; y < w.Y + w.H; y += 6) c.Rect(w.X, y, w.W, 1, Shade(l.Wall, -25));
        c.Rect(w.X + 9, w.Y + 12, 6, 8, RGBA(40, 40, 50)); // a window slit
        if (l.Extra == hx_Battlements) {
            c.Rect(w.X - 3, w.Y - 4, w.W + 6, 6, Shade(l.Wall, 10));
            for (int x = w.X - 3; x < w.X + w.W + 3; x += 6) c.Rect(x, w.Y - 9, 4, 5, Shade(l.Wall, 10));
        } else {
            c.Roof(w.X - 4, w.Y - 16, w.W + 8, 16, l.Roof);
        }
        break;
    case hs_Stall:
        c.Rect(w.X + 2, w.Y, 3, w.H, l.Wall);
        c.Rect(w.X + w.W - 5, w.Y, 3, w.H, l.Wall);
        c.Rect(w.X, w.Y + w.H - 10, w.W, 10, Shade(l.Wall, 20)); // the counter
        for (int x = w.X - 2; x < w.X + w.W + 2; x++) {          // a striped awning
            const uint32_t stripe = (x - w.X + 16) / 6 % 2 ? l.Roof : RGBA(240, 235, 220);
            c.Rect(x, w.Y - 12 + std::abs(x - 36) / 8, 1, 10, stripe);
        }
        break;
    default: {
        c.Rect(w.X, w.Y, w.W, w.H, l.Wall);
        c.Rect(w.X, w.Y + w.H - 2, w.W, 2, Shade(l.Wall, -40));
        if (l.Wall == RGBA(150, 105, 60) || l.Wall == RGBA(120, 80, 45)) // planks or logs
            for (int y = w.Y + 3; y < w.Y + w.H; y += 4) c.Rect(w.X, y, w.W, 1, Shade(l.Wall, -30));
        const int roofH = l.Shape == hs_Barn ? 26 : l.Shape == hs_Hall ? 14 : l.Shape == hs_Hut ? 16 : 20;
        c.Roof(w.X - 4, w.Y - roofH, w.W + 8, roofH, l.Roof);
        if (l.Extra == hx_Battlements)
            for (int x = w.X; x < w.X + w.W; x += 8) c.Rect(x, w.Y - 4, 5, 5, Shade(l.Wall, 15));
        if (l.Shape == hs_Barn) c.Rect(w.X + w.W / 2 - 2, w.Y - 14, 4, 6, RGBA(240, 230, 200)); // hay door
        // Windows, lit.
        c.Rect(w.X + 4, w.Y + 6, 6, 6, RGBA(250, 230, 140));
        c.Frame(w.X + 4, w.Y + 6, 6, 6, Shade(l.Wall, -60));
        if (w.W > 40) {
            c.Rect(w.X + w.W - 10, w.Y + 6, 6, 6, RGBA(250, 230, 140));
            c.Frame(w.X + w.W - 10, w.Y + 6, 6, 6, Shade(l.Wall, -60));
        }
        break;
    }
    }
    if (l.Chimney) {
        // Its top where the table lets the smoke rise.
        const bool smoke = Rec && Rec->Animations[act_Smoke].Count > 0;
        const int cx = smoke ? HousePixelX(Rec->Animations[act_Smoke].MoveX) - 3 : w.X + w.W - 12;
        const int cy = smoke ? HousePixelY(Rec->Animations[act_Smoke].MoveY) : w.Y - 23;
        c.Rect(cx, cy + 1, 6, std::max(w.Y + 2 - cy, 4), RGBA(120, 60, 50));
        c.Rect(cx - 1, cy, 8, 2, RGBA(90, 45, 35));
    }
    if (l.Shape != hs_Mine && l.Shape != hs_Stall) {
        c.Rect(doorX, w.Y + w.H - 14, 8, 14, doorC);
        c.Put(doorX + 6, w.Y + w.H - 7, RGBA(220, 200, 80));
    }
    switch (l.Extra) {
    case hx_Sails: // four sails on a hub
        c.Line(36, 22, 16, 2, RGBA(230, 225, 210), 3);
        c.Line(36, 22, 56, 2, RGBA(230, 225, 210), 3);
        c.Line(36, 22, 16, 42, RGBA(230, 225, 210), 3);
        c.Line(36, 22, 56, 42, RGBA(230, 225, 210), 3);
        c.Disc(36, 22, 3, RGBA(90, 60, 30));
        break;
    case hx_Pen: // a fence in front
        for (int x = 1; x < 71; x += 5) c.Rect(x, 52, 2, 10, RGBA(170, 130, 80));
        c.Rect(1, 55, 70, 2, RGBA(150, 110, 60));
        c.Rect(1, 59, 70, 1, RGBA(150, 110, 60));
        break;
    case hx_Pier:
        c.Rect(50, 52, 22, 4, RGBA(120, 90, 60));
        c.Rect(54, 56, 2, 8, RGBA(90, 70, 40));
        c.Rect(66, 56, 2, 8, RGBA(90, 70, 40));
        c.Rect(50, 58, 22, 6, RGBA(60, 110, 190));
        break;
    case hx_Logs:
        for (int k = 0; k < 3; k++) {
            c.Rect(50 + k * 2, 52 - k * 4, 20 - k * 4, 4, RGBA(140, 95, 50));
            c.Ellipse(69 - k * 2, 54 - k * 4, 1, 2, RGBA(220, 180, 120));
        }
        break;
    case hx_Blocks:
        c.Rect(52, 50, 9, 7, RGBA(170, 170, 175));
        c.Rect(61, 52, 9, 7, RGBA(150, 150, 155));
        c.Rect(56, 44, 9, 7, RGBA(190, 190, 195));
        break;
    case hx_Bell:
        c.Rect(32, w.Y - 30, 8, 10, Shade(l.Wall, -10));
        c.Ellipse(36, w.Y - 25, 2, 3, RGBA(220, 180, 60));
        break;
    case hx_Hides:
        c.Rect(54, 40, 2, 20, RGBA(110, 75, 40));
        c.Rect(68, 40, 2, 20, RGBA(110, 75, 40));
        c.Rect(54, 40, 16, 2, RGBA(110, 75, 40));
        c.Ellipse(62, 48, 6, 5, RGBA(200, 160, 110));
        break;
    case hx_Vines:
        for (int x = 2; x < 70; x += 8)
            if (x < 16 || x > 54) {
                c.Rect(x, 46, 2, 14, RGBA(110, 80, 40));
                c.Ellipse(x + 1, 48, 3, 3, RGBA(60, 130, 50));
                c.Disc(x + 2, 52, 1, RGBA(110, 40, 120));
            }
        break;
    case hx_Crates:
        for (int k = 0; k < 3; k++) {
            c.Rect(2 + k * 7, 52, 6, 6, RGBA(160, 110, 60));
            c.Frame(2 + k * 7, 52, 6, 6, RGBA(100, 65, 35));
        }
        break;
    default:
        break;
    }
    // The sign board with the house's ware.
    if (l.Sign) {
        const int sx = l.Shape == hs_Mine ? 4 : std::max(w.X - 12, 0), sy = l.Shape == hs_Mine ? 30 : w.Y + 2;
        c.Rect(sx, sy, 20, 20, RGBA(235, 220, 180));
        c.Frame(sx, sy, 20, 20, RGBA(90, 60, 30));
        WareIcon(c, sx + 2, sy + 2, l.Sign);
    }
    // The owner's colour flies on the flags of the house's activities (the picture's mask is its
    // build order); a mast carries each flag down to the roof.
    if (Rec)
        for (int a : {act_Flag1, act_Flag2, act_Flag3}) {
            if (Rec->Animations[a].Count <= 0) continue;
            const int fx = HousePixelX(Rec->Animations[a].MoveX), fy = HousePixelY(Rec->Animations[a].MoveY);
            if (fx < 0 || fx >= HOUSE_W) continue;
            int y = std::max(fy, 0);
            while (y < HOUSE_H && (c.Get(fx, y) >> 24) == 0) y++;
            if (y < HOUSE_H && y > fy) c.Rect(fx, std::max(fy, 0), 1, y - std::max(fy, 0), RGBA(60, 50, 40));
        }
    return c.Done();
}

// Sprites of a house's activities: smoke, work sparks, flags and fire, by step. Each stands on
// its foot, the bottom middle (a flag on the foot of its pole), so that the house table's offset
// names where on the house it stands.
TGenSprite HouseActivity(int Activity, int Step) {
    if (Activity == act_Smoke) { // chimney smoke rises and fades
        TCanvas c(16, 26, -8, -26);
        for (int k = 0; k < 3; k++)
            c.Disc(7 + (Step + k) % 3, 21 - k * 7 - Step % 4, 2 + k, RGBA(200, 200, 205, 200 - k * 40));
        return c.Done();
    }
    if (Activity >= act_Flag1 && Activity <= act_Flag3) { // a pennant waving on its pole
        TCanvas c(12, 17, -1, -17);
        c.Rect(1, 0, 1, 17, RGBA(60, 50, 40));
        for (int x = 0; x < 9; x++) c.Rect(2 + x, 1 + (x + Step) % 4 / 2, 1, 6 - x / 3, TeamGrey, TEAM);
        return c.Done();
    }
    if (Activity == act_FlagStaff) { // the staff's gilt knob above the first flag's pole
        TCanvas c(3, 20, -1, -20);
        c.Rect(1, 2, 1, 18, RGBA(60, 50, 40));
        c.Disc(1, 1, 1, RGBA(230, 190, 60));
        return c.Done();
    }
    TCanvas c(20, 20, -10, -20);
    if (Activity >= act_Fire1) { // fire
        for (int k = 0; k < 4; k++)
            c.Ellipse(5 + k * 3, 14 - (Step + k) % 3 * 2, 3, 5,
                      k % 2 ? RGBA(250, 200, 40) : RGBA(230, 90, 20));
    } else if (Activity == act_Idle) { // idle: nothing to show
    } else {                           // work: sparks and dust
        for (int k = 0; k < 4; k++)
            c.Rect(Noise(Activity, Step, k) % 16 + 2, Noise(Step, k, Activity) % 14 + 3, 2, 2,
                   k % 2 ? RGBA(250, 220, 120) : RGBA(180, 170, 150));
    }
    return c.Done();
}

// The building wares delivered to a site: a pile of N timber boards or N stone blocks. Drawn
// without a pivot from the house table's pile offsets.
TGenSprite SitePile(bool Stone, int N) {
    TCanvas c(28, 24, 0, 0);
    for (int k = 0; k < N; k++) {
        const int row = k < 3 ? 0 : k < 5 ? 1 : 2, col = k < 3 ? k : k < 5 ? k - 3 : 0;
        const int x = 1 + col * 8 + row * 4, y = 17 - row * 6;
        if (Stone) {
            c.Rect(x, y, 8, 6, RGBA(70, 70, 75));
            c.Rect(x + 1, y + 1, 6, 4, RGBA(165 + k * 5, 165 + k * 5, 170 + k * 5));
        } else {
            c.Rect(x - 1, y + 2, 10, 4, RGBA(90, 60, 30));
            c.Rect(x, y + 3, 8, 2, RGBA(190, 140, 80));
            c.Put(x + 8, y + 3, RGBA(230, 190, 130));
        }
    }
    return c.Done();
}

// ---- Marks on the map (GUI set): field borders, plans and the house cursor's placement marks.
// Border and plan pictures are strips laid along a tile edge or across a tile: their width is the
// line's thickness, their height runs along it (40 pixels a tile at zoom 1).
enum : int {
    mark_RoadPlan = 105, // also the top and bottom edges of a house plan's outline
    mark_CornPlan = 107,
    mark_WinePlan = 108,
    mark_WallPlan = 111,
    mark_PlanSide = 117, // the left and right edges of a house plan's outline
    mark_CornEdge = 461, // corn field, vineyard and house site: top and bottom, then sides
    mark_WineEdge = 462,
    mark_SiteEdge = 463,
    mark_CornSide = 465,
    mark_WineSide = 466,
    mark_SiteSide = 467,
    mark_Blocked = 479,
    mark_BlockedMine = 480,
    mark_Entrance = 481,
    mark_BlockedEntrance = 482
};

// A strip of W x H pixels repeating a 10-pixel pattern along its length (the sides are long
// enough for a steep tile edge).
template <typename TPaint>
TGenSprite Strip(int W, int H, TPaint Paint) {
    TCanvas c(W, H, 0, 0);
    for (int y = 0; y < H; y++) Paint(c, y, y % 10);
    return c.Done();
}

// A planned road: a dashed line of light cobbles with dark rims.
void PlanDash(TCanvas& C, int Y, int Phase) {
    if (Phase >= 7) return;
    C.Rect(0, Y, C.S.Width, 1, RGBA(60, 50, 40, 220));
    C.Rect(1, Y, C.S.Width - 2, 1, Phase == 0 || Phase == 6 ? RGBA(200, 190, 160) : RGBA(245, 235, 200));
}

void MapMarks(TSpriteMap& Gui) {
    Gui[mark_RoadPlan] = Strip(8, 40, PlanDash);
    Gui[mark_PlanSide] = Strip(8, 120, PlanDash);
    // Corn: golden ears along the line; vines: green leaves with grapes; a wall: grey blocks.
    Gui[mark_CornPlan] = Strip(10, 56, [](TCanvas& C, int Y, int P) {
        if (P < 8) C.Rect(1 + P % 2, Y, 8, 1, P == 0 || P == 7 ? RGBA(150, 110, 30) : RGBA(235, 195, 70));
    });
    Gui[mark_WinePlan] = Strip(10, 56, [](TCanvas& C, int Y, int P) {
        C.Rect(4, Y, 2, 1, RGBA(110, 80, 40));
        if (P >= 2 && P <= 6) C.Rect(0, Y, 4, 1, RGBA(70, 140, 60));
        if (P >= 4 && P <= 7) C.Rect(6, Y, 3, 1, RGBA(120, 50, 130));
    });
    Gui[mark_WallPlan] = Strip(10, 56, [](TCanvas& C, int Y, int P) {
        C.Rect(0, Y, 10, 1, P == 0 ? RGBA(70, 70, 75) : RGBA(165, 165, 170));
        C.Put(P < 5 ? 4 : 7, Y, RGBA(90, 90, 95));
    });
    // Field borders: a furrow of straw, a vineyard's rail on posts, a house site's stakes and rope.
    auto corn = [](TCanvas& C, int Y, int P) {
        C.Rect(0, Y, 6, 1, RGBA(120, 90, 40));
        C.Rect(1, Y, 4, 1, P % 3 ? RGBA(210, 175, 80) : RGBA(180, 145, 60));
    };
    auto wine = [](TCanvas& C, int Y, int P) {
        if (P < 3) C.Rect(0, Y, 6, 1, RGBA(90, 60, 30));
        else C.Rect(2, Y, 2, 1, RGBA(140, 100, 55));
    };
    auto site = [](TCanvas& C, int Y, int P) {
        if (P < 2) C.Rect(0, Y, 6, 1, RGBA(80, 55, 30));
        else C.Rect(2, Y, 2, 1, RGBA(235, 225, 190));
    };
    Gui[mark_CornEdge] = Strip(6, 40, corn);
    Gui[mark_CornSide] = Strip(6, 120, corn);
    Gui[mark_WineEdge] = Strip(6, 40, wine);
    Gui[mark_WineSide] = Strip(6, 120, wine);
    Gui[mark_SiteEdge] = Strip(6, 40, site);
    Gui[mark_SiteSide] = Strip(6, 120, site);
    // Placement marks, 24 x 24 in the middle of their tile: a red cross where nothing may stand,
    // a red cross over a rock where a mine's hill is missing, the entrance as a door with a green
    // step or, blocked, a red one.
    const uint32_t red = RGBA(220, 40, 35), green = RGBA(60, 200, 70), outline = RGBA(40, 20, 15);
    auto cross = [&](TCanvas& C) {
        C.Line(4, 4, 19, 19, outline, 5);
        C.Line(19, 4, 4, 19, outline, 5);
        C.Line(4, 4, 19, 19, red, 3);
        C.Line(19, 4, 4, 19, red, 3);
    };
    {
        TCanvas c(24, 24, 0, 0);
        cross(c);
        Gui[mark_Blocked] = c.Done();
    }
    {
        TCanvas c(24, 24, 0, 0);
        c.Ellipse(12, 15, 10, 7, RGBA(120, 115, 110));
        c.Ellipse(10, 13, 5, 3, RGBA(160, 155, 150));
        cross(c);
        Gui[mark_BlockedMine] = c.Done();
    }
    for (bool blocked : {false, true}) {
        TCanvas c(24, 24, 0, 0);
        c.Rect(6, 2, 12, 18, outline);
        c.Rect(8, 4, 8, 16, RGBA(140, 90, 50));
        c.Put(14, 12, RGBA(230, 200, 80));
        c.Rect(3, 19, 18, 4, outline);
        c.Rect(4, 20, 16, 2, blocked ? red : green);
        if (blocked) {
            c.Line(7, 5, 16, 16, red, 2);
            c.Line(16, 5, 7, 16, red, 2);
        }
        Gui[blocked ? mark_BlockedEntrance : mark_Entrance] = c.Done();
    }
}

// ---- Units.
enum TTool : uint8_t {
    tl_None,
    tl_Axe,
    tl_Pick,
    tl_Hoe,
    tl_Saw,
    tl_Rod,
    tl_Hammer,
    tl_Knife,
    tl_Sword,
    tl_Bow,
    tl_Crossbow,
    tl_Lance,
    tl_Pike,
    tl_Club,
    tl_Sling,
    tl_Fork,
    tl_Stick
};
struct TUnitLook {
    uint32_t Clothes, Hat;
    TTool Tool;
    bool Helmet, Shield, Mounted;
};

TUnitLook UnitLook(int Kind) {
    const uint32_t brown = RGBA(130, 90, 50), green = RGBA(70, 120, 60), blue = RGBA(60, 80, 150),
                   white = RGBA(235, 235, 225), grey = RGBA(120, 120, 130), iron = RGBA(170, 175, 185);
    switch (Kind) {
    case uk_Serf:
        return {brown, RGBA(200, 170, 110), tl_None, false, false, false};
    case uk_Woodcutter:
        return {green, RGBA(60, 90, 40), tl_Axe, false, false, false};
    case uk_Miner:
        return {grey, RGBA(220, 200, 60), tl_Pick, false, false, false};
    case uk_AnimalBreeder:
        return {RGBA(150, 120, 70), RGBA(200, 180, 120), tl_Stick, false, false, false};
    case uk_Farmer:
        return {RGBA(190, 170, 90), RGBA(230, 210, 120), tl_Hoe, false, false, false};
    case uk_Carpenter:
        return {RGBA(170, 120, 60), RGBA(120, 80, 40), tl_Saw, false, false, false};
    case uk_Baker:
        return {white, white, tl_None, false, false, false};
    case uk_Butcher:
        return {RGBA(200, 60, 50), white, tl_Knife, false, false, false};
    case uk_Fisher:
        return {blue, RGBA(230, 210, 120), tl_Rod, false, false, false};
    case uk_Worker:
        return {RGBA(200, 140, 60), RGBA(240, 200, 60), tl_Hammer, false, false, false};
    case uk_StoneCutter:
        return {RGBA(150, 150, 150), RGBA(100, 100, 100), tl_Pick, false, false, false};
    case uk_Smith:
        return {RGBA(60, 50, 50), RGBA(40, 40, 40), tl_Hammer, false, false, false};
    case uk_Smelter:
        return {RGBA(120, 60, 40), RGBA(80, 40, 30), tl_Hammer, false, false, false};
    case uk_Recruit:
        return {RGBA(160, 150, 120), RGBA(140, 130, 100), tl_Stick, false, false, false};
    case uk_Militia:
        return {RGBA(140, 110, 80), brown, tl_Club, false, false, false};
    case uk_Axeman:
        return {brown, iron, tl_Axe, true, true, false};
    case uk_Swordman:
        return {iron, iron, tl_Sword, true, true, false};
    case uk_Bowman:
        return {green, RGBA(90, 130, 70), tl_Bow, false, false, false};
    case uk_Crossbowman:
        return {iron, iron, tl_Crossbow, true, false, false};
    case uk_Lanceman:
        return {brown, iron, tl_Lance, true, false, false};
    case uk_Pikeman:
        return {iron, iron, tl_Pike, true, false, false};
    case uk_Cavalry:
        return {brown, iron, tl_Lance, true, false, true};
    case uk_HeavyCavalry:
        return {iron, iron, tl_Sword, true, true, true};
    case uk_Barbarian:
        return {RGBA(180, 140, 90), RGBA(200, 80, 40), tl_Axe, false, false, false};
    case uk_Rebel:
        return {RGBA(140, 130, 90), RGBA(160, 150, 100), tl_Fork, false, false, false};
    case uk_Rogue:
        return {RGBA(70, 70, 70), RGBA(50, 50, 50), tl_Sling, false, false, false};
    case uk_Warrior:
        return {RGBA(120, 40, 40), iron, tl_Axe, true, true, false};
    case uk_Vagabond:
        return {RGBA(110, 100, 80), RGBA(90, 80, 60), tl_Club, false, false, true};
    default:
        return {grey, grey, tl_None, false, false, false};
    }
}

// Steps in x and y of a direction 1 (north) .. 8 (north-west).
const int DirX[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
const int DirY[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

void DrawTool(TCanvas& C, TTool T, int HX, int HY, int Side, bool Raised) {
    const uint32_t wood = RGBA(140, 95, 50), iron = RGBA(180, 185, 195);
    const int s = Side == 0 ? 1 : Side;
    const int tx = HX + s * (Raised ? 2 : 5), ty = Raised ? HY - 9 : HY + 2;
    switch (T) {
    case tl_None:
        break;
    case tl_Axe:
        C.Line(HX, HY, tx, ty, wood);
        C.Ellipse(tx, ty, 2, 2, iron);
        break;
    case tl_Pick:
        C.Line(HX, HY, tx, ty, wood);
        C.Line(tx - 3, ty + 1, tx + 3, ty - 1, iron);
        break;
    case tl_Hoe:
    case tl_Fork:
        C.Line(HX, HY + 4, tx, ty - 2, wood);
        C.Line(tx - 2, ty - 2, tx + 2, ty - 2, iron);
        if (T == tl_Fork) {
            C.Rect(tx - 2, ty - 4, 1, 2, iron);
            C.Rect(tx + 2, ty - 4, 1, 2, iron);
        }
        break;
    case tl_Saw:
        C.Rect(HX + (s > 0 ? 0 : -6), HY - 1, 7, 3, iron);
        break;
    case tl_Rod:
        C.Line(HX, HY, HX + s * 8, HY - 12, wood);
        break;
    case tl_Hammer:
        C.Line(HX, HY, tx, ty, wood);
        C.Rect(tx - 2, ty - 1, 4, 3, RGBA(90, 90, 100));
        break;
    case tl_Knife:
        C.Line(HX, HY, HX + s * 3, HY - 3, iron);
        break;
    case tl_Sword:
        C.Line(HX, HY, tx, ty - 2, iron, 2);
        break;
    case tl_Club:
        C.Line(HX, HY, tx, ty, RGBA(110, 70, 40), 2);
        break;
    case tl_Stick:
        C.Line(HX, HY + 6, HX + s, HY - 10, wood);
        break;
    case tl_Sling:
        C.Line(HX, HY, HX + s * 3, HY + 4, RGBA(90, 60, 30));
        break;
    case tl_Bow:
        for (int y = -7; y <= 7; y++) C.Put(HX + s * (3 - std::abs(y) / 3), HY + y - 2, wood);
        break;
    case tl_Crossbow:
        C.Rect(HX - 1, HY - 1, 3, 3, wood);
        C.Line(HX - 4, HY - 3, HX + 4, HY - 3, iron);
        break;
    case tl_Lance:
    case tl_Pike:
        C.Line(HX, HY + 8, HX + s * 3, HY - 18, wood);
        C.Rect(HX + s * 3 - 1, HY - 21, 2, 3, iron);
        break;
    }
}

// A person seen from a direction, at one step of an animation kind.
TGenSprite Figure(int Kind, int Anim, int Dir, int Step, int Carry) {
    const TUnitLook l = UnitLook(Kind);
    TCanvas c(32, 40, -16, -37);
    const uint32_t skin = RGBA(230, 190, 150), legs = RGBA(70, 55, 45), dark = RGBA(30, 25, 20);
    const int side = DirX[Dir];                         // -1 left, 0 towards or away, 1 right
    const bool back = Dir == 1 || Dir == 2 || Dir == 8; // seen from behind
    const int phase = Step % 4, stride = phase == 1 ? 2 : phase == 3 ? -2 : 0;
    const bool walking = Anim != ua_Work && Anim != ua_Eat && Anim != ua_Die && Anim != ua_Spec;

    if (Anim == ua_Die) { // falls over and lies still
        const int k = std::min(Step, 4);
        const uint32_t cl = Shade(l.Clothes, -k * 10);
        if (k < 3) {
            c.Rect(12 + k * 2, 18 + k * 4, 8, 10, TeamGrey, 200);
            c.Disc(16 + k * 3, 14 + k * 4, 3, skin);
            c.Rect(12 + k * 2, 28 + k * 2, 8, 6, legs);
        } else {
            c.Rect(6, 32, 14, 5, TeamGrey, 200);
            c.Rect(6, 32, 14, 1, cl);
            c.Rect(20, 33, 8, 3, legs);
            c.Disc(4, 34, 3, skin);
        }
        return c.Done();
    }
    int baseY = 4;
    if (l.Mounted) {
        // The horse below, seen side-on or end-on; its legs walk.
        const uint32_t horse = RGBA(120, 80, 45);
        if (side != 0) {
            c.Ellipse(16, 30, 10, 4, horse);
            c.Line(16 + side * 9, 28, 16 + side * 13, 21, horse, 3);
            c.Rect(16 + side * 12 - 1, 19, 4, 3, Shade(horse, -20));
            for (int k = 0; k < 4; k++)
                c.Rect(8 + k * 5 + (k % 2 ? stride : -stride) / 2, 33, 2, 7, Shade(horse, -30));
            c.Line(16 - side * 10, 28, 16 - side * 12, 36, dark);
        } else {
            c.Ellipse(16, 31, 6, 6, horse);
            c.Rect(12, 35, 2, 5 + stride / 2, Shade(horse, -30));
            c.Rect(18, 35, 2, 5 - stride / 2, Shade(horse, -30));
            if (!back) c.Rect(14, 22, 4, 7, Shade(horse, -10));
        }
        baseY = 0;
    } else if (Anim == ua_Eat) {
        baseY = 8; // sitting
    }
    const int top = 8 + baseY;
    // Legs.
    if (!l.Mounted) {
        if (Anim == ua_Eat) {
            c.Rect(11, 30, 10, 3, legs);
        } else if (side != 0 && walking) {
            c.Line(15, top + 14, 15 + stride, top + 24, legs, 2);
            c.Line(17, top + 14, 17 - stride, top + 24, legs, 2);
        } else {
            c.Rect(12, top + 14, 3, 10 + (walking ? stride / 2 : 0), legs);
            c.Rect(17, top + 14, 3, 10 - (walking ? stride / 2 : 0), legs);
        }
    }
    // Body: the tunic is the team colour, trimmed in the kind's clothes.
    c.Rect(11, top + 4, 10, 11, TeamGrey, 200);
    c.Rect(11, top + 4, 10, 2, l.Clothes);
    c.Rect(11, top + 12, 10, 2, l.Clothes);
    if (l.Helmet) c.Rect(11, top + 6, 10, 1, RGBA(180, 185, 195));
    // Arms swing while walking; raised for work and cheering.
    const bool raised = (Anim == ua_Work || Anim == ua_Work1 || Anim == ua_Work2) && phase < 2;
    const int armSwing = walking ? stride : 0;
    c.Line(10, top + 5, 9 - (side < 0 ? 2 : 0), top + 12 + armSwing, l.Clothes, 2);
    c.Line(21, top + 5, 22 + (side > 0 ? 2 : 0), top + 12 - armSwing, l.Clothes, 2);
    if (Anim == ua_Spec) {
        c.Line(10, top + 5, 7, top - 2 + phase, l.Clothes, 2);
        c.Line(21, top + 5, 24, top - 2 + phase, l.Clothes, 2);
    }
    // Head: a face from the front, hair from behind, a nose from the side.
    const int hx = 16 + side * 2, hy = top;
    c.Disc(hx, hy, 4, skin);
    c.Rect(hx - 4, hy - 4, 9, 3, l.Helmet ? RGBA(175, 180, 190) : l.Hat);
    if (l.Helmet) c.Rect(hx - 1, hy - 1, 2, 3, RGBA(175, 180, 190));
    if (back) {
        c.Rect(hx - 3, hy - 1, 7, 4, l.Helmet ? RGBA(175, 180, 190) : RGBA(100, 70, 40));
    } else if (side == 0) {
        c.Put(hx - 2, hy, dark);
        c.Put(hx + 2, hy, dark);
        c.Rect(hx - 1, hy + 2, 3, 1, RGBA(180, 100, 90));
    } else {
        c.Put(hx + side * 2, hy, dark);
        c.Put(hx + side * 5, hy + 1, skin);
    }
    // What the hands hold.
    const int handX = side < 0 ? 7 : 24, handY = top + 12;
    if (Anim == ua_Eat) {
        c.Ellipse(16, top + 12, 4, 2, RGBA(160, 110, 60));
        c.Rect(14, top + 10, 4, 1, RGBA(230, 200, 120));
    } else if (Carry > 0) {
        // A ware held up in front (behind the head when walking away).
        TCanvas icon(16, 16, 0, 0);
        WareIcon(icon, 0, 0, Carry);
        const int ox = 8 + side * 5, oy = back ? top - 10 : top + 5;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const uint32_t p = icon.S.RGBA[size_t(y) * 16 + x];
                if (p >> 24) c.Put(ox + x, oy + y, p);
            }
    } else if (Anim == ua_WalkBooty || Anim == ua_WalkBooty2) {
        c.Ellipse(16 + side * 6, top + 2, 5, 4, RGBA(180, 150, 100)); // a full sack on the shoulder
    } else if (Anim != ua_Spec || l.Tool == tl_None) {
        DrawTool(c, l.Tool, handX, handY, side, raised);
    }
    if (l.Shield && !back) {
        const int sx = side > 0 ? 8 : side < 0 ? 22 : 8;
        c.Ellipse(sx, top + 10, 3, 4, RGBA(150, 100, 50));
        c.Rect(sx - 1, top + 9, 3, 3, TeamGrey, TEAM);
    }
    return c.Done();
}

// A warrior group's flag, carried above the warrior in his hand: the owner's colour, white while
// the group is selected. The pivot answers the fixed lift the flag is drawn with, so that the
// pole's foot comes to the warrior's hand.
TGenSprite GroupFlag(int Dir, int Step) {
    TCanvas c(14, 30, 26, 13);
    c.Rect(1, 0, 2, 30, RGBA(90, 60, 35));
    c.Disc(2, 0, 1, RGBA(230, 190, 60));
    // The cloth waves the harder the faster its stripes move: across the view when he walks
    // sideways, gently when he walks towards or away from it.
    const int speed = DirX[Dir] != 0 ? 2 : 1;
    for (int x = 0; x < 10; x++)
        c.Rect(3 + x, 2 + (x + Step * speed) % 4 / 2, 1, 8 - x / 4, TeamGrey, TEAM);
    return c.Done();
}

// The missile in flight of a ranged fighter, pointing in its direction.
TGenSprite Missile(int Kind, int Dir) {
    TCanvas c(16, 16, -8, -8);
    const int dx = DirX[Dir], dy = DirY[Dir];
    if (Kind == uk_Rogue) {
        c.Disc(8, 8, 2, RGBA(120, 120, 120));
    } else {
        const int len = Kind == uk_Crossbowman ? 4 : 6;
        c.Line(8 - dx * len, 8 - dy * len, 8 + dx * len, 8 + dy * len, RGBA(140, 100, 60));
        c.Rect(8 + dx * len - 1, 8 + dy * len - 1, 2, 2, RGBA(200, 200, 210));
        if (Kind == uk_Bowman) c.Rect(8 - dx * len - 1, 8 - dy * len - 1, 2, 2, RGBA(240, 240, 240));
    }
    return c.Done();
}

// A thought bubble over a unit (1 hungry, 2 going home, 3 building, 4 waiting for stone, 5 for
// timber, 6 starving, 7 idle), bobbing a little from picture to picture.
TGenSprite ThoughtBubble(int Thought, int Frame) {
    // Low enough to sit just over a standing figure's head.
    TCanvas c(22, 22, -11, -4);
    const int y = Frame % 4 == 1 ? -1 : Frame % 4 == 3 ? 1 : 0;
    const uint32_t ink = RGBA(60, 50, 40), white = RGBA(250, 250, 245);
    c.Ellipse(11, 8 + y, 10, 7, ink);
    c.Ellipse(11, 8 + y, 9, 6, white);
    c.Disc(6, 17 + y, 2, ink);
    c.Disc(6, 17 + y, 1, white);
    c.Put(4, 20 + y, ink);
    const uint32_t bread = RGBA(190, 130, 60), wood = RGBA(130, 85, 45), stone = RGBA(140, 140, 145);
    switch (Thought) {
    case 1:
    case 6:
        c.Ellipse(11, 8 + y, 5, 3, bread);
        c.Line(8, 7 + y, 14, 7 + y, Shade(bread, 30));
        if (Thought == 6) {
            c.Line(6, 4 + y, 16, 12 + y, RGBA(200, 30, 30));
            c.Line(6, 12 + y, 16, 4 + y, RGBA(200, 30, 30));
        }
        break;
    case 2:
        c.Roof(6, 3 + y, 10, 4, RGBA(170, 60, 40));
        c.Rect(7, 7 + y, 8, 5, RGBA(200, 170, 120));
        c.Rect(10, 9 + y, 2, 3, ink);
        break;
    case 3:
        c.Line(7, 12 + y, 13, 5 + y, wood);
        c.Rect(11, 3 + y, 5, 3, stone);
        break;
    case 4:
        c.Disc(9, 9 + y, 3, stone);
        c.Disc(14, 8 + y, 2, Shade(stone, 20));
        break;
    case 5:
        c.Rect(5, 6 + y, 12, 4, wood);
        c.Disc(16, 8 + y, 2, RGBA(200, 160, 100));
        break;
    default:
        for (int k = 0; k < 2; k++) {
            const int x = 6 + 6 * k, top = 4 + y + 2 * k;
            c.Line(x, top, x + 4, top, ink);
            c.Line(x + 4, top, x, top + 4, ink);
            c.Line(x, top + 4, x + 4, top + 4, ink);
        }
    }
    return c.Done();
}

// An animal of the wild, facing left or right by direction, at one step.
TGenSprite Animal(int Kind, int Dir, int Step) {
    TCanvas c(32, 24, -16, -18);
    const int f = DirX[Dir] < 0 ? -1 : 1; // facing
    const int ph = Step % 4;
    auto X = [&](int V) { return 16 + f * (V - 16); };
    switch (Kind) {
    case uk_Wolf: {
        const uint32_t fur = RGBA(140, 140, 145);
        c.Ellipse(16, 12, 9, 4, fur);
        c.Ellipse(X(26), 9, 4, 3, Shade(fur, 15));
        c.Rect(X(29) - (f > 0 ? 0 : 3), 9, 4, 2, Shade(fur, 15));
        c.Put(X(27), 8, RGBA(20, 20, 20));
        c.Rect(X(24), 5, 2, 2, fur);
        c.Line(X(7), 11, X(2), 8 - ph % 2, fur, 2);
        for (int k = 0; k < 4; k++)
            c.Rect(X(10 + k * 4) + (k % 2 ? ph % 2 : -(ph % 2)), 15, 2, 6, Shade(fur, -30));
        break;
    }
    case uk_Fish:
        c.Ellipse(16, 12, 7, 3, RGBA(220, 130, 50));
        c.Line(X(9), 12, X(4), 9 + ph % 3 * 2, RGBA(200, 100, 40), 2);
        c.Put(X(21), 11, RGBA(10, 10, 10));
        break;
    case uk_Watersnake:
        for (int x = 3; x < 28; x++)
            c.Rect(X(x), 12 + ((x + ph * 2) % 8 < 4 ? (x + ph * 2) % 4 : 3 - (x + ph * 2) % 4), 2, 2,
                   RGBA(60, 140, 60));
        c.Disc(X(28), 13, 2, RGBA(50, 120, 50));
        break;
    case uk_Seastar:
        for (int k = 0; k < 5; k++) {
            static const int sx[5] = {0, 6, 4, -4, -6}, sy[5] = {-6, -2, 5, 5, -2};
            const int r = (k + ph) % 5;
            c.Line(16, 12, 16 + sx[r], 12 + sy[r], RGBA(240, 120, 60), 3);
        }
        break;
    case uk_Crab:
        c.Ellipse(16, 14, 6, 4, RGBA(200, 60, 40));
        c.Disc(8, 9 - ph % 2, 2, RGBA(220, 70, 50));
        c.Disc(24, 9 - (ph + 1) % 2, 2, RGBA(220, 70, 50));
        for (int k = 0; k < 3; k++) {
            c.Line(12, 16, 7 - ph % 2, 19 + k, RGBA(170, 50, 30));
            c.Line(20, 16, 25 + ph % 2, 19 + k, RGBA(170, 50, 30));
        }
        break;
    case uk_Waterflower:
        c.Ellipse(16, 15, 9, 3, RGBA(60, 140, 60));
        for (int k = 0; k < 5; k++)
            c.Disc(12 + k * 2, 11 - (k % 2) - (ph == k % 4 ? 1 : 0), 2, RGBA(240, 150, 200));
        c.Disc(16, 11, 1, RGBA(250, 230, 80));
        break;
    case uk_Waterleaf:
        c.Ellipse(12, 13 + ph % 2, 6, 3, RGBA(50, 150, 50));
        c.Ellipse(21, 15 - ph % 2, 5, 2, RGBA(70, 170, 60));
        c.Line(12, 13, 16, 11, RGBA(30, 100, 30));
        break;
    case uk_Duck:
        c.Ellipse(15, 14, 7, 4, RGBA(235, 235, 230));
        c.Disc(X(22), 9, 3, RGBA(40, 120, 60));
        c.Rect(X(25) - (f > 0 ? 0 : 2), 9, 3, 2, RGBA(240, 160, 40));
        c.Line(X(8), 13, X(6), 11, RGBA(200, 200, 195));
        c.Rect(8, 18, 16, 1 + ph % 2, RGBA(90, 150, 210)); // ripples
        break;
    default:
        c.Disc(16, 12, 5, RGBA(128, 128, 128));
        break;
    }
    return c.Done();
}

// ---- Trees, stones and crops.
const uint32_t LeafColors[13] = {RGBA(60, 130, 50),  RGBA(40, 100, 60), RGBA(90, 150, 60), RGBA(50, 110, 40),
                                 RGBA(110, 140, 50), RGBA(30, 90, 50),  RGBA(70, 140, 80), RGBA(110, 130, 50),
                                 RGBA(80, 120, 40),  RGBA(70, 110, 60), RGBA(60, 120, 70), RGBA(100, 160, 70),
                                 RGBA(50, 100, 30)};

void DrawTree(TCanvas& C, int BaseX, int Kind, int Size, int Sway) {
    const int baseX = BaseX, baseY = 54;
    const uint32_t leaf = LeafColors[Kind % 13];
    const bool conifer = Kind % 4 == 1, birch = Kind % 4 == 2;
    const uint32_t bark = birch ? RGBA(230, 230, 220) : RGBA(100, 70, 40);
    const int trunkH = Size * 2 / 3 + 2;
    C.Rect(baseX - 1 - Size / 12, baseY - trunkH, 3 + Size / 6, trunkH, bark);
    if (birch)
        for (int y = baseY - trunkH + 2; y < baseY; y += 4) C.Rect(baseX - 1, y, 2, 1, RGBA(40, 40, 40));
    if (conifer) {
        for (int k = 0; k < 3; k++) {
            const int w = Size * (3 - k) / 4 + 2, top = baseY - trunkH / 2 - Size * (k + 1) / 3;
            C.Roof(baseX - w + Sway * k / 2, top, 2 * w + 1, Size / 2 + 2, Shade(leaf, k * 12));
        }
    } else {
        const int r = Size / 2 + 2, cy = baseY - trunkH - r / 2;
        C.Disc(baseX + Sway, cy, r, leaf);
        C.Disc(baseX - r / 2 + Sway, cy + r / 3, r * 2 / 3, Shade(leaf, -15));
        C.Disc(baseX + r / 3 + Sway, cy - r / 3, r / 2, Shade(leaf, 20));
    }
}

TGenSprite MapElementPicture(int Id, int Step, int Steps) {
    const TDemoObjInfo info = DemoObjectInfo(Id);
    // Grown trees are wide, and a falling one reaches far to the right of its foot.
    const bool wide = info.Kind == ok_Tree || info.Kind == ok_Falling;
    TCanvas c(wide ? 72 : 40, 56, wide ? -24 : -20, -52);
    switch (info.Kind) {
    case ok_Stone: { // a heap of boulders, smaller for the later ids
        const int n = 10 - info.Index;
        for (int k = 0; k < std::max(n / 2, 1); k++) {
            const int x = 10 + (k * 7) % 20, y = 48 - (k / 3) * 6, r = 4 + n / 3;
            c.Disc(x, y, r, RGBA(140, 140, 145));
            c.Disc(x - 1, y - 1, r / 2, RGBA(180, 180, 185));
        }
        break;
    }
    case ok_Bush:
        c.Disc(14, 48, 6, RGBA(60, 120, 50));
        c.Disc(24, 48, 6, RGBA(50, 110, 45));
        c.Disc(19, 44, 6, RGBA(70, 135, 55));
        if (info.Index % 2) { // berries
            c.Disc(17, 46, 1, RGBA(200, 40, 60));
            c.Disc(22, 44, 1, RGBA(200, 40, 60));
        }
        break;
    case ok_Flower: {
        static const uint32_t petal[6] = {RGBA(240, 80, 80),  RGBA(250, 220, 60),  RGBA(240, 240, 250),
                                          RGBA(180, 90, 220), RGBA(250, 140, 200), RGBA(90, 140, 240)};
        for (int k = 0; k < 4; k++) {
            const int x = 10 + k * 6, sway = (Step + k) % 2;
            c.Line(x, 54, x + sway, 46, RGBA(60, 130, 50));
            c.Disc(x + sway, 45, 2, petal[info.Index % 6]);
        }
        break;
    }
    case ok_Stump:
        c.Ellipse(20, 50, 6, 3, RGBA(100, 70, 40));
        c.Rect(14, 44, 13, 6, RGBA(100, 70, 40));
        c.Ellipse(20, 44, 6, 2, RGBA(210, 170, 110));
        c.Put(20, 44, RGBA(140, 100, 60));
        break;
    case ok_Vine: { // trellises, greener and then with grapes
        for (int x = 6; x <= 34; x += 14) c.Rect(x, 36, 2, 18, RGBA(110, 80, 40));
        c.Rect(6, 38, 30, 1, RGBA(110, 80, 40));
        for (int x = 8; x < 34; x += 4)
            if (info.Index > 0) c.Ellipse(x, 40, 2, 1 + info.Index, RGBA(60, 130, 50));
        if (info.Index >= 3)
            for (int x = 9; x < 34; x += 6) c.Ellipse(x, 46, 1, 2, RGBA(100, 40, 120));
        break;
    }
    case ok_Corn: // young green stalks, then tall golden ones
        for (int x = 3; x < 38; x += 4) {
            const int h = info.Index == 0 ? 8 : 18;
            const uint32_t col = info.Index == 0 ? RGBA(90, 170, 60) : RGBA(220, 190, 60);
            c.Line(x, 54, x + (x % 8 == 3 ? 1 : 0), 54 - h, col);
            if (info.Index > 0) c.Ellipse(x, 54 - h, 1, 2, RGBA(240, 210, 90));
        }
        break;
    case ok_Sapling:
        DrawTree(c, 20, info.Index % 13, 6 + info.Index / 13 * 6, 0);
        break;
    case ok_Tree: {
        int kind = info.Index, size = 26;
        if (info.Index >= 13) { // a kind's last stage: the object after its earlier one
            kind = DemoObjectInfo(Id - 1).Index;
            size = 34;
        }
        DrawTree(c, 24, kind, size, Step % 4 == 1 ? 1 : Step % 4 == 3 ? -1 : 0);
        break;
    }
    case ok_Falling: { // the tree tips over to the right
        const uint32_t leaf = LeafColors[info.Index % 13];
        const int n = std::max(Steps - 1, 1), k = std::min(Step, n);
        // The top of the trunk moves on a quarter circle, in steps of 15 degrees.
        static const int qx[7] = {0, 8, 16, 23, 28, 31, 32}, qy[7] = {32, 31, 28, 23, 16, 8, 0};
        const int q = k * 6 / n, tx = 24 + qx[q] * 9 / 8, ty = 54 - qy[q] * 9 / 8;
        c.Line(24, 54, tx, ty, RGBA(100, 70, 40), 3);
        c.Disc(tx, ty, 9, leaf);
        c.Disc(tx - 2, ty + 2, 5, Shade(leaf, -15));
        break;
    }
    default:
        c.Disc(20, 46, 4, RGBA(128, 128, 128));
        break;
    }
    return c.Done();
}

// ---- Terrain tiles.
TGenSprite Tile(const TVynTileset& T, int Id) {
    TCanvas c(32, 32, 0, 0);
    const uint8_t id = uint8_t(Id);
    auto fill = [&](uint32_t Base, int Grain) {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                const int n = Noise(Id, x, y);
                c.Put(x, y, Shade(Base, (n % (2 * Grain + 1)) - Grain));
            }
    };
    const int ore = T.GoldAmount(id) + T.IronAmount(id) + T.CoalAmount(id);
    if (T.IsWater(id)) {
        fill(RGBA(40, 90, 180), 6);
        for (int k = 0; k < 6; k++) {
            const int y = (k * 11 + Id) % 30 + 1, x = (k * 17 + Id * 3) % 24;
            c.Rect(x, y, 6, 1, RGBA(120, 170, 230));
        }
    } else if (T.IsCornField(id) || T.IsWineField(id)) {
        fill(RGBA(120, 85, 50), 8);
        const int stage = T.IsWineField(id) ? 2 : Id - 59;
        for (int y = 3; y < 32; y += 6) {
            c.Rect(0, y, 32, 1, RGBA(90, 60, 35));
            for (int x = 2; x < 32; x += 4)
                if (stage > 0)
                    c.Rect(x, y - 1 - stage / 2, 1, 1 + stage / 2,
                           T.IsWineField(id) ? RGBA(70, 130, 50)
                           : stage > 3       ? RGBA(220, 190, 60)
                                             : RGBA(90, 170, 60));
        }
    } else if (T.StoneAmount(id) > 0) {
        fill(RGBA(80, 140, 60), 10);
        for (int k = 0; k < T.StoneAmount(id) + 1; k++) {
            const int x = 5 + (k * 9) % 22, y = 6 + (k * 7) % 20;
            c.Disc(x, y, 4, RGBA(150, 150, 155));
            c.Disc(x - 1, y - 1, 2, RGBA(190, 190, 195));
        }
    } else if (ore > 0) {
        fill(RGBA(120, 110, 100), 12);
        const uint32_t speck = T.GoldAmount(id)   ? RGBA(240, 200, 50)
                               : T.IronAmount(id) ? RGBA(180, 80, 40)
                                                  : RGBA(30, 30, 35);
        for (int k = 0; k < ore * 5; k++) c.Rect(Noise(Id, k, 1) % 30, Noise(Id, k, 2) % 30, 2, 2, speck);
    } else if (T.IsSand(id)) {
        fill(RGBA(215, 195, 130), 10);
    } else if (T.IsSoil(id)) {
        fill(RGBA(70 + Id % 5 * 4, 140 + Id % 7 * 4, 50), 14);
        for (int k = 0; k < 10; k++)
            c.Rect(Noise(Id, k, 3) % 31, Noise(Id, k, 4) % 30, 1, 2, RGBA(100, 170, 70));
    } else if (!T.IsWalkable(id)) { // cliffs
        fill(RGBA(90, 85, 85), 10);
        for (int x = 2; x < 32; x += 7) c.Rect(x + Id % 3, 0, 1, 32, RGBA(60, 55, 55));
    } else if (!T.IsRoadable(id)) { // rock and mountain faces
        fill(RGBA(135, 125, 115), 14);
        for (int k = 0; k < 4; k++)
            c.Line(Noise(Id, k, 5) % 32, Noise(Id, k, 6) % 32, Noise(Id, k, 7) % 32, Noise(Id, k, 8) % 32,
                   RGBA(95, 90, 85));
    } else { // meadows, dry grass and dirt: open ground of many kinds
        static const uint32_t ground[4] = {RGBA(100, 150, 60), RGBA(150, 150, 70), RGBA(140, 110, 70),
                                           RGBA(80, 130, 80)};
        fill(ground[Id % 4], 14);
    }
    return c.Done();
}

// ---- Interface pictures.
// An arrow in direction Dir whose tip is at (TipX, TipY); Dir 0 is a ring.
TGenSprite Arrow(int Dir, int TipX, int TipY, uint32_t Color) {
    TCanvas c(18, 18, 0, 0);
    if (Dir == 0) {
        c.Disc(9, 9, 6, Color);
        c.Disc(9, 9, 3, 0);
        return c.Done();
    }
    const int dx = DirX[Dir], dy = DirY[Dir];
    c.Line(TipX - dx * 13, TipY - dy * 13, TipX, TipY, RGBA(0, 0, 0), 3);
    c.Line(TipX - dx * 12, TipY - dy * 12, TipX, TipY, Color);
    // The head: two strokes back from the tip, either side of the shaft.
    c.Line(TipX, TipY, TipX - dx * 5 - dy * 4, TipY - dy * 5 + dx * 4, Color, 2);
    c.Line(TipX, TipY, TipX - dx * 5 + dy * 4, TipY - dy * 5 - dx * 4, Color, 2);
    return c.Done();
}

// The system's arrow pointer with its tip at (0, TipY).
TGenSprite Pointer(uint32_t C, int TipY = 0, int H = 18) {
    TCanvas c(18, H, 0, 0);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x <= y / 2 + 1 && x < 10; x++)
            c.Put(x, TipY + y, x == 0 || x == y / 2 + 1 || y == 15 ? RGBA(0, 0, 0) : C);
    return c.Done();
}

// Each cursor's point lies at its hotspot: the demo sprites have pivot (0, 0).
TGenSprite CursorPicture(int Kind) {
    const TVynCursorInfo& ci = CursorInfo[Kind];
    const int hx = std::max<int>(ci.OffsetX, 0), hy = std::max<int>(ci.OffsetY, 0);
    const uint32_t white = RGBA(255, 255, 255);
    if (Kind >= kc_ScrollN && Kind <= kc_ScrollNW) {
        static const int dir[8] = {1, 2, 3, 4, 5, 6, 7, 8}; // N, NE, E, SE, S, SW, W, NW
        return Arrow(dir[Kind - kc_ScrollN], std::min(hx, 17), std::min(hy, 17), white);
    }
    if (Kind >= kc_DirN && Kind <= kc_DirNW) {
        const int d = Kind - kc_DirN + 1;
        return Arrow(d, 9 + DirX[d] * 7, 9 + DirY[d] * 7, RGBA(255, 240, 120));
    }
    if (Kind == kc_DirNA) return Arrow(0, 9, 9, RGBA(255, 240, 120));
    if (Kind == kc_Default) return Pointer(white);
    if (Kind == kc_Select) return Pointer(RGBA(250, 220, 80), hy, hy + 18);
    TCanvas c(32, 48, 0, 0);
    switch (Kind) {
    case kc_Attack: // a sword, its point at the hotspot
        c.Line(hx - 14, hy + 14, hx, hy, RGBA(200, 205, 215), 3);
        c.Line(hx - 16, hy + 8, hx - 8, hy + 16, RGBA(200, 160, 40), 2);
        c.Line(hx - 14, hy + 14, hx - 19, hy + 19, RGBA(110, 70, 40), 2);
        break;
    case kc_JoinYes: // the pointer and a green tick
    case kc_JoinNo:  // the pointer and a red cross
        for (int y = 0; y < 16; y++)
            for (int x = 0; x <= y / 2 + 1 && x < 10; x++)
                c.Put(x, hy + y, x == 0 || x == y / 2 + 1 || y == 15 ? RGBA(0, 0, 0) : white);
        if (Kind == kc_JoinYes) {
            c.Line(10, hy - 8, 15, hy - 3, RGBA(40, 200, 60), 3);
            c.Line(15, hy - 3, 25, hy - 15, RGBA(40, 200, 60), 3);
        } else {
            c.Line(11, hy - 16, 25, hy - 2, RGBA(220, 40, 40), 3);
            c.Line(25, hy - 16, 11, hy - 2, RGBA(220, 40, 40), 3);
        }
        break;
    case kc_Edit: // a text beam standing on the hotspot
        c.Rect(hx + 3, hy - 18, 2, 18, white);
        c.Rect(hx, hy - 19, 8, 2, white);
        c.Rect(hx, hy - 1, 8, 2, white);
        break;
    case kc_Drag: // arrows left and right about the hotspot
        c.Line(hx - 8, hy, hx + 8, hy, white, 2);
        c.Line(hx - 8, hy, hx - 4, hy - 4, white, 2);
        c.Line(hx - 8, hy, hx - 4, hy + 4, white, 2);
        c.Line(hx + 8, hy, hx + 4, hy - 4, white, 2);
        c.Line(hx + 8, hy, hx + 4, hy + 4, white, 2);
        break;
    case kc_Beacon: // a flag whose pole stands on the hotspot
        c.Rect(hx, hy - 26, 2, 27, RGBA(110, 70, 40));
        c.Rect(hx + 2, hy - 26, 14, 9, RGBA(230, 40, 40));
        break;
    default:
        return Pointer(RGBA(200, 200, 200));
    }
    return c.Done();
}

// A bevelled button face with a symbol of its own.
TGenSprite Button(int N) {
    TCanvas c(24, 24, 0, 0);
    const uint32_t face = RGBA(120 + N % 5 * 12, 90 + N % 3 * 10, 60);
    c.Rect(0, 0, 24, 24, face);
    c.Rect(0, 0, 24, 2, Shade(face, 50));
    c.Rect(0, 0, 2, 24, Shade(face, 50));
    c.Rect(0, 22, 24, 2, Shade(face, -50));
    c.Rect(22, 0, 2, 24, Shade(face, -50));
    const uint32_t ink = RGBA(250, 235, 190);
    switch (N % 6) {
    case 0:
        c.Disc(12, 12, 5, ink);
        break;
    case 1:
        c.Rect(7, 7, 10, 10, ink);
        break;
    case 2:
        c.Roof(6, 6, 12, 11, ink);
        break;
    case 3:
        c.Line(6, 6, 17, 17, ink, 2);
        c.Line(17, 6, 6, 17, ink, 2);
        break;
    case 4:
        c.Rect(6, 11, 12, 3, ink);
        break;
    default:
        c.Rect(11, 6, 3, 12, ink);
        c.Rect(6, 11, 12, 3, ink);
        break;
    }
    return c.Done();
}

// A small picture framed as an icon: the copy of Src fitted into a W x H frame.
TGenSprite Framed(const TGenSprite& Src, int W, int H, uint32_t Bg) {
    TCanvas c(W, H, 0, 0);
    c.Rect(0, 0, W, H, Shade(Bg, -40));
    c.Rect(1, 1, W - 2, H - 2, Bg);
    const int step = std::max({1, (Src.Width + W - 3) / (W - 2), (Src.Height + H - 3) / (H - 2)});
    const int ow = Src.Width / step, oh = Src.Height / step, ox = (W - ow) / 2, oy = (H - oh) / 2;
    for (int y = 0; y < oh; y++)
        for (int x = 0; x < ow; x++) {
            const uint32_t p = Src.RGBA[size_t(y * step) * Src.Width + size_t(x * step)];
            if (p >> 24) c.Put(ox + x, oy + y, p);
        }
    return c.Done();
}

// ---- Panels and backdrops. The pages write light text over them, so the faces stay dark and
// only the bevels are bright.

// Smooth value noise 0..255 over a grid of Cell pixels (X, Y not negative).
int Smooth(int X, int Y, int Cell, int Seed) {
    const int gx = X / Cell, gy = Y / Cell, fx = X % Cell, fy = Y % Cell;
    const int top = Noise(gx, gy, Seed) * (Cell - fx) + Noise(gx + 1, gy, Seed) * fx;
    const int bottom = Noise(gx, gy + 1, Seed) * (Cell - fx) + Noise(gx + 1, gy + 1, Seed) * fx;
    return (top * (Cell - fy) + bottom * fy) / (Cell * Cell);
}

// Boards of Plank rows with a streaky grain and a butt joint in each board.
void FillWood(TCanvas& C, int X, int Y, int W, int H, uint32_t Base, int Plank, int Seed) {
    for (int y = 0; y < H; y++) {
        const int board = y / Plank, row = y % Plank;
        const int joint = Noise(board, 1, Seed) % std::max(W - 40, 1) + 20;
        const int tone = Noise(board, 0, Seed) % 17 - 8;
        for (int x = 0; x < W; x++) {
            int d = tone + (Smooth(x + board * 97, y * 12, 48, Seed) - 128) / 9;
            if (row == 0 || x == joint)
                d -= 34;
            else if (row == 1 || x == joint + 1)
                d += 12;
            C.Put(X + x, Y + y, Shade(Base, d));
        }
    }
}

// Dressed stone: rows of blocks, every other row shifted by half a block, in mortar.
// (OX, OY) is where the area lies in a larger wall, so that pieces of one wall join.
void FillStone(TCanvas& C, int X, int Y, int W, int H, uint32_t Base, int BW, int BH, int Seed, int OX = 0,
               int OY = 0) {
    for (int y = OY; y < OY + H; y++) {
        const int row = y / BH, ry = y % BH, shift = row % 2 ? BW / 2 : 0;
        for (int x = OX; x < OX + W; x++) {
            const int col = (x + shift) / BW, rx = (x + shift) % BW;
            int d;
            if (ry < 2 || rx < 2)
                d = -38;
            else {
                d = Noise(col, row, Seed) % 21 - 10 + (Smooth(x, y, 16, Seed + 1) - 128) / 14;
                if (ry == 2 || rx == 2)
                    d += 16;
                else if (ry == BH - 1 || rx == BW - 1)
                    d -= 12;
            }
            C.Put(X + x - OX, Y + y - OY, Shade(Base, d));
        }
    }
}

// A plain mottled face, as of leather or felt.
void FillPlain(TCanvas& C, int X, int Y, int W, int H, uint32_t Base, int Seed) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            C.Put(X + x, Y + y,
                  Shade(Base, (Smooth(x, y, 12, Seed) - 128) / 9 + Noise(x / 2, y / 2, Seed) % 5 - 2));
}

// A bevel E pixels wide round (X, Y, W, H): raised is lit from the top left, sunk the other way.
void Bevel(TCanvas& C, int X, int Y, int W, int H, int E, bool Raised) {
    for (int i = 0; i < E; i++) {
        const int d = 24 + (E - i) * 36 / E, light = Raised ? d : -d, dark = -light;
        for (int x = X + i; x < X + W - i; x++) {
            C.Tint(x, Y + i, light);
            C.Tint(x, Y + H - 1 - i, dark);
        }
        for (int y = Y + i + 1; y < Y + H - 1 - i; y++) {
            C.Tint(X + i, y, light);
            C.Tint(X + W - 1 - i, y, dark);
        }
    }
}

// A dark outline with a raised bevel inside it.
void Edge(TCanvas& C, int X, int Y, int W, int H, int E) {
    C.Frame(X, Y, W, H, RGBA(24, 16, 10));
    Bevel(C, X + 1, Y + 1, W - 2, H - 2, E, true);
}

// A round iron stud with its highlight.
void Stud(TCanvas& C, int X, int Y) {
    C.Disc(X, Y, 3, RGBA(40, 36, 34));
    C.Disc(X, Y, 2, RGBA(120, 114, 104));
    C.Put(X - 1, Y - 1, RGBA(210, 204, 190));
}

const uint32_t WoodLight = RGBA(128, 88, 52), WoodDark = RGBA(104, 70, 42), Leather = RGBA(72, 52, 36),
               StoneGrey = RGBA(96, 90, 84);

// A wooden board with a sunken leather field inside a groove and studs in its corners: the
// background of message, briefing and statistics panels.
TGenSprite Board(int W, int H, int Seed) {
    TCanvas c(W, H, 0, 0);
    FillWood(c, 0, 0, W, H, WoodLight, 24, Seed);
    Edge(c, 0, 0, W, H, 4);
    FillPlain(c, 14, 14, W - 28, H - 28, Leather, Seed + 1);
    Bevel(c, 12, 12, W - 24, H - 24, 2, false);
    for (int k = 0; k < 4; k++) Stud(c, k % 2 ? W - 7 : 6, k / 2 ? H - 7 : 6);
    return c.Done();
}

// A picture in a frame: sky, hills and a house, three times its game size.
TGenSprite FramedScene(int W, int H, int HouseKind, int Seed) {
    TCanvas c(W, H, 0, 0);
    FillWood(c, 0, 0, W, H, WoodDark, 20, Seed);
    Edge(c, 0, 0, W, H, 4);
    const int fx = 14, fy = 14, fw = W - 28, fh = H - 28;
    for (int y = 0; y < fh; y++)
        c.Rect(fx, fy + y, fw, 1, RGBA(70 + y * 80 / fh, 110 + y * 60 / fh, 170 + y * 30 / fh));
    const int ground = fy + fh * 3 / 5;
    for (int x = 0; x < fw; x++) {
        const int far = ground - 20 + (Smooth(x, 0, 40, Seed) - 128) / 5;
        const int near = ground + 10 + (Smooth(x, 0, 60, Seed + 1) - 128) / 6;
        c.Rect(fx + x, far, 1, fy + fh - far, RGBA(64, 108, 58));
        c.Rect(fx + x, near, 1, fy + fh - near, RGBA(78, 130, 56));
    }
    const TGenSprite h = House(HouseKind, true);
    const int hx = fx + (fw - 3 * h.Width) / 2, hy = ground + 50 - 3 * h.Height;
    for (int y = 0; y < 3 * h.Height; y++)
        for (int x = 0; x < 3 * h.Width; x++) {
            const uint32_t p = h.RGBA[size_t(y / 3) * h.Width + size_t(x / 3)];
            if (p >> 24) c.Put(hx + x, hy + y, p);
        }
    Bevel(c, fx - 2, fy - 2, fw + 4, fh + 4, 2, false);
    return c.Done();
}

// The menu's emblem: a plaque with a shield bearing a tower between two gilt rules.
TGenSprite Emblem(int W, int H) {
    TCanvas c(W, H, 0, 0);
    FillWood(c, 0, 0, W, H, WoodDark, 20, 41);
    Edge(c, 0, 0, W, H, 4);
    FillStone(c, 12, 12, W - 24, H - 24, StoneGrey, 48, 24, 42);
    Bevel(c, 12, 12, W - 24, H - 24, 3, false);
    const uint32_t gold = RGBA(220, 180, 60), field = RGBA(140, 36, 30), tower = RGBA(236, 230, 214);
    const int cx = W / 2, top = 22, sw = 46, sh = H - 44;
    c.Rect(40, H / 2 - 3, cx - sw - 56, 6, gold);
    c.Rect(cx + sw + 16, H / 2 - 3, W - 40 - (cx + sw + 16), 6, gold);
    for (int pass = 0; pass < 2; pass++) { // the gilt rim, then the field inside it
        const int in = pass * 4;
        const uint32_t col = pass ? field : gold;
        c.Rect(cx - sw + in, top + in, 2 * (sw - in) + 1, sh / 2, col);
        c.Ellipse(cx, top + sh / 2, sw - in, sh / 2 - in, col);
    }
    c.Rect(cx - 14, top + 30, 29, sh - 50, tower);
    for (int k = 0; k < 3; k++) c.Rect(cx - 14 + k * 11, top + 22, 7, 8, tower);
    c.Rect(cx - 4, top + sh - 36, 9, 16, field);
    return c.Done();
}

// The gameplay column's top: a board round the sunken well of the minimap (10, 10, 176, 176).
TGenSprite ColumnTop() {
    TCanvas c(224, 200, 0, 0);
    FillWood(c, 0, 0, 224, 200, WoodLight, 25, 11);
    Edge(c, 0, 0, 224, 200, 3);
    c.Rect(8, 8, 180, 180, RGBA(20, 16, 12));
    Bevel(c, 6, 6, 184, 184, 3, false);
    for (int k = 0; k < 4; k++) Stud(c, 206, 28 + k * 48);
    return c.Done();
}

// The column's middle, shown on tall screens only: a board with a sunken plaque.
TGenSprite ColumnMiddle() {
    TCanvas c(224, 168, 0, 0);
    FillWood(c, 0, 0, 224, 168, WoodLight, 25, 12);
    Edge(c, 0, 0, 224, 168, 3);
    FillPlain(c, 16, 16, 192, 136, Leather, 13);
    Bevel(c, 14, 14, 196, 140, 2, false);
    for (int k = 0; k < 4; k++) Stud(c, k % 2 ? 199 : 24, k / 2 ? 143 : 24);
    return c.Done();
}

// Behind the column's pages; six of them stand one below the other.
TGenSprite ColumnBack() {
    TCanvas c(224, 400, 0, 0);
    FillWood(c, 0, 0, 224, 400, WoodDark, 25, 14);
    Edge(c, 0, 0, 224, 400, 3);
    return c.Done();
}

// A pop-up's back: a wooden header above the sunken field that the pop-up's own bevel covers.
TGenSprite PopupBack(int W, int H) {
    TCanvas c(W, H, 0, 0);
    FillWood(c, 0, 0, W, H, WoodLight, 24, 15);
    Edge(c, 0, 0, W, H, 4);
    FillPlain(c, 14, 70, W - 28, H - 84, Leather, 16);
    Bevel(c, 12, 68, W - 24, H - 80, 2, false);
    for (int k = 0; k < 2; k++) Stud(c, k ? W - 16 : 15, 35);
    return c.Done();
}

// Quarter Q (0..3, left to right, top to bottom) of the menu's 1920 x 1200 stone wall, darker
// towards its edges.
TGenSprite BackdropQuarter(int Q) {
    const int ox = Q % 2 * 960, oy = Q / 2 * 600;
    TCanvas c(960, 600, 0, 0);
    FillStone(c, 0, 0, 960, 600, StoneGrey, 120, 60, 17, ox, oy);
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 960; x++) {
            const int dx = ox + x - 960, dy = oy + y - 600;
            c.Tint(x, y, -(dx * dx / 9216 + dy * dy / 3600) / 5);
        }
    return c.Done();
}

} // namespace

std::vector<std::string> WriteDemoSprites(const std::string& Dir) {
    std::string root = Dir;
    if (!root.empty() && root.back() != '/') root += '/';
    const std::string defines = root + "data/defines/";
    std::vector<std::string> written;
    auto save = [&](const char* Name, const std::vector<TGenSprite>& S) {
        SaveRXX(root + "data/sprites/" + Name + ".rxx", S);
        written.push_back(std::string("data/sprites/") + Name + ".rxx");
    };

    // Trees, stones and crops, each element's steps growing or moving.
    TSpriteMap trees;
    TVynMapElements elems;
    if (FileExists(defines + "mapelem.dat") && elems.LoadFromFile(defines + "mapelem.dat"))
        for (int e = 0; e < MAP_ELEM_COUNT; e++) {
            std::vector<int> idx;
            AddAnim(idx, gMapElem[e].Anim);
            for (size_t s = 0; s < idx.size(); s++)
                if (!trees.count(idx[s])) trees[idx[s]] = MapElementPicture(e, int(s), int(idx.size()));
        }
    save("Trees", ToList(trees, 10));

    // Houses: the stone and wood stages, piles and the activity frames.
    TSpriteMap houses;
    if (FileExists(defines + "houses.dat")) {
        TVynHouseDatCollection hd(defines + "houses.dat");
        for (int h = 0; h < HOUSE_KIND_COUNT; h++) {
            const THouseDatRecord& r = hd.GetHouseDat(THouseKind(h)).Dat;
            if (!hd.GetHouseDat(THouseKind(h)).IsValid()) continue;
            if (r.StoneStagePic >= 0) houses[r.StoneStagePic + 1] = House(h, true, &r);
            if (r.WoodStagePic >= 0) houses[r.WoodStagePic + 1] = House(h, false, &r);
            const THouseStaticRow& row = HouseStaticTable[h];
            for (int side = 0; side < 2; side++)
                for (int slot = 0; slot < 4; slot++)
                    for (int n = 0; n < 5; n++) {
                        const int16_t p = side ? r.OutputPileSprites[slot][n] : r.InputPileSprites[slot][n];
                        const TWareKind w = side ? row.Output[slot] : row.Input[slot];
                        if (p < 0 || houses.count(p + 1)) continue;
                        // A pile of n + 1 of the slot's ware.
                        TCanvas c(28, 24, -14, -20);
                        for (int k = 0; k <= n; k++)
                            WareIcon(c, k % 3 * 6, 8 - k / 3 * 6,
                                     w >= wk_Trunk && w <= wk_Fish ? w : wk_Stone);
                        houses[p + 1] = c.Done();
                    }
            for (int a = 0; a < HOUSE_ACTIVITY_COUNT; a++) {
                std::vector<int> idx;
                AddAnim(idx, r.Animations[a]);
                for (size_t s = 0; s < idx.size(); s++)
                    if (!houses.count(idx[s])) houses[idx[s]] = HouseActivity(a, int(s));
            }
        }
        // Timber and stone delivered to sites.
        for (int n = 1; n <= 6; n++) {
            houses[259 + n] = SitePile(false, n);
            houses[266 + n] = SitePile(true, n);
        }
        // Swine and horses in their ages, and the market's horses.
        for (THouseKind k : {hk_SwineStable, hk_HorseStable, hk_Market})
            for (int b = 1; b <= 5; b++)
                for (int age = 1; age <= 3; age++) {
                    std::vector<int> idx;
                    AddAnim(idx, hd.BeastAnimation(k, b, age));
                    for (size_t s = 0; s < idx.size(); s++) {
                        if (houses.count(idx[s])) continue;
                        TCanvas c(24, 18, -12, -18); // standing on its feet
                        const int size = 2 + age + (k == hk_Market ? 1 : 0);
                        const uint32_t col = k == hk_SwineStable ? RGBA(240, 160, 170) : RGBA(130, 85, 45);
                        c.Ellipse(12, 10, size + 3, size, col);
                        c.Disc(12 + size + 3, 8 - int(s % 2), size / 2 + 1, Shade(col, 10));
                        for (int leg = 0; leg < 2; leg++)
                            c.Rect(8 + leg * 7 + int(s % 2), 10 + size, 2, 4, Shade(col, -40));
                        houses[idx[s]] = c.Done();
                    }
                }
    }
    save("Houses", ToList(houses, 10));

    // Units: a figure per kind, animation, direction and step; serfs also carrying each ware.
    TSpriteMap units;
    if (FileExists(defines + "unit.dat")) {
        TVynUnitDatCollection ud(defines + "unit.dat");
        for (int u = 0; u < UNIT_KIND_COUNT; u++)
            for (int a = 0; a < UNIT_ANIM_KINDS; a++)
                for (int d = 0; d < UNIT_DIRS; d++) {
                    std::vector<int> idx;
                    AddAnim(idx, ud.GetUnitDat(TUnitKind(u)).Animations[a][d]);
                    const int anim = ua_Walk + a;
                    const bool missile =
                        anim == ua_Spec && (u == uk_Bowman || u == uk_Crossbowman || u == uk_Rogue);
                    for (size_t s = 0; s < idx.size(); s++) {
                        if (units.count(idx[s])) continue;
                        const bool flag = anim == ua_WalkArm && u >= uk_Militia && u <= WARRIOR_MAX;
                        units[idx[s]] = IsAnimalKind(TUnitKind(u)) ? Animal(u, d + 1, int(s))
                                        : missile                  ? Missile(u, d + 1)
                                        : flag                     ? GroupFlag(d + 1, int(s))
                                                                   : Figure(u, anim, d + 1, int(s), 0);
                    }
                }
        for (int w = 0; w < SERF_CARRY_WARES; w++)
            for (int d = 0; d < UNIT_DIRS; d++) {
                std::vector<int> idx;
                AddAnim(idx, ud.SerfCarry[w][d]);
                for (size_t s = 0; s < idx.size(); s++)
                    if (!units.count(idx[s])) units[idx[s]] = Figure(uk_Serf, ua_Walk, d + 1, int(s), w + 1);
            }
    }
    for (int t = 1; t <= THOUGHT_BUBBLE_KINDS; t++)
        for (int f = 0; f < THOUGHT_BUBBLE_FRAMES; f++)
            units[THOUGHT_BUBBLE_FIRST + (t - 1) * THOUGHT_BUBBLE_FRAMES + f + 1] = ThoughtBubble(t, f);
    save("Units", ToList(units, 10));

    // The interface: buttons, ware, house and unit icons, portraits and cursors.
    TSpriteMap gui;
    for (int i = 1; i <= 600; i++) gui[i] = Button(i);
    for (int w = wk_Trunk; w <= wk_Fish; w++) {
        TCanvas c(20, 20, 0, 0);
        WareIcon(c, 2, 2, w);
        gui[w + 350] = c.Done();
    }
    {
        // Nobody or nothing known yet: a locked ware or house, an empty training place, and the
        // editor's player and mission tabs, which show the same picture.
        TCanvas c(20, 20, 0, 0);
        const uint32_t rim = RGBA(40, 36, 34), grey = RGBA(168, 168, 176), gold = RGBA(240, 200, 70);
        c.Ellipse(8, 15, 6, 5, rim);
        c.Ellipse(8, 15, 5, 4, grey);
        c.Disc(8, 7, 4, rim);
        c.Disc(8, 7, 3, grey);
        c.Rect(0, 19, 20, 1, 0);
        const int mark[][2] = {{13, 2}, {14, 1}, {15, 1}, {16, 1}, {17, 2}, {17, 3}, {16, 4}, {15, 5}, {15, 6}, {15, 10}};
        for (const auto& m : mark) c.Rect(m[0] - 1, m[1] - 1, 3, 3, rim);
        for (const auto& m : mark) c.Rect(m[0], m[1], 2, 2, gold);
        gui[41] = c.Done();
    }
    for (int h = hk_ArmorSmithy; h < HOUSE_KIND_COUNT; h++) {
        const TGenSprite pic = House(h, true);
        gui[HouseStaticTable[h].IconSprite] = Framed(pic, 36, 32, RGBA(200, 180, 140));
        gui[HouseStaticTable[h].TabletSprite] = Framed(pic, 24, 22, RGBA(160, 160, 165));
    }
    MapMarks(gui);
    auto unitPicture = [](int U) {
        return IsAnimalKind(TUnitKind(U)) ? Animal(U, 3, 0) : Figure(U, ua_Walk, 5, 0, 0);
    };
    for (int u = uk_Serf; u < UNIT_KIND_COUNT; u++) {
        const TGenSprite fig = unitPicture(u);
        gui[UnitOldIndex[u] + 140] = FittedFigure(fig, 24, 24, RGBA(200, 180, 140));
        gui[UnitOldIndex[u] + 520] = Framed(fig, 40, 44, RGBA(180, 160, 120));
    }
    for (int k = 0; k < CURSOR_COUNT - 1; k++) gui[CursorInfo[k].Sprite] = CursorPicture(k);
    // The controls' own pictures; past the animals' portraits, whose last numbers the clock takes.
    AddDemoIcons(gui, unitPicture);
    // Arrow buttons: the horizontal scroll bars show the west and east scroll cursors (2 and 3);
    // the vertical ones, the drop boxes and the list headers' sort marks need up and down arrows
    // in the same hand.
    gui[591] = gui[59] = Arrow(1, 9, 2, RGBA(255, 255, 255));
    gui[590] = gui[60] = Arrow(5, 9, 15, RGBA(255, 255, 255));
    // Backgrounds: game-style buttons (tiled at half scale, the button draws its own bevel), the
    // gameplay column and the message, chat and allies panels.
    {
        TCanvas c(128, 128, 0, 0);
        FillWood(c, 0, 0, 128, 128, RGBA(150, 104, 62), 16, 5);
        gui[402] = c.Done();
    }
    gui[404] = ColumnBack();
    gui[407] = ColumnTop();
    gui[554] = ColumnMiddle();
    gui[409] = Board(800, 190, 21);
    std::vector<TGenSprite> guiList = ToList(gui, 600);
    save("GUI", guiList);
    // The shadow variant: the same pictures with a soft shadow below and right.
    for (auto& s : guiList) {
        std::vector<uint32_t> px = s.RGBA;
        for (int y = s.Height - 1; y >= 1; y--)
            for (int x = s.Width - 1; x >= 1; x--) {
                uint32_t& p = px[size_t(y) * s.Width + x];
                if (p >> 24 == 0 && s.RGBA[size_t(y - 1) * s.Width + x - 1] >> 24 != 0) p = RGBA(0, 0, 0, 96);
            }
        s.RGBA = px;
    }
    save("GUI_a", guiList);

    // Menu pictures: a landscape with a house of each kind in turn.
    std::vector<TGenSprite> mainPics;
    for (int i = 1; i <= 20; i++) {
        TCanvas c(128, 96, 0, 0);
        for (int y = 0; y < 96; y++) c.Rect(0, y, 128, 1, RGBA(90 + y, 140 + y / 2, 220 - y));
        c.Ellipse(64, 96, 90, 30, RGBA(70, 130, 50));
        const TGenSprite h = House(hk_ArmorSmithy + (i - 1) % 29, true);
        for (int y = 0; y < h.Height; y++)
            for (int x = 0; x < h.Width; x++) {
                const uint32_t p = h.RGBA[size_t(y) * h.Width + x];
                if (p >> 24) c.Put(28 + x, 26 + y, p);
            }
        mainPics.push_back(c.Done());
    }
    save("GUIMainH", std::vector<TGenSprite>(mainPics.begin(), mainPics.begin() + 5));
    // The main menu's panels and pictures at the sizes of their places.
    mainPics[3 - 1] = Board(360, 430, 31);
    mainPics[4 - 1] = Emblem(423, 164);
    mainPics[5 - 1] = FramedScene(283, 378, hk_Store, 51);
    mainPics[6 - 1] = FramedScene(269, 384, hk_Mill, 61);
    {
        TCanvas c(1024, 768, 0, 0);
        FillStone(c, 0, 0, 1024, 768, RGBA(84, 78, 72), 96, 48, 71);
        Edge(c, 0, 0, 1024, 768, 4);
        mainPics[7 - 1] = c.Done();
    }
    {
        TCanvas c(128, 128, 0, 0); // menu-style buttons, tiled like the game's
        FillPlain(c, 0, 0, 128, 128, RGBA(104, 98, 90), 9);
        mainPics[9 - 1] = c.Done();
    }
    mainPics[15 - 1] = PopupBack(340, 310);
    for (int q = 0; q < 4; q++) mainPics[size_t(17 + q - 1)] = BackdropQuarter(q);
    // The menu's small signs: the statistics mark, the campaign flags and route dot, the lobby's
    // colour swatches, ready marks and computer-player flag.
    TSpriteMap menuIcons;
    {
        TCanvas c(16, 16, 0, 0);
        for (int k = 0; k < 3; k++) c.Rect(1 + k * 5, 10 - k * 4, 4, 5 + k * 4, RGBA(230, 190, 60));
        c.Rect(0, 15, 16, 1, RGBA(60, 44, 30));
        menuIcons[8] = c.Done();
    }
    for (int unlocked = 0; unlocked < 2; unlocked++) {
        TCanvas c(23, 29, 0, 0);
        c.Rect(2, 1, 2, 28, RGBA(90, 60, 36));
        const uint32_t cloth = unlocked ? RGBA(210, 40, 36) : RGBA(120, 116, 110);
        c.Rect(4, 2, 17, 11, cloth);
        c.Rect(4, 12, 17, 1, Shade(cloth, -50));
        c.Rect(0, 27, 7, 2, RGBA(60, 44, 30));
        menuIcons[10 + unlocked] = c.Done();
    }
    {
        TCanvas c(6, 6, 0, 0);
        c.Disc(2, 2, 2, RGBA(150, 30, 26));
        menuIcons[16] = c.Done();
    }
    {
        TCanvas tint(16, 12, 0, 0), none(16, 12, 0, 0); // white, so that the lobby's colour tints it
        tint.Rect(0, 0, 16, 12, RGBA(255, 255, 255));
        none.Rect(0, 0, 16, 12, RGBA(255, 255, 255));
        none.Frame(0, 0, 16, 12, RGBA(120, 120, 120)); // no colour: struck through
        none.Line(1, 10, 14, 1, RGBA(200, 40, 40));
        menuIcons[30] = tint.Done();
        menuIcons[31] = none.Done();
    }
    {
        TCanvas no(16, 16, 0, 0), yes(16, 16, 0, 0);
        no.Line(3, 3, 12, 12, RGBA(210, 50, 40), 3);
        no.Line(12, 3, 3, 12, RGBA(210, 50, 40), 3);
        yes.Line(2, 8, 6, 12, RGBA(60, 200, 70), 3);
        yes.Line(6, 12, 13, 3, RGBA(60, 200, 70), 3);
        menuIcons[32] = no.Done();
        menuIcons[33] = yes.Done();
    }
    {
        TCanvas c(16, 11, 0, 0); // a computer player: a small screen
        c.Rect(0, 0, 16, 11, RGBA(70, 70, 76));
        c.Rect(2, 2, 12, 7, RGBA(60, 140, 200));
        c.Rect(3, 3, 4, 1, RGBA(220, 240, 250));
        menuIcons[62] = c.Done();
    }
    for (size_t i = 0; i < mainPics.size(); i++) menuIcons.emplace(int(i) + 1, mainPics[i]);
    mainPics = ToList(menuIcons, 20);
    save("GUIMain", mainPics);

    // Terrain tiles: one texture per tile number, drawn by what the tile is.
    TVynTileset tileset(defines + "pattern.dat");
    std::vector<TGenSprite> tiles;
    for (int t = 0; t < TILESET_TILE_COUNT; t++) tiles.push_back(Tile(tileset, t));
    save("Tileset", tiles);
    return written;
}
