/*
 * Chooses the tile for a computer player's next house and marks the tiles that building should
 * avoid. A search first looks the kind up in the table of neighbour rules and only then tries the
 * special searches for mines, field houses, quarries and woodcutters. Apart from the mines, which
 * flood outward from the store, the searches hand a rectangle and a scoring function to BestTile,
 * where the lowest score wins. Scores and anchor choices use the shared seeded generator, so the
 * order in which tiles are scanned and the number of draws are part of the result.
 */
#include "Vyn_CityPlanner.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Vyn_Clock.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Images.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Lists.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayerAI.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

// Close to the largest float; a tile is accepted only with a score below it.
constexpr float NO_SCORE = 3.4e38f;
// At 120 steps the distance is 240, still below the 255 that marks an unvisited cell in
// FindNearestOre.
constexpr int32_t MAX_ORE_RADIUS = 120; // distances are byte cells growing by 2 a step

TTerrain& Terrain() {
    VYN_ASSERT(gTerrain != nullptr, "The city planner needs a terrain");
    return *gTerrain;
}

// Every tile of the rows and columns, clipped to the map's inner tiles, row by row; the first with
// the smallest score wins. Score gives false for a tile that does not qualify.
bool BestTile(int32_t X1, int32_t X2, int32_t Y1, int32_t Y2,
              const std::function<bool(int32_t, int32_t, float&)>& Score, TVynPoint& Site) {
    // On a map 64 wide, columns -6 to 14 become 1 to 14, and 55 to 75 become 55 to 63. A range
    // that is empty after clipping gives false, and Site keeps its old value whenever nothing is
    // found.
    const TTerrain& t = Terrain();
    X1 = std::max<int32_t>(X1, 1);
    Y1 = std::max<int32_t>(Y1, 1);
    X2 = std::min<int32_t>(X2, t.MapX - 1);
    Y2 = std::min<int32_t>(Y2, t.MapY - 1);
    float best = NO_SCORE;
    bool found = false;
    for (int32_t y = Y1; y <= Y2; y++)
        for (int32_t x = X1; x <= X2; x++) {
            float s;
            if (!Score(x, y, s)) continue;
            // Strictly smaller, so the earlier tile in scan order keeps a tie.
            if (s < best) {
                best = s;
                Site = MakePoint(uint16_t(x), uint16_t(y));
                found = true;
            }
        }
    return found;
}

// Count is the number of entries filled in Near. The remaining ones are zero-initialised and must
// stay out of the draw, so Count has to change together with the list.
struct TNearRule {
    THouseKind Kind;
    THouseKind Near[3];
    int32_t Count;
};

// FindSite takes the first row that matches and returns its result, even a failure; a kind listed
// here never reaches the switch there.
const TNearRule NearRules[] = {
    {hk_ArmorSmithy, {hk_IronSmelter, hk_CoalMine, hk_Barracks}, 3},
    {hk_ArmorWorkshop, {hk_Tannery, hk_Barracks}, 2},
    {hk_Bakery, {hk_Mill}, 1},
    {hk_Barracks, {hk_Any}, 1},
    {hk_Butchery, {hk_SwineStable}, 1},
    {hk_Inn, {hk_Store}, 1},
    {hk_IronSmelter, {hk_IronMine, hk_CoalMine}, 2},
    {hk_GoldSmelter, {hk_GoldMine}, 1},
    {hk_Mill, {hk_Farm}, 1},
    {hk_Sawmill, {hk_Woodcutters}, 1},
    {hk_School, {hk_Store, hk_Barracks}, 2},
    {hk_HorseStable, {hk_Farm}, 1},
    {hk_Store, {hk_Any}, 1},
    {hk_SwineStable, {hk_Farm}, 1},
    {hk_Tannery, {hk_SwineStable}, 1},
    {hk_WeaponSmithy, {hk_IronSmelter, hk_CoalMine, hk_Barracks}, 3},
    {hk_WeaponWorkshop, {hk_Sawmill, hk_Barracks}, 2},
};

} // namespace

TVynCityPlanner::TVynCityPlanner(int8_t APlayerIndex) : PlayerIndex(APlayerIndex) {
    if (SW_PERF_LOGS) PerfLog = std::make_unique<TVynPerfLog>();
}

TVynCityPlanner::~TVynCityPlanner() {
    if (PerfLog) PerfLog->SaveToFile(ExePath("Logs\\PerfLogCity" + std::to_string(PlayerIndex) + ".txt"));
}

// Looked up by index on every call, so a changed or loaded PlayerIndex takes effect at once.
TVynPlayer& TVynCityPlanner::Player() const {
    VYN_ASSERT(gPlayers != nullptr, "The city planner needs the players");
    return gPlayers->GetPlayer(PlayerIndex);
}

