// Houses on the terrain: footprints, site checks, marks, rubble and levelling.
#include <algorithm>
#include <vector>

#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"
#include "Vyn_Utils.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units.h"

namespace {

// Turns a house's 4 x 4 cell grid into terrain tiles, judges whether a site fits, and writes the
// locks, owners, roads, rubble and heights that a house brings. The per-cell work goes through
// ForEachCell, which can give tiles beyond the map, so each callback tests that first.
// CanPlaceHouse and GetHouseMarks take an entrance and convert it; the other house methods take
// the position itself. Changes run in a fixed order: tiles, levelling, passability, then
// walk-connect areas, as each step reads what the one before stored. Levelling gathers its reach
// in WalkConnectBounds, so the areas are brought up to date once at the end.
constexpr int16_t MARK_BLOCKED = 479;
constexpr int16_t MARK_BLOCKED_MINE = 480;
constexpr int16_t MARK_ENTRANCE = 481;
constexpr int16_t MARK_BLOCKED_ENTRANCE = 482;
constexpr uint8_t RUBBLE_FIRST = 68;

// Cell (row I, column J), both 1..4, of a house at P lies on this tile; may be off the map.
TVynPointI CellTile(TVynPoint P, int I, int J) {
    // P itself is cell (4, 3). With P at (10, 10), cell (1, 1) is tile (8, 7) and cell (4, 4) is
    // (11, 10).
    return {P.X + J - 3, P.Y + I - 4};
}

// Calls F(row, column, tile, cell value) for the occupied cells, rows top to bottom.
template <typename TFunc> void ForEachCell(TVynPoint P, THouseKind Kind, TFunc F) {
    const THouseArea& area = HouseDatOf(Kind).BuildArea();
    for (int i = 1; i <= 4; i++)
        for (int j = 1; j <= 4; j++)
            if (area[i - 1][j - 1] != 0) F(i, j, CellTile(P, i, j), area[i - 1][j - 1]);
}

// The 4 x 4 footprint plus one tile on each side, because a lock also changes the passability of
// its neighbours. For P (10, 10) the cells span 8..11 by 7..10 and the box 7..12 by 6..11. It may
// pass the map's edge; the updates that take it clip it.
TVynRect HouseBox(TVynPoint P) {
    return MakeRect(int16_t(P.X - 3), int16_t(P.Y - 4), int16_t(P.X + 2), int16_t(P.Y + 1));
}

// Moves left by the door offset and keeps the row: entrance (10, 10) with offset 1 gives P (9,
// 10), where the entrance is cell (4, 4).
TVynPoint PositionOfEntrance(TVynPoint E, THouseKind Kind) {
    return MakePoint(CheckedCast<uint16_t>(E.X - HouseDatOf(Kind).Dat.DoorOffsetX), E.Y);
}

TPassability SitePassability(THouseKind Kind) {
    return Kind == hk_GoldMine ? CanBuildGold : Kind == hk_IronMine ? CanBuildIron : CanBuild;
}

// A negative coordinate would wrap to a large one here, so test the tile against the map first.
TVynPoint ToPoint(TVynPointI P) {
    return MakePoint(uint16_t(P.X), uint16_t(P.Y));
}

void Widen(TVynRect& R, int32_t X, int32_t Y) {
    R.Left = int16_t(std::min<int32_t>(R.Left, X));
    R.Top = int16_t(std::min<int32_t>(R.Top, Y));
    R.Right = int16_t(std::max<int32_t>(R.Right, X));
    R.Bottom = int16_t(std::max<int32_t>(R.Bottom, Y));
}

// One tile's levelling; Levelled holds the tiles this top-level call has levelled already, so a
// steep neighbourhood never sends the levelling round in circles.
void FlattenOnce(TTerrain& T, TVynPoint P, bool UpdateAreas, std::vector<TVynPoint>& Levelled) {
    // Only an outermost call starts the bounds afresh. Nested calls and FlattenTerrainList pass
    // false and just widen what is there.
    if (UpdateAreas) T.WalkConnectBounds = RectFromPoint(P);
    Widen(T.WalkConnectBounds, P.X - 1, P.Y - 1);
    Widen(T.WalkConnectBounds, P.X + 1, P.Y + 1);
    VYN_ASSERT(T.TileInsideMap(P), "Can't flatten tile outside map coordinates");
    Levelled.push_back(P);

    int32_t sum = 0, count = 0;
    auto addVertex = [&](int32_t X, int32_t Y, bool NeedElevate) {
        if (!T.TileInsideMap(X, Y)) return;
        // The tile's own four corners count towards the mean in any case; the eight vertices
        // around them count only if they may be moved.
        if (NeedElevate && !T.CheckPassability(MakePoint(uint16_t(X), uint16_t(Y)), CanElevate)) return;
        sum += T.Land(Y, X).Height;
        count++;
    };
    const int32_t x = P.X, y = P.Y;
    for (auto [cx, cy] : {std::pair{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}) addVertex(cx, cy, false);
    for (auto [ax, ay] : {std::pair{x, y - 1},
                          {x + 1, y - 1},
                          {x - 1, y},
                          {x + 2, y},
                          {x - 1, y + 1},
                          {x + 2, y + 1},
                          {x, y + 2},
                          {x + 1, y + 2}})
        addVertex(ax, ay, true);
    VYN_ASSERT(count > 0, "Assertion failure");
    const int32_t mean = Round(double(sum) / count);
    for (auto [cx, cy] : {std::pair{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}) {
        const TVynPoint c = MakePoint(uint16_t(cx), uint16_t(cy));
        // A corner held by a built house keeps its height. The check is also false beyond the map,
        // which keeps Land(c) in range.
        if (T.CheckPassability(c, CanElevate)) {
            TTerrainTile& t = T.Land(c);
            t.Height = uint8_t(EnsureRange(MixInt(mean, t.Height, 0.5f), 0, 255));
        }
    }
    // P's own passability follows its new heights before anything checks it again; its neighbours
    // keep theirs until the end, so a unit that could walk there before is still seen.
    T.UpdatePassabilityAt(P);
    // A tile's height test reads its own corner and those at X + 1 and Y + 1, so moving corners
    // x..x + 1 can affect tiles x - 1..x + 1.
    const TVynRect around = MakeRect(int16_t(x - 1), int16_t(y - 1), int16_t(x + 1), int16_t(y + 1));

    if (!T.MapEditor)
        for (int32_t ny = std::max(y - 1, 1); ny <= std::min(y + 1, T.MapY - 1); ny++)
            for (int32_t nx = std::max(x - 1, 1); nx <= std::min(x + 1, T.MapX - 1); nx++) {
                const TVynPoint n = MakePoint(uint16_t(nx), uint16_t(ny));
                if (std::find(Levelled.begin(), Levelled.end(), n) != Levelled.end()) continue;
                // The first check reads the stored bits, the second the present heights. If they
                // differ, the tile has become too steep under its unit, for example a side that
                // went from 24 to 25, and is levelled in turn.
                if (T.Land(n).IsUnit && T.CheckPassability(n, CanWalk) && !T.CheckHeightPass(n, CanWalk))
                    FlattenOnce(T, n, false, Levelled);
            }

    T.UpdateLighting(MakeRect(int16_t(x - 2), int16_t(y - 2), int16_t(x + 3), int16_t(y + 3)));
    T.UpdatePassability(around);
    if (UpdateAreas) T.UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, T.WalkConnectBounds, false);
}

} // namespace

bool TTerrain::CanPlaceHouse(TVynPoint Entrance, THouseKind Kind) const {
    const TPassability pass = SitePassability(Kind);
    bool ok = true;
    ForEachCell(PositionOfEntrance(Entrance, Kind), Kind, [&](int, int, TVynPointI T, uint8_t) {
        // Once one cell fails, the rest are skipped without a test, and ToPoint sees only tiles on
        // the map.
        ok = ok && TileInsideMap(T.X, T.Y, 1) && CheckPassability(ToPoint(T), pass);
    });
    return ok;
}

// P is the house position, not the entrance. Reads the ground directly instead of asking for
// CanBuild.
bool TTerrain::HouseFitsForScript(THouseKind Kind, TVynPoint P) const {
    bool ok = true;
    ForEachCell(P, Kind, [&](int, int, TVynPointI T, uint8_t) {
        if (!ok) return;
        if (!TileInsideMap(T.X, T.Y, 1) || !TileIsWalkable(ToPoint(T))) {
            ok = false;
            return;
        }
        const TTerrainTile& t = L(T.X, T.Y);
        // The same terrain ranges earn CanBuildIron and CanBuildGold in ComputePassabilityAt; keep
        // them in step. Every cell of the mine must match.
        if (Kind == hk_IronMine &&
            !((t.Terrain == 109 || (t.Terrain >= 166 && t.Terrain <= 170)) && t.Rotation == 0))
            ok = false;
        if (Kind == hk_GoldMine && !(t.Terrain >= 171 && t.Terrain <= 175 && t.Rotation == 0)) ok = false;
        // Any lock counts, road and field work included, so a free ring of one tile is needed
        // around each cell.
        for (int32_t dy = -1; dy <= 1 && ok; dy++)
            for (int32_t dx = -1; dx <= 1; dx++)
                if (TileInsideMap(T.X + dx, T.Y + dy) && L(T.X + dx, T.Y + dy).TileLock != tl_None)
                    ok = false;
        if (ok && t.IsUnit) ok = false;
    });
    return ok;
}

void TTerrain::GetHouseMarks(TVynPoint Entrance, THouseKind Kind, TVynPointTagList& List) const {
    VYN_ASSERT(List.Count == 0, "Assertion failure");
    const TPassability pass = SitePassability(Kind);
    const bool mine = Kind == hk_GoldMine || Kind == hk_IronMine;
    // The first non-zero mark on a tile wins, so a blocker shared by several cells is listed once.
    // Entries with tag 0 do not stop a mark, which lets a free entrance tile have both.
    auto mark = [&](TVynPoint P, int16_t Mark) {
        for (int32_t i = 0; i < List.Count; i++)
            if (List.Items[size_t(i)] == P && List.Tag[size_t(i)] != 0) return;
        List.AddEntry(P, uint32_t(Mark), 0);
    };
    ForEachCell(PositionOfEntrance(Entrance, Kind), Kind, [&](int, int, TVynPointI T, uint8_t Cell) {
        if (TileInsideMap(T.X, T.Y, 1)) {
            const TVynPoint t = ToPoint(T);
            const bool fit = CheckPassability(t, pass);
            if (!fit) {
                for (int32_t dy = -1; dy <= 1; dy++)
                    for (int32_t dx = -1; dx <= 1; dx++) {
                        if (dx == 0 && dy == 0) continue;
                        const TTileLock lock = L(T.X + dx, T.Y + dy).TileLock;
                        if (lock == tl_Fenced || lock == tl_Digging || lock == tl_House)
                            mark(MakePoint(uint16_t(T.X + dx), uint16_t(T.Y + dy)), MARK_BLOCKED);
                    }
                // The entrance is tested before the mine, so a mine's blocked door still shows as
                // an entrance.
                mark(t, Cell == 2 ? MARK_BLOCKED_ENTRANCE : mine ? MARK_BLOCKED_MINE : MARK_BLOCKED);
            } else {
                List.AddEntry(t, 0, 0);
                if (Cell == 2) mark(t, MARK_ENTRANCE);
            }
        } else if (TileInsideMap(T.X, T.Y, 0))
            mark(ToPoint(T), MARK_BLOCKED);
    });
}

bool TTerrain::UnitFitsOnTile(TVynPoint P, TUnitKind Kind) const {
    return TileInsideMap(P) && !HasUnit(P) && CheckPassability(P, UnitDatOf(Kind).BasePassability());
}

void TTerrain::SetHouseAreaOwner(TVynPoint P, THouseKind Kind, int8_t Owner) {
    if (Kind == hk_Any) return;
    // With no house kind, only the tile P changes owner.
    if (Kind == hk_None) {
        Land(P).TileOwner = Owner;
        return;
    }
    ForEachCell(P, Kind, [&](int, int, TVynPointI T, uint8_t) {
        if (TileInsideMap(T.X, T.Y)) L(T.X, T.Y).TileOwner = Owner;
    });
}

void TTerrain::SetHouse(TVynPoint P, THouseKind Kind, bool Flatten, int8_t Owner, THouseStage Stage) {
    // Clearing a house resets the owner to -1, whatever Owner was passed.
    SetHouseAreaOwner(P, Kind, Stage == hs_None ? int8_t(-1) : Owner);
    TVynPointList toLevel;
    bool diagChanged = false;
    ForEachCell(P, Kind, [&](int, int, TVynPointI T, uint8_t Cell) {
        if (!TileInsideMap(T.X, T.Y)) return;
        TTerrainTile& t = L(T.X, T.Y);
        switch (Stage) {
        case hs_None:
            t.TileLock = tl_None;
            break;
        case hs_Fence:
            t.TileLock = tl_Fenced;
            break;
        case hs_Built:
            t.TileLock = tl_House;
            if (Cell == 2) t.TileOverlay = to_Road;
            if (Flatten) {
                if (t.Obj != TILE_NO_OBJ) {
                    // Removing such an object opens a diagonal step without changing any tile's
                    // passability, so the area update has to be told.
                    diagChanged = diagChanged || ObjFlag(t.Obj, of_DiagonalBlocked);
                    t.Obj = TILE_NO_OBJ;
                }
                toLevel.AddEntry(ToPoint(T));
            }
            break;
        }
        UpdateBorders(ToPoint(T));
    });
    // Must precede the passability update: corners move only while their stored CanElevate bit
    // stands, and the new tl_House locks take it away. The list is empty except at hs_Built.
    if (Flatten) FlattenTerrainList(toLevel);
    const TVynRect box = HouseBox(P);
    UpdatePassability(box);
    UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, box, diagChanged);
}

