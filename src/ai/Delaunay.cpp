/*
 * Builds a triangle mesh by inserting points one after another into a rectangle split in two.
 * AddPoint collects the vertices, Mesh sorts them by X, and Triangulate replaces the triangles
 * whose circumcircle holds the new vertex with a fan around it. The sort is what allows finished
 * triangles to be skipped, so the sweep depends on it. Mesh reorders the added vertices, so an
 * index noted while adding points may mean another vertex afterwards. A failed Mesh leaves a
 * triangle count of 0.
 */
#include "Delaunay.h"

#include <cmath>
#include <string>

#include "Vyn_Errors.h"
#include "Vyn_Log.h"

TDelaunay::TDelaunay(int32_t Left, int32_t Bottom, int32_t Right, int32_t Top)
    : FVertices(MAX_VERTICES), FTriangles(MAX_TRIANGLES) {
    VYN_ASSERT(Left < Right && Top < Bottom, "Bounding rect must have positive area");
    FEdges.reserve(256);
    FVertices[0] = {Left, Top};
    FVertices[1] = {Left, Bottom};
    FVertices[2] = {Right, Bottom};
    FVertices[3] = {Right, Top};
    FVertexCount = 4;
}

bool TDelaunay::AddPoint(int32_t X, int32_t Y) {
    // Coordinates are integers, so with the default tolerance of 0.01 just exact duplicates merge.
    // The scan is linear, which makes adding n points quadratic.
    for (int32_t i = 0; i < FVertexCount; i++)
        if (std::fabs(float(FVertices[i].X - X)) < Tolerance && std::fabs(float(FVertices[i].Y - Y)) < Tolerance)
            return false;
    // Tested after the duplicate scan, so repeating a known point in a full store is no overflow.
    // Once set, the flag stays set and Mesh refuses the whole point set.
    if (FVertexCount >= MAX_VERTICES) {
        FOverflowed = true;
        return false;
    }
    FVertices[FVertexCount++] = {X, Y};
    return true;
}

// Const for the mesh, but it fills the circle cache in T. The cache holds as long as T keeps its
// corners, which is why a reused slot must be reset first.
bool TDelaunay::InCircle(double X, double Y, TTriangle& T) const {
    if (!T.CircleKnown) {
        constexpr double EPS = 1e-6;
        const double x1 = FVertices[T.VI[0]].X, y1 = FVertices[T.VI[0]].Y;
        const double x2 = FVertices[T.VI[1]].X, y2 = FVertices[T.VI[1]].Y;
        const double x3 = FVertices[T.VI[2]].X, y3 = FVertices[T.VI[2]].Y;
        double xc, yc;
        if (std::fabs(y1 - y2) < EPS && std::fabs(y2 - y3) < EPS) {
            // Border points and grid rows share rows: such a sliver has no circle and is passed by
            // the sweep once its right end is.
            T.Flat = true;
            T.CircleKnown = true;
            const double lo = std::fmin(x1, std::fmin(x2, x3)), hi = std::fmax(x1, std::fmax(x2, x3));
            // The centre and half-width make XC + R the right end of the row. Corners at x = 0, 4
            // and 10 give 5 + 5 = 10, so the sweep completes the sliver once vx exceeds 10.
            T.XC = (lo + hi) / 2;
            T.YC = y1;
            T.R = (hi - lo) / 2;
            return false;
        }
        // The centre is where the perpendicular bisectors of two sides cross. A level side has a
        // vertical bisector, whose slope would divide by zero, so its midpoint gives xc directly.
        // Corners (0,0), (4,0), (0,3) give xc = 2, yc = 1.5 and a radius of 2.5.
        if (std::fabs(y2 - y1) < EPS) {
            const double m2 = -(x3 - x2) / (y3 - y2);
            xc = (x1 + x2) / 2;
            yc = (y2 + y3) / 2 + m2 * (xc - (x2 + x3) / 2);
        } else if (std::fabs(y3 - y2) < EPS) {
            const double m1 = -(x2 - x1) / (y2 - y1);
            xc = (x2 + x3) / 2;
            yc = (y1 + y2) / 2 + m1 * (xc - (x1 + x2) / 2);
        } else {
            const double m1 = -(x2 - x1) / (y2 - y1);
            const double m2 = -(x3 - x2) / (y3 - y2);
            // Equal slopes mean parallel bisectors with no crossing; the mean of the corners then
            // serves as centre and the division by zero is avoided.
            if (m1 - m2 != 0) {
                xc = (m1 * (x1 + x2) / 2 - m2 * (x2 + x3) / 2 + (y2 + y3) / 2 - (y1 + y2) / 2) / (m1 - m2);
                yc = (y1 + y2) / 2 + m1 * (xc - (x1 + x2) / 2);
            } else {
                xc = (x1 + x2 + x3) / 3;
                yc = (y1 + y2 + y3) / 3;
            }
        }
        T.XC = xc;
        T.YC = yc;
        T.R = std::sqrt((x2 - xc) * (x2 - xc) + (y2 - yc) * (y2 - yc));
        T.CircleKnown = true;
    }
    if (T.Flat) return false;
    const double dx = X - T.XC, dy = Y - T.YC;
    return dx * dx + dy * dy <= T.R * T.R;
}

