// Terrain and debug overlay geometry through the recording GL layer.
#include <gtest/gtest.h>

#include "AsciiMap.h"
#include "RenderTestSupport.h"
#include "TestGameContext.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_RenderAux.h"
#include "Vyn_RenderTerrain.h"
#include "Vyn_Terrain.h"

namespace {

struct TerrainGeom : ::testing::Test {
    TTestGameContext Ctx;
    TRecordingGL GL;
    TTestSprites Sprites;
    TTerrain Terrain;
    TRenderTerrain RT{nullptr};
    void SetUp() override {
        asciimap::Build(Terrain, {"......", "......", "......", "......", "......"}, 0);
        gTerrain = &Terrain;
        GL.Enabled.insert(GL_TEXTURE_2D);
        for (int id = 0; id < 256; id++) Sprites.Set(rx_Tileset, uint16_t(id + 1), 1000 + id);
    }
    void TearDown() override { gTerrain = nullptr; }
    // The primitives drawn with a texture, as tile ids.
    std::vector<int> TileIds() const {
        std::vector<int> out;
        for (const TGLPrim& p : GL.Prims)
            if (p.Texture >= 1000) out.push_back(int(p.Texture) - 1000);
        return out;
    }
};

} // namespace

TEST_F(TerrainGeom, FlatTileIsOneUnitAndRaisedCornersMoveUp) {
    RT.RenderTilePreview(0, 2, 3, 0);
    ASSERT_EQ(GL.Prims.size(), 1u);
    const TGLPrim& p = GL.Prims[0];
    ASSERT_EQ(p.V.size(), 4u);
    EXPECT_EQ(p.Mode, GLenum(GL_TRIANGLE_FAN));
    const float want[4][2] = {{1, 2}, {1, 3}, {2, 3}, {2, 2}};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(p.V[size_t(i)].X, want[i][0]);
        EXPECT_FLOAT_EQ(p.V[size_t(i)].Y, want[i][1]);
        EXPECT_FLOAT_EQ(p.V[size_t(i)].Z, -3);
    }
    // Raising the lower vertices (kept with the tiles below) lifts the lower edge.
    Terrain.Land(4, 2).Height = 50;
    Terrain.Land(4, 3).Height = 50;
    GL.Clear();
    RT.RenderTilePreview(0, 2, 3, 0);
    EXPECT_NEAR(GL.Prims[0].V[1].Y, 3 - 1.5f, 1e-4);
    EXPECT_NEAR(GL.Prims[0].V[2].Y, 3 - 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].Y, 2);
    // Outside the map's inner tiles nothing is drawn.
    GL.Clear();
    RT.RenderTilePreview(0, 0, 3, 0);
    RT.RenderTilePreview(0, 7, 3, 0);
    EXPECT_TRUE(GL.Prims.empty());
}

TEST_F(TerrainGeom, RoadTilesByNeighbours) {
    // A cross: the middle has roads on all four sides; the arm ends have one each.
    for (auto [x, y] : {std::pair{3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}, {4, 2}})
        Terrain.Land(y, x).TileOverlay = to_Road;
    RT.Render(MakeRect(3, 3, 3, 3), 0, nullptr);
    std::vector<int> ids = TileIds();
    ASSERT_EQ(ids.size(), 2u); // the ground, then the road
    EXPECT_EQ(ids[1], 254);
    // Roads above and to the right: tile 250 turned three quarters (corner 1 takes the right top).
    GL.Clear();
    Terrain.Land(3, 2).TileOverlay = to_None; // the left arm
    Terrain.Land(4, 3).TileOverlay = to_None; // the lower arm
    RT.Render(MakeRect(3, 3, 3, 3), 0, nullptr);
    ids = TileIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], 250);
    const TGLPrim& road = GL.Prims[1];
    EXPECT_FLOAT_EQ(road.V[0].S, 1);
    EXPECT_FLOAT_EQ(road.V[0].T, 0);
}

