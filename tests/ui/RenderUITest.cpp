// The drawing primitives through the recording GL layer: geometry, colours and clip planes.
#include "OstrelOGLUtils.h"
#include "UITestSupport.h"
#include "Vyn_ResourceFont.h"

#include <array>

namespace {

class RenderUI : public UITest {
protected:
    static void SetUpTestSuite() {
        Textures = new TRenderRecorder(false);
        Res = new TUIResources(Textures);
    }
    static void TearDownTestSuite() {
        delete Res;
        delete Textures;
    }
    void SetUp() override {
        UITest::SetUp();
        SetGL(&GL);
        SetRenderDefaults(); // what the renderer sets before the interface draws
        GL.Reset();
        // A font of known metrics: letters a, b, c 5, 6 and 7 pixels wide.
        TVynFontData& f = const_cast<TVynFontData&>(UIFont(fnt_Game));
        for (int i = 0; i < 256; i++) Saved[size_t(i)] = f.Letters[i];
        f.CharSpacing = 1;
        f.WordSpacing = 4;
        const uint8_t widths[3] = {5, 6, 7};
        for (int i = 0; i < 3; i++) {
            TVynLetter& l = f.Letters['a' + i];
            l.Width = widths[i];
            l.Height = 10;
            l.YOffset = 2;
        }
    }
    void TearDown() override {
        TVynFontData& f = const_cast<TVynFontData&>(UIFont(fnt_Game));
        for (int i = 0; i < 256; i++) f.Letters[i] = Saved[size_t(i)];
        SetGL(nullptr);
        UITest::TearDown();
    }
    // The quads of the primitives drawn, as (left x, colour) per glyph.
    struct TGlyph {
        float X;
        uint32_t Colour; // $AABBGGRR
    };
    std::vector<TGlyph> Glyphs() const {
        std::vector<TGlyph> out;
        for (const TGLPrim& p : GL.Prims)
            if (p.Mode == GL_QUADS)
                for (size_t i = 0; i + 3 < p.V.size(); i += 4)
                    out.push_back({p.V[i].X, uint32_t(p.V[i].R) | uint32_t(p.V[i].G) << 8 |
                                                 uint32_t(p.V[i].B) << 16 | uint32_t(p.V[i].A) << 24});
        return out;
    }
    bool ClipEnabled() const {
        for (GLenum p = GL_CLIP_PLANE0; p <= GL_CLIP_PLANE3; p++)
            if (GL.Enabled.count(p)) return true;
        return false;
    }
    static inline TRenderRecorder* Textures = nullptr;
    static inline TUIResources* Res = nullptr;
    TVynGLTransformRecorder GL;
    std::array<TVynLetter, 256> Saved;
};

TEST_F(RenderUI, ColouredTextCentredAndClipped) {
    const uint32_t base = 0xFF00FF00;
    TRenderUI::WriteText(100, 50, 40, "[$0000FF]ab[]c", fnt_Game, ta_Center, base);
    const std::vector<TGlyph> g = Glyphs();
    ASSERT_EQ(g.size(), 3u);
    // The line is 5 + 1 + 6 + 1 + 7 = 20 wide, so it starts 10 left of the centre.
    EXPECT_FLOAT_EQ(g[0].X, 90);
    EXPECT_FLOAT_EQ(g[1].X, 96);
    EXPECT_FLOAT_EQ(g[2].X, 103);
    EXPECT_EQ(g[0].Colour, 0xFF0000FFu) << "the digits read as $BBGGRR: pure red";
    EXPECT_EQ(g[1].Colour, 0xFF0000FFu);
    EXPECT_EQ(g[2].Colour, base);
    EXPECT_EQ(GL.Prims[0].Texture, UIFont(fnt_Game).TexID);
    EXPECT_EQ(GL.Prims[0].V[0].Y, 52) << "the letter's vertical offset";
    ASSERT_EQ(GL.Clips[0].Planes, (std::vector<GLenum>{GL_CLIP_PLANE0, GL_CLIP_PLANE1}));
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE0], (std::vector<double>{1, 0, 0, -80}));
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE1], (std::vector<double>{-1, 0, 0, 120}));
    EXPECT_FALSE(ClipEnabled()) << "the text releases every clip plane";
    EXPECT_EQ(GL.MatrixDepth, 0);
    EXPECT_EQ(GL.BoundTexture, 0u);
}

