// Units on tiles: occupancy, vertex usage and the local searches round a unit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"
#include "units/Vyn_Units.h"

namespace {
// The narrowing is unchecked, so callers bound their coordinates first: -1 would turn into 65535.
TVynPoint P16(int32_t X, int32_t Y) {
    return MakePoint(uint16_t(X), uint16_t(Y));
}
} // namespace

// The lock meant here is that of the occupying unit's action, not the tile's TileLock. An empty
// tile, or a unit without an action, counts as unlocked.
bool TTerrain::TileIsLocked(TVynPoint P) const {
    const TVynUnit* u = Land(P).IsUnit;
    return u && u->UnitAction && u->UnitAction->Locked;
}

// A unit is registered on one tile but may be hit on a neighbouring one, so the 3x3 block round P
// is asked. When several units answer, the last in scan order wins, so a lower row beats a higher
// one.
TVynUnit* TTerrain::FindUnitAt(TVynPoint P) const {
    TVynUnit* found = nullptr;
    for (int32_t y = std::max(P.Y - 1, 1); y <= std::min(P.Y + 1, int32_t(MapY)); y++)
        for (int32_t x = std::max(P.X - 1, 1); x <= std::min(P.X + 1, int32_t(MapX)); x++) {
            TVynUnit* u = L(x, y).IsUnit;
            if (u && u->HitTest(P.X, P.Y, uk_Any)) found = u;
        }
    return found;
}

void TTerrain::UnitAdd(TVynPoint P, TVynUnit* Unit) {
    if (!SW_UNIT_TILE_OCCUPANCY) return;
    TTerrainTile& t = Land(P);
    VYN_ASSERT(t.IsUnit == nullptr, "Tile already occupied at " + PointToStr(P));
    t.IsUnit = Unit;
    // Each write of IsUnit in these methods is followed by a MarkUnit call with the new occupancy;
    // the two records must change together.
    MarkUnit(P.X, P.Y, Unit != nullptr);
}

// Unlike UnitWalk, this does not check who stood on the tile; clearing an empty tile changes
// nothing.
void TTerrain::UnitRem(TVynPoint P) {
    if (!SW_UNIT_TILE_OCCUPANCY) return;
    Land(P).IsUnit = nullptr;
    MarkUnit(P.X, P.Y, false);
}

void TTerrain::UnitWalk(TVynPoint From, TVynPoint To, TVynUnit* Unit) {
    if (!SW_UNIT_TILE_OCCUPANCY) return;
    TTerrainTile& f = Land(From);
    TTerrainTile& t = Land(To);
    VYN_ASSERT(f.IsUnit == Unit, "Trying to remove wrong unit at " + PointToStr(From));
    // The old tile is emptied before the new one is tested, so a walk from a tile onto itself
    // passes the second assertion.
    f.IsUnit = nullptr;
    MarkUnit(From.X, From.Y, false);
    VYN_ASSERT(t.IsUnit == nullptr, "Tile already occupied at " + PointToStr(To));
    t.IsUnit = Unit;
    MarkUnit(To.X, To.Y, Unit != nullptr);
}

// One call moves both occupants. A second call for the other unit would fail the assertion,
// because that unit has already left its tile. To may be empty; From then ends up empty.
void TTerrain::UnitSwap(TVynPoint From, TVynPoint To, TVynUnit* Unit) {
    TTerrainTile& f = Land(From);
    TTerrainTile& t = Land(To);
    VYN_ASSERT(f.IsUnit == Unit, "Trying to swap wrong unit at " + PointToStr(From));
    f.IsUnit = t.IsUnit;
    t.IsUnit = Unit;
    MarkUnit(From.X, From.Y, f.IsUnit != nullptr);
    MarkUnit(To.X, To.Y, Unit != nullptr);
}

bool TTerrain::HasUnit(TVynPoint P) const {
    VYN_ASSERT(VertexInsideMap(P), "Assertion failure");
    return Land(P).IsUnit != nullptr;
}

bool TTerrain::HasVertexUnit(TVynPoint P) const {
    VYN_ASSERT(VertexInsideMap(P), "Assertion failure");
    return Land(P).IsVertexUnit != vu_None;
}

