/*
 * Checks the triangulation of integer points inside a rectangle whose four corners are vertices
 * from the start. A test makes a TDelaunay, adds points, calls Mesh and then walks the triangles,
 * whose VI entries index the vertices. Correctness is judged by exact integer arithmetic,
 * independent of the mesher's own circle test. The rest covers merging of close points, degenerate
 * input, bad rectangles and a full vertex store.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Delaunay.h"
#include "Vyn_Errors.h"

namespace {

// Twice the signed area; exact on integer corners.
int64_t Cross(const TDelaunay::TVertex& A, const TDelaunay::TVertex& B, const TDelaunay::TVertex& C) {
    // Widened before multiplying, so the products do not overflow 32 bits. Corners (0, 0), (4, 0),
    // (0, 3) give 4 * 3 - 0 = 12, twice the area of 6.
    return int64_t(B.X - A.X) * (C.Y - A.Y) - int64_t(B.Y - A.Y) * (C.X - A.X);
}

// Positive when D lies strictly inside the circle through A, B, C (any orientation); exact.
__int128 InCircleDet(const TDelaunay::TVertex& A, const TDelaunay::TVertex& B, const TDelaunay::TVertex& C,
                     const TDelaunay::TVertex& D) {
    // Taking D as the origin shrinks the numbers, but the terms are still of the fourth degree,
    // hence 128 bits.
    const __int128 ax = A.X - D.X, ay = A.Y - D.Y, bx = B.X - D.X, by = B.Y - D.Y, cx = C.X - D.X, cy = C.Y - D.Y;
    const __int128 det = (ax * ax + ay * ay) * (bx * cy - by * cx) - (bx * bx + by * by) * (ax * cy - ay * cx) +
                         (cx * cx + cy * cy) * (ax * by - ay * bx);
    // The determinant changes sign with the winding, so clockwise triangles are negated. For (0,
    // 0), (2, 0), (0, 2) and D = (1, 1) the cross product is 4 and the determinant 8: inside.
    return Cross(A, B, C) > 0 ? det : -det;
}

std::vector<std::pair<int32_t, int32_t>> RandomPoints(uint32_t Seed, int Count, int Size) {
    std::mt19937 rng(Seed);
    std::uniform_int_distribution<int> d(1, Size - 1);
    std::vector<std::pair<int32_t, int32_t>> pts;
    for (int i = 0; i < Count; i++) pts.emplace_back(d(rng), d(rng));
    return pts;
}

} // namespace

TEST(Delaunay, EveryCircumcircleIsEmptyOfTheOtherPoints) {
    for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TDelaunay d(0, 1000, 1000, 0);
        for (auto [x, y] : RandomPoints(seed, 300, 1000)) d.AddPoint(x, y);
        ASSERT_TRUE(d.Mesh());
        ASSERT_GT(d.TriangleCount(), 0);
        for (int32_t t = 0; t < d.TriangleCount(); t++) {
            const auto& vi = d.Triangle(t).VI;
            const auto &a = d.Vertex(vi[0]), &b = d.Vertex(vi[1]), &c = d.Vertex(vi[2]);
            // InCircleDet reads the winding from this sign, so a flat triangle would make the
            // check below meaningless.
            ASSERT_NE(Cross(a, b, c), 0) << "triangle " << t << " has no area";
            for (int32_t v = 0; v < d.VertexCount(); v++) {
                if (v == vi[0] || v == vi[1] || v == vi[2]) continue;
                // Zero is allowed: with four points on one circle either diagonal is a valid
                // choice.
                ASSERT_LE(InCircleDet(a, b, c, d.Vertex(v)), 0) << "vertex " << v << " inside triangle " << t;
            }
        }
    }
}

TEST(Delaunay, PointsInsideTheCornersGiveTwiceTheVerticesLessSix) {
    for (int count : {1, 2, 10, 500}) {
        SCOPED_TRACE("points " + std::to_string(count));
        // The frame lies outside the range of the points, so only the four corners are on the
        // hull.
        TDelaunay d(-1, 4001, 4001, -1);
        for (auto [x, y] : RandomPoints(uint32_t(count), count, 4000)) d.AddPoint(x, y);
        ASSERT_TRUE(d.Mesh());
        // A triangulation of n vertices with h on the hull has 2n - 2 - h triangles, here with h =
        // 4. One point makes 5 vertices and 4 triangles. The mesh's own count is used because
        // merged duplicates add no vertex.
        EXPECT_EQ(d.TriangleCount(), 2 * d.VertexCount() - 6);
        // Every vertex is a corner of some triangle.
        std::set<int32_t> used;
        for (int32_t t = 0; t < d.TriangleCount(); t++)
            for (uint16_t v : d.Triangle(t).VI) used.insert(v);
        EXPECT_EQ(int32_t(used.size()), d.VertexCount());
    }
}

TEST(Delaunay, CloseVerticesMergeWithinTheTolerance) {
    struct TCase {
        float Tolerance;
        int32_t Dx, Dy;
        bool Added;
    } cases[] = {
        {0.01f, 0, 0, false}, {0.01f, 1, 0, true}, {0.01f, 0, 1, true},
        {5.0f, 4, 4, false},  {5.0f, -4, 3, false}, {5.0f, 5, 0, true}, {5.0f, 4, 6, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Tolerance) + " " + std::to_string(c.Dx) + "," + std::to_string(c.Dy));
        TDelaunay d(0, 100, 100, 0);
        d.Tolerance = c.Tolerance;
        ASSERT_TRUE(d.AddPoint(50, 50));
        // The distance is compared on each axis by itself and must be below the tolerance on both.
        // With 5, an offset of (4, 4) merges although it is about 5.7 away, while (5, 0) is
        // already a new vertex.
        EXPECT_EQ(d.AddPoint(50 + c.Dx, 50 + c.Dy), c.Added);
        // Four corners and the first point make 5; the second adds one only if it was not merged.
        EXPECT_EQ(d.VertexCount(), c.Added ? 6 : 5);
    }
    // The corners count as vertices too.
    TDelaunay d(0, 100, 100, 0);
    EXPECT_FALSE(d.AddPoint(0, 100));
}

TEST(Delaunay, DegenerateInputsMeshWithoutCrashing) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<int32_t, int32_t>> Points;
    } cases[] = {
        {"none", {}},
        {"one", {{5, 5}}},
        {"two", {{5, 5}, {7, 3}}},
        {"duplicates", {{5, 5}, {5, 5}, {5, 5}, {6, 6}, {6, 6}}},
        {"one row", {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {6, 5}, {8, 5}, {9, 5}}},
        {"one column", {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 8}}},
        {"a diagonal", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 7}}},
        {"rows on the border", {{0, 0}, {3, 0}, {6, 0}, {10, 0}, {0, 10}, {4, 10}, {10, 10}, {5, 5}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDelaunay d(-1, 11, 11, -1);
        for (auto [x, y] : c.Points) d.AddPoint(x, y);
        ASSERT_NO_THROW(d.Mesh());
        // The empty rectangle alone already gives two triangles, and added points never leave
        // fewer.
        EXPECT_GE(d.TriangleCount(), 2);
        for (int32_t t = 0; t < d.TriangleCount(); t++)
            for (uint16_t v : d.Triangle(t).VI) EXPECT_LT(v, d.VertexCount());
    }
}

TEST(Delaunay, ThreeCornersOnOneRowContainNothing) {
    TDelaunay d(0, 20, 20, 0);
    for (int32_t x : {2, 8, 14}) d.AddPoint(x, 10);
    TDelaunay::TTriangle flat;
    // The corners hold indexes 0 to 3, so the three added points are 4, 5 and 6.
    flat.VI = {4, 5, 6};
    // Points on one line have no circumcircle, so even the middle corner itself is not inside.
    EXPECT_FALSE(d.InCircle(8, 10, flat));
    EXPECT_FALSE(d.InCircle(8, 11, flat));
    TDelaunay::TTriangle round;
    round.VI = {4, 0, 6}; // (2, 10), (0, 0), (14, 10)
    // (8, 10) lies on the chord between (2, 10) and (14, 10), hence inside whatever circle passes
    // through both.
    EXPECT_TRUE(d.InCircle(8, 10, round));
    EXPECT_FALSE(d.InCircle(100, 100, round));
}

TEST(Delaunay, ARectangleWithoutAreaIsABrokenInvariant) {
    // The third argument must exceed the first and the second the fourth. The first two calls have
    // equal bounds; the last has the second and fourth the wrong way round.
    EXPECT_THROW(TDelaunay(5, 10, 5, 0), EAssertionFailed);
    EXPECT_THROW(TDelaunay(0, 10, 10, 10), EAssertionFailed);
    EXPECT_THROW(TDelaunay(0, 0, 10, 10), EAssertionFailed);
}

TEST(Delaunay, APointSetBeyondTheVertexStoreIsRefused) {
    TDelaunay d(-1, 200, 200, -1);
    int32_t added = 0;
    for (int32_t y = 0; y < 100; y++)
        for (int32_t x = 0; x < 60; x++) added += d.AddPoint(x * 3, y * 2);
    EXPECT_EQ(added, TDelaunay::MAX_VERTICES - 4);
    EXPECT_EQ(d.VertexCount(), TDelaunay::MAX_VERTICES);
    EXPECT_TRUE(d.Overflowed());
    // After an overflow no mesh is made at all, not even from the points that did fit.
    EXPECT_FALSE(d.Mesh());
    EXPECT_EQ(d.TriangleCount(), 0);
}