TEST_F(RenderUI, MarkupEdgeCases) {
    const uint32_t base = 0xFF00FF00, red = 0xFF0000FF;
    struct {
        const char* Text;
        bool Show;
        std::vector<uint32_t> Colours; // one per glyph drawn
    } cases[] = {
        // An end tag right after a colour tag is not found: drawn literally, in the tag's colour.
        {"[$0000FF][]a", false, {red, red, red}},
        // Not hexadecimal: the tag stays and is drawn in the base colour.
        {"[$GGGGGG]a", false, std::vector<uint32_t>(10, base)},
        // Shown tags: the colour tag in the base colour, the end tag already in the base colour.
        {"[$0000FF]a[]b",
         true,
         {base, base, base, base, base, base, base, base, base, red, base, base, base}},
        {"a[]", false, {base}},
    };
    for (const auto& c : cases) {
        GL.Reset();
        TRenderUI::WriteText(0, 0, 0, c.Text, fnt_Game, ta_Left, base, false, c.Show);
        std::vector<uint32_t> got;
        for (const TGlyph& g : Glyphs()) got.push_back(g.Colour);
        EXPECT_EQ(got, c.Colours) << c.Text;
    }
    GL.Reset();
    TRenderUI::WriteText(0, 0, 0, "[$0000FF]a", fnt_Game, ta_Left, base, true, false);
    EXPECT_EQ(Glyphs().size(), 10u) << "mark-up ignored";
    GL.Reset();
    TRenderUI::WriteText(0, 0, 50, "abc", fnt_Game, ta_Left, 0);
    TRenderUI::WriteText(0, 0, 50, "", fnt_Game, ta_Left, base);
    EXPECT_TRUE(GL.Prims.empty());
    EXPECT_TRUE(GL.CallsStarting("ClipPlane").empty()) << "nothing to draw sets no clip";
}

TEST_F(RenderUI, MultiLineAlignment) {
    TRenderUI::WriteText(100, 0, 0, "ab|c", fnt_Game, ta_Center, 0xFFFFFFFF);
    std::vector<TGlyph> g = Glyphs();
    ASSERT_EQ(g.size(), 3u);
    // Lines 12 and 7 wide: the second starts (12 - 7) div 2 = 2 right of the first.
    EXPECT_FLOAT_EQ(g[0].X, 94);
    EXPECT_FLOAT_EQ(g[2].X, 96);
    EXPECT_EQ(GL.Prims[1].V[0].Y, 0 + UIFont(fnt_Game).BaseHeight + 5 + 2);
    GL.Reset();
    TRenderUI::WriteText(100, 0, 30, "ab|c", fnt_Game, ta_Right, 0xFFFFFFFF);
    g = Glyphs();
    EXPECT_FLOAT_EQ(g[0].X, 88);
    EXPECT_FLOAT_EQ(g[2].X, 93);
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE0], (std::vector<double>{1, 0, 0, -70}));
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE1], (std::vector<double>{-1, 0, 0, 130}));
}

TEST_F(RenderUI, TextReleasesTheCallersVerticalClip) {
    TRenderUI::SetClipY(10, 20);
    EXPECT_TRUE(GL.Enabled.count(GL_CLIP_PLANE2));
    TRenderUI::WriteText(0, 0, 0, "a", fnt_Game, ta_Left, 0xFFFFFFFF);
    EXPECT_FALSE(ClipEnabled());
}

TEST_F(RenderUI, PrimitivesThatDrawNothing) {
    TRenderUI::DrawBevel(0, 0, -1, 10, false, 0.5f);
    TRenderUI::DrawRect(0, 0, 10, 10, 0, 0xFFFFFFFF);
    TRenderUI::DrawCircle(0, 0, 0, 0xFFFFFFFF);
    TRenderUI::DrawPicture(0, 0, rx_GUI, 0, 0, true, 0);
    TRenderUI::DrawPlot(0, 0, 100, 50, {}, 10, 0xFFFFFFFF, 2);
    EXPECT_TRUE(GL.Prims.empty());
    // One sample is a point at the left edge; a maximum of 0 lays it on the bottom.
    TRenderUI::DrawPlot(0, 0, 100, 50, {0}, 0, 0xFFFFFFFF, 2);
    ASSERT_EQ(GL.Prims.size(), 1u);
    EXPECT_EQ(GL.Prims[0].Mode, GLenum(GL_POINTS));
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].Y, 50);
    GL.Reset();
    TRenderUI::DrawPlot(10, 0, 100, 50, {0, 10, 5}, 10, 0xFFFFFFFF, 2);
    ASSERT_EQ(GL.Prims[0].V.size(), 3u);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[1].X, 60);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[1].Y, 0);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[2].Y, 25);
}

