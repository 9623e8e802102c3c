// The map frame over the recording GL layer: camera and order, map objects under fog, tile edges,
// plans, projectiles and the cursor's highlights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "RenderPoolSupport.h"
#include "Vyn_CursorState.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_RenderTerrain.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Viewport.h"

using worldfix::P;

namespace {

struct TDynamicFog {
    TDynamicFog() { SW_DYNAMIC_FOG = true; }
    ~TDynamicFog() { SW_DYNAMIC_FOG = false; }
};

void SetAnim(uint8_t Obj, std::initializer_list<int16_t> Steps, bool Crop = false) {
    TVynAnimation& a = gMapElem[Obj].Anim;
    a = {};
    int16_t n = 0;
    for (int16_t s : Steps) a.Step[n++] = s;
    a.Count = n;
    gMapElem[Obj].FieldCrop = Crop ? 1 : 0;
}

using RenderPoolFrame = RenderPoolF;

} // namespace

TEST_F(RenderPoolFrame, FrameSetsTheCameraAndDrawsGroundThenSortedSpritesThenTheCursor) {
    SetAnim(50, {4});
    W.Terrain.Land(4, 6).Obj = 50;  // a tree farther down the map ...
    W.Terrain.Land(3, 5).Obj = 50;  // ... and one above it
    CursorState.Cell = P(2, 2);
    CursorState.Mode = cm_Road;
    TViewport view(1024, 768);
    view.SetMapSize(W.Terrain.MapX, W.Terrain.MapY);
    view.SetZoom(1);
    view.SetPosition({6, 6});
    Pool->DrawFrame(view);

    const std::vector<std::string> calls = GL.Calls;
    auto at = [&](const std::string& C) { return std::find(calls.begin(), calls.end(), C) - calls.begin(); };
    const TVynPointF p = view.GetPosition();
    ASSERT_LT(at("LoadIdentity"), long(calls.size()));
    const float z = view.Zoom; // as large as the small map allows
    auto call = [](const char* Name, std::initializer_list<double> Args) {
        std::ostringstream s;
        s << Name;
        for (double a : Args) s << ' ' << a;
        return s.str();
    };
    EXPECT_EQ(GL.CallsStarting("Scalef"), std::vector<std::string>{call("Scalef", {40 * z, 40 * z, 1})});
    const auto tr = GL.CallsStarting("Translatef");
    ASSERT_GE(tr.size(), 2u);
    EXPECT_EQ(tr[0], "Translatef " + std::to_string(view.ViewWidth / 2) + " " + std::to_string(view.ViewHeight / 2) + " 0");
    EXPECT_EQ(tr[1], call("Translatef", {5.6f / z - p.X, -p.Y, 0}));
    EXPECT_EQ(GL.CallsStarting("LineWidth"), std::vector<std::string>{call("LineWidth", {2 * z})});
    EXPECT_EQ(GL.CallsStarting("PointSize"), std::vector<std::string>{call("PointSize", {5 * z})});
    EXPECT_LT(at(call("LineWidth", {2 * z})), at("PopAttrib"));

    // Ground first, then the trees by depth (the upper one first), the cursor's outline last.
    std::vector<size_t> trees;
    size_t lastGround = 0;
    for (size_t i = 0; i < GL.Prims.size(); i++) {
        if (GL.Prims[i].Texture == 10005) trees.push_back(i);
        else if (trees.empty()) lastGround = i;
    }
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_GT(trees[0], lastGround);
    EXPECT_FLOAT_EQ(GL.Prims[trees[0]].V[0].Y, 3 - 1 - 0.9000090f); // from tile (5, 3)
    EXPECT_FLOAT_EQ(GL.Prims[trees[1]].V[0].X, 6 - 1 - 0.5f);
    EXPECT_EQ(GL.Prims.back().Mode, GLenum(GL_LINE_LOOP));
    EXPECT_EQ(GL.MatrixDepth, 0);

    // A renderer without a context draws nothing.
    TRenderGL blind(nullptr, 64, 64, false);
    TRenderPoolGL none(&blind);
    GL.Clear();
    none.DrawFrame(view);
    EXPECT_TRUE(GL.Prims.empty());
    EXPECT_TRUE(GL.Calls.empty());
}