bool TVynCityPlanner::FindHouseSite(THouseKind Kind, TVynPoint& Site) const {
    if (!PerfLog) return FindSite(Kind, Site);
    const uint32_t start = GetTimeMs();
    const bool found = FindSite(Kind, Site);
    PerfLog->AddSample(GetTimeMs() - start);
    return found;
}

bool TVynCityPlanner::FindSite(THouseKind Kind, TVynPoint& Site) const {
    for (const TNearRule& r : NearRules)
        if (r.Kind == Kind) return FindNearHouseSite(Kind, r.Near, r.Count, Site);
    switch (Kind) {
    case hk_CoalMine: return FindMineSite(ok_Coal, Site);
    case hk_GoldMine: return FindMineSite(ok_Gold, Site);
    case hk_IronMine: return FindMineSite(ok_Iron, Site);
    case hk_Farm:
    case hk_Vineyard: return FindFieldHouseSite(Kind, Site);
    case hk_Quarry: return FindQuarrySite(Site);
    case hk_Woodcutters: return FindWoodcutterSite(Site);
    default: return false;
    }
}

// Draws one of the near kinds, then one of the player's houses of that kind, and searches 10 tiles
// each way round its entrance. If no such house is found the call fails without trying the other
// near kinds.
bool TVynCityPlanner::FindNearHouseSite(THouseKind Kind, const THouseKind* Near, int32_t NearCount,
                                        TVynPoint& Site) const {
    const TVynPlayer& pl = Player();
    const THouseKind c = Near[SeededRandom(NearCount)];
    const int32_t i = SeededRandom(pl.Stats.GetHouseQty(c));
    // The draw counts from 0 but FindHouse numbers its matches from 1, hence i + 1.
    const TVynHouse* anchor = pl.Houses.FindHouse(c, 0, 0, true, i + 1);
    if (!anchor) return false;
    const TVynPoint e = anchor->GetEntrance();
    return BestTile(e.X - 10, e.X + 10, e.Y - 10, e.Y + 10,
                    [&](int32_t x, int32_t y, float& s) {
                        if (!pl.CanAddHousePlanAI(x, y, Kind, false)) return false;
                        // The noise is drawn only for tiles that passed the plan check. It can
                        // outweigh a small difference in distance: distance 5 with a draw of 0.9
                        // scores 7.7 and loses to distance 6 with a draw of 0.1, which scores 6.3.
                        s = float(PointDistance(MakePoint(uint16_t(x), uint16_t(y)), e) + SeededRandomFloat() * 3);
                        return true;
                    },
                    Site);
}

// The anchor can be any house of the player, and both the rectangle and the distance start from
// its Position, not from its entrance as in FindNearHouseSite.
bool TVynCityPlanner::FindFieldHouseSite(THouseKind Kind, TVynPoint& Site) const {
    const TVynPlayer& pl = Player();
    const int32_t i = SeededRandom(pl.Stats.GetHouseQty(hk_Any));
    const TVynHouse* anchor = pl.Houses.FindHouse(hk_Any, 0, 0, true, i + 1);
    if (!anchor) return false;
    const TVynPoint p = anchor->Position;
    return BestTile(p.X - 7, p.X + 7, p.Y - 5, p.Y + 6,
                    [&](int32_t x, int32_t y, float& s) {
                        if (!FieldsFit(Kind, x, y)) return false;
                        s = float(PointDistance(MakePoint(uint16_t(x), uint16_t(y)), p) + SeededRandomFloat() * 4);
                        return true;
                    },
                    Site);
}

bool TVynCityPlanner::FieldsFit(THouseKind Kind, int32_t X, int32_t Y) const {
    const TVynPlayer& pl = Player();
    if (!pl.CanAddHousePlanAI(X, Y, Kind, false)) return false;
    if (Kind != hk_Farm && Kind != hk_Vineyard) return false;
    // The block scanned below is 7 columns by 3 rows, 21 tiles, so a farm tolerates 5 unusable
    // ones and a vineyard 11.
    const int32_t need = Kind == hk_Farm ? 16 : 10;
    const TTerrain& t = Terrain();
    int32_t n = 0;
    // The row directly below the house tile is not counted. Near the bottom edge the rows shrink:
    // two rows give at most 14 tiles, enough for a vineyard but not a farm, and a single row of 7
    // is too few for either.
    for (int32_t y = std::min<int32_t>(Y + 2, t.MapY - 1); y <= std::min<int32_t>(Y + 4, t.MapY - 1); y++)
        for (int32_t x = std::max<int32_t>(X - 3, 1); x <= std::min<int32_t>(X + 3, t.MapX - 1); x++) {
            if (pl.CanAddFieldPlan(MakePoint(uint16_t(x), uint16_t(y)), ft_Corn)) n++;
            if (n >= need) return true;
        }
    return false;
}