TEST_F(RenderUI, ButtonBevelThicknessAndPressedColours) {
    for (int side : {25, 26}) {
        GL.Reset();
        TRenderUI::Draw3DButton(0, 0, 100, side, rx_GUI, 0, 0, {}, bb_Game);
        // The second primitive holds the four bevel quads; the top one ends E pixels down.
        ASSERT_GE(GL.Prims.size(), 2u);
        const TGLPrim& bevel = GL.Prims[1];
        ASSERT_EQ(bevel.V.size(), 16u);
        EXPECT_FLOAT_EQ(bevel.V[2].Y, side > 25 ? 3 : 2) << side;
        EXPECT_EQ(bevel.V[0].R, 255) << "raised: a light top edge";
        EXPECT_EQ(bevel.V[8].R, 0) << "and a dark right edge";
    }
    GL.Reset();
    TRenderUI::Draw3DButton(0, 0, 100, 30, rx_GUI, 0, 0, {bds_Down, bds_Disabled}, bb_Game);
    EXPECT_EQ(GL.Prims[1].V[0].R, 0) << "pressed: the light and dark edges swap";
    EXPECT_EQ(GL.Prims[1].V[8].R, 255);
    EXPECT_EQ(GL.Prims.back().V[0].A, 128) << "disabled: half black over it";
    EXPECT_EQ(GL.MatrixDepth, 0);
}

TEST_F(RenderUI, PercentBarSeekMarker) {
    auto markers = [&](float Seek) {
        GL.Reset();
        TRenderUI::DrawPercentBar(0, 0, 102, 10, Seek, 0.5f);
        int n = 0;
        for (const TGLPrim& p : GL.Prims) n += p.Mode == GL_LINE_LOOP;
        return n;
    };
    EXPECT_EQ(markers(0), 0);
    EXPECT_EQ(markers(1), 0);
    EXPECT_EQ(markers(0.25f), 1);
    // The green fill reaches Round(100 * 0.5) + 2 - 1.
    GL.Reset();
    TRenderUI::DrawPercentBar(0, 0, 102, 10, 0, 0.5f);
    bool found = false;
    for (const TGLPrim& p : GL.Prims)
        if (p.Mode == GL_QUADS && p.V[0].G == 170 && p.V[0].R == 38) {
            EXPECT_FLOAT_EQ(p.V[1].X, 51);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(RenderUI, StandardStateAfterEveryPrimitive) {
    TRenderUI::DrawBevel(0, 0, 20, 20, true, 0.5f);
    TRenderUI::DrawPicture(0, 0, rx_GUI, 5, 0xFF0000FF, false, -0.5f);
    TRenderUI::DrawPictureStretched(0, 0, 30, 30, rx_GUI, 5, true, 0.5f);
    TRenderUI::DrawFlatButton(0, 0, 40, 40, rx_GUI, 5, 0, 0, 0, 0, "ab", {bds_Highlight, bds_Down});
    TRenderUI::DrawTexture(0, 0, 10, 10, TTexture{7, 0.5f, 0.25f}, 0xFFFFFFFF);
    EXPECT_EQ(GL.MatrixDepth, 0);
    EXPECT_EQ(GL.BoundTexture, 0u);
    const std::vector<std::string> blends = GL.CallsStarting("BlendFunc");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.back(),
              "BlendFunc " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA));
    const TGLPrim& tex = GL.Prims.back();
    EXPECT_EQ(tex.Texture, 7u);
    EXPECT_FLOAT_EQ(tex.V[2].S, 0.5f);
    EXPECT_FLOAT_EQ(tex.V[2].T, 0.25f);
}

TEST_F(RenderUI, LabelWrapsLongWordsAndCountsPaints) {
    TVynLabel l(nullptr, 0, 0, 12, 20, "abcabc", fnt_Game, ta_Left);
    l.SetAutoWrap(true);
    EXPECT_NE(l.DisplayText.find('|'), std::string::npos) << l.DisplayText;
    TVynLabel c(nullptr, 100, 0, 80, 20, "x", fnt_Game, ta_Center);
    EXPECT_TRUE(c.HitTest(60, 10));
    EXPECT_TRUE(c.HitTest(140, 10));
    EXPECT_FALSE(c.HitTest(141, 10));
    c.Disable();
    EXPECT_TRUE(c.HitTest(60, 10)) << "a disabled label is still hit";
    gControlsRendered = 0;
    l.Paint();
    c.Paint();
    EXPECT_EQ(gControlsRendered, 2);
}

} // namespace
