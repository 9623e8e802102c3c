// Heights as a surface, the cursor row under a screen point, light, and the editor brushes.
#include <cmath>

#include "Vyn_CursorState.h"
#include "Vyn_Math.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"
#include "Vyn_Utils.h"

namespace {
// Turns vertex heights into a continuous surface, finds the map row under a screen point, and
// computes light from slopes. The editor brushes change the same heights: ApplyEditorBrush picks
// the height brush or the tile painter from the cursor's mode and buttons. The height brush writes
// all its vertices first and then refreshes light and passability, since light is read from
// neighbouring heights.
constexpr float HEIGHT_PER_TILE = 33.333f;

// Keeps the sign: -0.25 gives -0.25, not 0.75.
float Frac(float V) {
    return V - std::trunc(V);
}
} // namespace

// X and Y count from 0 but vertices from 1, so the point (4.25, 2.5) lies between columns 5 and 6
// and rows 3 and 4. The result is in tiles: a height of 100 gives about 3.
float TTerrain::InterpolateHeight(float X, float Y) const {
    // No map yet: no vertices to read, the ground is flat.
    if (MapX < MIN_MAP_SIZE || MapY < MIN_MAP_SIZE) return 0;
    // The upper limit keeps xc + 2 within the last column.
    const int32_t xc = EnsureRange(Trunc(X), 0, MapX - 2);
    const int32_t yc = EnsureRange(Trunc(Y), 0, MapY - 2);
    const float fx = Frac(X), fy = Frac(Y);
    auto h = [&](int32_t vx, int32_t vy) { return int32_t(L(vx, vy).Height); };
    // Both row mixes are whole numbers; only the mix between the rows keeps a fraction.
    const int32_t top = MixInt(h(xc + 2, yc + 1), h(xc + 1, yc + 1), fx);
    const int32_t bottom = MixInt(h(xc + 2, yc + 2), h(xc + 1, yc + 2), fx);
    return MixFloat(float(bottom), float(top), fy) / HEIGHT_PER_TILE;
}

// Works out where seven rows round Y appear on screen once raised by their heights, then
// interpolates between the two that enclose Y. On flat ground of height 0, Y = 5.4 gives yc = 6,
// the pair 5 and 6, and 6 - 0.6 = 5.4 again.
float TTerrain::ScreenYToMapY(float X, float Y) const {
    if (MapX < MIN_MAP_SIZE || MapY < MIN_MAP_SIZE) return Y;
    const int32_t xc = EnsureRange(Round(X + 0.5f), 1, MapX - 1);
    const int32_t yc = EnsureRange(Round(Y + 0.5f), 1, MapY - 1);
    const float fx = Frac(X);
    float s[7];
    for (int32_t i = 0; i <= 6; i++) {
        // Only the vertex row is clamped. The position below keeps its unclamped value, so the
        // rows stay spaced past the map's edge.
        const int32_t r = EnsureRange(yc + i - 2, 1, int32_t(MapY));
        s[i] = float(yc + i - 3) - ((1 - fx) * L(xc, r).Height + fx * L(xc + 1, r).Height) / HEIGHT_PER_TILE;
    }
    // Where a slope folds several rows over one screen point, the northernmost pair wins.
    for (int32_t k = 0; k <= 5; k++)
        if (s[k] <= Y && Y <= s[k + 1]) return float(yc + k - 2) - (s[k + 1] - Y) / (s[k + 1] - s[k]);
    return float(yc);
}

// Compares a tile with the mean of its south and west neighbours: 30 against 20 and 18 gives 11 /
// 22 = 0.5. A changed height thus also affects the tiles north and east of it, and R has to
// include them.
void TTerrain::UpdateLighting(const TVynRect& R) {
    const int32_t top = std::max<int32_t>(R.Top, 1), bottom = std::min<int32_t>(R.Bottom, MapY);
    const int32_t left = std::max<int32_t>(R.Left, 1), right = std::min<int32_t>(R.Right, MapX);
    for (int32_t y = top; y <= bottom; y++)
        for (int32_t x = left; x <= right; x++) {
            TTerrainTile& t = L(x, y);
            const float south = L(x, std::min<int32_t>(y + 1, MapY)).Height;
            const float west = L(std::max(x - 1, 1), y).Height;
            float light = EnsureRange((float(t.Height) - (south + west) / 2) / 22, -1.0f, 1.0f);
            // Clamped again, because a full light of 1 would become 1.4.
            if (FTileData.Flags[t.Terrain] & tf_Water) light = EnsureRange(light * 1.3f + 0.1f, -1.0f, 1.0f);
            if (x == 1 || x == MapX || y == 1 || y == MapY) light = -1;
            t.Light = light;
        }
}

