/*
 * Groups the tiles of each raw deposit into connected areas, then gives every area a total amount
 * and a middle point; it also draws the computer players' defence positions. FindAreas numbers the
 * tiles in the AreaID grid, and MeasureAreas sums over that grid, so finding has to come first.
 * The results are a snapshot of gTerrain and follow later terrain changes only after another
 * UpdateDeposits.
 */
#include "Vyn_MapEditor.h"

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_Player.h"
#include "players/Vyn_PlayersCollection.h"

// Takes zero-based grid positions, as AreaID uses them, and adds 1 for the terrain's own
// numbering. gTerrain must exist.
uint8_t TileDepositAmount(uint8_t Kind, int32_t X0, int32_t Y0) {
    switch (Kind) {
    case rdStone:
        // Three per step can outgrow the byte: 85 steps give 255, 86 would give 258, hence the
        // checked conversion.
        return CheckedCast<uint8_t>(gTerrain->StoneAmountAt(X0 + 1, Y0 + 1) * 3);
    case rdCoal:
        return gTerrain->CoalAmountAt(X0 + 1, Y0 + 1);
    case rdIron:
        return gTerrain->IronAmountAt(X0 + 1, Y0 + 1);
    case rdGold:
        return gTerrain->GoldAmountAt(X0 + 1, Y0 + 1);
    default:
        return 0;
    }
}

// The one way into FAreas, so a kind is tested before it indexes the array.
TVynDeposits::TKindAreas& TVynDeposits::Of(TRawDeposit Kind) {
    if (Kind >= RAW_DEPOSIT_COUNT) throw ERangeError("Unknown deposit kind " + std::to_string(Kind));
    return FAreas[Kind];
}

const TVynDeposits::TKindAreas& TVynDeposits::Areas(TRawDeposit Kind) const {
    // The cast lets the const readers share the range check in Of, which changes nothing itself;
    // the result is const again on return.
    return const_cast<TVynDeposits*>(this)->Of(Kind);
}

void TVynDeposits::UpdateAreas(const std::vector<TRawDeposit>& Kinds) {
    FindAreas(Kinds);
    MeasureAreas(Kinds);
}

void TVynDeposits::FindAreas(const std::vector<TRawDeposit>& Kinds) {
    VYN_ASSERT(gTerrain, "Deposits need the terrain");
    const int32_t w = gTerrain->MapX, h = gTerrain->MapY;
    // The fill keeps its own stack: a deposit may cover the whole map, far too deep for recursion.
    std::vector<TVynPointI> stack;
    for (TRawDeposit kind : Kinds) {
        TKindAreas& a = Of(kind);
        // Starts from an all-zero grid of the current map size, so nothing of an earlier run
        // survives. AreaAmount and AreaLocation keep their old contents until MeasureAreas runs.
        a.AreaID.assign(size_t(h), std::vector<uint16_t>(size_t(w), 0));
        int32_t count = 0;
        for (int32_t y0 = 0; y0 < h; y0++)
            for (int32_t x0 = 0; x0 < w; x0++) {
                // A tile that already has a number belongs to a finished area, so each area is
                // filled once, from its first tile in row order.
                if (a.AreaID[size_t(y0)][size_t(x0)] != 0 || TileDepositAmount(kind, x0, y0) == 0) continue;
                count++;
                // AreaID cells hold 16 bits, so the number is converted with a check before it is
                // written anywhere.
                const uint16_t id = CheckedCast<uint16_t>(count);
                int32_t tiles = 0;
                stack.assign(1, MakePointI(x0, y0));
                while (!stack.empty()) {
                    const TVynPointI p = stack.back();
                    stack.pop_back();
                    uint16_t& cell = a.AreaID[size_t(p.Y)][size_t(p.X)];
                    // Neighbours are pushed with only a bounds test, and the same tile can be
                    // pushed from several sides. Testing here, when it is taken off, keeps out
                    // tiles without the deposit and counts each tile once.
                    if (cell != 0 || TileDepositAmount(kind, p.X, p.Y) == 0) continue;
                    cell = id;
                    tiles++;
                    // Pushed in reverse so the left neighbour is followed first.
                    if (p.X + 1 <= w - 1) stack.push_back(MakePointI(p.X + 1, p.Y));
                    if (p.Y + 1 <= h - 1) stack.push_back(MakePointI(p.X, p.Y + 1));
                    if (p.Y > 0) stack.push_back(MakePointI(p.X, p.Y - 1));
                    if (p.X > 0) stack.push_back(MakePointI(p.X - 1, p.Y));
                }
                if (tiles <= 1) { // a lone tile is no area; the next area takes its number
                    count--;
                    // The start tile is the only one marked in this case, so clearing it undoes
                    // the whole fill. With two areas found, a lone tile briefly becomes 3, and the
                    // next real area is 3 again.
                    a.AreaID[size_t(y0)][size_t(x0)] = 0;
                }
            }
        a.AreaCount = count;
    }
}

