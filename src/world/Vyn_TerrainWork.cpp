// Where the citizens' next piece of work lies, and what their work takes away from the land.
#include <cstdlib>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"

// Both hooks are shared by all terrains and may be empty. They are tested before use, since
// calling an empty std::function throws; without FishInWaterBody no water counts as having fish.
std::function<TVynUnit*(uint16_t, bool)> TTerrain::FishInWaterBody;
std::function<void(TVynUnit*)> TTerrain::ReduceFish;

namespace {

TVynPoint P16(int32_t X, int32_t Y) {
    return MakePoint(uint16_t(X), uint16_t(Y));
}

// The box round a mine that its miner digs in, and the terrain ids of richness 1..4.
struct TOreBox {
    // Distances in tiles from the mine's location to the edges of the box, which need not be
    // symmetric.
    int32_t West, East, North, South;
    uint8_t FirstId;
};
// Indexed by Ware - wk_IronOre, so the rows must stay in the order of the ware kinds.
constexpr TOreBox ORE_BOXES[3] = {
    {7, 5, 11, 2, 148}, // iron ore
    {7, 6, 11, 2, 144}, // gold ore
    {4, 5, 5, 2, 152},  // coal
};

// By the mask of orthogonal neighbours still holding stone (1 N, 2 E, 4 S, 8 W).
constexpr uint8_t REEDGE_TERRAIN[15] = {0,   139, 139, 138, 139, 140, 138, 141,
                                        139, 138, 140, 141, 138, 141, 141};
// Turns the tile chosen by the same mask. Stone on one side only always gives 139, turned 0, 1, 2
// or 3 for N, E, S or W. Entry 0 is not used, as terrain 0 gets a random rotation.
constexpr uint8_t REEDGE_ROTATION[15] = {0, 0, 1, 0, 2, 0, 1, 3, 3, 3, 1, 2, 2, 1, 0};

} // namespace

// The test shared by the field, stone and fishing searches: the tile is not the one to avoid, no
// unit is locked in an action on it, and a route leads there from Loc.
bool TTerrain::WorkCandidate(TVynPoint Loc, TVynPoint T, TVynPoint Avoid) const {
    return !SamePoint(T, Avoid) && !TileIsLocked(T) && Route_CanBeMade(Loc, T, 0, CanWalk);
}

// Gathers every ripe vine tile that can be worked and draws one at random. Place is written only
// on success.
bool TTerrain::FindGrapes(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TVynPointDir& Place) const {
    TVynPointList tiles, found;
    GetTilesWithinDistance(Loc, Radius, CanWalk, tiles);
    for (int32_t i = 0; i < tiles.Count; i++) {
        const TVynPoint t = tiles.Items[size_t(i)];
        if (IsWineFieldAt(t) && Land(t).FieldAge == 255 && WorkCandidate(Loc, t, Avoid)) found.AddEntry(t);
    }
    TVynPoint p;
    if (!found.GetRandom(p)) return false;
    Place = MakePointDir(p, dir_NA);
    return true;
}

bool TTerrain::FindCornField(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TPlantAct Act,
                             TVynPointDir& Place, TPlantAct& ActOut) const {
    // This value stays in place when no field is found.
    ActOut = ta_Any;
    TVynPointList tiles, found;
    GetTilesWithinDistance(Loc, Radius, CanWalk, tiles);
    for (int32_t i = 0; i < tiles.Count; i++) {
        const TVynPoint t = tiles.Items[size_t(i)];
        if (!IsCornFieldAt(t)) continue;
        const uint8_t age = Land(t).FieldAge;
        // Age 255 is ready to cut and 0 ready to plant; fields in between are growing and fit no
        // action.
        const bool fits = Act == ta_Cut ? age == 255 : Act == ta_Plant ? age == 0 : (age == 255 || age == 0);
        if (fits && WorkCandidate(Loc, t, Avoid)) found.AddEntry(t);
    }
    TVynPoint p;
    if (!found.GetRandom(p)) return false;
    Place = MakePointDir(p, dir_NA);
    // With ta_Any the candidates can be of both sorts, so the action is read back from the tile
    // actually drawn.
    ActOut = Land(p).FieldAge == 255 ? ta_Cut : ta_Plant;
    return true;
}