void TTerrain::PaintTile(TVynPoint P, uint8_t TerrainID, uint8_t Rotation) {
    if (!TileInsideMap(P)) return;
    TTerrainTile& t = Land(P);
    t.Terrain = TerrainID;
    t.Rotation = Rotation;
    UpdatePassabilityAt(P);
}

void TTerrain::ApplyEditorBrush() {
    const bool left = CursorState.Shift & SHIFT_LEFT_BUTTON;
    const bool right = CursorState.Shift & SHIFT_RIGHT_BUTTON;
    if ((CursorState.Mode == cm_Elevate || CursorState.Mode == cm_Equalize) && (left || right))
        ApplyHeightBrush();
    else if (CursorState.Mode == cm_Tiles && left) {
        // Tag2 from 0 to 3 is a fixed rotation; anything higher draws a random one for each
        // painted tile.
        const uint8_t rot = CursorState.Tag2 <= 3 ? CursorState.Tag2 : uint8_t(SeededRandom(4));
        PaintTile(CursorState.Cell, CursorState.Tag1, rot);
    }
}

void TTerrain::ApplyHeightBrush() {
    // The cursor counts from 0 and vertices from 1.
    const TVynPointF c = {CursorState.Float.X + 1, CursorState.Float.Y + 1};
    const int32_t size = CursorState.BrushSize;
    // The falloff divides by the size: a brush of size 0 has no reach.
    if (size == 0) return;
    const int32_t slope = CursorState.BrushSlope;
    // With both buttons held, the left one decides.
    const bool raise = CursorState.Shift & SHIFT_LEFT_BUTTON;
    const int32_t cx = Round(c.X), cy = Round(c.Y);
    for (int32_t y = std::max(1, cy - size); y <= std::min<int32_t>(MapY, cy + size); y++)
        for (int32_t x = std::max(1, cx - size); x <= std::min<int32_t>(MapX, cx + size); x++) {
            TTerrainTile& t = L(x, y);
            float f;
            if (CursorState.BrushShape == 0) {
                const float dx = float(Round(x - c.X)), dy = float(y - cy);
                f = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy) / size);
            } else if (CursorState.BrushShape == 1)
                f = 1 - float(std::max(std::abs(x - cx), std::abs(y - cy))) / size;
            else
                f = 0;
            if (CursorState.Mode == cm_Equalize) {
                const int32_t h = t.Height;
                int32_t target;
                bool use = true;
                // The left button compares with the north-east vertex, in a row this pass may
                // already have changed; the right one with the vertex under the cursor.
                if (raise) {
                    use = y > 1 && y < MapY - 1 && x > 1 && x < MapX - 1;
                    target = use ? L(x + 1, y - 1).Height : h;
                } else
                    target = L(std::min<int32_t>(Trunc(std::max(1.0f, c.X)), MapX),
                               std::min<int32_t>(Trunc(std::max(1.0f, c.Y)), MapY))
                                 .Height;
                if (!use)
                    f = 0;
                else if (h < target)
                    f = -std::min(f, float(target - h));
                else if (h > target)
                    f = std::min(f, float(h - target));
                else
                    f = 0;
            }
            // The power needs a positive base, so the sign is put back afterwards. Slope 5 leaves
            // f unchanged; slope 2 turns 0.25 into 0.5.
            const float e = std::copysign(std::pow(std::abs(f), float(slope + 1) / 6), f);
            const float v = EnsureRange(
                float(t.Height) + float(t.HeightFraction) / 255 + (raise ? 1 : -1) * e, 0.0f, 100.0f);
            // The fraction is kept in 255ths so that small strokes add up: 10.2 is stored as 10
            // and 51.
            t.Height = uint8_t(Trunc(v));
            t.HeightFraction = uint8_t(Round(Frac(v) * 255));
        }
    const TVynRect r = GrowRect(RectAroundPointF(c), size);
    UpdateLighting(r);
    UpdatePassability(r);
}