// The product of the offsets tells the diagonals apart, and swapping A and B does not change it.
// From (5,5) to (6,6) it is -1 * -1 = 1, so vu_NWSE; from (6,5) to (5,6) it is 1 * -1 = -1, so
// vu_NESW.
TVertexUsage TTerrain::GetVertexUsageType(TVynPoint A, TVynPoint B) const {
    const int32_t dx = A.X - B.X, dy = A.Y - B.Y;
    VYN_ASSERT(std::abs(dx) == 1 && std::abs(dy) == 1, "Assertion failure");
    return dx * dy == 1 ? vu_NWSE : vu_NESW;
}

// A vertex stores the kind of use, not a count: adding the same usage again is allowed and changes
// nothing, and a single VertexRem frees the vertex. Only the crossing diagonal is refused.
void TTerrain::VertexAdd(TVynPoint V, TVertexUsage Usage) {
    if (!SW_UNIT_TILE_OCCUPANCY) return;
    VYN_ASSERT(Usage != vu_None, "Invalid add vu_None at " + PointToStr(V));
    TTerrainTile& t = Land(V);
    VYN_ASSERT(t.IsVertexUnit == vu_None || t.IsVertexUnit == Usage,
               "Opposite vertex in use at " + PointToStr(V));
    t.IsVertexUnit = Usage;
}

void TTerrain::VertexAddStep(TVynPoint A, TVynPoint B) {
    VYN_ASSERT(IsDiagonalStep(A, B), "Add non-diagonal vertex?");
    VertexAdd(DiagonalStepVertex(A, B), GetVertexUsageType(A, B));
}

void TTerrain::VertexRem(TVynPoint V) {
    if (!SW_UNIT_TILE_OCCUPANCY) return;
    Land(V).IsVertexUnit = vu_None;
}

// A diagonal step may share the vertex with another along the same diagonal, in either direction,
// but not with one that crosses it. A and B must be diagonal neighbours.
bool TTerrain::VertexUsageCompatible(TVynPoint A, TVynPoint B) const {
    VYN_ASSERT(IsDiagonalStep(A, B), "Assertion failure");
    const TVertexUsage u = Land(DiagonalStepVertex(A, B)).IsVertexUnit;
    return u == vu_None || u == GetVertexUsageType(A, B);
}

// The eight neighbours inside the map, rows -1..1 outer, columns -1..1 inner.
template <typename TFunc> static void ForEachNeighbour(const TTerrain& T, TVynPoint Loc, TFunc F) {
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++) {
            if (dx == 0 && dy == 0) continue;
            const int32_t x = Loc.X + dx, y = Loc.Y + dy;
            // The bounds test has to come before P16, which would wrap a negative coordinate.
            if (T.TileInsideMap(x, y)) F(P16(x, y));
        }
}

// Sorts the usable neighbours into three lists and draws from the first that has entries: empty
// tiles, then tiles whose unit can give way, then any usable tile.
TVynPoint TTerrain::GetOutOfTheWay(TVynPoint Loc, TVynPoint PusherLoc, TPassability Kind) const {
    TVynPointList all, free, yielding;
    ForEachNeighbour(*this, Loc, [&](TVynPoint n) {
        const TTileLock lock = Land(n).TileLock;
        if (!CanWalkDiagonally(Loc, n) || (lock != tl_None && lock != tl_Fenced) ||
            !CheckPassability(n, Kind))
            return;
        all.AddEntry(n);
        if (!HasUnit(n)) {
            free.AddEntry(n);
            return;
        }
        const TVynUnit* u = FindUnitAt(n);
        // The pusher's own tile qualifies whatever its unit is doing; elsewhere the unit must be
        // staying and must not be locked in its action.
        if (SamePoint(n, PusherLoc) ||
            (u && u->UnitAction && u->UnitAction->IsStay() && !u->UnitAction->Locked))
            yielding.AddEntry(n);
    });
    // Loc is the answer when no neighbour qualifies, so the caller has to be ready for a unit that
    // stays put.
    TVynPoint r = Loc;
    if (!free.GetRandom(r) && !yielding.GetRandom(r)) all.GetRandom(r);
    return r;
}

