// Passability of each tile, the height test behind it and the walk-connect areas.
#include <cmath>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Terrain.h"

namespace {
constexpr TPassability LAYER_PASS[WC_COUNT] = {CanWalk, CanWalkRoad, CanFish, CanWorker};
// Ids are 16-bit so that no number of separate areas can stop a running game.
constexpr int32_t MAX_AREA_ID = 65534;

bool IsHouseLock(TTileLock L) {
    return L == tl_Fenced || L == tl_Digging || L == tl_House;
}
} // namespace

// The height test of the tile (X, Y), which lies inside the map: four sides and the north-west to
// south-east diagonal within the limit, the east side and the other diagonal within twice the
// limit. A corner beyond the map's tiles counts as high as the tile's own.
bool TTerrain::HeightWithin(int32_t X, int32_t Y, int32_t Limit) const {
    const int32_t hp = L(X, Y).Height;
    auto h = [&](int32_t VX, int32_t VY) { return TileInsideMap(VX, VY) ? int32_t(L(VX, VY).Height) : hp; };
    const int32_t nw = hp, ne = h(X + 1, Y), sw = h(X, Y + 1), se = h(X + 1, Y + 1);
    return std::abs(nw - ne) < Limit && std::abs(sw - se) < Limit && std::abs(sw - nw) < Limit &&
           std::abs(nw - se) < Limit && std::abs(se - ne) < 2 * Limit && std::abs(sw - ne) < 2 * Limit;
}

bool TTerrain::CheckHeightPass(TVynPoint P, TPassability Kind) const {
    if (!TileInsideMap(P)) return true;
    if (Kind == CanUnused || Kind == CanFish || Kind == CanElevate || Kind == CanWorker ||
        Kind == CanFactor || Kind > 11)
        return true;
    return HeightWithin(P.X, P.Y, Kind == CanBuild ? 18 : 25);
}

// What a tile tells the passability of the tiles around it.
enum : uint8_t {
    nb_HouseLock = 1,
    nb_BlocksPlanting = 2,
    nb_PlantObstacle = 4,
    nb_Factor = 8,
    nb_House = 16
};

uint8_t TTerrain::NeighbourBits(int32_t X, int32_t Y) const {
    const TTerrainTile& n = L(X, Y);
    const uint8_t tf = FTileData.Flags[n.Terrain];
    uint8_t b = 0;
    if (IsHouseLock(n.TileLock)) b |= nb_HouseLock;
    if (ObjFlag(n.Obj, of_BlocksPlantingNearby)) b |= nb_BlocksPlanting;
    if (n.TileLock != tl_None || n.TileOverlay == to_Road || TileIsCornField(n) || TileIsWineField(n))
        b |= nb_PlantObstacle;
    if (tf & tf_Factor) b |= nb_Factor;
    if (n.TileLock == tl_House) b |= nb_House;
    return b;
}

void TTerrain::UpdatePassabilityAt(TVynPoint P) {
    VYN_ASSERT(TileInsideMap(P), "Assertion failure");
    ComputePassabilityAt(P.X, P.Y, [this](int32_t X, int32_t Y) { return NeighbourBits(X, Y); });
}

