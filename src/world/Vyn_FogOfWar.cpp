/*
 * Keeps a grid of revelation bytes and turns them into visibilities from 0 to 255. RevealRadius,
 * RevealWholeMap and MergeFrom raise cells, UpdateState lowers them step by step while the dynamic
 * fog is on, and the vertex, tile and point queries pass the stored bytes through CellVisibility.
 * SetMapSize fixes the dimensions that MergeFrom and Load expect to match.
 */
#include "Vyn_FogOfWar.h"

#include <algorithm>
#include <cmath>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_Stream.h"

TVynFogOfWar::TVynFogOfWar(uint16_t AMapX, uint16_t AMapY) {
    SetMapSize(AMapX, AMapY);
}

void TVynFogOfWar::SetMapSize(uint16_t AMapX, uint16_t AMapY) {
    FMapX = AMapX;
    FMapY = AMapY;
    // Every cell restarts at 0, so a resize forgets what was revealed. The cast keeps the product
    // of two 16-bit sizes from overflowing int.
    FRevelation.assign(size_t(AMapX) * AMapY, 0);
}

size_t TVynFogOfWar::Index(int32_t X, int32_t Y) const {
    VYN_ASSERT(X >= 0 && Y >= 0 && X < FMapX && Y < FMapY, "Fog of war cell out of the map");
    return size_t(Y) * FMapX + size_t(X);
}

void TVynFogOfWar::RevealRadius(TVynPoint P, uint16_t Radius, uint16_t Amount) {
    if (FMapX == 0 || FMapY == 0) return;
    // Squares in 64 bits and the loops clamped to the map: any radius a mission script asks for works.
    const int32_t r = Radius;
    const int64_t r2 = int64_t(r) * r;
    const int32_t y1 = std::max<int32_t>(P.Y - r, 0), y2 = std::min<int32_t>(P.Y + r, FMapY - 1);
    const int32_t x1 = std::max<int32_t>(P.X - r, 0), x2 = std::min<int32_t>(P.X + r, FMapX - 1);
    for (int32_t y = y1; y <= y2; y++)
        for (int32_t x = x1; x <= x2; x++) {
            const int64_t dx = P.X - x, dy = P.Y - y;
            if (dx * dx + dy * dy > r2) continue;
            uint8_t& cell = FRevelation[size_t(y) * FMapX + size_t(x)];
            // The sum is capped before it goes back into a byte: 200 + 100 becomes 255 inside the
            // map, while a ring cell stops at 80, a value UpdateState no longer fades.
            const int32_t cap = OnOuterRing(x, y) ? FOG_REVEALED : 255;
            cell = uint8_t(std::min<int32_t>(int32_t(cell) + Amount, cap));
        }
}

void TVynFogOfWar::RevealWholeMap() {
    for (int32_t y = 0; y < FMapY; y++)
        for (int32_t x = 0; x < FMapX; x++)
            FRevelation[size_t(y) * FMapX + size_t(x)] = OnOuterRing(x, y) ? FOG_REVEALED : 255;
}

uint8_t TVynFogOfWar::CellVisibility(uint8_t Value) const {
    if (!SW_DYNAMIC_FOG) return Value < FOG_REVEALED ? 0 : 255;
    // Full values must leave here: 160 would scale to 256 and wrap to 0. Below that, 80 gives 128
    // and 159 gives 254.
    if (Value >= FOG_FULL) return 255;
    return uint8_t(int32_t(Value) * 256 / FOG_FULL);
}

uint8_t TVynFogOfWar::VertexVisibility(int32_t X, int32_t Y, bool SkipForReplay) const {
    if (SkipForReplay && GameContext().IsReplay()) return 255;
    return CellVisibility(FRevelation[Index(X, Y)]);
}

