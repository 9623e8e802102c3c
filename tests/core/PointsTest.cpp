/*
 * Pins the number rules that the geometry code rests on, then the geometry itself: rounding,
 * checked casts and sums, directions, rectangles and distances. The cases sit on the edges where
 * results change, such as exact halves, the ends of 16-bit and 32-bit ranges, and equal points.
 * Out-of-range results must raise an error instead of wrapping, and the kind of exception is part
 * of what is checked. Map coordinates grow to the east and to the south.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Points.h"

// Exact halves go to the even neighbour, so 2.5 and 1.5 both become 2. Trunc simply drops the
// fraction towards zero.
TEST(Rounding, HalvesToEvenAndTruncation) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-0.5), 0);
    EXPECT_EQ(Round(-1.5), -2);
    EXPECT_EQ(Round(0.49999), 0);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(2.9), 2);
    // 3e9 is above the 32-bit maximum of 2147483647, and NaN has no integer value at all.
    EXPECT_THROW(Round(3e9), ERangeError);
    EXPECT_THROW(Round(std::nan("")), ERangeError);
}

TEST(CheckedArithmetic, RangeAndOverflow) {
    EXPECT_EQ(CheckedCast<uint16_t>(65535), 65535);
    EXPECT_THROW(CheckedCast<uint16_t>(65536), ERangeError);
    EXPECT_THROW(CheckedCast<uint8_t>(-1), ERangeError);
    EXPECT_EQ(CheckedAdd<int32_t>(1, 2), 3);
    EXPECT_THROW(CheckedAdd<int32_t>(INT32_MAX, 1), EOverflowError);
    EXPECT_THROW(CheckedSub<uint32_t>(0, 1), EOverflowError);
    // 65536 * 65536 is 2^32, which would wrap to 0 if it went unchecked.
    EXPECT_THROW(CheckedMul<int32_t>(65536, 65536), EOverflowError);
}

TEST(Assertion, CarriesMessageFileAndLine) {
    try {
        VYN_ASSERT(1 == 2, "broken");
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "broken");
        // Just the bare file name is expected, without folders, so the text does not depend on
        // where the sources were built.
        EXPECT_EQ(e.SourceFile, "PointsTest.cpp");
        EXPECT_GT(e.Line, 0);
        EXPECT_EQ(e.FullText(), "broken (PointsTest.cpp, line " + std::to_string(e.Line) + ")");
    }
}

TEST(Directions, DirectionBetween) {
    // The expected values fit dividing both offsets by the larger one and rounding half to even.
    // (1,2) gives 0.5 and 1, hence S; (3,2) gives 1 and 0.67, hence SE; (-1,2) gives -0.5 and 1,
    // hence S again.
    struct {
        TVynPoint A, B;
        TVynDirection Want;
    } cases[] =
        {
            {{5, 5}, {6, 7}, dir_S}, // Round(0.5) = 0
            {{5, 5}, {7, 6}, dir_E},  {{5, 5}, {8, 7}, dir_SE}, {{5, 5}, {4, 7}, dir_S},
            {{5, 5}, {5, 1}, dir_N},  {{5, 5}, {1, 1}, dir_NW}, {{5, 5}, {9, 1}, dir_NE},
            {{5, 5}, {5, 5}, dir_NA}, // equal points have no direction
        };
    for (auto& c : cases) {
        EXPECT_EQ(DirectionBetween(c.A, c.B), c.Want) << PointToStr(c.A) << "->" << PointToStr(c.B);
        EXPECT_EQ(DirectionBetweenF(PointToPointF(c.A), PointToPointF(c.B)), c.Want);
    }
    // The direction is the one looking back from the offset to (0,0): a point to the north-west
    // looks south-east.
    EXPECT_EQ(DirectionFacingOrigin(-1, -1), dir_SE);
    EXPECT_EQ(DirectionFacingOrigin(0, 1), dir_N);
    EXPECT_EQ(DirectionFacingOrigin(0, 0), dir_NA);
}

TEST(Directions, TurningFacingAndSteps) {
    // Counts eighth turns away from standing face to face. For E the facing partner would be W,
    // and N is two steps from W.
    EXPECT_EQ(StepsFromFacingEachOther(dir_N, dir_S), 0);
    EXPECT_EQ(StepsFromFacingEachOther(dir_N, dir_N), 4);
    EXPECT_EQ(StepsFromFacingEachOther(dir_NW, dir_SE), 0);
    EXPECT_EQ(StepsFromFacingEachOther(dir_E, dir_N), 2);
    // Turning skips dir_NA when it wraps between NW and N. Starting from dir_NA, it enters the
    // circle at N clockwise or at NW counter-clockwise.
    EXPECT_EQ(TurnDirectionCW(dir_NA), dir_N);
    EXPECT_EQ(TurnDirectionCW(dir_NW), dir_N);
    EXPECT_EQ(TurnDirectionCW(dir_E), dir_SE);
    EXPECT_EQ(TurnDirectionCCW(dir_NA), dir_NW);
    EXPECT_EQ(TurnDirectionCCW(dir_N), dir_NW);
    EXPECT_EQ(TurnDirectionCCW(dir_E), dir_NE);
    EXPECT_EQ(StepInDirection({10, 10}, dir_SW), MakePointDirXY(9, 11, dir_SW));
    // Tile coordinates are unsigned, so a step west from column 0 must raise instead of wrapping
    // to 65535.
    EXPECT_THROW(StepInDirection({0, 10}, dir_W), ERangeError);
    EXPECT_FLOAT_EQ(DirectionVectorF(dir_NE).X, 0.7f);
    EXPECT_FLOAT_EQ(DirectionVectorF(dir_NE).Y, -0.7f);
    // The accepted offsets are -1 and 0, which select one of the four tiles around a vertex.
    EXPECT_EQ(VertexCornerDirection(-1, -1), dir_SE);
    EXPECT_EQ(VertexCornerDirection(-1, 0), dir_NE);
    EXPECT_EQ(VertexCornerDirection(0, -1), dir_SW);
    EXPECT_EQ(VertexCornerDirection(0, 0), dir_NW);
    EXPECT_THROW(VertexCornerDirection(1, 0), ERangeError);
    EXPECT_EQ(TileCornerVertex({3, 4}, dir_SE), MakePoint(4, 5));
    EXPECT_EQ(TileCornerVertex({3, 4}, dir_N), MakePoint(3, 4));
    // Tile (3,5) has corners up to (4,6) and tile (4,4) starts at (4,4); the corner they share is
    // (4,5).
    EXPECT_EQ(DiagonalStepVertex({3, 5}, {4, 4}), MakePoint(4, 5));
}

TEST(Rects, GrowClipAreaAround) {
    // A whole coordinate takes a neighbour on both sides, 3.0 giving 2 to 4, while 4.5 is simply
    // enclosed by 4 and 5.
    TVynRect r = RectAroundPointF({3.0f, 4.5f});
    EXPECT_EQ(r, MakeRect(2, 4, 4, 5));
    // Left and top stop at 0, as 2 - 5 would be -3. Right and bottom have no such stop, and a
    // negative amount shrinks the rectangle.
    EXPECT_EQ(GrowRect(MakeRect(2, 3, 10, 12), 5), MakeRect(0, 0, 15, 17));
    EXPECT_EQ(GrowRect(MakeRect(2, 3, 20, 22), -5), MakeRect(7, 8, 15, 17));
    EXPECT_EQ(GrowRectTopLeft(MakeRect(2, 3, 20, 22), 1), MakeRect(1, 2, 20, 22));
    EXPECT_EQ(RectArea(MakeRect(1, 1, 1, 1)), 0);
    // Area is the plain difference of the edges, 3 * 2, whereas PointInRect below counts the right
    // and bottom edges as inside.
    EXPECT_EQ(RectArea(MakeRect(1, 1, 4, 3)), 6);
    // The high bound wins when the bounds cross.
    EXPECT_EQ(ClipRect(MakeRect(-5, 0, 50, 9), 10, 1, 5, 8), MakeRect(5, 1, 5, 8));
    EXPECT_EQ(RectFromPoint({7, 9}), MakeRect(7, 9, 7, 9));
    EXPECT_THROW(RectFromPoint({32768, 1}), ERangeError);
    EXPECT_TRUE(PointInRect({2, 3}, MakeRect(2, 3, 2, 3)));
    EXPECT_FALSE(PointInRect({2, 4}, MakeRect(2, 3, 2, 3)));
}

TEST(Rects, ExtremeValuesRaiseInsteadOfOverflowing) {
    EXPECT_EQ(RectArea(MakeRect(0, 0, 32767, 32767)), 32767 * 32767);
    EXPECT_EQ(RectArea(MakeRect(-32768, 0, 32767, 1)), 65535);
    EXPECT_THROW(RectArea(MakeRect(-32768, -32768, 32767, 32767)), EOverflowError);
    EXPECT_THROW(GrowRect(MakeRect(2, 3, 4, 5), INT32_MIN), EOverflowError);
    EXPECT_THROW(GrowRect(MakeRect(2, 3, 4, 5), INT32_MAX), EOverflowError);
    EXPECT_THROW(GrowRectTopLeft(MakeRect(2, 3, 4, 5), INT32_MIN), EOverflowError);
    // 4 + 40000 fits 32 bits but not the 16-bit rectangle field, so this is a range error and not
    // an overflow.
    EXPECT_THROW(GrowRect(MakeRect(2, 3, 4, 5), 40000), ERangeError);
    // 2 - INT32_MAX still fits 32 bits, so it is clamped to 0 without an error; INT32_MIN above
    // cannot be subtracted.
    EXPECT_EQ(GrowRectTopLeft(MakeRect(2, 3, 4, 5), INT32_MAX), MakeRect(0, 0, 4, 5));
    for (float f : {1e30f, -1e30f, 3e9f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        EXPECT_THROW(RectAroundPointF({f, 1}), ERangeError) << f;
        EXPECT_THROW(RectAroundPointF({1, f}), ERangeError) << f;
    }
    // The outermost whole values that work: one step further would leave -32768..32767.
    EXPECT_EQ(RectAroundPointF({32766.0f, -32767.0f}), MakeRect(32765, -32768, 32767, -32766));
}

TEST(PointMath, DistancesConversionsText) {
    // The longer axis counts 1 per tile and the shorter one adds 0.41: 3 + 0.41.
    EXPECT_FLOAT_EQ(OctileDistance({1, 1}, {4, 2}), 3.41f);
    EXPECT_EQ(PointDistance({1, 1}, {4, 5}), 5.0f);
    // 32768^2 + 32767^2 = 2147418113, just below the 32-bit limit for the sum of squares.
    EXPECT_EQ(PointDistance({0, 0}, {32768, 32767}), float(std::sqrt(2147418113.0)));
    EXPECT_THROW(PointDistance({0, 0}, {46341, 0}), EOverflowError); // 46341^2 > 2^31 - 1
    EXPECT_THROW(PointDistance({65535, 65535}, {0, 0}), EOverflowError);
    EXPECT_EQ(PointToStr({12, 7}), "(12;7)");
    EXPECT_EQ(RoundPointF({2.5f, 3.5f}), MakePoint(2, 4));
    EXPECT_THROW(RoundPointF({-1.0f, 0}), ERangeError);
    EXPECT_THROW(RoundPointF({70000.0f, 0}), ERangeError);
    EXPECT_THROW(PointIToPoint({-1, 0}), EAssertionFailed);
    EXPECT_THROW(PointIToPoint({65536, 0}), ERangeError);
    EXPECT_THROW(PointBelow({1, 65535}), ERangeError);
    EXPECT_TRUE(SamePointFApprox({1, 1}, {1.05f, 0.95f}, 0.1f));
    EXPECT_FALSE(SamePointFApprox({1, 1}, {1.1f, 1}, 0.1f));
    // The weight belongs to the first point: X is 0 * 0.25 + 10 * 0.75.
    TVynPointF m = MixPointF({0, 10}, {10, 0}, 0.25f);
    EXPECT_FLOAT_EQ(m.X, 7.5f);
    EXPECT_FLOAT_EQ(m.Y, 2.5f);
}