// Runs for every tile of every change: the height test is made once per limit. Nb gives
// NeighbourBits of a tile.
template <typename TNb> void TTerrain::ComputePassabilityAt(int32_t x, int32_t y, const TNb& Nb) {
    const TVynPoint P = MakePoint(uint16_t(x), uint16_t(y));
    const TTerrainTile& t = L(x, y);
    const uint8_t tf = FTileData.Flags[t.Terrain];
    const uint8_t of = FObjData.Flags[t.Obj];
    const bool allBlocked = of & of_AllBlocked;
    const bool removable = t.Obj == TILE_NO_OBJ || (of & of_CanBeRemoved);
    const bool h25 = HeightWithin(x, y, 25);
    const bool walkable = (tf & tf_Walkable) && !allBlocked && h25;
    TPassabilitySet s = 0;
    auto add = [&](TPassability K) { s |= PassBit(K); };

    if (t.TileLock == tl_None || t.TileLock == tl_Fenced || t.TileLock == tl_FieldWork ||
        t.TileLock == tl_RoadWork) {
        if (walkable) add(CanWalk);
        if (t.TileOverlay == to_Road && walkable) add(CanWalkRoad);

        bool houseNear = false, houseAtVertex = false, plantObstacle = false;
        const int32_t dy0 = y > 1 ? -1 : 0, dy1 = y < MapY - 1 ? 1 : 0;
        const int32_t dx0 = x > 1 ? -1 : 0, dx1 = x < MapX - 1 ? 1 : 0;
        for (int32_t dy = dy0; dy <= dy1; dy++)
            for (int32_t dx = dx0; dx <= dx1; dx++) {
                const uint8_t nb = Nb(x + dx, y + dy);
                if (nb & nb_HouseLock) {
                    houseNear = true;
                    if (dx <= 0 && dy <= 0) houseAtVertex = true;
                }
                if (dx == 0 && dy == 0) continue;
                if (nb & nb_BlocksPlanting) plantObstacle = true;
                if (dx <= 0 && dy <= 0 && (nb & nb_PlantObstacle)) plantObstacle = true;
            }
        const bool corn = TileIsCornField(t), wine = TileIsWineField(t);
        const bool siteFree = removable && !houseNear && !corn && !wine;
        const bool buildBase = t.TileLock == tl_None && TileInsideMap(P, 1);
        const bool rot0 = (t.Rotation & 3) == 0;
        if ((tf & tf_Roadable) && siteFree && buildBase && HeightWithin(x, y, 18)) add(CanBuild);
        if ((t.Terrain == 109 || (t.Terrain >= 166 && t.Terrain <= 170)) && rot0 && siteFree && buildBase &&
            h25)
            add(CanBuildIron);
        if (t.Terrain >= 171 && t.Terrain <= 175 && rot0 && siteFree && buildBase && h25) add(CanBuildGold);
        const bool freeGround = !allBlocked && t.TileLock == tl_None && t.TileOverlay != to_Road && h25;
        if ((tf & tf_Roadable) && freeGround) add(CanMakeRoads);
        if ((tf & tf_Soil) && freeGround && !wine && !corn) add(CanMakeFields);
        if ((tf & tf_Soil) && t.TileLock == tl_None && x > 1 && y > 1 && t.TileOverlay != to_Road &&
            !houseAtVertex && removable && !plantObstacle && h25)
            add(CanPlantTrees);
        if (tf & tf_Water) add(CanFish);
        if ((tf & tf_Sand) && !allBlocked && t.TileOverlay != to_Road && !corn && !wine && h25) add(CanCrab);
        if ((tf & tf_Soil) && !allBlocked && !corn && !wine && h25) add(CanWolf);
    }

    if (walkable && t.TileLock != tl_House) add(CanWorker);
    auto nbAt = [&](int32_t X, int32_t Y) { return TileInsideMap(X, Y) ? Nb(X, Y) : uint8_t(0); };
    if ((tf & tf_Factor) && (nbAt(x - 1, y) & nb_Factor) && (nbAt(x, y - 1) & nb_Factor) &&
        (nbAt(x - 1, y - 1) & nb_Factor))
        add(CanFactor);
    if (VertexInsideMap(P)) {
        bool house = t.TileLock == tl_House;
        for (int32_t dy = -1; dy <= 0 && !house; dy++)
            for (int32_t dx = -1; dx <= 0; dx++)
                if ((dx != 0 || dy != 0) && (nbAt(x + dx, y + dy) & nb_House)) house = true;
        if (!house) add(CanElevate);
    }
    TPassabilitySet& cell = FPass[size_t(Index(x, y))];
    const TPassabilitySet changed = TPassabilitySet(cell ^ s);
    cell = s;
    if (changed)
        for (int32_t l = 0; l < WC_COUNT; l++)
            if (changed & PassBit(LAYER_PASS[l])) MarkLayerDirty(TWalkConnect(l), x, y);
}