// The tile returned is where the worker stands; the stone lies on the tile to its north, hence
// dir_N and the need for t.Y > 1.
bool TTerrain::FindStone(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TVynPointDir& Place) const {
    TVynPointList tiles, found;
    GetTilesWithinDistance(Loc, Radius, CanWalk, tiles);
    for (int32_t i = 0; i < tiles.Count; i++) {
        const TVynPoint t = tiles.Items[size_t(i)];
        if (t.Y > 1 && StoneAmountAt(t.X, t.Y - 1) > 0 && WorkCandidate(Loc, t, Avoid)) found.AddEntry(t);
    }
    TVynPoint p;
    if (!found.GetRandom(p)) return false;
    Place = MakePointDir(p, dir_N);
    return true;
}

// Sorts the ore tiles in the box by richness and draws one from the richest group that is not
// empty. Wares outside the ore range raise an error, which also protects the table index.
bool TTerrain::FindOre(TVynPoint Loc, TWareKind Ware, TVynPoint& OreTile) const {
    if (Ware < wk_IronOre || Ware > wk_Coal) throw ELocError("Wrong resource as Ore", Loc);
    const TOreBox& box = ORE_BOXES[Ware - wk_IronOre];
    TVynPointList rich[4]; // by richness 1..4
    for (int32_t y = std::max(Loc.Y - box.North, 1); y <= std::min(Loc.Y + box.South, MapY - 1); y++)
        for (int32_t x = std::max(Loc.X - box.West, 1); x <= std::min(Loc.X + box.East, MapX - 1); x++) {
            // The offset from the first id gives the richness less one: for coal, terrain 154
            // gives 2. Other terrain falls outside 0 to 3 and is skipped.
            const int32_t id = L(x, y).Terrain - box.FirstId;
            if (id < 0 || id > 3) continue;
            const int32_t dx = x - Loc.X, dy = y - Loc.Y;
            // Poorer ore must lie further inside the box to count.
            const int32_t inset = id == 0 ? 2 : id == 1 ? 1 : 0;
            if (dy < inset - box.North || dy > box.South - inset || dx < inset - box.West ||
                dx > box.East - inset)
                continue;
            rich[id].AddEntry(P16(x, y));
        }
    for (int32_t r = 3; r >= 0; r--)
        if (rich[r].GetRandom(OreTile)) return true;
    return false;
}

// A vertex is shared by the tile of the same coordinates and those to its west, north and
// north-west; reaching one of the four is enough.
bool TTerrain::CanReachVertex(TVynPoint Loc, TVynPoint V, TPassability Kind) const {
    for (int32_t y = std::max(V.Y - 1, 1); y <= V.Y; y++)
        for (int32_t x = std::max(V.X - 1, 1); x <= V.X; x++)
            if (Route_CanBeMade(Loc, P16(x, y), 0, Kind)) return true;
    return false;
}

// Of the reachable tiles round the tree's vertex, takes the one whose height differs least from
// the tree's; on a tie the first in table order stays.
bool TTerrain::ChooseCuttingSpot(TVynPoint Loc, TVynPoint Tree, TVynPointDir& Spot) const {
    static constexpr int8_t DX[4] = {-1, 0, -1, 0};
    static constexpr int8_t DY[4] = {-1, -1, 0, 0};
    // Also an upper limit: a spot whose weighted difference is 255 or more is not taken.
    int32_t best = 255;
    bool found = false;
    for (int k = 0; k < 4; k++) {
        const int32_t x = Tree.X + DX[k], y = Tree.Y + DY[k];
        // Tiles of row or column 0 lie off the map.
        if (x < 1 || y < 1) continue;
        const TVynPoint c = P16(x, y);
        if (!Route_CanBeMade(Loc, c, 0, CanWalk)) continue;
        // Positive when the spot lies higher than the tree. In the tree's own row, a d of -10
        // becomes -110 below and so loses to a spot 100 higher.
        int32_t d =
            Round(double(InterpolateHeight(float(x) - 0.5f, float(y) - 0.5f)) * 33.333) - Land(Tree).Height;
        // Below the tree in its own row the woodcutter would chop uphill: strongly disfavoured.
        if (y == Tree.Y && d < 0) d -= 100;
        if (std::abs(d) < best) {
            best = std::abs(d);
            Spot = MakePointDir(c, VertexCornerDirection(DX[k], DY[k]));
            found = true;
        }
    }
    return found;
}

