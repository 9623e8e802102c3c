/*
 * Holds stateless helpers that turn their arguments into tiles, directions, colours, paths and
 * texts. The two tile functions work from the constant tables at the top, and lightening a colour
 * goes to HSL and back through the two conversions. Apart from ExeDir, which the map path reads,
 * no shared state is involved, so the order of calls does not matter.
 */
#include "Vyn_CommonUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"

// Both tables are indexed by direction, with entry 0 for none. Diagonals are stretched by 1.41 so
// that a step of one slot lands on the diagonal neighbour instead of rounding unevenly.
static const int32_t FormationAngle[9] = {0, 0, 45, 90, 135, 180, 225, 270, 315};
static const float FormationSpacing[9] = {0, 1, 1.41f, 1, 1.41f, 1, 1.41f, 1, 1.41f};
// Ring r starts at (2r - 1) squared and holds 8r tiles: ring 2 covers 9..24. An 8-bit index ends
// inside ring 8.
static const int32_t SpiralRingStart[10] = {0, 1, 9, 25, 49, 81, 121, 169, 225, 289};

TVynPoint PositionInFormation(int32_t X, int32_t Y, TVynDirection Dir, int32_t UnitIndex, int32_t UnitsPerRow,
                              int32_t MapX, int32_t MapY, bool& InBounds) {
    VYN_ASSERT(UnitsPerRow > 0, "PositionInFormation with no units per row");
    VYN_ASSERT(Dir <= dir_NW, "PositionInFormation of an invalid direction");
    int32_t h = 0, g = 0;
    // Unit 1 is the leader and stays at X, Y. With 5 per row, units 2 to 5 get h = -2, -1, 1, 2 in
    // row 0, and unit 6 starts row 1 at h = -2.
    if (UnitIndex != 1) {
        int32_t half = UnitsPerRow / 2;
        // The first row fills from its left end and skips the leader's middle slot.
        if (UnitIndex <= half + 1) UnitIndex--;
        h = (UnitIndex - 1) % UnitsPerRow - half;
        g = (UnitIndex - 1) / UnitsPerRow;
    }
    double a = FormationAngle[Dir] / 180.0 * M_PI;
    double k = FormationSpacing[Dir];
    // Rotates the slot offset (h across, g rows back) by the facing angle, then rounds to a tile.
    int32_t px = CheckedAdd(X, Round(std::cos(a) * h * k - std::sin(a) * g * k));
    int32_t py = CheckedAdd(Y, Round(std::sin(a) * h * k + std::cos(a) * g * k));
    // This must be taken before the clamp below, which would make it true for every unit.
    InBounds = px >= 1 && px <= MapX - 1 && py >= 1 && py <= MapY - 1;
    px = std::min(std::max(px, 1), MapX - 1);
    py = std::min(std::max(py, 1), MapY - 1);
    return PointIToPoint({px, py});
}

TVynPointI SpiralPointByIndex(TVynPoint P, uint8_t Index) {
    TVynPointI p{P.X, P.Y};
    if (Index == 0) return p;
    int32_t r = 1;
    while (r < 9 && Index >= SpiralRingStart[r + 1]) r++;
    int32_t d = Index - SpiralRingStart[r];
    // Ring r starts at the top centre and walks clockwise: r east, 2r south, 2r west, 2r north, r - 1 east.
    p.Y -= r;
    // The legs add up to 8r - 1, the largest d in a ring. Index 12 is ring 2 with d = 3: from (0,
    // -2) two east and one south give (2, -1).
    const int32_t legs[5] = {r, 2 * r, 2 * r, 2 * r, r - 1};
    const int32_t lx[5] = {1, 0, -1, 0, 1};
    const int32_t ly[5] = {0, 1, 0, -1, 0};
    for (int i = 0; i < 5 && d > 0; i++) {
        int32_t s = std::min(d, legs[i]);
        p.X += lx[i] * s;
        p.Y += ly[i] * s;
        d -= s;
    }
    return p;
}

TVynDirection CursorDirection(int32_t DX, int32_t DY) {
    float L = float(std::sqrt(double(DX) * DX + double(DY) * DY));
    // This also keeps a zero length out of the divisions below.
    if (L <= 15) return dir_NA;
    float A = float(std::atan2(double(DY) / L, double(DX) / L) * 180.0 / M_PI);
    // Adding 270 turns the angle so that straight up counts as 0 and keeps the sum positive; 22.5
    // centres each 45-degree sector. An offset of (0, 20) gives 90 degrees, then 22 after the
    // wrap, so direction 1.
    int32_t v = Round(double(A) + 270 + 22.5) % 360;
    return TVynDirection(v / 45 + 1);
}