void TTerrain::MarkLayerDirty(TWalkConnect Layer, int32_t X, int32_t Y) {
    TVynRect& d = FDirty[Layer];
    if (!FDirtyAny[Layer]) {
        d = MakeRect(int16_t(X), int16_t(Y), int16_t(X), int16_t(Y));
        FDirtyAny[Layer] = true;
        return;
    }
    d.Left = std::min<int16_t>(d.Left, int16_t(X));
    d.Top = std::min<int16_t>(d.Top, int16_t(Y));
    d.Right = std::max<int16_t>(d.Right, int16_t(X));
    d.Bottom = std::max<int16_t>(d.Bottom, int16_t(Y));
}

void TTerrain::UpdatePassability(const TVynRect& R) {
    const int32_t top = std::max<int32_t>(R.Top, 1), bottom = std::min<int32_t>(R.Bottom, MapY - 1);
    const int32_t left = std::max<int32_t>(R.Left, 1), right = std::min<int32_t>(R.Right, MapX - 1);
    if (top > bottom || left > right) return;
    // Each tile reads its neighbours' bits up to nine times: work them out once for the rectangle.
    const int32_t nTop = std::max(top - 1, 1), nBottom = std::min(bottom + 1, MapY - 1);
    const int32_t nLeft = std::max(left - 1, 1), nRight = std::min(right + 1, MapX - 1);
    FNbScratch.resize(FLand.size());
    uint8_t* nb = FNbScratch.data();
    for (int32_t y = nTop; y <= nBottom; y++)
        for (int32_t x = nLeft; x <= nRight; x++) nb[Index(x, y)] = NeighbourBits(x, y);
    auto lookup = [nb](int32_t X, int32_t Y) { return nb[Index(X, Y)]; };
    for (int32_t y = top; y <= bottom; y++)
        for (int32_t x = left; x <= right; x++) ComputePassabilityAt(x, y, lookup);
}

bool TTerrain::CheckPassability(TVynPoint P, TPassability Kind) const {
    if (!TileInsideMap(P) || Kind > 15) return false;
    return HasPass(FPass[size_t(Index(P.X, P.Y))], Kind);
}

bool TTerrain::CanWalkDiagonally(TVynPoint A, TVynPoint B) const {
    if (A.X == B.X || A.Y == B.Y) return true;
    Land(std::max(A.Y, B.Y), std::max(A.X, B.X)); // range check
    return CanWalkDiagonallyUnchecked(A.X, A.Y, B.X, B.Y);
}

uint16_t TTerrain::GetConnectID(TWalkConnect Layer, TVynPoint P) const {
    if (!TileInsideMap(P)) return 0;
    return FConnect[Layer][size_t(Index(P.X, P.Y))];
}

// Gives the area of Seed the id and returns its number of tiles. Diagonal steps read FDiagBlocked,
// which RebuildLayer fills first. The order of the visits does not change which tiles are reached.
int32_t TTerrain::FillArea(TWalkConnect Layer, TPassabilitySet K, bool AllowDiag, int32_t Seed, uint16_t ID) {
    uint16_t* ids = FConnect[Layer].data();
    const TPassabilitySet* pass = FPass.data();
    const uint8_t* diag = FDiagBlocked.data();
    std::vector<int32_t>& stack = FFillStack;
    stack.clear();
    ids[size_t(Seed)] = ID;
    stack.push_back(Seed);
    int32_t count = 0;
    auto visit = [&](int32_t n) {
        if (ids[n] == 0 && (pass[n] & K)) {
            ids[n] = ID;
            stack.push_back(n);
        }
    };
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        count++;
        const int32_t x = i % STRIDE + 1, y = i / STRIDE + 1;
        const bool w = x > 1, e = x<MapX, n = y> 1, s = y < MapY;
        if (w) visit(i - 1);
        if (e) visit(i + 1);
        if (n) visit(i - STRIDE);
        if (s) visit(i + STRIDE);
        if (!AllowDiag) continue;
        // A diagonal step crosses the north-west vertex of tile (max X, max Y).
        if (n && w && !diag[i]) visit(i - STRIDE - 1);
        if (n && e && !diag[i + 1]) visit(i - STRIDE + 1);
        if (s && w && !diag[i + STRIDE]) visit(i + STRIDE - 1);
        if (s && e && !diag[i + STRIDE + 1]) visit(i + STRIDE + 1);
    }
    return count;
}

