/*
 * Turns the terrain into two independent analyses of the map. For influence, SetupInfluenceArrays
 * sizes a grid per player, and ComputeInfluence spreads each player's owned land outwards,
 * compares the players and writes bitmaps. For navigation, BuildNavMesh marks obstacles in FGrid,
 * traces their edges into outlines, simplifies those and feeds them with extra grid points to a
 * Delaunay triangulation. Tracing also changes FGrid, so the grid is refilled for each build.
 * DrawDebug shows what the last runs left behind.
 */
#include "Vyn_AIFieldsFull.h"

#include <algorithm>
#include <string>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Images.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

enum : int32_t { st_None, st_Up, st_Left, st_Right, st_Down };

bool Walkable(const TTerrain& T, int32_t X, int32_t Y) {
    return T.CheckPassability(MakePoint(uint16_t(X), uint16_t(Y)), CanWalk);
}

void SaveDebugBitmap(const std::string& Name, const TVynBitmap& B) {
    // A debug picture: a failed write is logged and the game goes on.
    try {
        SaveBMP(ExePath(Name), B);
    } catch (const EGameError& e) {
        LogLine("AI fields export failed: " + std::string(e.what()));
    }
}

} // namespace

TVynAIFieldsFull::TVynAIFieldsFull() = default;
TVynAIFieldsFull::~TVynAIFieldsFull() = default;

void TVynAIFieldsFull::RefreshNavMesh() {
    if (SW_AI_NAVMESH) BuildNavMesh();
}

void TVynAIFieldsFull::SetupInfluenceArrays() {
    // The count is taken once here: players added later have no grid until this runs again.
    // Without a player list it is 0 and ComputeInfluence has no grid to fill.
    PlayerCount = gPlayers ? gPlayers->Count() : 0;
    if (!SW_AI_INFLUENCE_MAPS) return;
    Influence.assign(PlayerCount, std::vector<uint8_t>(size_t(GRID * GRID), 0));
    InfluenceBalance.assign(PlayerCount, std::vector<int32_t>(size_t(GRID * GRID), 0));
}

void TVynAIFieldsFull::ComputeInfluence() {
    // The size test turns away a call made before the arrays were set up for this player count.
    if (!SW_AI_INFLUENCE_MAPS || !gTerrain || int32_t(Influence.size()) < PlayerCount) return;
    const TTerrain& t = *gTerrain;
    const int32_t mx = std::min<int32_t>(t.MapX, GRID - 1), my = std::min<int32_t>(t.MapY, GRID - 1);
    // Passability is read once, since the spreading below asks for the same tiles again for each
    // player and pass.
    std::vector<uint8_t> walk(size_t(GRID * GRID), 0);
    for (int32_t y = 1; y < my; y++)
        for (int32_t x = 1; x < mx; x++) walk[size_t(y * GRID + x)] = Walkable(t, x, y);
    for (int32_t p = 0; p < PlayerCount; p++) {
        // The seeds are rewritten first, so influence from an earlier call does not linger. An
        // owned tile that cannot be walked keeps its 255 and still feeds its neighbours, while an
        // unowned one stays 0 and blocks the spread.
        uint8_t* g = Influence[p].data();
        for (int32_t y = 1; y < my; y++)
            for (int32_t x = 1; x < mx; x++) g[y * GRID + x] = t.Land(y, x).TileOwner == p ? 255 : 0;
        // A pass that changes nothing leaves every later pass nothing to change either.
        for (int32_t pass = 0; pass < 256; pass++) {
            bool changed = false;
            // The range stays one tile inside the seeded area, so all eight neighbours can be
            // read.
            for (int32_t y = 2; y <= my - 2; y++)
                for (int32_t x = 2; x <= mx - 2; x++) {
                    const int32_t i = y * GRID + x;
                    if (!walk[size_t(i)]) continue;
                    // Influence loses 2 per straight step and 3 per diagonal one: beside an owned
                    // tile it is 253 or 252, and 127 straight steps away it is 1. The sweep
                    // updates in place, so a value can run far to the right and down in one pass,
                    // while other directions need further passes. The subtraction can go below
                    // zero; the 0 in the maximum catches that before the cast back to a byte.
                    const int32_t orth = std::max({g[i - GRID], g[i + GRID], g[i - 1], g[i + 1]}) - 2;
                    const int32_t diag =
                        std::max({g[i - GRID - 1], g[i - GRID + 1], g[i + GRID - 1], g[i + GRID + 1]}) - 3;
                    const int32_t v = std::max({int32_t(g[i]), orth, diag, 0});
                    if (v != g[i]) {
                        g[i] = uint8_t(v);
                        changed = true;
                    }
                }
            if (!changed) break;
        }
    }
    for (int32_t p = 0; p < PlayerCount; p++)
        for (int32_t y = 2; y <= my - 2; y++)
            for (int32_t x = 2; x <= mx - 2; x++) {
                const int32_t i = y * GRID + x;
                // With 200 of its own and rivals at 90 and 50, a player's balance is 60. An
                // unwalkable tile ignores the player's own influence and starts at -512, so it
                // cannot come out positive.
                int32_t b = walk[size_t(i)] ? Influence[p][size_t(i)] : -512;
                for (int32_t q = 0; q < PlayerCount; q++)
                    if (q != p) b -= Influence[q][size_t(i)];
                InfluenceBalance[p][size_t(i)] = b;
            }
    ExportInfluence();
}