TEST_F(TerrainGeom, BufferPassesMatchTheTileFans) {
    for (int y = 1; y <= 6; y++)
        for (int x = 1; x <= 7; x++) Terrain.Land(y, x).Height = uint8_t((x * 13 + y * 7) % 60);
    Terrain.UpdateLighting(MakeRect(1, 1, 7, 6));
    TVynFogOfWar fog(7, 6);
    fog.RevealRadius(MakePoint(2, 2), 2, 255);
    auto passes = [&](bool Buffers) {
        GL.Buffers = Buffers;
        GL.Clear();
        RT.Render(MakeRect(2, 1, 5, 4), 0, &fog);
        // The light pass and the shadow pass as triangles.
        std::vector<std::vector<TGLVertex>> out;
        for (const TGLPrim& p : GL.Prims) {
            if (p.Texture != RT.LightTexture || p.Mode == 0) continue;
            std::vector<TGLVertex> tri;
            if (p.Mode == GL_TRIANGLES)
                tri = p.V;
            else
                for (size_t i : {0, 1, 2, 0, 2, 3}) tri.push_back(p.V[i]);
            out.push_back(tri);
        }
        return out;
    };
    RT.LightTexture = 77;
    const auto fans = passes(false), buffers = passes(true);
    ASSERT_EQ(buffers.size(), 2u);
    std::vector<TGLVertex> light, shadow;
    for (size_t i = 0; i < fans.size() / 2; i++) light.insert(light.end(), fans[i].begin(), fans[i].end());
    for (size_t i = fans.size() / 2; i < fans.size(); i++)
        shadow.insert(shadow.end(), fans[i].begin(), fans[i].end());
    ASSERT_EQ(light.size(), buffers[0].size());
    ASSERT_EQ(shadow.size(), buffers[1].size());
    for (size_t i = 0; i < light.size(); i++) {
        EXPECT_FLOAT_EQ(buffers[0][i].X, light[i].X);
        EXPECT_FLOAT_EQ(buffers[0][i].Y, light[i].Y);
        EXPECT_FLOAT_EQ(buffers[0][i].Z, light[i].Z);
        EXPECT_FLOAT_EQ(buffers[0][i].S, light[i].S);
        EXPECT_FLOAT_EQ(buffers[1][i].S, shadow[i].S);
    }
    EXPECT_EQ(GL.CallsStarting("BufferData").size(), 2u);
}

TEST_F(TerrainGeom, ShadowFromFogAndNegativeLight) {
    TVynFogOfWar fog(7, 6);
    fog.RevealRadius(MakePoint(1, 1), 1, 255);
    Terrain.Land(2, 2).Light = -0.5f; // vertex (1, 1), revealed
    Terrain.Land(2, 3).Light = 0.7f;  // vertex (2, 1), revealed
    GL.Buffers = false;
    RT.LightTexture = 77;
    RT.Render(MakeRect(2, 2, 2, 2), 0, &fog);
    const TGLPrim& shadow = GL.Prims.back();
    ASSERT_EQ(shadow.BlendSrc, GLenum(GL_ZERO));
    EXPECT_FLOAT_EQ(shadow.V[0].S, 0.5f); // darkened by the ramp at 0.5
    EXPECT_FLOAT_EQ(shadow.V[3].S, 0);    // light above 0 is no shadow
    EXPECT_FLOAT_EQ(shadow.V[2].S, 1);    // vertex (2, 2): unrevealed, black
}

TEST_F(TerrainGeom, WaterFramesOnlyWhereWellSeen) {
    Terrain.Land(2, 2).Terrain = 48;
    Terrain.Land(2, 3).Terrain = 48;
    TVynFogOfWar fog(7, 6);
    fog.RevealRadius(MakePoint(1, 1), 0, 255); // tile (2, 2) seen, tile (3, 2) is not
    Sprites.Set(rx_Tileset, 48 + 300 + 1, 5000);
    Sprites.Set(rx_Tileset, 48 + 2700 + 1, 0); // no texture: no layer
    RT.Render(MakeRect(2, 2, 3, 2), 8, &fog);
    int water = 0;
    for (const TGLPrim& p : GL.Prims)
        if (p.Texture == 5000) {
            water++;
            EXPECT_FLOAT_EQ(p.V[0].X, 1);
        }
    EXPECT_EQ(water, 1);
}

TEST_F(TerrainGeom, LightRamp) {
    EXPECT_EQ(TRenderTerrain::LightRampValue(0), 0);
    EXPECT_EQ(TRenderTerrain::LightRampValue(15), 0); // 15.94 - 16 rounds to 0
    EXPECT_EQ(TRenderTerrain::LightRampValue(16), 1); // 17 - 16
    EXPECT_EQ(TRenderTerrain::LightRampValue(128), 120);
    EXPECT_EQ(TRenderTerrain::LightRampValue(255), 255);
}