void TTerrain::RebuildLayer(TWalkConnect Layer, bool& DiagReady) {
    std::vector<uint16_t>& ids = FConnect[Layer];
    const TPassabilitySet k = PassBit(LAYER_PASS[Layer]);
    const bool allowDiag = Layer != wc_Road;
    for (int32_t y = 1; y <= MapY; y++) std::fill_n(ids.begin() + Index(1, y), MapX, uint16_t(0));
    std::vector<int32_t>& seeds = FSeeds[Layer];
    seeds.assign(1, -1);
    if (allowDiag && !DiagReady) {
        DiagReady = true;
        FDiagBlocked.resize(FLand.size());
        for (int32_t y = 1; y <= MapY; y++)
            for (int32_t x = 1; x <= MapX; x++)
                FDiagBlocked[size_t(Index(x, y))] = ObjFlag(L(x, y).Obj, of_DiagonalBlocked);
    }
    int32_t next = 0;
    for (int32_t y = 1; y <= MapY; y++) {
        const int32_t row = Index(1, y);
        for (int32_t x = 0; x < MapX; x++) {
            const int32_t i = row + x;
            if (!(FPass[size_t(i)] & k) || ids[size_t(i)] != 0) continue;
            next++;
            if (FillArea(Layer, k, allowDiag, i, uint16_t(next)) == 1) {
                ids[size_t(i)] = 0;
                next--;
            } else
                seeds.push_back(i);
            // Unreachable on a 256 x 256 map; kept as the guard of the id width.
            if (next > MAX_AREA_ID)
                throw EGameError("UpdateWalkConnect failed due too many unconnected areas");
        }
    }
}

// Calls F(n) for each neighbour n of tile index T that a walker of the layer could step to.
template <typename TFunc>
void TTerrain::ForEachLinkedNeighbour(TWalkConnect Layer, TPassabilitySet K, int32_t T, TFunc F) const {
    const bool allowDiag = Layer != wc_Road;
    const int32_t x = T % STRIDE + 1, y = T / STRIDE + 1;
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++) {
            if (dx == 0 && dy == 0) continue;
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 1 || nx > MapX || ny < 1 || ny > MapY) continue;
            const int32_t n = Index(nx, ny);
            if (!(FPass[size_t(n)] & K)) continue;
            if (dx != 0 && dy != 0 &&
                (!allowDiag || ObjFlag(L(std::max(x, nx), std::max(y, ny)).Obj, of_DiagonalBlocked)))
                continue;
            F(n);
        }
}

// A tile T that gained the layer's kind and has no id yet. When it touches only one area and comes
// after that area's seed in row order, and so does every isolated tile it touches, a rebuild would give
// every area the id it has now: T and those tiles simply take the area's id. Anything else (a merge, a
// new area, an earlier seed) needs the rebuild.
bool TTerrain::TryJoinArea(TWalkConnect Layer, TPassabilitySet K, int32_t T) {
    std::vector<uint16_t>& ids = FConnect[Layer];
    const std::vector<int32_t>& seeds = FSeeds[Layer];
    uint16_t area = 0;
    bool mixed = false;
    int32_t singles[8], singleCount = 0;
    ForEachLinkedNeighbour(Layer, K, T, [&](int32_t n) {
        const uint16_t id = ids[size_t(n)];
        if (id == 0)
            singles[singleCount++] = n;
        else if (area == 0)
            area = id;
        else if (id != area)
            mixed = true;
    });
    if (mixed || area == 0 || size_t(area) >= seeds.size()) return false;
    const int32_t seed = seeds[area];
    if (seed > T) return false;
    for (int32_t i = 0; i < singleCount; i++)
        if (singles[i] < seed) return false;
    ids[size_t(T)] = area;
    for (int32_t i = 0; i < singleCount; i++) ids[size_t(singles[i])] = area;
    return true;
}

