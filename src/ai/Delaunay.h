#pragma once
// Incremental Delaunay triangulation swept along X, started from a bounding rectangle whose four
// corners are the first vertices. Vertices and triangles live in fixed stores; a point set that
// does not fit is refused (logged), never written past the stores.
#include <array>
#include <cstdint>
#include <vector>

class TDelaunay {
public:
    static constexpr int32_t MAX_VERTICES = 5001;
    static constexpr int32_t MAX_TRIANGLES = 10001;
    static constexpr int32_t MAX_EDGES = 30000;

    struct TVertex {
        int32_t X = 0;
        int32_t Y = 0;
    };
    struct TTriangle {
        std::array<uint16_t, 3> VI{};
        bool CircleKnown = false;
        // Three corners on one row have no circle and contain nothing.
        bool Flat = false;
        bool Complete = false;
        double XC = 0, YC = 0, R = 0;
    };

    // Left < Right and Top < Bottom, else a broken invariant.
    TDelaunay(int32_t Left, int32_t Bottom, int32_t Right, int32_t Top);

    // Two vertices closer than this on both axes are one.
    float Tolerance = 0.01f;

    // False when the point merges with an existing vertex or the store is full (then Overflowed).
    bool AddPoint(int32_t X, int32_t Y);
    // Sorts the added vertices by X and triangulates; false (no triangles, a log line) when the
    // vertices or the triangles do not fit their stores.
    bool Mesh();

    int32_t TriangleCount() const { return FTriangleCount; }
    int32_t VertexCount() const { return FVertexCount; }
    bool Overflowed() const { return FOverflowed; }
    const TVertex& Vertex(int32_t I) const { return FVertices[I]; }
    const TTriangle& Triangle(int32_t I) const { return FTriangles[I]; }

    // Whether P lies inside or on the triangle's circumcircle (computed once and cached).
    bool InCircle(double X, double Y, TTriangle& T) const;

private:
    void QuickSort(int32_t Low, int32_t High);
    bool Triangulate();

    int32_t FTriangleCount = 0;
    int32_t FVertexCount = 0;
    bool FOverflowed = false;
    std::vector<TVertex> FVertices;
    std::vector<TTriangle> FTriangles;
    std::vector<std::array<int32_t, 2>> FEdges;
};