TEST_F(TerrainGeom, AuxShapes) {
    TRenderAuxGL aux;
    // The outer frame of the map is not inside it.
    aux.FillTile(0, 2, 0xFF0000FFu);
    aux.FillTile(7, 2, 0xFF0000FFu);
    aux.FillTile(3, 6, 0xFF0000FFu);
    EXPECT_TRUE(GL.Prims.empty());
    aux.FillTile(3, 2, 0x800000FFu);
    ASSERT_EQ(GL.Prims.size(), 1u);
    EXPECT_EQ(GL.Prims[0].V[0].A, 128);

    // Kind 0 is "off", even where tiles hold it.
    GL.Clear();
    aux.DrawPassability(MakeRect(1, 1, 5, 4), 0);
    EXPECT_TRUE(GL.Prims.empty());
    aux.DrawPassability(MakeRect(1, 1, 5, 4), CanWalk);
    EXPECT_EQ(GL.Prims.size(), 20u);

    // Dots 0.2 apart to the right, at the point's raised height.
    GL.Clear();
    aux.DrawRefCountDots(3, 10.5f, 4);
    ASSERT_EQ(GL.Prims.size(), 3u);
    const float cx[3] = {10.7f, 10.9f, 11.1f};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR((GL.Prims[size_t(i)].V[0].X + GL.Prims[size_t(i)].V[1].X) / 2, cx[i], 1e-5);
        EXPECT_FLOAT_EQ(GL.Prims[size_t(i)].V[0].Y, Terrain.RaiseByHeight(10.5f, 4) + 0.05f);
    }
    aux.DrawRefCountDots(0, 1, 1);
    EXPECT_EQ(GL.Prims.size(), 3u);

    // No whole X between the ends: only the four corners.
    GL.Clear();
    aux.DrawTerrainRect(0, 0xFFFFFFFFu, 2.2f, 1.5f, 2.8f, 3.5f);
    ASSERT_EQ(GL.Prims.size(), 1u);
    EXPECT_EQ(GL.Prims[0].V.size(), 4u);
    GL.Clear();
    aux.DrawTerrainRect(0, 0xFFFFFFFFu, 1.5f, 1.5f, 3.5f, 3.5f);
    EXPECT_EQ(GL.Prims[0].V.size(), 8u);

    // The last node is its own next one: the white pointer is straight down at X = C.X - 0.5.
    GL.Clear();
    TVynPointList route;
    route.AddEntry(MakePoint(2, 2));
    route.AddEntry(MakePoint(3, 2));
    aux.DrawWalkRoute(route, 1, 16);
    const TGLPrim& pointer = GL.Prims.back();
    ASSERT_EQ(pointer.Mode, GLenum(GL_LINES));
    EXPECT_FLOAT_EQ(pointer.V[0].X, 2.5f);
    EXPECT_FLOAT_EQ(pointer.V[1].X, 2.5f);
    EXPECT_EQ(pointer.V[0].R, 255);
    EXPECT_EQ(GL.Prims[0].V[0].G, 255); // warriors in green
    EXPECT_EQ(GL.Prims[0].V[0].R, 0);
    GL.Clear();
    aux.DrawWalkRoute(TVynPointList(), 0, 16);
    EXPECT_TRUE(GL.Prims.empty());

    // A circle of 48 raised points.
    aux.DrawTerrainCircle(0, 0xFF00FF00u, 3, 3, 1);
    EXPECT_EQ(GL.Prims[0].V.size(), 48u);
    EXPECT_EQ(GL.Prims[0].Mode, GLenum(GL_LINE_LOOP));
}

TEST_F(TerrainGeom, AreaOverlaysAndDiscs) {
    TRenderAuxGL aux;
    Terrain.Land(2, 3).BorderKind = TBorderKind(3);
    Terrain.Land(2, 2).IsVertexUnit = vu_NESW;
    aux.DrawTerrainWires(MakeRect(2, 2, 4, 3));
    ASSERT_EQ(GL.Prims.size(), 3u); // a line strip per row, then the points
    EXPECT_EQ(GL.Prims[0].V.size(), 3u);
    const TGLPrim& pts = GL.Prims[2];
    ASSERT_EQ(pts.Mode, GLenum(GL_POINTS));
    ASSERT_EQ(pts.V.size(), 6u);
    EXPECT_EQ(pts.V[1].R, 255); // tile (3, 2): a house plan border, yellow
    EXPECT_EQ(pts.V[1].B, 0);
    EXPECT_EQ(pts.V[0].R, 0);
    EXPECT_EQ(GL.CallsStarting("PointSize").back(), "PointSize 3");

    GL.Clear();
    aux.DrawUnitOccupancy(MakeRect(1, 1, 5, 4));
    ASSERT_EQ(GL.Prims.size(), 1u);    // the vertex in use; no unit stands anywhere
    EXPECT_EQ(GL.Prims[0].V[0].R, 85); // 1 - 2 / 3
    EXPECT_NEAR(GL.Prims[0].V[1].X - GL.Prims[0].V[0].X, 0.6f, 1e-6);

    // The disc is filled twice (the middle third denser) and outlined, around its centre.
    GL.Clear();
    aux.DrawDisc(0x40FFFFFFu, 0xFF0000FFu, 2, 3, 0.9f);
    ASSERT_EQ(GL.Prims.size(), 3u);
    EXPECT_EQ(GL.Prims[0].V.size(), 41u);
    EXPECT_NEAR(GL.Prims[1].V[0].X, -0.3f, 1e-6);
    EXPECT_EQ(GL.Prims[2].Mode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(GL.Prims[2].V[0].A, 255);
    EXPECT_EQ(GL.CallsStarting("Translatef").back(), "Translatef 2 3 0");
    EXPECT_EQ(GL.MatrixDepth, 0);

    // Tile texts: the raster position at the raised centre, the text through the font lists.
    GL.Clear();
    aux.DrawTileText(3, 2, "17", 0xFFFFFFFFu);
    EXPECT_EQ(GL.CallsStarting("RasterPos2f").back(), "RasterPos2f 2.5 1.5");
    EXPECT_EQ(GL.CallsStarting("CallLists").back(), "CallLists 17");
}