TEST_F(RenderPoolFrame, MapObjectsUnderFogFreezeOrVanishWhileGroundCoverStays) {
    TDynamicFog dyn;
    SetAnim(50, {4, 5, 6});
    SetAnim(54, {10, 11}, true); // a vine
    SetAnim(30, {20, 21}, true); // corn
    struct TCase {
        uint16_t Amount; // revelation of the tiles' top left vertex
        int Tree;        // sprite of the tree at step 4, 0 for none
    } cases[] = {{120, 6}, {60, 5}, {0, 0}};
    for (const TCase& c : cases) {
        Me().FogOfWar = TVynFogOfWar(W.Terrain.MapX, W.Terrain.MapY);
        for (int x : {4, 6, 8}) Me().FogOfWar.RevealRadius(P(x - 1, 4), 0, c.Amount);
        W.Terrain.Land(5, 4).Obj = 50;
        W.Terrain.Land(5, 6).Obj = 54;
        W.Terrain.Land(5, 8).Obj = 30;
        Pool->QueueMapObjects(MakeRect(1, 1, 12, 12), 4);
        std::vector<uint16_t> ids;
        for (int32_t i = 0; i < List().Count; i++) ids.push_back(List().Items[size_t(i)].SpriteIndex);
        std::vector<uint16_t> want;
        if (c.Tree) want.push_back(uint16_t(c.Tree));
        // Neighbouring pieces alternate between two frames: a vine has two, corn four.
        want.insert(want.end(), {11, 12, 21, 22, 22, 21});
        EXPECT_EQ(ids, want) << c.Amount;
        if (c.Tree) {
            const TRenderSpriteEntry& t = List().Items[0];
            EXPECT_FLOAT_EQ(t.BasePoint.X, 3);
            EXPECT_FLOAT_EQ(t.BasePoint.Y, 4);
            EXPECT_FLOAT_EQ(t.DrawPoint.X, 2.5f);
        }
        const TRenderSpriteEntry& vine = List().Items[c.Tree ? 1 : 0];
        EXPECT_FLOAT_EQ(vine.DrawPoint.X, 6 - 0.75f - 0.5f);
        EXPECT_FLOAT_EQ(vine.BasePoint.Y, 5 - 0.6f);
        List().Count = 0;
    }
    // A step that moves the tree: shown at 255, frozen at its first frame under thin fog.
    Me().FogOfWar.RevealWholeMap();
    Pool->QueueMapObjects(MakeRect(4, 5, 4, 5), 5);
    EXPECT_EQ(List().Items[0].SpriteIndex, 7);
}

TEST_F(RenderPoolFrame, FallingTreesAndTheEditorsInvisibleBlocker) {
    SetAnim(50, {4, 5, 6});
    W.Terrain.FallingTrees.AddEntry(P(3, 3), 50, 10);
    Pool->QueueMapObjects(MakeRect(1, 1, 1, 1), 12);
    ASSERT_EQ(List().Count, 1);
    EXPECT_EQ(List().Items[0].SpriteIndex, 7); // two steps into the fall
    List().Count = 0;
    EXPECT_THROW(Pool->QueueMapObjects(MakeRect(1, 1, 1, 1), 111), EAssertionFailed);
    List().Count = 0;
    W.Terrain.FallingTrees.Clear();

    SetAnim(61, {3});
    W.Terrain.Land(4, 4).Obj = 61;
    Pool->QueueMapObjects(MakeRect(1, 1, 12, 12), 0);
    EXPECT_EQ(List().Count, 0);
    EXPECT_TRUE(GL.Prims.empty());
    W.Game.MapEditor = true;
    Pool->QueueMapObjects(MakeRect(1, 1, 12, 12), 0);
    EXPECT_EQ(List().Count, 0);
    ASSERT_EQ(GL.Prims.size(), 2u);
    EXPECT_EQ(GL.Prims[0].V[0].A, 0x80); // the translucent red tile
    EXPECT_EQ(GL.Prims[0].V[0].R, 255);
    EXPECT_EQ(GL.Prims[0].V[0].G, 0);
    EXPECT_EQ(GL.Prims[1].Mode, GLenum(GL_LINE_LOOP));
    EXPECT_EQ(GL.Prims[1].V[0].A, 255);
}