// Appends to the caller's lists and chooses nothing itself. Spots with a stump are kept apart from
// free ones, so the caller can treat them differently.
void TTerrain::FindTree(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TPlantAct Act,
                        TVynPointDirList& Trees, TVynPointList& FreeSpots, TVynPointList& StumpSpots) const {
    TVynPointList tiles;
    GetTilesWithinDistance(Loc, Radius, CanWalk, tiles);
    for (int32_t i = 0; i < tiles.Count; i++) {
        const TVynPoint t = tiles.Items[size_t(i)];
        // The flood fill rates a diagonal at 1.4, so five of them (70) fit Radius 7, though their
        // octile distance is about 7.07. This test drops such tiles.
        if (SamePoint(t, Avoid) || OctileDistance(Loc, t) > Radius) continue;
        if (Act == ta_Cut || Act == ta_Any) {
            TVynPointDir spot;
            // The tree stands on a vertex, so none of the four tiles round it may hold a locked
            // unit. The checks for column and row 1 keep the lookups on the map.
            if (ObjectIsTreeStage(t, 4) && Land(t).TreeAge >= 40 && !TileIsLocked(t) &&
                (t.X == 1 || !TileIsLocked(P16(t.X - 1, t.Y))) &&
                (t.Y == 1 || !TileIsLocked(P16(t.X, t.Y - 1))) &&
                (t.X == 1 || t.Y == 1 || !TileIsLocked(P16(t.X - 1, t.Y - 1))) &&
                CanReachVertex(Loc, t, CanWalk) && ChooseCuttingSpot(Loc, t, spot))
                Trees.AddItem(spot);
        }
        if ((Act == ta_Plant || Act == ta_Any) && CheckPassability(t, CanPlantTrees) &&
            Route_CanBeMade(Loc, t, 0, CanWalk) && !TileIsLocked(t)) {
            if (ObjectIsTreeStage(t, 6))
                StumpSpots.AddEntry(t);
            else
                FreeSpots.AddEntry(t);
        }
    }
}

// Place is a shore tile plus the direction of the water beside it, the same pair from which
// CatchFish finds the water again.
bool TTerrain::FindFishWater(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TVynPointDir& Place) const {
    TVynPointList tiles;
    TVynPointDirList found;
    GetTilesWithinDistance(Loc, Radius, CanWalk, tiles);
    for (int32_t i = 0; i < tiles.Count; i++) {
        const TVynPoint t = tiles.Items[size_t(i)];
        if (!WorkCandidate(Loc, t, Avoid)) continue;
        for (int32_t dx = -1; dx <= 1; dx++)
            for (int32_t dy = -1; dy <= 1; dy++) {
                if (dx == 0 && dy == 0) continue;
                const int32_t x = t.X + dx, y = t.Y + dy;
                if (!TileInsideMap(x, y)) continue;
                const TVynPoint w = P16(x, y);
                // One entry per fishing water: a shore beside more water is more likely drawn.
                if (TileIsWater(w) && WaterHasFish(w))
                    found.AddItem(MakePointDir(t, DirectionFacingOrigin(-dx, -dy)));
            }
    }
    return found.GetRandom(Place);
}

// A plain scan for water within the radius: it asks neither for fish nor for a route.
bool TTerrain::CanFindFishingWater(TVynPoint Loc, uint8_t Radius) const {
    for (int32_t y = std::max(Loc.Y - Radius, 2); y <= std::min(Loc.Y + Radius, MapY - 2); y++)
        for (int32_t x = std::max(Loc.X - Radius, 2); x <= std::min(Loc.X + Radius, MapX - 2); x++) {
            const TVynPoint p = P16(x, y);
            if (OctileDistance(Loc, p) <= Radius && TileIsWater(p)) return true;
        }
    return false;
}

bool TTerrain::WaterHasFish(TVynPoint P) const {
    const uint16_t area = GetConnectID(wc_Fish, P);
    // Area 0 is no body of water. The false asks without any intention to take a fish.
    return area != 0 && FishInWaterBody && FishInWaterBody(area, false) != nullptr;
}