// A side step must touch Loc and also lie straight beside Next. From (5,5) with Next (5,4) the
// candidates are (4,4) and (6,4); (4,5) is only diagonal to Next and drops out.
bool TTerrain::FindSideStepPosition(TVynPoint Loc, TVynPoint Next, bool OnlyBest, TPassability Kind,
                                    TVynPoint Next2, TVynPoint& SidePoint) const {
    TVynPointList list, best;
    ForEachNeighbour(*this, Loc, [&](TVynPoint n) {
        const TTileLock lock = Land(n).TileLock;
        if (SamePoint(n, Next) || !CheckPassability(n, Kind) || !CanWalkDiagonally(Loc, n) ||
            (lock != tl_None && lock != tl_Fenced) || OctileDistance(n, Next) > 1 || HasUnit(n))
            return;
        list.AddEntry(n);
        // Tiles start at 1, so a Next2 of (0,0) stands for no further step. The limit of 1.5 lets
        // in diagonal neighbours of Next2, at about 1.41. These tiles also stay in list, which is
        // used when best is empty and OnlyBest is false.
        if (!(Next2.X == 0 && Next2.Y == 0) && OctileDistance(n, Next2) <= 1.5f) best.AddEntry(n);
    });
    if (best.GetRandom(SidePoint)) return true;
    return !OnlyBest && list.GetRandom(SidePoint);
}

// One passable neighbour is enough to disprove it. ForEachNeighbour cannot be stopped early, so
// out makes the remaining visits return at once. With IgnoreOccupied set, a neighbour holding a
// unit does not count as a way out.
bool TTerrain::IsSurrounded(TVynPoint Loc, TPassability Kind, bool IgnoreOccupied) const {
    bool out = false;
    ForEachNeighbour(*this, Loc, [&](TVynPoint n) {
        if (out || !CanWalkDiagonally(Loc, n) || !CheckPassability(n, Kind)) return;
        if (IgnoreOccupied && HasUnit(n)) return;
        out = true;
    });
    return !out;
}

// Searches outwards from Target for a passable tile in the same connected area as Origin, and
// falls back to Origin when the spiral runs out.
TVynPoint TTerrain::GetClosestTile(TVynPoint Target, TVynPoint Origin, TPassability Kind,
                                   bool AcceptTarget) const {
    const TWalkConnect layer = Kind == CanWalkRoad ? wc_Road : Kind == CanFish ? wc_Fish : wc_Walk;
    const uint16_t area = GetConnectID(layer, Origin);
    // A tile in no area (0) reaches only itself: the other tiles of area 0 are not joined to it.
    auto inArea = [&](TVynPoint p) {
        return area != 0 ? GetConnectID(layer, p) == area : SamePoint(p, Origin);
    };
    // Target itself is returned here even if a unit stands on it; the spiral below takes an
    // occupied tile only if it is Origin.
    if (AcceptTarget && TileInsideMap(Target) && CheckPassability(Target, Kind) && inArea(Target))
        return Target;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int i = 0; i <= 255; i++) {
        const TVynPointI s = SpiralPointByIndex(Target, uint8_t(i));
        if (!TileInsideMap(s.X, s.Y)) continue;
        const TVynPoint p = P16(s.X, s.Y);
        if (CheckPassability(p, Kind) && inArea(p) && (!HasUnit(p) || SamePoint(p, Origin))) return p;
    }
    return Origin;
}

