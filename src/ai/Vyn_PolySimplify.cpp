/*
 * Reduces closed outlines to fewer points while keeping their general shape. SimplifyShape closes
 * the ring by repeating its first point, fixes the points that must stay, and lets SimplifySpan
 * mark further ones between each pair of them. The points and marks live in members that every
 * outline overwrites, so one object can work on only one outline at a time. RemoveStraightRuns is
 * independent of that state.
 */
#include "Vyn_PolySimplify.h"

#include "Vyn_Errors.h"
#include "Vyn_Utils.h"

TVynSimplifyShapes::TVynSimplifyShapes(const TVynRect& Rect, float Tolerance) : FTolerance(Tolerance), FRect(Rect) {}

void TVynSimplifyShapes::SimplifyShapes(const TVynShapesArray& Input, TVynShapesArray& Output) {
    Output.Count = Input.Count;
    // This empties Output before Input is read, so the two must be different objects.
    Output.Shape.assign(size_t(Input.Count), TVynNodesArray{});
    for (int32_t i = 0; i < Input.Count; i++) {
        // A sliver of three points or fewer has nothing to reduce; it stays as it is.
        if (Input.Shape[i].Count <= 3)
            Output.Shape[i] = Input.Shape[i];
        else
            SimplifyShape(Input.Shape[i], Output.Shape[i]);
    }
}

void TVynSimplifyShapes::SimplifySpan(int32_t B, int32_t A, float Tol) {
    if (A <= B + 1) return;
    const double bx = FPts[B].X, by = FPts[B].Y;
    const double sx = FPts[A].X - bx, sy = FPts[A].Y - by;
    const double len2 = sx * sx + sy * sy;
    int32_t far = B + 1;
    double best = -1;
    for (int32_t i = B + 1; i < A; i++) {
        const double px = FPts[i].X - bx, py = FPts[i].Y - by;
        // Distances are squared throughout, and so is Tol. A point whose projection falls outside
        // the chord is measured to the nearer end; a chord of zero length, as between the two
        // copies of the first point, always uses the distance to B.
        const double t = len2 > 0 ? px * sx + py * sy : 0;
        double d;
        if (t <= 0)
            d = px * px + py * py;
        else if (t >= len2) {
            const double qx = FPts[i].X - FPts[A].X, qy = FPts[i].Y - FPts[A].Y;
            d = qx * qx + qy * qy;
        } else {
            const double u = t / len2;
            const double qx = px - u * sx, qy = py - u * sy;
            d = qx * qx + qy * qy;
        }
        if (d > best) {
            best = d;
            far = i;
        }
    }
    // A close fit alone is not enough: a span of more than 12 steps is split anyway. A straight
    // span of 20 is halved into two of 10, which both stop here.
    if (best <= Tol && A - B <= 12) return;
    // Points all on the chord have no farthest one: halving still ends the recursion.
    if (best == 0) far = (A + B) / 2;
    FKeep[far] = true;
    SimplifySpan(B, far, Tol);
    SimplifySpan(far, A, Tol);
}

void TVynSimplifyShapes::SimplifyShape(const TVynNodesArray& Input, TVynNodesArray& Output) {
    const int32_t n = Input.Count;
    VYN_ASSERT(n > 3, "There's nothing to simplify?");
    FPts.assign(Input.Nodes.begin(), Input.Nodes.begin() + n);
    FPts.push_back(Input.Nodes[0]);
    FKeep.assign(size_t(n) + 1, false);
    FKeep[0] = FKeep[n] = true;
    bool onBorder = false;
    for (int32_t i = 0; i < n; i++)
        if (FPts[i].X == FRect.Left || FPts[i].X == FRect.Right || FPts[i].Y == FRect.Top ||
            FPts[i].Y == FRect.Bottom) {
            FKeep[i] = true;
            onBorder = true;
        }
    // Without a border point only the two copies of the first point would be fixed, so a point
    // halfway round gives the first spans a real chord.
    if (!onBorder) FKeep[n / 2] = true;

    auto keptList = [&] {
        std::vector<int32_t> k;
        for (int32_t i = 0; i <= n; i++)
            if (FKeep[i]) k.push_back(i);
        return k;
    };
    // Marks are never cleared between passes, so a later pass can only add points.
    for (int32_t pass = 0;; pass++) {
        const float tol = FTolerance * FTolerance / float(1 - 5 * pass);
        // A snapshot, because SimplifySpan adds marks while the spans are being walked.
        std::vector<int32_t> k = keptList();
        for (size_t i = 0; i + 1 < k.size(); i++) SimplifySpan(k[i], k[i + 1], tol);
        k = keptList();
        // Kept segments that cross each other are refined with half the tolerance.
        const size_t last = k.size() - 1;
        // Starts at i + 2 because consecutive segments share an end point.
        for (size_t i = 0; i + 1 <= last; i++)
            for (size_t j = i + 2; j + 1 <= last; j++) {
                const TVynPointI a = FPts[k[i]], b = FPts[k[i + 1]], c = FPts[k[j]], d = FPts[k[j + 1]];
                if (SegmentsIntersect(float(a.X), float(a.Y), float(b.X), float(b.Y), float(c.X), float(c.Y),
                                      float(d.X), float(d.Y))) {
                    SimplifySpan(k[i], k[i + 1], tol / 2);
                    SimplifySpan(k[j], k[j + 1], tol / 2);
                }
            }
        Output.Nodes.clear();
        // Stops before n, so the repeated first point does not reach the output.
        for (int32_t i = 0; i < n; i++)
            if (FKeep[i]) Output.Nodes.push_back(FPts[i]);
        Output.Count = int32_t(Output.Nodes.size());
        if (Output.Count > 3 || pass >= 5) break;
    }
}

void TVynSimplifyShapes::RemoveStraightRuns(const TVynNodesArray& Input, TVynNodesArray& Output) {
    const int32_t n = Input.Count;
    TVynPointArray out;
    for (int32_t i = 0; i < n; i++) {
        // The modulo joins the ends of the ring, and neighbours come from the input, not from the
        // points kept so far. In (0,0), (1,0), (2,0), (2,2) only (1,0) is dropped; diagonal runs
        // stay.
        const TVynPointI p = Input.Nodes[i], prev = Input.Nodes[(i + n - 1) % n], next = Input.Nodes[(i + 1) % n];
        if ((prev.X == p.X && next.X == p.X) || (prev.Y == p.Y && next.Y == p.Y)) continue;
        out.push_back(p);
    }
    Output.Nodes = std::move(out);
    Output.Count = int32_t(Output.Nodes.size());
}
