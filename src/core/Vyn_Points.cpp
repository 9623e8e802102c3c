/*
 * Implements the arithmetic on tiles, float points, rectangles and directions. The four step and
 * vector tables, indexed by direction, carry most of the direction code: an offset is reduced to a
 * unit step and looked up, or a direction is turned back into an offset. Narrowing to 16 bits goes
 * through CheckedCast, so a result off the type's range raises ERangeError instead of wrapping.
 * The functions keep no state, so they can be called in any order.
 */
#include "Vyn_Points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Vyn_Math.h"

// Indexed by TVynDirection: entry 3, dir_E, is (1, 0), and entry 0, dir_NA, is no step.
const int16_t DirStepX[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
const int16_t DirStepY[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
// The diagonal component is 0.7, not 1/sqrt(2): movement speeds depend on it.
const float DirVectorX[9] = {0, 0, 0.7f, 1, 0.7f, 0, -0.7f, -1, -0.7f};
const float DirVectorY[9] = {0, -1, -0.7f, 0, 0.7f, 1, 0.7f, 0, -0.7f};

TVynPoint MakePoint(uint16_t X, uint16_t Y) {
    return {X, Y};
}
TVynPointI MakePointI(int32_t X, int32_t Y) {
    return {X, Y};
}
TVynPointF MakePointF(float X, float Y) {
    return {X, Y};
}
TVynPointDir MakePointDirXY(uint16_t X, uint16_t Y, TVynDirection Dir) {
    return {{X, Y}, Dir};
}
TVynPointDir MakePointDir(TVynPoint P, TVynDirection Dir) {
    return {P, Dir};
}
TVynPic MakePic(TRXType RX, uint16_t ID) {
    return {RX, ID};
}

TVynPoint PointIToPoint(TVynPointI P) {
    VYN_ASSERT(P.X >= 0 && P.Y >= 0, "PointIToPoint of a negative point");
    return {CheckedCast<uint16_t>(P.X), CheckedCast<uint16_t>(P.Y)};
}

TVynPointF PointToPointF(TVynPoint P) {
    return {float(P.X), float(P.Y)};
}
TVynPointF PointIToPointF(TVynPointI P) {
    return {float(P.X), float(P.Y)};
}

TVynPoint RoundPointF(TVynPointF P) {
    // Halves go to the even neighbour and negatives fail: 2.5 gives 2, -0.5 gives 0, and -0.6
    // rounds to -1 and raises ERangeError.
    return {CheckedCast<uint16_t>(RoundI64(P.X)), CheckedCast<uint16_t>(RoundI64(P.Y))};
}

TVynPoint PointBelow(TVynPoint P) {
    // Widened to 32 bits before adding, so Y = 65535 raises ERangeError rather than becoming 0.
    return {P.X, CheckedCast<uint16_t>(int32_t(P.Y) + 1)};
}

std::string PointToStr(TVynPoint P) {
    // Appends: g++ 12 warns falsely (-Wrestrict) on a literal joined in front of a string.
    std::string s(1, '(');
    s += std::to_string(P.X);
    s += ';';
    s += std::to_string(P.Y);
    s += ')';
    return s;
}

void SwapPoints(TVynPoint& A, TVynPoint& B) {
    std::swap(A, B);
}

bool SamePoint(TVynPoint A, TVynPoint B) {
    return A.X == B.X && A.Y == B.Y;
}
bool SamePointF(TVynPointF A, TVynPointF B) {
    return A.X == B.X && A.Y == B.Y;
}
bool SamePointFApprox(TVynPointF A, TVynPointF B, float Tolerance) {
    // The comparison is strict, so a Tolerance of 0 matches nothing, not even equal points.
    return std::fabs(A.X - B.X) < Tolerance && std::fabs(A.Y - B.Y) < Tolerance;
}

bool PointInRect(TVynPoint P, const TVynRect& R) {
    return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}
bool PointIInRect(TVynPointI P, const TVynRect& R) {
    return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}
bool PointFInRect(TVynPointF P, const TVynRect& R) {
    return float(R.Left) <= P.X && P.X <= float(R.Right) && float(R.Top) <= P.Y && P.Y <= float(R.Bottom);
}
bool IsDiagonalStep(TVynPoint A, TVynPoint B) {
    // True whenever both coordinates differ, however far apart the points are.
    return A.X != B.X && A.Y != B.Y;
}

TVynRect MakeRect(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom) {
    return {Left, Top, Right, Bottom};
}

TVynRect RectFromPoint(TVynPoint P) {
    // Rectangle edges are signed, so a coordinate above 32767 raises ERangeError.
    int16_t x = CheckedCast<int16_t>(P.X), y = CheckedCast<int16_t>(P.Y);
    return {x, y, x, y};
}

TVynRect RectAroundPointF(TVynPointF P) {
    // Through checked conversions: a huge or non-finite coordinate is a range error.
    auto span = [](float V, int16_t& Lo, int16_t& Hi) {
        // For a whole number floor equals ceil and the span would be empty, so e widens it on both
        // sides: 5.0 gives 4..6, while 5.3 gives 5..6.
        int32_t e = (V == std::trunc(V)) ? 1 : 0;
        Lo = CheckedCast<int16_t>(CheckedSub<int64_t>(TruncI64(std::floor(V)), e));
        Hi = CheckedCast<int16_t>(CheckedAdd<int64_t>(TruncI64(std::ceil(V)), e));
    };
    TVynRect r;
    span(P.X, r.Left, r.Right);
    span(P.Y, r.Top, r.Bottom);
    return r;
}

static int16_t NonNeg16(int32_t V) {
    return CheckedCast<int16_t>(std::max(V, 0));
}

// A positive Inset moves the edges outwards, and edges below 0 stop at 0: 2..5 with Inset 3
// becomes 0..8.
TVynRect GrowRect(const TVynRect& R, int32_t Inset) {
    return {NonNeg16(CheckedSub<int32_t>(R.Left, Inset)), NonNeg16(CheckedSub<int32_t>(R.Top, Inset)),
            NonNeg16(CheckedAdd<int32_t>(R.Right, Inset)), NonNeg16(CheckedAdd<int32_t>(R.Bottom, Inset))};
}

TVynRect GrowRectTopLeft(const TVynRect& R, int32_t Inset) {
    return {NonNeg16(CheckedSub<int32_t>(R.Left, Inset)), NonNeg16(CheckedSub<int32_t>(R.Top, Inset)),
            R.Right, R.Bottom};
}

TVynRect ClipRect(const TVynRect& R, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    // Raise to the low bound first, then lower to the high one: the high bound wins when X1 > X2.
    auto clamp = [](int32_t V, int32_t Lo, int32_t Hi) {
        if (V < Lo) V = Lo;
        if (V > Hi) V = Hi;
        return CheckedCast<int16_t>(V);
    };
    return {clamp(R.Left, X1, X2), clamp(R.Top, Y1, Y2), clamp(R.Right, X1, X2), clamp(R.Bottom, Y1, Y2)};
}

int32_t RectArea(const TVynRect& R) {
    // The edges are subtracted without adding 1: 2..5 by 1..3 gives 3 * 2 = 6, and a rectangle
    // from RectFromPoint gives 0. The widest rectangles overflow int32_t and raise EOverflowError.
    return CheckedMul<int32_t>(int32_t(R.Right) - R.Left, int32_t(R.Bottom) - R.Top);
}

static TVynDirection DirectionOfStep(int32_t X, int32_t Y) {
    for (int d = 0; d <= 8; d++)
        if (DirStepX[d] == X && DirStepY[d] == Y) return TVynDirection(d);
    return dir_NA;
}

// Round(d / m) of both offsets; a zero offset has no direction and gives dir_NA.
template <typename T> static bool UnitStep(T DX, T DY, int32_t& X, int32_t& Y) {
    // Dividing by the longer offset makes that axis exactly 1 or -1. The shorter one counts only
    // when it is more than half as long: (4, 3) becomes (1, 1), south-east, but (4, 2) gives 0.5,
    // which rounds to 0, so east.
    double m = std::max(std::fabs(double(DX)), std::fabs(double(DY)));
    if (m == 0) return false;
    X = int32_t(RoundI64(double(DX) / m));
    Y = int32_t(RoundI64(double(DY) / m));
    return true;
}

TVynDirection DirectionBetween(TVynPoint A, TVynPoint B) {
    int32_t x, y;
    if (!UnitStep<int32_t>(int32_t(B.X) - A.X, int32_t(B.Y) - A.Y, x, y)) return dir_NA;
    return DirectionOfStep(x, y);
}

TVynDirection DirectionBetweenF(TVynPointF A, TVynPointF B) {
    int32_t x, y;
    if (!UnitStep<float>(B.X - A.X, B.Y - A.Y, x, y)) return dir_NA;
    return DirectionOfStep(x, y);
}

TVynDirection DirectionFacingOrigin(int32_t DX, int32_t DY) {
    int32_t x, y;
    if (!UnitStep<int32_t>(DX, DY, x, y)) return dir_NA;
    // The step is negated to look back along the offset: (3, 0) lies east and gives dir_W.
    return DirectionOfStep(-x, -y);
}

TVynDirection TurnDirectionCW(TVynDirection D) {
    // dir_NW wraps round to dir_N, and dir_NA enters the circle there too; the counter-clockwise
    // turn enters at dir_NW.
    if (D == dir_NA || D >= 8) return dir_N;
    return TVynDirection(D + 1);
}

TVynDirection TurnDirectionCCW(TVynDirection D) {
    if (D == dir_N || D == dir_NA) return dir_NW;
    return TVynDirection(D - 1);
}

TVynPointDir StepInDirection(TVynPoint P, TVynDirection D) {
    VYN_ASSERT(D <= dir_NW, "StepInDirection of an invalid direction");
    // dir_NA leaves the point where it is. Only the 16-bit range is checked, not the size of a
    // map.
    return {{CheckedCast<uint16_t>(int32_t(P.X) + DirStepX[D]),
             CheckedCast<uint16_t>(int32_t(P.Y) + DirStepY[D])},
            D};
}

TVynPointF DirectionVectorF(TVynDirection D) {
    VYN_ASSERT(D <= dir_NW, "DirectionVectorF of an invalid direction");
    return {DirVectorX[D], DirVectorY[D]};
}

int32_t StepsFromFacingEachOther(TVynDirection A, TVynDirection B) {
    // r is the direction opposite B, with 0 standing for 8. For A = dir_NW (8) and B = dir_SE (4),
    // r is 0 and d is 8, which the last line folds to 0: they face each other.
    int32_t r = (int32_t(B) + 4) % 8;
    int32_t d = std::abs(int32_t(A) - r);
    return d < 5 ? d : 8 - d;
}

// Undoes TileCornerVertex: the tile at vertex V plus (DX, DY) has V at the returned corner. For
// (-1, -1) that is dir_SE, whose corner adds (1, 1) back.
TVynDirection VertexCornerDirection(int32_t DX, int32_t DY) {
    if (DX == -1 && DY == -1) return dir_SE;
    if (DX == -1 && DY == 0) return dir_NE;
    if (DX == 0 && DY == -1) return dir_SW;
    if (DX == 0 && DY == 0) return dir_NW;
    throw ERangeError();
}

TVynPoint TileCornerVertex(TVynPoint P, TVynDirection D) {
    switch (D) {
    case dir_NE:
        return {CheckedCast<uint16_t>(P.X + 1), P.Y};
    case dir_SE:
        return {CheckedCast<uint16_t>(P.X + 1), CheckedCast<uint16_t>(P.Y + 1)};
    case dir_SW:
        return {P.X, CheckedCast<uint16_t>(P.Y + 1)};
    default:
        // The north-west corner has the tile's own coordinates; straight directions and dir_NA end
        // here as well.
        return P;
    }
}

TVynPoint DiagonalStepVertex(TVynPoint A, TVynPoint B) {
    // The corner both tiles share: stepping from (5, 5) to (6, 4) crosses vertex (6, 5).
    return {std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

float PointDistance(TVynPoint A, TVynPoint B) {
    int32_t dx = int32_t(B.X) - A.X, dy = int32_t(B.Y) - A.Y;
    // The squares are checked in int32_t, so an offset of 46341 or more on one axis raises
    // EOverflowError.
    return float(std::sqrt(double(CheckedAdd(CheckedMul(dx, dx), CheckedMul(dy, dy)))));
}

float PointDistanceF(TVynPointF A, TVynPointF B) {
    float dx = B.X - A.X, dy = B.Y - A.Y;
    return std::sqrt(dx * dx + dy * dy);
}

float OctileDistance(TVynPoint A, TVynPoint B) {
    int32_t dx = std::abs(int32_t(B.X) - A.X), dy = std::abs(int32_t(B.Y) - A.Y);
    // A diagonal step costs 1.41 and a straight one 1: offsets 5 and 3 give 5 + 0.41 * 3 = 6.23.
    return float(std::max(dx, dy)) + 0.41f * float(std::min(dx, dy));
}

TVynPointF MixPointF(TVynPointF A, TVynPointF B, float T) {
    return {A.X * T + B.X * (1 - T), A.Y * T + B.Y * (1 - T)};
}