// With TestOnly set, this only reports whether a fish is there; otherwise the fish found is also
// passed to ReduceFish.
bool TTerrain::CatchFish(TVynPointDir PD, bool TestOnly) const {
    const TVynPoint w = StepInDirection(PD.Loc, PD.Dir).Loc;
    if (!TileInsideMap(w)) return false;
    const uint16_t area = GetConnectID(wc_Fish, w);
    TVynUnit* fish = area != 0 && FishInWaterBody ? FishInWaterBody(area, !TestOnly) : nullptr;
    if (!fish) return false;
    if (!TestOnly && ReduceFish) ReduceFish(fish);
    return true;
}

// Gives a tile without stone the edge that matches its neighbours. Stone to the north and west
// makes mask 1 + 8 = 9, hence terrain 138 with rotation 3. Neighbours off the map count as having
// no stone.
void TTerrain::ReedgeStoneTile(TVynPoint Q) {
    if (!TileInsideMap(Q) || StoneAmountAt(Q.X, Q.Y) > 0) return;
    uint8_t mask = 0;
    auto stoneAt = [&](int32_t X, int32_t Y) { return TileInsideMap(X, Y) && StoneAmountAt(X, Y) > 0; };
    if (stoneAt(Q.X, Q.Y - 1)) mask |= 1;
    if (stoneAt(Q.X + 1, Q.Y)) mask |= 2;
    if (stoneAt(Q.X, Q.Y + 1)) mask |= 4;
    if (stoneAt(Q.X - 1, Q.Y)) mask |= 8;
    // Stone on all four sides: no edge tile fits (a walkable quarry tile in an unusual tileset); the
    // tile stays as it is.
    if (mask == 15) return;
    TTerrainTile& t = Land(Q);
    t.Terrain = REEDGE_TERRAIN[mask];
    t.Rotation = t.Terrain == 0 ? uint8_t(SeededRandom(4)) : REEDGE_ROTATION[mask];
}

void TTerrain::DecStoneDeposit(TVynPoint P) {
    TTerrainTile& t = Land(P);
    if (t.Terrain < 128 || t.Terrain > 137) return;
    // This is the amount before the stone is taken. With 3 left, the new terrain is 128 + 1 = 129,
    // or 134 in the second family of five.
    const uint8_t left = StoneAmountAt(P.X, P.Y);
    if (left > 1) {
        // Each stone taken draws the family anew.
        t.Terrain = uint8_t(128 + (left - 2) + 5 * SeededRandom(2));
    } else {
        // The tile must lose its stone before the edges are redrawn, because it and its four
        // neighbours read the remaining amounts.
        t.Terrain = 0;
        t.Rotation = uint8_t(SeededRandom(4));
        ReedgeStoneTile(P);
        if (P.Y > 1) ReedgeStoneTile(P16(P.X, P.Y - 1));
        ReedgeStoneTile(P16(P.X + 1, P.Y));
        ReedgeStoneTile(P16(P.X, P.Y + 1));
        if (P.X > 1) ReedgeStoneTile(P16(P.X - 1, P.Y));
    }
    FlattenTerrain(P, true);
}

// Lowers an ore tile by one step of richness. Gold at 147 goes through 146 and 145 to 144, and the
// fourth call turns it into barren ground, 157 to 159.
bool TTerrain::DecOreDeposit(TVynPoint P, TWareKind Ware) {
    if (Ware < wk_IronOre || Ware > wk_Coal) throw ELocError("Wrong ore decrease", P);
    TTerrainTile& t = Land(P);
    bool reduced = true;
    switch (t.Terrain) {
    case 145:
    case 146:
    case 147:
    case 149:
    case 150:
    case 151:
    case 153:
    case 154:
    case 155:
        t.Terrain--;
        break;
    case 144:
        t.Terrain = uint8_t(157 + SeededRandom(3));
        break;
    case 148:
        t.Terrain = uint8_t(160 + SeededRandom(4));
        break;
    case 152:
        t.Terrain = uint8_t(35 + SeededRandom(2));
        break;
    default:
        reduced = false;
    }
    // Rotation and passability are renewed even if the tile held no ore; only the result tells the
    // caller that nothing was taken.
    t.Rotation = uint8_t(SeededRandom(4));
    UpdatePassabilityAt(P);
    return reduced;
}