TEST_F(RenderPoolFrame, TileEdgesFollowTheSidesAndHeightsWithFogPerVertex) {
    TTerrainTile& t = W.Terrain.Land(3, 3);
    t.BorderKind = bk_Field;
    t.BorderSides = 1 | 2 | 4 | 8;
    W.Terrain.Land(4, 3).Height = 0; // vertex (2, 3) lies low
    Sprites.Set(rx_GUI, 465, 40465, 0, 16, 80);
    Me().FogOfWar = TVynFogOfWar(W.Terrain.MapX, W.Terrain.MapY);
    Me().FogOfWar.RevealRadius(P(2, 2), 0, 255);
    Pool->RenderTerrainOverlays(MakeRect(1, 1, 12, 12));
    ASSERT_EQ(GL.Prims.size(), 4u);
    std::vector<uint32_t> tex;
    for (const TGLPrim& p : GL.Prims) tex.push_back(p.Texture);
    EXPECT_EQ(tex, (std::vector<uint32_t>{40461, 40465, 40465, 40461})); // top, left, right, bottom
    const float v = 30 / 33.333f;
    const TGLPrim& top = GL.Prims[0];
    EXPECT_FLOAT_EQ(top.V[0].X, 2);
    EXPECT_FLOAT_EQ(top.V[0].Y, 2 + 0.5f - v);
    EXPECT_FLOAT_EQ(top.V[1].Y, 2 - 0.5f - v);
    EXPECT_FLOAT_EQ(top.V[2].X, 3);
    EXPECT_EQ(top.V[0].R, 255); // vertex (2, 2) is seen, (3, 2) is not
    EXPECT_EQ(top.V[3].R, 0);
    const TGLPrim& left = GL.Prims[1];
    EXPECT_FLOAT_EQ(left.V[0].X, 2 - 0.2f);
    EXPECT_FLOAT_EQ(left.V[2].Y, 3.0f);
    // The texture is cut to the edge's length on screen: (0.9 + 1) x 40 = 76 of 80 pixels.
    EXPECT_FLOAT_EQ(left.V[2].T, 76.0f / 80);
    const TGLPrim& right = GL.Prims[2];
    EXPECT_FLOAT_EQ(right.V[0].X, 3 - 0.2f);
    const TGLPrim& bottom = GL.Prims[3];
    EXPECT_FLOAT_EQ(bottom.V[0].Y, 3 + 0.5f); // along the low vertex (2, 3)
    EXPECT_FLOAT_EQ(bottom.V[3].Y, 3 + 0.5f - v);
}

TEST_F(RenderPoolFrame, PlansOfTheLocalPlayerAndItsAllies) {
    Me().ToggleFieldPlan(P(4, 4), 2, false);
    Me().AddHousePlan(hk_Quarry, P(8, 8));
    Pool->RenderTerrainOverlays(MakeRect(1, 1, 12, 12));
    // The corn mark: two bands over the tile.
    ASSERT_GE(GL.Prims.size(), 2u);
    EXPECT_EQ(GL.Prims[0].Texture, 40107u);
    EXPECT_EQ(GL.Prims[1].Texture, 40107u);
    const float v = 30 / 33.333f;
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].Y, 3 - v + 0.1f);
    EXPECT_FLOAT_EQ(GL.Prims[1].V[3].Y, 3 - v + 0.1f);
    // The plan's outline in plan-outline edges.
    size_t outline = 0;
    for (size_t i = 2; i < GL.Prims.size(); i++)
        if (GL.Prims[i].Texture == 40105 || GL.Prims[i].Texture == 40117) outline++;
    EXPECT_EQ(outline, GL.Prims.size() - 2);
    EXPECT_GT(outline, 3u);
    // Its tablet is queued at the entrance for the depth sort.
    ASSERT_EQ(List().Count, 1);
    EXPECT_EQ(List().Items[0].SpriteSet, rx_GUI);
    EXPECT_EQ(List().Items[0].SpriteIndex, 265);
    EXPECT_FLOAT_EQ(List().Items[0].BasePoint.X, 8 - 0.5f);
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.X, 8 - 0.5f - 0.25f);
}

