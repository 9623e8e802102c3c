#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "TestGameContext.h"
#include "Vyn_Errors.h"
#include "Vyn_FogOfWar.h"

namespace {

// The base textures of the quads drawn, in order (mask passes included).
std::vector<uint32_t> DrawnTextures(const TVynGLRecorder& Rec) {
    std::vector<uint32_t> out;
    for (const TGLPrim& p : Rec.Prims) out.push_back(p.Texture);
    return out;
}

struct RenderListF : ::testing::Test {
    TRecordingGL GL;
    TTestSprites Sprites;
    TRenderList List;
    void SetUp() override {
        GL.Enabled.insert(GL_TEXTURE_2D);
        for (uint16_t i = 1; i <= 8; i++) Sprites.Set(rx_Units, i, 100 + i);
    }
};

} // namespace

TEST_F(RenderListF, ParentsSortByBaseYThenLargerDrawXFirst) {
    // Equal base Y and draw X never swap, yet the exchange sort is not stable.
    List.AppendParent(rx_Units, 1, 5, 5, 5, 2, 0);
    List.AppendParent(rx_Units, 2, 5, 5, 5, 2, 0);
    List.AppendParent(rx_Units, 3, 5, 5, 5, 1, 0);
    List.Render(nullptr);
    EXPECT_EQ(List.SortIndex, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(DrawnTextures(GL), (std::vector<uint32_t>{103, 102, 101}));

    GL.Clear();
    List.AppendParent(rx_Units, 1, 3, 5, 3, 4, 0);
    List.AppendParent(rx_Units, 2, 7, 5, 7, 4, 0); // same Y, larger draw X: first
    List.AppendParent(rx_Units, 3, 1, 5, 1, 6, 0);
    List.Render(nullptr);
    EXPECT_EQ(DrawnTextures(GL), (std::vector<uint32_t>{102, 101, 103}));
    EXPECT_EQ(List.Count, 0); // emptied
    EXPECT_EQ(List.StatQueued, 3);
    EXPECT_EQ(List.StatRendered, 3);
}

TEST_F(RenderListF, ChildrenFollowTheirParentAndTakeItsFog) {
    TTestGameContext ctx;
    TVynFogOfWar fog(16, 16);
    fog.RevealRadius(MakePoint(10, 10), 3, 255);
    List.AppendParent(rx_Units, 1, 10, 10, 10, 10, 0); // in sight
    List.AppendChild(rx_Units, 2, 2, 2, 0);            // its own place is dark
    List.AppendChild(rx_Units, 3, 2, 2, 0);
    List.AppendChild(rx_Units, 4, 2, 2, 0);
    List.AppendParent(rx_Units, 5, 3, 3, 3, 3, 0); // dark, farther up: drawn first
    List.Render(&fog);
    EXPECT_EQ(DrawnTextures(GL), (std::vector<uint32_t>{105, 101, 102, 103, 104}));
    ASSERT_EQ(GL.Prims.size(), 5u);
    EXPECT_EQ(GL.Prims[0].V[0].R, 0);
    for (size_t i = 1; i < 5; i++) EXPECT_EQ(GL.Prims[i].V[0].R, 255) << i;
    EXPECT_EQ(List.SortIndex, (std::vector<int32_t>{4, -1, -1, -1, 0}));
    EXPECT_EQ(GL.MatrixDepth, 0);
}

TEST_F(RenderListF, GrowsBy256WhenFull) {
    EXPECT_EQ(List.Items.size(), 512u);
    for (int i = 0; i < 513; i++) List.AppendParent(rx_Units, 1, 1, 1, 1, 1, 0);
    EXPECT_EQ(List.Items.size(), 768u);
    EXPECT_EQ(List.Count, 513);
    List.Render(nullptr);
    EXPECT_EQ(List.Count, 0);
    EXPECT_EQ(List.Items.size(), 768u); // never shrinks
}

TEST_F(RenderListF, LargeFramesKeepEveryEntry) {
    // More sprites than a 16-bit count could hold: a forested 256 x 256 map seen whole.
    const int32_t n = 70000;
    for (int32_t i = 0; i < n; i++) List.AppendChild(rx_Units, 1, 0, 0, 0);
    List.AppendParent(rx_Units, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(List.Count, n + 1);
    List.Render(nullptr);
    EXPECT_EQ(List.StatQueued, n + 1);
    EXPECT_EQ(List.StatRendered, 1);
}

TEST_F(RenderListF, EmptyAfterRenderEvenWhenNothingWasDrawn) {
    List.Render(nullptr);
    EXPECT_EQ(List.Count, 0);
    EXPECT_TRUE(GL.Prims.empty());
}

TEST_F(RenderListF, FogDarkensPictureAndTeamColour) {
    Sprites.Set(rx_Units, 1, 101, 201);
    RenderSprite(rx_Units, 1, 2, 3, 0xFF80FFFFu, 255, false);
    ASSERT_EQ(GL.Prims.size(), 2u);
    EXPECT_EQ(GL.Prims[1].Texture, 201u);
    const TGLVertex& m = GL.Prims[1].V[0];
    EXPECT_EQ(m.R, 254); // 255 * 255 / 256
    EXPECT_EQ(m.G, 254);
    EXPECT_EQ(m.B, 127);
    EXPECT_EQ(m.A, 255);
    // The lower edge lies on Y and the sprite grows upwards by its pixel size / 40.
    const TGLPrim& q = GL.Prims[0];
    EXPECT_FLOAT_EQ(q.V[0].X, 2);
    EXPECT_FLOAT_EQ(q.V[0].Y, 3);
    EXPECT_FLOAT_EQ(q.V[2].X, 3);
    EXPECT_FLOAT_EQ(q.V[2].Y, 2);
    EXPECT_FLOAT_EQ(q.V[0].T, 1); // texture bottom at the lower edge
    EXPECT_EQ(GL.BoundTexture, 0u);

    GL.Clear();
    RenderSprite(rx_Units, 1, 2, 3, 0xFFFFFFFFu, 0, false);
    ASSERT_EQ(GL.Prims.size(), 1u); // no team colour in the dark
    EXPECT_EQ(GL.Prims[0].V[0].R, 0);

    GL.Clear();
    RenderSprite(rx_Units, 1, 2, 3, 0, 100, true);
    EXPECT_EQ(GL.Prims[0].V[0].R, 255);
    EXPECT_EQ(GL.Prims[0].V[0].G, 0);

    EXPECT_THROW(RenderSprite(rx_Units, 60000, 0, 0, 0, 255, false), ERangeError);
}

TEST_F(RenderListF, AlphaStepChildCutsItsParentOnlyWhenAboveZero) {
    Sprites.Set(rx_Houses, 1, 11, 21);
    Sprites.Set(rx_Houses, 2, 12, 22);
    auto masksDrawn = [&] {
        std::vector<uint32_t> out;
        for (const TGLPrim& p : GL.Prims)
            if (!p.ColorWrite) out.push_back(p.Texture);
        return out;
    };
    List.AppendParent(rx_Houses, 1, 5, 5, 5, 5, 0, 0.5f);
    List.AppendChild(rx_Houses, 2, 5, 5, 0, 0.25f);
    List.Render(nullptr);
    // Parent: its mask, the child's mask, its picture; then the child on its own.
    EXPECT_EQ(masksDrawn(), (std::vector<uint32_t>{21, 22, 22}));
    ASSERT_EQ(GL.Prims.size(), 5u);
    EXPECT_TRUE(GL.Prims[2].Stencil);
    EXPECT_EQ(GL.Prims[2].Texture, 11u);
    EXPECT_FLOAT_EQ(GL.Prims[2].V[0].X, 4); // one tile up and left of a plain sprite
    EXPECT_FLOAT_EQ(GL.Prims[2].V[0].Y, 4);
    EXPECT_EQ(GL.Prims[4].Texture, 12u);
    EXPECT_FALSE(GL.Enabled.count(GL_STENCIL_TEST));

    GL.Clear();
    List.AppendParent(rx_Houses, 1, 5, 5, 5, 5, 0, 0.5f);
    List.AppendChild(rx_Houses, 2, 5, 5, 0, 0);
    List.Render(nullptr);
    EXPECT_EQ(masksDrawn(), (std::vector<uint32_t>{21, 22}));  // no second sprite for the parent
    EXPECT_EQ(GL.CallsStarting("AlphaFunc 516 1").size(), 1u); // the child's step 0 reveals nothing
}