void TVynAIFieldsFull::ExportInfluence() const {
    // Relies on ComputeInfluence having checked the terrain and the array sizes before the call.
    const TTerrain& t = *gTerrain;
    const int32_t w = std::min<int32_t>(t.MapX, GRID), h = std::min<int32_t>(t.MapY, GRID);
    TVynBitmap b;
    b.Width = w;
    b.Height = h;
    b.Pixels.resize(size_t(w * h));
    for (int32_t p = 0; p < PlayerCount; p++) {
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) b.Pixels[size_t(y * w + x)] = 0xFF000000u | InfluenceAt(p, x, y);
        SaveDebugBitmap("Infl" + std::to_string(p) + ".bmp", b);
    }
    for (int32_t p = 0; p < PlayerCount; p++) {
        // The balance is shifted by 255 and clamped: 0 or better is written as 255, -100 as 155,
        // and -255 or worse as 0.
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                b.Pixels[size_t(y * w + x)] = 0xFF000000u | uint32_t(std::clamp(BalanceAt(p, x, y) + 255, 0, 255));
        SaveDebugBitmap("InflMin" + std::to_string(p) + ".bmp", b);
    }
}

bool TVynAIFieldsFull::IsObstacleCell(int32_t X, int32_t Y) {
    // Positions outside the map's inner tiles count as free, which lets an outline run along the
    // map's edge.
    if (X < 1 || X > FGridW - 2 || Y < 1 || Y > FGridH - 2) return false;
    uint8_t& v = FGrid[size_t(Y * FGridW + X)];
    if (v == 0) return false;
    v = 1; // traced: no new outline starts here
    return true;
}

int32_t TVynAIFieldsFull::MarchingStep(int32_t X, int32_t Y, int32_t Previous) {
    // The four cells around one grid corner form a code: upper left 1, upper right 2, lower left
    // 4, lower right 8. All four are fetched before the switch, so each obstacle among them is
    // marked as traced even when no step follows.
    const int32_t a = IsObstacleCell(X, Y), b = IsObstacleCell(X + 1, Y), c = IsObstacleCell(X, Y + 1),
                  d = IsObstacleCell(X + 1, Y + 1);
    switch (a + 2 * b + 4 * c + 8 * d) {
    // The directions keep the obstacle on the left of the walk: with only the upper left cell
    // blocked (code 1) the walk goes up.
    case 1: case 5: case 13: return st_Up;
    case 4: case 12: case 14: return st_Left;
    case 2: case 3: case 7: return st_Right;
    case 8: case 10: case 11: return st_Down;
    // In codes 6 and 9 two obstacles touch only at this corner. The previous step tells which one
    // is being followed, and the walk turns left around it instead of crossing to the other.
    case 6: return Previous == st_Up ? st_Left : st_Right;
    case 9: return Previous == st_Right ? st_Up : st_Down;
    default: return st_None;
    }
}