TEST_F(RenderPoolFrame, ProjectilesSortByTheirFlightAndHideUnderFog) {
    // A tower rock, and arrows at the start, in mid-flight and at the end of their flight.
    Pool->QueueMissile(3, {5, 5}, 0.5f, 0, {6, 6});
    ASSERT_EQ(List().Count, 1);
    EXPECT_EQ(List().Items[0].SpriteIndex, 4187);
    EXPECT_FLOAT_EQ(List().Items[0].BasePoint.Y, 6 + 0.1f - 0.4f);
    const TVynAnimation a = UnitDatOf(uk_Bowman).ActionAnimation(ua_Spec, dir_E);
    ASSERT_GT(a.Count, 0);
    for (float m : {0.0f, 0.5f, 1.0f, 1.4f}) {
        List().Count = 0;
        Pool->QueueMissile(0, {5, 5}, m, dir_E, {6, 6});
        ASSERT_EQ(List().Count, 1) << m;
        const int32_t k = std::min(int32_t(std::nearbyint(std::min(m, 1.0f) * a.Count)), a.Count - 1);
        EXPECT_EQ(List().Items[0].SpriteIndex, a.Step[k] + 1) << m;
        // Half a tile in front of its ground point at mid-flight.
        EXPECT_FLOAT_EQ(List().Items[0].BasePoint.Y, m == 0.5f ? 6.0f : 5.5f) << m;
        EXPECT_FLOAT_EQ(List().Items[0].BasePoint.X, 5);
    }
    List().Count = 0;
    Pool->QueueMissile(0, {0.2f, 5}, 0.5f, dir_E, {6, 6}); // over no tile of the map
    Me().FogOfWar = TVynFogOfWar(W.Terrain.MapX, W.Terrain.MapY);
    Pool->QueueMissile(0, {5, 5}, 0.5f, dir_E, {6, 6}); // in the dark
    EXPECT_EQ(List().Count, 0);
}

TEST_F(RenderPoolFrame, CursorHighlights) {
    const float v = 30 / 33.333f;
    // Off the map: nothing.
    CursorState.Mode = cm_Road;
    Pool->RenderCursorHighlights();
    EXPECT_TRUE(GL.Prims.empty());

    // A road may go here: a cyan outline on the raised corners.
    CursorState.Cell = P(4, 5);
    Pool->RenderCursorHighlights();
    ASSERT_EQ(GL.Prims.size(), 1u);
    const TGLPrim& wire = GL.Prims[0];
    EXPECT_EQ(wire.Mode, GLenum(GL_LINE_LOOP));
    ASSERT_EQ(wire.V.size(), 4u);
    EXPECT_EQ(wire.V[0].R, 0);
    EXPECT_EQ(wire.V[0].G, 255);
    EXPECT_EQ(wire.V[0].B, 255);
    EXPECT_FLOAT_EQ(wire.V[0].X, 3);
    EXPECT_FLOAT_EQ(wire.V[0].Y, 4 - v);
    EXPECT_FLOAT_EQ(wire.V[2].Y, 5 - v);

    // Over a tile never seen every building mode shows the blocked mark alone.
    GL.Clear();
    Me().FogOfWar = TVynFogOfWar(W.Terrain.MapX, W.Terrain.MapY);
    for (TCursorMode m : {cm_Road, cm_Field, cm_Wine, cm_Wall, cm_Erase}) {
        CursorState.Mode = m;
        Pool->RenderCursorHighlights();
    }
    ASSERT_EQ(GL.Prims.size(), 5u);
    for (const TGLPrim& p : GL.Prims) EXPECT_EQ(p.Texture, 40479u);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].X, 4 - 0.8f);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].Y, 4.5f - v + 0.3f);
    Me().FogOfWar.RevealWholeMap();

    // Erasing: the local player's own plans and houses show the outline, anything else is blocked.
    GL.Clear();
    Me().ToggleFakeFieldPlan(P(7, 7), 1);
    CursorState.Mode = cm_Erase;
    for (TVynPoint c : {P(7, 7), P(8, 8)}) {
        CursorState.Cell = c;
        Pool->RenderCursorHighlights();
    }
    ASSERT_EQ(GL.Prims.size(), 2u);
    EXPECT_EQ(GL.Prims[0].Mode, GLenum(GL_LINE_LOOP));
    EXPECT_EQ(GL.Prims[1].Texture, 40479u);

    // A house plan: the placement marks, an outline where it fits.
    GL.Clear();
    CursorState.Mode = cm_Houses;
    CursorState.Tag1 = hk_Quarry;
    CursorState.Cell = P(6, 8);
    TVynPointTagList marks;
    Me().GetHouseMarks(P(6, 8), hk_Quarry, marks);
    ASSERT_GT(marks.Count, 0);
    Pool->RenderCursorHighlights();
    ASSERT_EQ(GL.Prims.size(), size_t(marks.Count));
    for (int32_t i = 0; i < marks.Count; i++)
        if (marks.Tag[size_t(i)] == 0) EXPECT_EQ(GL.Prims[size_t(i)].Mode, GLenum(GL_LINE_LOOP));
        else EXPECT_EQ(GL.Prims[size_t(i)].Texture, 40000 + marks.Tag[size_t(i)]);

    // The square height brush of size 2: 5 x 5 dots, the outline through five vertices a side.
    GL.Clear();
    W.Game.MapEditor = true;
    CursorState.Mode = cm_Elevate;
    CursorState.Float = {6.2f, 6.4f};
    CursorState.BrushShape = 1;
    CursorState.BrushSize = 2;
    CursorState.BrushSlope = 5;
    Pool->RenderCursorHighlights();
    ASSERT_EQ(GL.Prims.size(), 26u);
    const TGLPrim& centre = GL.Prims[12]; // vertex (6, 6): full red
    EXPECT_EQ(centre.V[0].A, 255);
    EXPECT_EQ(GL.Prims[0].V[0].A, 0); // a corner, at the radius
    const TGLPrim& outline = GL.Prims.back();
    EXPECT_EQ(outline.Mode, GLenum(GL_LINE_LOOP));
    std::set<float> top;
    for (const TGLVertex& q : outline.V)
        if (std::fabs(q.Y - (4 - v)) < 1e-4f) top.insert(q.X);
    EXPECT_EQ(top, (std::set<float>{4, 5, 6, 7, 8}));
}