void TTerrain::AddHouseRemainder(TVynPoint P, THouseKind Kind, uint8_t BuildState) {
    // Earlier building states leave no rubble or overlay; their tiles are merely unlocked.
    const bool ruins = BuildState == hbs_Stone || BuildState == hbs_Done;
    if (ruins) {
        const THouseArea& area = HouseDatOf(Kind).BuildArea();
        // An object stands on its tile's north-west vertex, so rubble is put only where all four
        // tiles around that vertex belong to the house. A full 4 x 4 house gets nine pieces, a
        // single row none.
        for (int i = 2; i <= 4; i++)
            for (int j = 2; j <= 4; j++)
                if (area[i - 2][j - 2] && area[i - 2][j - 1] && area[i - 1][j - 2] && area[i - 1][j - 1]) {
                    const TVynPointI t = CellTile(P, i, j);
                    if (TileInsideMap(t.X, t.Y)) L(t.X, t.Y).Obj = uint8_t(RUBBLE_FIRST + SeededRandom(6));
                }
    }
    ForEachCell(P, Kind, [&](int, int, TVynPointI T, uint8_t) {
        if (!TileInsideMap(T.X, T.Y)) return;
        TTerrainTile& t = L(T.X, T.Y);
        if (ruins) t.TileOverlay = to_Dig3;
        t.TileLock = tl_None;
    });
    const TVynRect box = HouseBox(P);
    UpdatePassability(box);
    // Rubble may add or replace objects that block diagonal steps, so ruins is passed as the
    // diagonal change.
    UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, box, ruins);
}

void TTerrain::FlattenTerrain(TVynPoint P, bool UpdateAreas) {
    // The memory lasts for one top-level call, so a tile levelled as a neighbour can be levelled
    // again as its own list entry.
    std::vector<TVynPoint> levelled;
    FlattenOnce(*this, P, UpdateAreas, levelled);
}

void TTerrain::FlattenTerrainList(const TVynPointList& List) {
    if (List.Count == 0) return;
    TVynRect bounds;
    List.GetBounds(bounds);
    // Set before the loop, since the calls below only widen it, possibly beyond the listed tiles
    // when levelling spreads to units nearby.
    WalkConnectBounds = bounds;
    for (int32_t i = 0; i < List.Count; i++) FlattenTerrain(List.Items[size_t(i)], false);
    UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, WalkConnectBounds, false);
}
