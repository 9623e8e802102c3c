#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Vyn_Errors.h"
#include "Vyn_PolySimplify.h"

namespace {

TVynNodesArray Outline(const std::vector<TVynPointI>& Points) {
    return TVynNodesArray{int32_t(Points.size()), Points};
}

// The closed walk round the square from (X0, Y0) with the given side, one point per unit step,
// clockwise from its top left corner.
TVynNodesArray SquareWalk(int32_t X0, int32_t Y0, int32_t Side) {
    std::vector<TVynPointI> p;
    for (int32_t i = 0; i < Side; i++) p.push_back({X0 + i, Y0});
    for (int32_t i = 0; i < Side; i++) p.push_back({X0 + Side, Y0 + i});
    for (int32_t i = 0; i < Side; i++) p.push_back({X0 + Side - i, Y0 + Side});
    for (int32_t i = 0; i < Side; i++) p.push_back({X0, Y0 + Side - i});
    return Outline(p);
}

const TVynRect MAP{0, 0, 100, 100};

} // namespace

TEST(PolySimplify, StraightRunsLoseTheirInnerPoints) {
    TVynNodesArray out;
    TVynSimplifyShapes::RemoveStraightRuns(SquareWalk(10, 10, 5), out);
    EXPECT_EQ(out.Nodes, (TVynPointArray{{10, 10}, {15, 10}, {15, 15}, {10, 15}}));
    // A step keeps both of its corners; the outline is closed, so its first point may go too.
    TVynSimplifyShapes::RemoveStraightRuns(
        Outline({{3, 1}, {4, 1}, {4, 2}, {5, 2}, {5, 3}, {3, 3}, {2, 3}, {2, 1}}), out);
    EXPECT_EQ(out.Nodes, (TVynPointArray{{4, 1}, {4, 2}, {5, 2}, {5, 3}, {2, 3}, {2, 1}}));
}

// Long straight sides: every inner point lies on its chord, yet no kept segment may span more than
// 12 points, so each side of 20 is halved.
TEST(PolySimplify, SpansOnTheirChordAreHalvedNotRecursedForEver) {
    TVynSimplifyShapes s(MAP, 2.0f);
    TVynNodesArray out;
    s.SimplifyShape(SquareWalk(10, 10, 20), out);
    EXPECT_EQ(out.Nodes, (TVynPointArray{{10, 10}, {20, 10}, {30, 10}, {30, 20}, {30, 30}, {20, 30}, {10, 30},
                                         {10, 20}}));
}

TEST(PolySimplify, VertexCountsOfSmallOutlines) {
    struct TCase {
        const char* Name;
        TVynNodesArray In;
        float Tolerance;
        int32_t Count;
    } cases[] = {
        {"a square of four corners", Outline({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), 2.0f, 4},
        {"short straight sides collapse to corners", SquareWalk(10, 10, 6), 2.0f, 4},
        // Left with two points, the pass is redone keeping every point.
        {"a sliver is kept whole", Outline({{10, 10}, {15, 10}, {20, 10}, {15, 11}}), 2.0f, 4},
        // The middle point (16, 11) is kept as the second anchor of an outline off the border.
        {"a zigzag within the tolerance", Outline({{10, 10}, {12, 11}, {14, 10}, {16, 11}, {18, 10}, {18, 20},
                                                    {10, 20}}), 2.0f, 5},
        {"a zigzag beyond the tolerance", Outline({{10, 10}, {12, 14}, {14, 10}, {16, 14}, {18, 10}, {18, 20},
                                                    {10, 20}}), 2.0f, 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVynSimplifyShapes s(MAP, c.Tolerance);
        TVynNodesArray out;
        s.SimplifyShape(c.In, out);
        EXPECT_EQ(out.Count, c.Count);
        EXPECT_EQ(int32_t(out.Nodes.size()), out.Count);
        // The kept points are input points in their order.
        size_t j = 0;
        for (const TVynPointI& p : out.Nodes) {
            while (j < c.In.Nodes.size() && !(c.In.Nodes[j] == p)) j++;
            EXPECT_LT(j, c.In.Nodes.size());
        }
    }
}

TEST(PolySimplify, PointsOnTheMapBorderAreKept) {
    // All on the border: every point stays, straight runs included.
    const TVynNodesArray border = Outline({{0, 0}, {5, 0}, {10, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100},
                                           {0, 100}, {0, 60}, {0, 30}});
    TVynSimplifyShapes s(MAP, 2.0f);
    TVynNodesArray out;
    s.SimplifyShape(border, out);
    EXPECT_EQ(out.Nodes, border.Nodes);
    // An obstacle against the left edge keeps its edge points among the reduced ones.
    TVynNodesArray walk = SquareWalk(0, 40, 10), reduced;
    s.SimplifyShape(walk, reduced);
    for (const TVynPointI& p : walk.Nodes)
        if (p.X == 0) {
            EXPECT_NE(std::find(reduced.Nodes.begin(), reduced.Nodes.end(), p), reduced.Nodes.end());
        }
    EXPECT_LT(reduced.Count, walk.Count);
}

TEST(PolySimplify, TooFewPointsToSimplify) {
    TVynSimplifyShapes s(MAP, 2.0f);
    TVynNodesArray out;
    EXPECT_THROW(s.SimplifyShape(Outline({{1, 1}, {5, 1}, {3, 4}}), out), EAssertionFailed);
    // A set of outlines keeps its count and passes such slivers through unchanged.
    TVynShapesArray in{3, {Outline({{1, 1}, {5, 1}, {3, 4}}), SquareWalk(10, 10, 6), Outline({})}}, res;
    s.SimplifyShapes(in, res);
    ASSERT_EQ(res.Count, 3);
    EXPECT_EQ(res.Shape[0].Nodes, in.Shape[0].Nodes);
    EXPECT_EQ(res.Shape[1].Count, 4);
    EXPECT_EQ(res.Shape[2].Count, 0);
}
