/*
 * Declares small value types for map geometry and the free functions that work on them. Tiles are
 * unsigned 16-bit, TVynPointI takes signed values and TVynPointF fractions, with conversions
 * between them; going back to tiles is range-checked. Directions link the types: they come from
 * two points or an offset, can be turned, and lead back to a neighbouring tile or a float vector.
 */
#pragma once
// Map points, float points, rectangles, directions, picture references and their math.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"

// X in the low half, Y in the high half; map tiles count from 1.
struct TVynPoint {
    uint16_t X = 0;
    uint16_t Y = 0;
    bool operator==(const TVynPoint&) const = default;
};

// Can hold negative values, which TVynPoint cannot, so PointIToPoint is checked.
struct TVynPointI {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TVynPointI&) const = default;
};

// Has no operator==; compare with SamePointF for exact equality or SamePointFApprox within a
// tolerance.
struct TVynPointF {
    float X = 0;
    float Y = 0;
};

// Both edges belong to the rectangle.
struct TVynRect {
    // The edges are signed 16-bit, so they reach only 32767 while a TVynPoint reaches 65535.
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Right = 0;
    int16_t Bottom = 0;
    bool operator==(const TVynRect&) const = default;
};

// Clockwise from north; north is Y - 1.
enum TVynDirection : uint8_t {
    // The numbers matter: they index the tables below, a clockwise turn adds 1 and the opposite
    // direction is 4 away. Reordering them breaks all three.
    dir_NA,
    dir_N,
    dir_NE,
    dir_E,
    dir_SE,
    dir_S,
    dir_SW,
    dir_W,
    dir_NW
};

#pragma pack(push, 1)
struct TVynPointDir {
    TVynPoint Loc;
    TVynDirection Dir = dir_NA;
    bool operator==(const TVynPointDir&) const = default;
};
#pragma pack(pop)
// Four bytes of point and one of direction; without the packing, alignment would pad the struct to
// 6.
static_assert(sizeof(TVynPointDir) == 5);

struct TVynPic {
    TRXType RX = rx_Trees;
    uint16_t ID = 0;
    bool operator==(const TVynPic&) const = default;
};

using TVynPointArray = std::vector<TVynPointI>;
struct TVynTriMesh {
    TVynPointArray Vertices;
    std::vector<std::array<int32_t, 3>> Polygons;
};

// Step offsets and float vectors of every direction, dir_NA first.
extern const int16_t DirStepX[9];
extern const int16_t DirStepY[9];
extern const float DirVectorX[9];
extern const float DirVectorY[9];

TVynPoint MakePoint(uint16_t X, uint16_t Y);
TVynPointI MakePointI(int32_t X, int32_t Y);
TVynPointF MakePointF(float X, float Y);
TVynPointDir MakePointDirXY(uint16_t X, uint16_t Y, TVynDirection Dir);
TVynPointDir MakePointDir(TVynPoint P, TVynDirection Dir);
TVynPic MakePic(TRXType RX, uint16_t ID);
TVynPoint PointIToPoint(TVynPointI P);
TVynPointF PointToPointF(TVynPoint P);
// A float holds every whole number only up to 16777216; larger coordinates may be rounded.
TVynPointF PointIToPointF(TVynPointI P);
TVynPoint RoundPointF(TVynPointF P);
TVynPoint PointBelow(TVynPoint P);
// Joins the numbers with a semicolon: X 3 and Y 4 give "(3;4)".
std::string PointToStr(TVynPoint P);
void SwapPoints(TVynPoint& A, TVynPoint& B);

bool SamePoint(TVynPoint A, TVynPoint B);
bool SamePointF(TVynPointF A, TVynPointF B);
bool SamePointFApprox(TVynPointF A, TVynPointF B, float Tolerance);
bool PointInRect(TVynPoint P, const TVynRect& R);
bool PointIInRect(TVynPointI P, const TVynRect& R);
bool PointFInRect(TVynPointF P, const TVynRect& R);
bool IsDiagonalStep(TVynPoint A, TVynPoint B);

TVynRect MakeRect(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom);
TVynRect RectFromPoint(TVynPoint P);
TVynRect RectAroundPointF(TVynPointF P);
TVynRect GrowRect(const TVynRect& R, int32_t Inset);
TVynRect GrowRectTopLeft(const TVynRect& R, int32_t Inset);
// X1 and Y1 are the low bounds, X2 and Y2 the high ones. A rectangle wholly outside collapses onto
// the nearest bound rather than becoming empty.
TVynRect ClipRect(const TVynRect& R, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
int32_t RectArea(const TVynRect& R);

// Gives dir_NA when both points are equal.
TVynDirection DirectionBetween(TVynPoint A, TVynPoint B);
TVynDirection DirectionBetweenF(TVynPointF A, TVynPointF B);
TVynDirection DirectionFacingOrigin(int32_t DX, int32_t DY);
TVynDirection TurnDirectionCW(TVynDirection D);
TVynDirection TurnDirectionCCW(TVynDirection D);
TVynPointDir StepInDirection(TVynPoint P, TVynDirection D);
TVynPointF DirectionVectorF(TVynDirection D);
// 0 when the two face each other, up to 4 when they look the same way.
int32_t StepsFromFacingEachOther(TVynDirection A, TVynDirection B);
// Each offset must be -1 or 0; other values raise ERangeError.
TVynDirection VertexCornerDirection(int32_t DX, int32_t DY);
TVynPoint TileCornerVertex(TVynPoint P, TVynDirection D);
TVynPoint DiagonalStepVertex(TVynPoint A, TVynPoint B);

float PointDistance(TVynPoint A, TVynPoint B);
float PointDistanceF(TVynPointF A, TVynPointF B);
float OctileDistance(TVynPoint A, TVynPoint B);
// T is the weight of A: 1 gives A, 0 gives B, and 0.25 between X 0 and X 8 gives 6.
TVynPointF MixPointF(TVynPointF A, TVynPointF B, float T);