void TTerrain::UpdateWalkConnect(std::initializer_list<TWalkConnect> Layers, const TVynRect& R,
                                 bool DiagObjectsChanged) {
    if (MapX < 2 || MapY < 2) return; // no map yet
    const TVynRect c = ClipRect(R, 1, 1, MapX - 1, MapY - 1);
    bool diagReady = false; // the map of diagonal blockers is made once for all layers rebuilt here
    for (TWalkConnect layer : Layers) {
        const TPassabilitySet k = PassBit(LAYER_PASS[layer]);
        // Tiles whose kind changed since this layer was last brought up to date all lie in the
        // rectangle: only then is the layer right outside it, which the shortcut below relies on.
        const TVynRect& d = FDirty[layer];
        const bool dirtyInside = !FDirtyAny[layer] || (d.Left >= c.Left && d.Right <= c.Right &&
                                                       d.Top >= c.Top && d.Bottom <= c.Bottom);
        bool keep = RectArea(c) <= 100;
        if (keep) {
            bool anyOn = false, anyOff = false;
            for (int32_t y = c.Top; y <= c.Bottom && keep; y++)
                for (int32_t x = c.Left; x <= c.Right && keep; x++) {
                    const int32_t i = Index(x, y);
                    const bool has = FPass[size_t(i)] & k;
                    const bool id = FConnect[layer][size_t(i)] != 0;
                    if (has != id)
                        keep = false;
                    else if (has)
                        anyOn = true;
                    else
                        anyOff = true;
                }
            if (keep && DiagObjectsChanged && anyOn && anyOff) keep = false;
        }
        if (!keep && RectArea(c) <= 100 && !DiagObjectsChanged && dirtyInside) {
            // The one-tile change of a road, lock or field: a tile that gained the kind joins its area
            // without a rebuild. Tiles with the kind but no neighbour to reach stay at 0 in a rebuild too.
            int32_t gained = -1, linked = 0;
            bool lost = false;
            for (int32_t y = c.Top; y <= c.Bottom && !lost; y++)
                for (int32_t x = c.Left; x <= c.Right; x++) {
                    const int32_t i = Index(x, y);
                    const bool has = FPass[size_t(i)] & k;
                    const bool id = FConnect[layer][size_t(i)] != 0;
                    if (has == id) continue;
                    if (!has) {
                        lost = true;
                        break;
                    }
                    bool isolated = true;
                    ForEachLinkedNeighbour(layer, k, i, [&](int32_t) { isolated = false; });
                    if (!isolated) {
                        linked++;
                        gained = i;
                    }
                }
            keep = !lost && (linked == 0 || (linked == 1 && TryJoinArea(layer, k, gained)));
        }
        if (!keep) RebuildLayer(layer, diagReady);
        if (!keep || dirtyInside) FDirtyAny[layer] = false;
    }
}

bool TTerrain::Route_CanBeMade(TVynPoint A, TVynPoint B, float Distance, TPassability Kind) const {
    const bool startOK = CheckPassability(A, Kind);
    const int32_t left = std::max(1, Round(B.X - Distance)),
                  right = std::min(MapX - 1, Round(B.X + Distance));
    const int32_t top = std::max(1, Round(B.Y - Distance)),
                  bottom = std::min(MapY - 1, Round(B.Y + Distance));
    int32_t layer = -1;
    for (int32_t l = 0; l < WC_COUNT; l++)
        if (LAYER_PASS[l] == Kind) layer = l;
    const uint16_t startID = layer >= 0 ? GetConnectID(TWalkConnect(layer), A) : 0;
    bool goalOK = false, connected = layer < 0;
    // An isolated tile (id 0) reaches only what it already stands within.
    if (layer >= 0 && startID == 0) connected = PointDistance(A, B) <= Distance;
    for (int32_t y = top; y <= bottom; y++)
        for (int32_t x = left; x <= right; x++) {
            const TVynPoint t = MakePoint(uint16_t(x), uint16_t(y));
            if (PointDistance(t, B) > Distance) continue;
            if (!goalOK && CheckPassability(t, Kind)) goalOK = true;
            if (!connected && startID != 0 && FConnect[layer][size_t(Index(x, y))] == startID)
                connected = true;
            if (goalOK && connected) return startOK;
        }
    return startOK && goalOK && connected;
}