// Without the flood fill, straight octile distance decides and obstacles between do not matter.
// With it, the walked distance counts, so tiles that are cut off or need a long detour are left
// out.
void TTerrain::GetTilesWithinDistance(TVynPoint Loc, uint8_t Radius, TPassability Kind,
                                      TVynPointList& List) const {
    VYN_ASSERT(Radius <= 24, "GetTilesWithinDistance can't handle radii > 24");
    if (!SW_RADIUS_BY_FLOOD_FILL) {
        for (int32_t y = std::max(Loc.Y - Radius, 1); y <= std::min(Loc.Y + Radius, MapY - 1); y++)
            for (int32_t x = std::max(Loc.X - Radius, 1); x <= std::min(Loc.X + Radius, MapX - 1); x++) {
                const TVynPoint p = P16(x, y);
                if (CheckPassability(p, Kind) && OctileDistance(Loc, p) <= Radius) List.AddEntry(p);
            }
        return;
    }
    // Straight steps cost 10 and diagonal ones 14. With Radius 2 the limit is 20: two straight
    // steps fit, a straight plus a diagonal (24) do not. Radius 24 gives at most 240, which still
    // fits a byte below the 255 that marks an unvisited cell.
    const int32_t side = 2 * Radius + 1, maxD = 10 * Radius;
    std::vector<uint8_t> grid(size_t(side * side), 255);
    auto cell = [&](int32_t x, int32_t y) -> uint8_t& {
        return grid[size_t((y - Loc.Y + Radius) * side + (x - Loc.X + Radius))];
    };
    // Depth first with an explicit stack; a frame resumes at its next neighbour, so the order of
    // first visits is that of the recursive walk.
    static constexpr int8_t NB_X[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    static constexpr int8_t NB_Y[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    struct TFrame {
        int32_t X, Y, D;
        int8_t Next;
    };
    std::vector<TFrame> stack;
    auto enter = [&](int32_t x, int32_t y, int32_t d) {
        // The distance test must come before cell(): steps cost at least 10, so a tile within maxD
        // is at most Radius steps from Loc and its index stays inside the grid.
        if (d > maxD || !CheckPassability(P16(x, y), Kind)) return;
        uint8_t& g = cell(x, y);
        // A tile reached again by a shorter way is pushed again, so its neighbours get the better
        // distance too, but it is listed only on the first visit.
        if (d >= g) return;
        if (g == 255) List.AddEntry(P16(x, y));
        g = uint8_t(d);
        stack.push_back({x, y, d, 0});
    };
    // Loc passes the same test as other tiles: if it is impassable for Kind, the stack stays empty
    // and nothing is listed.
    enter(Loc.X, Loc.Y, 0);
    while (!stack.empty()) {
        TFrame& f = stack.back();
        if (f.Next == 8) {
            stack.pop_back();
            continue;
        }
        const int k = f.Next++;
        // Everything needed from the frame is copied out first, because the push_back in enter may
        // reallocate the stack and leave f dangling.
        const int32_t x = f.X + NB_X[k], y = f.Y + NB_Y[k], d = f.D;
        const int32_t cx = f.X, cy = f.Y;
        if (x < 1 || x > MapX || y < 1 || y > MapY) continue;
        if (NB_X[k] != 0 && NB_Y[k] != 0) {
            // The object at the crossed vertex.
            if (ObjFlag(Land(std::max(cy, y), std::max(cx, x)).Obj, of_DiagonalBlocked)) continue;
            enter(x, y, d + 14);
        } else
            enter(x, y, d + 10);
    }
}

// Looks for a living, visible unit whose owner stands in the given alliance to Player. Warriors go
// before other units, both with Closest and in the random choice.
TVynUnit* TTerrain::UnitsHitTestWithinRad(TVynPoint Loc, float MinRad, float MaxRad, int32_t Player,
                                          uint8_t Alliance, TVynDirection Dir, bool Closest) const {
    const TVynPlayersContext& players = PlayersContext();
    TVynUnit* chosenWarrior = nullptr;
    TVynUnit* chosenOther = nullptr;
    std::vector<TVynUnit*> warriors, others;
    // The box reaches one tile beyond MaxRad because the final distance is measured to PositionF,
    // which need not coincide with the unit's tile.
    const int32_t left = std::max(1, Round(Loc.X - (MaxRad + 1))),
                  right = std::min(int32_t(MapX), Round(Loc.X + MaxRad + 1));
    const int32_t top = std::max(1, Round(Loc.Y - (MaxRad + 1))),
                  bottom = std::min(int32_t(MapY), Round(Loc.Y + MaxRad + 1));
    // Rows top to bottom, each left to right, as a scan of every tile would meet the units.
    for (int32_t y = top; y <= bottom; y++)
        for (int32_t wi = (left - 1) / 64; wi <= (right - 1) / 64; wi++) {
            // Each word covers 64 columns, with column x at bit (x - 1) % 64.
            const int32_t base = wi * 64;
            uint64_t bits = FUnitBits[size_t((y - 1) * UNIT_WORDS + wi)];
            // Clears the columns left of the box. With left = 70 the base is 64 and the shift is
            // 5, which drops columns 65 to 69.
            if (left - 1 > base) bits &= ~uint64_t(0) << (left - 1 - base);
            // Clears the columns right of the box. With right = 70, six low bits remain, columns
            // 65 to 70. When the box reaches the word's last column the mask is skipped, since
            // shifting a 64-bit value by 64 is undefined.
            if (right - 1 - base < 63) bits &= (uint64_t(1) << (right - base)) - 1;
            for (; bits; bits &= bits - 1) {
                const int32_t x = base + std::countr_zero(bits) + 1;
                TVynUnit* u = L(x, y).IsUnit;
                if (!u) continue;
                const int32_t dx = x - Loc.X, dy = y - Loc.Y;
                bool inDir = true;
                // Straight directions cover a wedge including both its diagonals, diagonal ones a
                // whole quadrant without its axes, so they overlap: dx = 2, dy = -3 counts as both
                // N and NE. A unit on Loc itself passes only with dir_NA.
                switch (Dir) {
                case dir_N:
                    inDir = dy < 0 && -dy >= std::abs(dx);
                    break;
                case dir_NE:
                    inDir = dx > 0 && dy < 0;
                    break;
                case dir_E:
                    inDir = dx > 0 && dx >= std::abs(dy);
                    break;
                case dir_SE:
                    inDir = dx > 0 && dy > 0;
                    break;
                case dir_S:
                    inDir = dy > 0 && dy >= std::abs(dx);
                    break;
                case dir_SW:
                    inDir = dx < 0 && dy > 0;
                    break;
                case dir_W:
                    inDir = dx < 0 && -dx >= std::abs(dy);
                    break;
                case dir_NW:
                    inDir = dx < 0 && dy < 0;
                    break;
                case dir_NA:
                    break;
                }
                if (!inDir) continue;
                if (u->IsDeadOrDying() || players.CheckAlliance(Player, u->Owner) != Alliance || !u->Visible)
                    continue;
                const TVynPoint t = P16(x, y);
                if (Closest && chosenWarrior &&
                    !(PointDistance(t, Loc) < PointDistance(chosenWarrior->CurrPosition, Loc)))
                    continue;
                if (players.PlayerTileVisibility(Player, x, y) != 255) continue;
                const bool diagNb = std::abs(dx) == 1 && std::abs(dy) == 1;
                // At a radius of exactly 1, diagonal neighbours, about 1.414 away, are let in as
                // well.
                const float limit = (MaxRad == 1.0f && diagNb) ? 1.42f : MaxRad;
                // VertexUsageCompatible asserts a diagonal step, so diagNb must be tested before
                // it is called.
                if (!CanWalkDiagonally(Loc, t) || (diagNb && !VertexUsageCompatible(Loc, t))) continue;
                const float dist = PointDistanceF(PointToPointF(Loc), u->PositionF);
                if (dist < MinRad || dist > limit) continue;
                const bool warrior = IsWarriorKind(u->UnitType);
                if (Closest)
                    (warrior ? chosenWarrior : chosenOther) = u;
                else
                    (warrior ? warriors : others).push_back(u);
            }
        }
    if (Closest) return chosenWarrior ? chosenWarrior : chosenOther;
    // The drawn number is an index into the list, so the scan order decides which unit it means.
    if (!warriors.empty()) return warriors[size_t(SeededRandom(int32_t(warriors.size())))];
    if (!others.empty()) return others[size_t(SeededRandom(int32_t(others.size())))];
    return nullptr;
}

TVynUnit* TTerrain::FindUnitNearPointF(TVynPointF P) const {
    TVynUnit* best = nullptr;
    float bestD = 0;
    for (int32_t y = std::max(1, Trunc(P.Y) - 1); y <= std::min(int32_t(MapY), Trunc(P.Y) + 2); y++)
        for (int32_t x = std::max(1, Trunc(P.X) - 1); x <= std::min(int32_t(MapX), Trunc(P.X) + 2); x++) {
            TVynUnit* u = L(x, y).IsUnit;
            if (!u) continue;
            const float d = PointDistanceF(u->PositionF, P);
            if (d <= 1 && (!best || d < bestD)) {
                best = u;
                bestD = d;
            }
        }
    return best;
}