// Only the surroundings of the first store are searched, up to 40 steps away; without a store
// there is no mine site.
bool TVynCityPlanner::FindMineSite(TOreKind Ore, TVynPoint& Site) const {
    const TVynHouse* store = Player().Houses.FindHouse(hk_Store, 0, 0, true, 1);
    return store && FindNearestOre(store->Position, 40, Ore, Site);
}

// A depth-first flood from Centre. A tile is entered again only by a shorter path, and each hit
// lowers the limit for the rest of the search, so later hits are never farther than the best one
// so far.
bool TVynCityPlanner::FindNearestOre(TVynPoint Centre, int32_t Radius, TOreKind Ore, TVynPoint& Site) const {
    VYN_ASSERT(Radius >= 0 && Radius <= MAX_ORE_RADIUS, "Assertion failure");
    const TVynPlayer& pl = Player();
    const TTerrain& t = Terrain();
    const int32_t side = 2 * Radius + 1;
    std::vector<uint8_t> visited(size_t(side * side), 255);
    int32_t best = 2 * Radius;
    TVynPoint bestTile{0, 0};
    const auto qualifies = [&](int32_t X, int32_t Y) {
        switch (Ore) {
        // Coal is read on the house tile itself, iron and gold on the tile above it; in row 1,
        // which has no row above, that row itself is read.
        case ok_Coal: return t.CoalAmountAt(X, Y) > 1 && pl.CanAddHousePlanAI(X, Y, hk_CoalMine, true);
        case ok_Iron:
            return t.IronAmountAt(X, std::max<int32_t>(Y - 1, 1)) > 0 && pl.CanAddHousePlanAI(X, Y, hk_IronMine, true);
        default:
            return t.GoldAmountAt(X, std::max<int32_t>(Y - 1, 1)) > 0 && pl.CanAddHousePlanAI(X, Y, hk_GoldMine, true);
        }
    };
    const std::function<void(int32_t, int32_t, int32_t)> visit = [&](int32_t X, int32_t Y, int32_t D) {
        // A step adds 2 to D and D stays within 2 * Radius, so a visited tile is at most Radius
        // steps away and the index stays inside the square. The vector is never resized, so the
        // reference survives the recursion.
        uint8_t& cell = visited[size_t((Centre.Y - Y + Radius) * side + (Centre.X - X + Radius))];
        if (D >= cell) return;
        if (qualifies(X, Y)) {
            best = D;
            bestTile = MakePoint(uint16_t(X), uint16_t(Y));
        }
        // Stored before the neighbours are visited, so that they turn back here instead of walking
        // the same tiles again.
        cell = uint8_t(D);
        // An equal distance is still followed, which is why the last of several equally near tiles
        // wins.
        if (D + 2 > best) return;
        if (X - 1 >= 1) visit(X - 1, Y, D + 2);
        if (Y - 1 >= 1) visit(X, Y - 1, D + 2);
        if (Y + 1 <= t.MapY) visit(X, Y + 1, D + 2);
        if (X + 1 <= t.MapX) visit(X + 1, Y, D + 2);
    };
    visit(Centre.X, Centre.Y, 0);
    // The flood does not step to a column below 1, so X = 0 can stand for no hit.
    if (bestTile.X == 0) return false;
    Site = bestTile;
    return true;
}

// Finds stone near the store, then scans 11 columns in the rows 2 to 4 below it. Distance is
// measured from the store, so the sites on its side of the stone are preferred.
bool TVynCityPlanner::FindQuarrySite(TVynPoint& Site) const {
    const TVynPlayer& pl = Player();
    const TVynHouse* store = pl.Houses.FindHouse(hk_Store, 0, 0, true, 1);
    if (!store) return false;
    const TVynPoint p = store->Position;
    TVynPointDir stone;
    if (!Terrain().FindStone(PointBelow(p), 20, TVynPoint{0, 0}, stone)) return false;
    const TVynPoint s = stone.Loc;
    const int32_t lastRow = Terrain().MapY - 1;
    // BestTile limits only the last row to the map's bottom, so the first is limited here too.
    // With MapY 64 and stone in row 62, both ends become 63 and one row is searched instead of
    // none.
    return BestTile(s.X - 5, s.X + 5, std::min<int32_t>(s.Y + 2, lastRow), std::min<int32_t>(s.Y + 4, lastRow),
                    [&](int32_t x, int32_t y, float& sc) {
                        if (!pl.CanAddHousePlanAI(x, y, hk_Quarry, false)) return false;
                        sc = float(PointDistance(MakePoint(uint16_t(x), uint16_t(y)), p) + SeededRandomFloat() * 4);
                        return true;
                    },
                    Site);
}