TEST_F(RenderPoolFrame, DebugOverlaysOnlyWhereDebugViewsAreAllowed) {
    struct TWires {
        TWires() { SW_SHOW_TERRAIN_WIRES = true; }
        ~TWires() { SW_SHOW_TERRAIN_WIRES = false; }
    } wires;
    const TVynRect r = MakeRect(2, 2, 5, 5);
    Pool->RenderBackground(r);
    const size_t single = GL.Prims.size();
    GL.Clear();
    W.Game.Multiplayer = true;
    Pool->RenderBackground(r);
    const size_t multi = GL.Prims.size();
    EXPECT_GT(single, multi);
    GL.Clear();
    SW_SHOW_TERRAIN_WIRES = false;
    W.Game.Multiplayer = false;
    Pool->RenderBackground(r);
    EXPECT_EQ(GL.Prims.size(), multi);
}

TEST_F(RenderPoolFrame, PlannerMarksFillTheTilesTheCityPlannerKeepsFree) {
    const TVynRect r = MakeRect(1, 1, 12, 12);
    TScopedSwitch<uint8_t> marks(SW_SHOW_PLANNER_MARKS, 1);
    Pool->RenderBackground(r);
    const size_t plain = GL.Prims.size();
    GL.Clear();
    W.Terrain.Land(4, 5).AvoidBuilding = 255; // tile (5, 4)
    W.Terrain.Land(7, 2).AvoidBuilding = 255; // tile (2, 7)
    W.Terrain.Land(2, 3).Height = 0;          // the top left vertex of tile (3, 2) lies low
    W.Terrain.Land(2, 3).AvoidBuilding = 255;
    Pool->RenderBackground(r);
    ASSERT_EQ(GL.Prims.size(), plain + 3);
    const float v = 30 / 33.333f;
    const struct {
        float X, Y, TopLeft;
    } want[] = {{3, 2, 0}, {5, 4, v}, {2, 7, v}}; // in row order
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const TGLPrim& q = GL.Prims[plain + i];
        EXPECT_EQ(q.Mode, GLenum(GL_QUADS));
        ASSERT_EQ(q.V.size(), 4u);
        EXPECT_EQ(q.Texture, 0u);
        EXPECT_EQ(q.V[0].R, 0);
        EXPECT_EQ(q.V[0].G, 255);
        EXPECT_EQ(q.V[0].B, 0);
        EXPECT_EQ(q.V[0].A, 64);
        EXPECT_FLOAT_EQ(q.V[0].X, want[i].X - 1);
        EXPECT_FLOAT_EQ(q.V[0].Y, want[i].Y - 1 - want[i].TopLeft);
        EXPECT_FLOAT_EQ(q.V[2].X, want[i].X);
        EXPECT_FLOAT_EQ(q.V[2].Y, want[i].Y - v);
    }
    // Off, or where debug views are not allowed, the marks show nothing.
    for (const bool multiplayer : {false, true}) {
        GL.Clear();
        TScopedSwitch<uint8_t> off(SW_SHOW_PLANNER_MARKS, multiplayer ? 1 : 0);
        W.Game.Multiplayer = multiplayer;
        Pool->RenderBackground(r);
        EXPECT_EQ(GL.Prims.size(), plain) << multiplayer;
    }
    W.Game.Multiplayer = false;
}