void TVynAIFieldsFull::TraceOutline(int32_t X, int32_t Y) {
    TVynNodesArray shape;
    int32_t x = X, y = Y, step = st_None;
    // A closed walk visits each corner of the grid at most four times; the bound only guards the loop.
    const int64_t limit = int64_t(FGridW) * FGridH * 4;
    // A single blocked tile at (5, 5), entered from corner (4, 4), goes down, right, up and left
    // and is back at its start with 4 nodes.
    for (int64_t n = 0; n < limit; n++) {
        step = MarchingStep(x, y, step);
        if (step == st_None) break; // a lone corner: the walk cannot go on
        x += step == st_Left ? -1 : step == st_Right ? 1 : 0;
        y += step == st_Up ? -1 : step == st_Down ? 1 : 0;
        if (shape.Nodes.size() == shape.Nodes.capacity()) shape.Nodes.reserve(shape.Nodes.size() + 32);
        shape.Nodes.push_back({x, y});
        if (x == X && y == Y) break;
    }
    shape.Count = int32_t(shape.Nodes.size());
    // Small obstacles are dropped: one tile gives 4 nodes, while a block of 3 by 3 gives 12 and is
    // kept. A start inside a solid obstacle finds no step, and its empty shape is dropped here
    // too.
    if (shape.Count < 12) return;
    RawOutlines.Shape.push_back(std::move(shape));
    RawOutlines.Count++;
}

void TVynAIFieldsFull::BuildNavMesh() {
    // The old results go first, so an early return leaves nothing from a previous build.
    RawOutlines = {};
    Outlines = {};
    SimplifiedOutlines = {};
    TriMesh = {};
    NavMesh = {};
    Triangulation.reset();
    if (!gTerrain) return;
    const TTerrain& t = *gTerrain;
    const int32_t mx = t.MapX, my = t.MapY;
    if (mx < 3 || my < 3) return;

    FGridW = mx + 1;
    FGridH = my + 1;
    // Only cells 1 to MapX - 1 and 1 to MapY - 1 are filled below; the outer cells stay 0 as a
    // free border.
    FGrid.assign(size_t(FGridW * FGridH), 0);
    for (int32_t y = 1; y <= my - 1; y++)
        for (int32_t x = 1; x <= mx - 1; x++) FGrid[size_t(y * FGridW + x)] = Walkable(t, x, y) ? 0 : 2;
    auto at = [&](int32_t X, int32_t Y) { return FGrid[size_t(Y * FGridW + X)]; };
    for (int32_t y = 1; y <= my - 2; y++)
        for (int32_t x = 1; x <= mx - 2; x++) {
            const uint8_t c[4] = {at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1)};
            const int32_t twos = (c[0] == 2) + (c[1] == 2) + (c[2] == 2) + (c[3] == 2);
            // Four cells at 2 are the inside of an obstacle, and none at 2 means free or already
            // traced ground; a mix may be an edge still to be followed.
            if (twos > 0 && twos < 4) TraceOutline(x, y);
        }

    Outlines.Count = RawOutlines.Count;
    Outlines.Shape.resize(size_t(RawOutlines.Count));
    for (int32_t i = 0; i < RawOutlines.Count; i++)
        TVynSimplifyShapes::RemoveStraightRuns(RawOutlines.Shape[i], Outlines.Shape[i]);
    // Cell X spans the corners X - 1 to X, so the traced corners lie within 0 to MapX - 1 and 0 to
    // MapY - 1.
    TVynSimplifyShapes simplify(MakeRect(0, 0, int16_t(mx - 1), int16_t(my - 1)), 2.0f);
    simplify.SimplifyShapes(Outlines, SimplifiedOutlines);

    Triangulation = std::make_unique<TDelaunay>(-1, my, mx, -1);
    TDelaunay& d = *Triangulation;
    d.Tolerance = 1.0f;
    for (const TVynNodesArray& s : SimplifiedOutlines.Shape)
        for (int32_t i = 0; i < s.Count; i++) d.AddPoint(s.Nodes[i].X, s.Nodes[i].Y);

    // Small maps still get one cell of border and grid points.
    const int32_t nx = std::max((mx - 1) / 16, 1), ny = std::max((my - 1) / 16, 1);
    auto onOutline = [&](int32_t Px, int32_t Py) {
        for (const TVynNodesArray& s : SimplifiedOutlines.Shape)
            for (int32_t k = 0; k < s.Count; k++) {
                const TVynPointI a = s.Nodes[k], b = s.Nodes[(k + 1) % s.Count];
                if ((a.X <= Px && Px <= b.X && a.Y <= Py && Py <= b.Y) ||
                    (b.X <= Px && Px <= a.X && b.Y <= Py && Py <= a.Y))
                    return true;
            }
        return false;
    };
    for (int32_t i = 0; i <= nx; i++)
        for (int32_t j = 0; j <= ny; j++) {
            // Only the rim is handled here; the inner points follow in a staggered pattern.
            if (i != 0 && i != nx && j != 0 && j != ny) continue;
            // With MapX at 65, nx is 4 and the rim columns fall on 0, 16, 32, 48 and 64.
            const int32_t px = Round(double(mx - 1) / nx * i), py = Round(double(my - 1) / ny * j);
            if (!onOutline(px, py)) d.AddPoint(px, py);
        }
    d.Tolerance = 5.0f;
    // Odd rows are shifted by half a step and hold one point fewer: with MapX at 65, even rows get
    // 16, 32 and 48, odd rows 24 and 40.
    for (int32_t j = 1; j <= ny - 1; j++)
        for (int32_t i = 1; i <= nx - 1 - (j % 2); i++)
            d.AddPoint(Round(double(mx - 1) / nx * (i + (j % 2) / 2.0)), Round(double(my - 1) / ny * j));

    // On failure both meshes stay empty, while the outlines remain for the overlay.
    if (!d.Mesh()) return;
    // Vertices are copied in index order, so the triangles' vertex numbers index both meshes
    // directly.
    for (int32_t i = 0; i < d.VertexCount(); i++) {
        const TVynPointI p{d.Vertex(i).X, d.Vertex(i).Y};
        TriMesh.Vertices.push_back(p);
        NavMesh.Nodes.push_back(p);
    }
    for (int32_t i = 0; i < d.TriangleCount(); i++) {
        const auto& vi = d.Triangle(i).VI;
        TriMesh.Polygons.push_back({vi[0], vi[1], vi[2]});
        NavMesh.Polygons.push_back({vi});
    }
}