bool TVynCityPlanner::FindWoodcutterSite(TVynPoint& Site) const {
    const TVynPlayer& pl = Player();
    const TVynHouse* store = pl.Houses.FindHouse(hk_Store, 0, 0, true, 1);
    if (!store) return false;
    const TVynPoint p = store->Position;
    TVynPointDirList trees;
    TVynPointList free, stumps;
    Terrain().FindTree(PointBelow(p), 20, TVynPoint{0, 0}, ta_Any, trees, free, stumps);
    TVynPoint t;
    TVynPointDir tree;
    // A random tree is preferred, then a random stump, then a free spot; the short-circuit keeps
    // that order, and only three empty lists end the search.
    if (trees.GetRandom(tree))
        t = tree.Loc;
    else if (!stumps.GetRandom(t) && !free.GetRandom(t))
        return false;
    // The rectangle lies round the chosen tree or spot, but the score favours tiles close to the
    // store.
    return BestTile(t.X - 7, t.X + 7, t.Y - 5, t.Y + 6,
                    [&](int32_t x, int32_t y, float& sc) {
                        if (!pl.CanAddHousePlanAI(x, y, hk_Woodcutters, false)) return false;
                        sc = float(PointDistance(MakePoint(uint16_t(x), uint16_t(y)), p) + SeededRandomFloat() * 4);
                        return true;
                    },
                    Site);
}

// Marks are only added here and never cleared. Iron and gold also mark tiles below them, coal
// marks just its own tile, and the first store gets a block round its entrance.
void TVynCityPlanner::MarkAvoidBuilding() const {
    TTerrain& t = Terrain();
    const int32_t w = t.MapX, h = t.MapY;
    // O[y][x]: the tile holds iron or gold; rows and columns 0..Map, the edges stay clear.
    std::vector<uint8_t> ore(size_t((w + 1) * (h + 1)), 0);
    const auto O = [&](int32_t X, int32_t Y) -> uint8_t& { return ore[size_t(Y * (w + 1) + X)]; };
    for (int32_t y = 1; y <= h - 1; y++)
        for (int32_t x = 1; x <= w - 1; x++)
            if (t.IronAmountAt(x, y) > 1 || t.GoldAmountAt(x, y) > 1) O(x, y) = 255;
    // Ore at (10, 10) marks that tile and columns 9 to 11 of rows 11 and 12. The loops start at
    // row 3 and column 2 so that y - 2 and x - 1 stay on the inner tiles.
    for (int32_t y = 3; y <= h - 1; y++)
        for (int32_t x = 2; x <= w - 2; x++)
            t.Land(y, x).AvoidBuilding |= O(x, y) | O(x - 1, y - 1) | O(x, y - 1) | O(x + 1, y - 1) |
                                          O(x - 1, y - 2) | O(x, y - 2) | O(x + 1, y - 2);
    for (int32_t y = 1; y <= h - 1; y++)
        for (int32_t x = 1; x <= w - 1; x++)
            if (t.CoalAmountAt(x, y) > 1) t.Land(y, x).AvoidBuilding = 255;
    if (const TVynHouse* store = Player().FindHouse(hk_Store, 1)) {
        const TVynPoint e = store->GetEntrance();
        // Up to 7 columns by 8 rows, one row more above the entrance than below it.
        for (int32_t y = std::max<int32_t>(e.Y - 4, 1); y <= std::min<int32_t>(e.Y + 3, h - 1); y++)
            for (int32_t x = std::max<int32_t>(e.X - 3, 1); x <= std::min<int32_t>(e.X + 3, w - 1); x++)
                t.Land(y, x).AvoidBuilding = 255;
    }
    if (SW_EXPORT_CITY_PLAN) ExportMarks();
}

void TVynCityPlanner::ExportMarks() const {
    const TTerrain& t = Terrain();
    TVynBitmap b;
    b.Width = t.MapX;
    b.Height = t.MapY;
    b.Pixels.resize(size_t(b.Width * b.Height));
    for (int32_t y = 1; y <= t.MapY; y++)
        for (int32_t x = 1; x <= t.MapX; x++) {
            const uint32_t v = t.Land(y, x).AvoidBuilding;
            // Map tiles count from 1 and pixels from 0. The mark is repeated in three colour
            // channels under full opacity, so 255 shows white and 0 black.
            b.Pixels[size_t((y - 1) * b.Width + x - 1)] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    // A debug picture: a failed write is logged and the game goes on.
    try {
        SaveBMP(ExePath("Influence.bmp"), b);
    } catch (const EGameError& e) {
        LogLine(std::string("City plan export failed: ") + e.what());
    }
}

void TVynCityPlanner::Save(TVynMemoryStream& S) const {
    // The index is the whole saved state; the performance log is not stored, and loading leaves
    // the existing one in place.
    S.WriteSignedByte(PlayerIndex);
}

void TVynCityPlanner::Load(TVynMemoryStream& S) {
    PlayerIndex = ReadAIPlayerIndex(S, "City planner");
}