// Relies on AreaID and AreaCount from FindAreas for the same kinds; for a kind never searched both
// are empty and the lists end up empty too.
void TVynDeposits::MeasureAreas(const std::vector<TRawDeposit>& Kinds) {
    for (TRawDeposit kind : Kinds) {
        TKindAreas& a = Of(kind);
        const size_t n = size_t(a.AreaCount);
        a.AreaAmount.assign(n, 0);
        a.AreaLocation.assign(n, TVynPointF{});
        std::vector<int64_t> tiles(n, 0), sumX(n, 0), sumY(n, 0);
        for (size_t y0 = 0; y0 < a.AreaID.size(); y0++)
            for (size_t x0 = 0; x0 < a.AreaID[y0].size(); x0++) {
                const uint16_t id = a.AreaID[y0][x0];
                if (id == 0) continue;
                const size_t i = size_t(id) - 1;
                a.AreaAmount[i] += TileDepositAmount(kind, int32_t(x0), int32_t(y0));
                sumX[i] += int64_t(x0) + 1;
                sumY[i] += int64_t(y0) + 1;
                tiles[i]++;
            }
        // The sums use one-based tiles, and tile X spans X - 1 to X, so half a tile is taken off
        // the mean. Columns x0 = 2 and 3 add 3 + 4 = 7, and 7 / 2 - 0.5 = 3.0, the edge they
        // share. The division is never by zero, since each kept area has at least two tiles.
        for (size_t i = 0; i < n; i++)
            a.AreaLocation[i] = MakePointF(float(double(sumX[i]) / double(tiles[i]) - 0.5),
                                           float(double(sumY[i]) / double(tiles[i]) - 0.5));
    }
}

int32_t TVynDeposits::GetAreaCount(TRawDeposit Kind) const {
    return Areas(Kind).AreaCount;
}

int32_t TVynDeposits::GetAreaAmount(TRawDeposit Kind, int32_t Index) const {
    const TKindAreas& a = Areas(Kind);
    // Index counts from 0, so area number 1 is read at 0. The bound is the measured list, not
    // AreaCount, which FindAreas may already have changed.
    if (Index < 0 || Index >= int32_t(a.AreaAmount.size()))
        throw ERangeError("Deposit area " + std::to_string(Index) + " out of range");
    return a.AreaAmount[size_t(Index)];
}

TVynPointF TVynDeposits::GetAreaLocation(TRawDeposit Kind, int32_t Index) const {
    const TKindAreas& a = Areas(Kind);
    if (Index < 0 || Index >= int32_t(a.AreaLocation.size()))
        throw ERangeError("Deposit area " + std::to_string(Index) + " out of range");
    return a.AreaLocation[size_t(Index)];
}

TVynMapEditor::TVynMapEditor() : Deposits(std::make_unique<TVynDeposits>()) {}

void TVynMapEditor::UpdateDeposits() {
    Deposits->UpdateAreas({rdStone, rdCoal, rdIron, rdGold});
}

void TVynMapEditor::PaintDefencePositions() const {
    if (!ShowDefencePositions || !gPlayers) return;
    for (int32_t i = 0; i < gPlayers->Count(); i++) {
        const TVynPlayer& player = gPlayers->GetPlayer(i);
        // Players without an AI object have no defence positions to draw.
        if (!player.AI) continue;
        const TAIDefencePositions& positions = player.AI->DefencePositions;
        for (int32_t n = 0; n < positions.Count(); n++) {
            const TAIDefencePosition& d = positions.GetPositionAt(n);
            gRenderAux->DrawTerrainCircle(float(d.Position.Loc.X), float(d.Position.Loc.Y), float(d.Radius),
                                          0x20FF8000u, 0xFFFF8000u);
        }
    }
}