uint8_t TVynFogOfWar::TileVisibility(int32_t X, int32_t Y, bool SkipForReplay) const {
    if (SkipForReplay && (!GameContext().HasGame() || GameContext().IsReplay())) return 255;
    // Tile (X, Y) has its corners at vertices X - 1 to X and Y - 1 to Y, so tiles count from 1 and
    // the best-seen corner decides.
    if (X <= 0 || Y <= 0 || X >= FMapX || Y >= FMapY) return 0;
    uint8_t best = 0;
    const int32_t cx[4] = {X - 1, X, X, X - 1};
    const int32_t cy[4] = {Y - 1, Y - 1, Y, Y};
    for (int i = 0; i < 4 && best < 255; i++)
        best = std::max(best, CellVisibility(FRevelation[size_t(cy[i]) * FMapX + size_t(cx[i])]));
    return best;
}

uint8_t TVynFogOfWar::PointVisibility(TVynPointF Q, bool SkipForReplay) const {
    if (SkipForReplay && GameContext().IsReplay()) return 255;
    // The strict upper bounds keep x0 + 1 and y0 + 1 inside the grid; the negated test also turns
    // away NaN.
    if (!(Q.X > 0 && Q.X < float(FMapX - 1) && Q.Y > 0 && Q.Y < float(FMapY - 1))) return 0;
    const int32_t x0 = Trunc(Q.X), y0 = Trunc(Q.Y);
    const float fx = Q.X - float(x0), fy = Q.Y - float(y0);
    auto v = [&](int32_t x, int32_t y) {
        return float(CellVisibility(FRevelation[size_t(y) * FMapX + size_t(x)]));
    };
    // Interpolates along X on both rows, then along Y between them. Corners 0 and 128 above, 128
    // and 128 below, with fx 0.25 and fy 0.5, give a = 32, b = 128 and the result 80.
    const float a = float(Round(fx * (v(x0 + 1, y0) - v(x0, y0)) + v(x0, y0)));
    const float b = float(Round(fx * (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) + v(x0, y0 + 1)));
    return uint8_t(EnsureRange(Round(fy * (b - a) + a), 0, 255));
}

void TVynFogOfWar::MergeFrom(const TVynFogOfWar& Other) {
    VYN_ASSERT(Other.FMapX == FMapX && Other.FMapY == FMapY, "Fog of war sizes differ");
    for (size_t i = 0; i < FRevelation.size(); i++)
        FRevelation[i] = std::max(FRevelation[i], Other.FRevelation[i]);
}

void TVynFogOfWar::UpdateState() {
    if (!SW_DYNAMIC_FOG) return;
    FAnimStep++;
    for (int32_t y = 0; y < FMapY; y++)
        for (int32_t x = 0; x < FMapX; x++) {
            // Each call fades a tenth of the cells, staggered by index: cell 3 has its turn at
            // steps 7, 17 and 27.
            if ((uint64_t(x) + uint64_t(y) * FMapX + FAnimStep) % 10 != 0) continue;
            uint8_t& cell = FRevelation[size_t(y) * FMapX + size_t(x)];
            // The last step may land below FOG_REVEALED, but no lower than 81 - 12 = 69, so the
            // byte cannot underflow. A cell at 255 settles at 75 after 15 turns.
            if (cell > FOG_REVEALED) cell = uint8_t(cell - FOG_FADE_STEP);
        }
}

void TVynFogOfWar::Save(TVynMemoryStream& S) const {
    S.WriteString("FOW");
    S.WriteWord(FMapX);
    S.WriteWord(FMapY);
    S.WriteCardinal(FAnimStep);
    if (!FRevelation.empty()) S.Write(FRevelation.data(), FRevelation.size());
}

void TVynFogOfWar::Load(TVynMemoryStream& S) {
    S.ReadAssert("FOW");
    const uint16_t mapX = S.ReadWord();
    const uint16_t mapY = S.ReadWord();
    if (mapX != FMapX || mapY != FMapY)
        throw EStreamError("Fog of war of " + std::to_string(mapX) + "x" + std::to_string(mapY) +
                           " does not fit the map of " + std::to_string(FMapX) + "x" + std::to_string(FMapY));
    const uint32_t animStep = S.ReadCardinal();
    // Filled apart from the members, so a read that throws midway leaves the fog unchanged.
    std::vector<uint8_t> grid(size_t(mapX) * mapY);
    if (!grid.empty()) S.ReadBuffer(grid.data(), grid.size());
    FAnimStep = animStep;
    FRevelation = std::move(grid);
}