void TDelaunay::QuickSort(int32_t Low, int32_t High) {
    int32_t lo = Low, hi = High;
    // The pivot is kept as a value because the swaps may move the vertex it came from.
    const int32_t mid = FVertices[(lo + hi) / 2].X;
    do {
        while (FVertices[lo].X < mid) lo++;
        while (FVertices[hi].X > mid) hi--;
        if (lo <= hi) {
            std::swap(FVertices[lo], FVertices[hi]);
            lo++;
            hi--;
        }
    } while (lo <= hi);
    if (hi > Low) QuickSort(Low, hi);
    if (lo < High) QuickSort(lo, High);
}

bool TDelaunay::Mesh() {
    // Reset first, so that a refusal does not leave the triangles of an earlier call visible.
    FTriangleCount = 0;
    if (FOverflowed) {
        LogLine("Navigation mesh refused: more than " + std::to_string(MAX_VERTICES) + " vertices");
        return false;
    }
    if (FVertexCount <= 3) return false;
    // Sorting starts at index 4: the corners must stay at 0 to 3, where the two starting triangles
    // refer to them.
    if (FVertexCount > 5) QuickSort(4, FVertexCount - 1);
    if (!Triangulate()) {
        FTriangleCount = 0;
        LogLine("Navigation mesh refused: more than " + std::to_string(MAX_TRIANGLES) + " triangles or " +
                std::to_string(MAX_EDGES) + " edges");
        return false;
    }
    return true;
}

bool TDelaunay::Triangulate() {
    // Overwrites the whole slot, so the circle, Flat and Complete of its former triangle cannot
    // leak into the new one.
    auto make = [&](int32_t I, int32_t A, int32_t B, int32_t C) {
        FTriangles[I] = TTriangle{};
        FTriangles[I].VI = {uint16_t(A), uint16_t(B), uint16_t(C)};
    };
    // Both halves wind the same way, so their common diagonal runs 2 to 0 in one and 0 to 2 in the
    // other. The edge matching below relies on this opposite direction.
    make(0, 0, 1, 2);
    make(1, 0, 2, 3);
    int32_t count = 2;
    FTriangleCount = count;
    if (FVertexCount <= 4) return true;
    for (int32_t v = 4; v < FVertexCount; v++) {
        const double vx = FVertices[v].X, vy = FVertices[v].Y;
        FEdges.clear();
        // The step is inside the body, because after a removal the same index holds a different
        // triangle that still has to be tested.
        for (int32_t t = 0; t < count;) {
            TTriangle& tri = FTriangles[t];
            if (tri.Complete) {
                t++;
                continue;
            }
            // Must come before XC and R are read, since the first call computes them.
            const bool inside = InCircle(vx, vy, tri);
            // The circle lies wholly left of this vertex, and later ones have an equal or larger
            // X, so none of them can fall inside it.
            if (tri.XC + tri.R < vx) {
                tri.Complete = true;
                t++;
                continue;
            }
            if (!inside) {
                t++;
                continue;
            }
            if (int32_t(FEdges.size()) + 3 > MAX_EDGES) return false;
            FEdges.push_back({tri.VI[0], tri.VI[1]});
            FEdges.push_back({tri.VI[1], tri.VI[2]});
            FEdges.push_back({tri.VI[2], tri.VI[0]});
            // The last triangle fills the gap, so removal takes constant time but the order of
            // triangles is not kept.
            tri = FTriangles[count - 1];
            count--;
        }
        // Edges shared by two removed triangles are inner edges of the hole.
        const int32_t ne = int32_t(FEdges.size());
        // A vertex inside both starting triangles collects six edges; 2-0 and 0-2 cancel, and the
        // four sides of the rectangle remain. Cancelled edges become -1, and the test for >= 0
        // keeps them from matching one another.
        for (int32_t j = 0; j < ne - 1; j++)
            for (int32_t k = j + 1; k < ne; k++)
                if (FEdges[j][0] >= 0 && FEdges[j][0] == FEdges[k][1] && FEdges[j][1] == FEdges[k][0]) {
                    FEdges[j] = {-1, -1};
                    FEdges[k] = {-1, -1};
                    break;
                }
        // Joins each remaining edge of the hole to the new vertex, keeping the edge's direction
        // and so the winding.
        for (int32_t j = 0; j < ne; j++) {
            if (FEdges[j][0] < 0) continue;
            if (count >= MAX_TRIANGLES) return false;
            make(count++, FEdges[j][0], FEdges[j][1], v);
        }
        FTriangleCount = count;
    }
    return true;
}