std::string MapFilePath(const std::string& Name, const std::string& Extension, bool Multiplayer) {
    if (!IsSafeName(Name)) throw EGameError("Invalid map name \"" + Name + "\"");
    if (!IsSafeName(Extension, 16)) throw EGameError("Invalid file extension \"" + Extension + "\"");
    return ExeDir + (Multiplayer ? "MapsMP/" : "Maps/") + Name + "/" + Name + "." + Extension;
}

uint32_t PingColor(uint16_t Ping) {
    // Each limit belongs to the next band: a ping of 300 already gets the second colour.
    if (Ping < 300) return 0xFF00C000;
    if (Ping < 600) return 0xFF07FFFF;
    if (Ping < 1000) return 0xFF0099FF;
    return 0xFF0707FF;
}

void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L) {
    float r = R / 255.0f, g = G / 255.0f, b = B / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    L = (mx + mn) / 2;
    // A grey has no hue, and d would be 0 in the divisions below; 0.5 is just a fixed stand-by.
    if (mx == mn) {
        H = 0.5f;
        S = 0;
        return;
    }
    float d = mx - mn;
    S = L >= 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
        H = (g - b) / (6 * d);
    else if (mx == g)
        H = 1.0f / 3 + (b - r) / (6 * d);
    else
        H = 2.0f / 3 + (r - g) / (6 * d);
    // Red as the maximum with more blue than green gives a negative hue, which wraps round the
    // circle.
    if (H < 0) H += 1;
    if (H > 1) H -= 1;
}

void HSLToRGB(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B) {
    H = EnsureRange(H, 0.0f, 1.0f);
    S = EnsureRange(S, 0.0f, 1.0f);
    L = EnsureRange(L, 0.0f, 1.0f);
    // First the pure hue, one sixth of the circle per branch; saturation and lightness are applied
    // afterwards.
    float c[3];
    if (H < 1.0f / 6) {
        c[0] = 1, c[1] = 6 * H, c[2] = 0;
    } else if (H < 2.0f / 6) {
        c[0] = 6 * (1.0f / 3 - H), c[1] = 1, c[2] = 0;
    } else if (H < 3.0f / 6) {
        c[0] = 0, c[1] = 1, c[2] = 6 * (H - 1.0f / 3);
    } else if (H < 4.0f / 6) {
        c[0] = 0, c[1] = 6 * (2.0f / 3 - H), c[2] = 1;
    } else if (H < 5.0f / 6) {
        c[0] = 6 * (H - 2.0f / 3), c[1] = 0, c[2] = 1;
    } else {
        c[0] = 1, c[1] = 0, c[2] = 6 * (1 - H);
    }
    uint8_t out[3];
    for (int i = 0; i < 3; i++) {
        // Low saturation pulls the channel towards 0.5, then lightness moves it towards 1 or 0.
        // Pure red at L = 0.75 keeps red at 1 and lifts green and blue to 0.5.
        float v = c[i] + (1 - S) * (0.5f - c[i]);
        if (L > 0.5f)
            v = v + 2 * (L - 0.5f) * (1 - v);
        else if (L < 0.5f)
            v = v * 2 * L;
        out[i] = CheckedCast<uint8_t>(Round(v * 255));
    }
    R = out[0], G = out[1], B = out[2];
}

uint32_t LightenColor(uint32_t Color) {
    float h, s, l;
    RGBToHSL(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, h, s, l);
    s = std::min(s, 0.93f);
    // The floor of 0.2 makes black visibly grey (51 per channel). A sum above 1 is clamped in
    // HSLToRGB.
    l = std::max(l + 0.1f, 0.2f);
    uint8_t r, g, b;
    HSLToRGB(h, s, l, r, g, b);
    return (Color & 0xFF000000u) | (uint32_t(b) << 16) | (uint32_t(g) << 8) | r;
}

std::string FormatDuration(double Days) {
    // Milliseconds are rounded first and then cut to whole seconds. The sign is dropped, and 1.5
    // days gives 36:00:00.
    int64_t ms = RoundI64(Days * 86400000.0);
    if (ms < 0) ms = -ms;
    int64_t totalSec = ms / 1000;
    int64_t h = totalSec / 3600, m = (totalSec / 60) % 60, s = totalSec % 60;
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%02lld:%02lld:%02lld", (long long)h, (long long)m, (long long)s);
    return buf;
}

void SplitIntoList(std::vector<std::string>& List, const std::string& Text, const std::string& Separator) {
    List.clear();
    if (Text.empty()) return;
    if (Separator.empty()) {
        List.push_back(Text);
        return;
    }
    // The added separator closes the last piece too: "a,b," split at "," gives "a", "b" and an
    // empty piece.
    std::string t = Text + Separator;
    size_t pos = 0;
    while (pos < t.size()) {
        size_t next = t.find(Separator, pos);
        List.push_back(t.substr(pos, next - pos));
        pos = next + Separator.size();
    }
}

float OffsetLength(float X, float Y) {
    // Squaring in double avoids overflow for large floats.
    return float(std::sqrt(double(X) * X + double(Y) * Y));
}
