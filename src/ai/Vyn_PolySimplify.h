#pragma once
// Closed obstacle outlines and their reduction: straight runs dropped, then Douglas-Peucker
// simplification that always keeps the points on the map border.
#include <cstdint>
#include <vector>

#include "Vyn_Points.h"

// One closed outline.
struct TVynNodesArray {
    int32_t Count = 0;
    TVynPointArray Nodes;
};

struct TVynShapesArray {
    int32_t Count = 0;
    std::vector<TVynNodesArray> Shape;
};

class TVynSimplifyShapes {
public:
    TVynSimplifyShapes(const TVynRect& Rect, float Tolerance);

    // Every outline of Input into Output, which keeps the outline count.
    void SimplifyShapes(const TVynShapesArray& Input, TVynShapesArray& Output);
    // More than 3 points, else a broken invariant.
    void SimplifyShape(const TVynNodesArray& Input, TVynNodesArray& Output);
    // Drops the points whose both neighbours share their X with them, or their Y.
    static void RemoveStraightRuns(const TVynNodesArray& Input, TVynNodesArray& Output);

private:
    void SimplifySpan(int32_t B, int32_t A, float Tol);

    float FTolerance;
    TVynRect FRect;
    // The outline being simplified, its last point repeated at the end, and which points stay.
    TVynPointArray FPts;
    std::vector<bool> FKeep;
};