void TVynAIFieldsFull::DrawDebug(const TVynRect& R) {
    if (SW_AI_INFLUENCE_MAPS && ShowInfluence && gLocalPlayer) {
        const int32_t p = gLocalPlayer->PlayerIndex;
        // Influence is empty until the arrays are set up, hence the test against its size.
        if (p >= 0 && p < int32_t(Influence.size()))
            for (int32_t y = std::max<int32_t>(R.Top, 0); y <= std::min<int32_t>(R.Bottom, GRID - 1); y++)
                for (int32_t x = std::max<int32_t>(R.Left, 0); x <= std::min<int32_t>(R.Right, GRID - 1); x++)
                    gRenderAux->FillTile(x, y, 0xB0000000u | InfluenceAt(p, x, y));
    }
    if (!SW_AI_NAVMESH || !ShowNavMesh) return;
    auto outline = [](const TVynShapesArray& S, uint32_t Color) {
        for (const TVynNodesArray& s : S.Shape)
            for (int32_t k = 0; k < s.Count; k++) {
                // The modulus joins the last node back to the first.
                const TVynPointI a = s.Nodes[k], b = s.Nodes[(k + 1) % s.Count];
                gRenderAux->DrawSegment(Color, float(a.X), float(a.Y), float(b.X), float(b.Y));
            }
    };
    outline(Outlines, 0xFFFF00FFu);
    const TVynPointArray& v = NavMesh.Nodes;
    for (const TVynNavPoly& t : NavMesh.Polygons) {
        const TVynPointI a = v[t.Indices[0]], b = v[t.Indices[1]], c = v[t.Indices[2]];
        gRenderAux->DrawTriangle(0x40FF8000u, float(a.X), float(a.Y), float(b.X), float(b.Y), float(c.X), float(c.Y));
    }
    for (const TVynNavPoly& t : NavMesh.Polygons)
        for (int32_t k = 0; k < 3; k++) {
            const TVynPointI a = v[t.Indices[k]], b = v[t.Indices[(k + 1) % 3]];
            gRenderAux->DrawSegment(0xFFFF8000u, float(a.X), float(a.Y), float(b.X), float(b.Y));
        }
    outline(SimplifiedOutlines, 0xFF00FF00u);
}

void InstallAIFields() {
    SetAIFieldsFactory([] { return std::make_unique<TVynAIFieldsFull>(); });
}

void UninstallAIFields() {
    SetAIFieldsFactory(nullptr);
}
