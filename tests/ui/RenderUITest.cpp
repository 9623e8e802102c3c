// The drawing primitives through the recording GL layer: geometry, colours and clip planes.
#include "OstrelOGLUtils.h"
#include "UITestSupport.h"
#include "Vyn_Clock.h"
#include "Vyn_ResourceFont.h"
#include "Vyn_ResourceSprites.h"

#include <array>
#include <set>

namespace {

// Tests call a primitive or paint a control and then inspect the recorded vertices, colours and
// state, so no window is needed. Font and sprite data are shared by the suite, while the GL
// recorder is new for each test.
class RenderUI : public UITest {
protected:
    static void SetUpTestSuite() {
        Textures = new TRenderRecorder(false);
        Res = new TUIResources(Textures);
    }
    static void TearDownTestSuite() {
        // Res was built with a pointer to Textures, so it is deleted first.
        delete Res;
        delete Textures;
    }
    void SetUp() override {
        UITest::SetUp();
        SetGL(&GL);
        SetRenderDefaults(); // what the renderer sets before the interface draws
        // Setting the defaults is itself recorded, so the record is emptied here and a test sees
        // just its own calls.
        GL.Reset();
        // A font of known metrics: letters a, b, c 5, 6 and 7 pixels wide.
        TVynFontData& f = const_cast<TVynFontData&>(UIFont(fnt_Game));
        // The font belongs to the suite's shared resources, so the letters are saved before the
        // change and TearDown can put them back for the next test.
        for (int i = 0; i < 256; i++) Saved[size_t(i)] = f.Letters[i];
        f.CharSpacing = 1;
        f.WordSpacing = 4;
        const uint8_t widths[3] = {5, 6, 7};
        for (int i = 0; i < 3; i++) {
            // Just these three letters get known metrics. Tests that check positions or widths in
            // this font therefore use a, b and c, while tests that only count glyphs may use other
            // characters.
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
    // One primitive can hold a whole line of text, so it is cut into groups of four vertices, and
    // the first vertex of each gives the left edge and the colour. Every quad recorded is
    // returned, so call it only when nothing but text was drawn.
    std::vector<TGlyph> Glyphs() const {
        std::vector<TGlyph> out;
        for (const TGLPrim& p : GL.Prims)
            if (p.Mode == GL_QUADS)
                for (size_t i = 0; i + 3 < p.V.size(); i += 4)
                    out.push_back({p.V[i].X, uint32_t(p.V[i].R) | uint32_t(p.V[i].G) << 8 |
                                                 uint32_t(p.V[i].B) << 16 | uint32_t(p.V[i].A) << 24});
        return out;
    }
    // Planes 0 and 1 bound a text on the left and right, 2 and 3 at the top and bottom.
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
    // The tags are not drawn, which leaves three glyphs. The width of 40 is centred on x 100, so
    // the clip runs from 80 to 120.
    TRenderUI::WriteText(100, 50, 40, "[$0000FF]ab[]c", fnt_Game, ta_Center, base);
    const std::vector<TGlyph> g = Glyphs();
    ASSERT_EQ(g.size(), 3u);
    // The line is 5 + 1 + 6 + 1 + 7 = 20 wide, so it starts 10 left of the centre.
    EXPECT_FLOAT_EQ(g[0].X, 90);
    // Each glyph starts after the one before it plus the spacing of 1: 90 + 5 + 1 = 96, then 96 +
    // 6 + 1 = 103.
    EXPECT_FLOAT_EQ(g[1].X, 96);
    EXPECT_FLOAT_EQ(g[2].X, 103);
    EXPECT_EQ(g[0].Colour, 0xFF0000FFu) << "the digits read as $BBGGRR: pure red";
    EXPECT_EQ(g[1].Colour, 0xFF0000FFu);
    EXPECT_EQ(g[2].Colour, base);
    EXPECT_EQ(GL.Prims[0].Texture, UIFont(fnt_Game).TexID);
    EXPECT_EQ(GL.Prims[0].V[0].Y, 52) << "the letter's vertical offset";
    // Clips holds the planes that were enabled when the primitive began, so the clip can still be
    // checked after the text has released it.
    ASSERT_EQ(GL.Clips[0].Planes, (std::vector<GLenum>{GL_CLIP_PLANE0, GL_CLIP_PLANE1}));
    // A GL clip plane keeps the points where ax + by + cz + d is not negative: here x - 80 >= 0,
    // and for the next plane 120 - x >= 0.
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE0], (std::vector<double>{1, 0, 0, -80}));
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE1], (std::vector<double>{-1, 0, 0, 120}));
    EXPECT_FALSE(ClipEnabled()) << "the text releases every clip plane";
    // A depth of 0 means each matrix push was matched by a pop.
    EXPECT_EQ(GL.MatrixDepth, 0);
    EXPECT_EQ(GL.BoundTexture, 0u);
}

TEST_F(RenderUI, MarkupEdgeCases) {
    const uint32_t base = 0xFF00FF00, red = 0xFF0000FF;
    struct {
        const char* Text;
        bool Show;
        // The length of the list checks the glyph count too. In the first case "[]a" leaves three
        // glyphs; in the third the nine characters of the colour tag, a, the two of the end tag
        // and b make thirteen.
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
    // With mark-up ignored the nine characters of the tag are plain text, and the a makes ten.
    TRenderUI::WriteText(0, 0, 0, "[$0000FF]a", fnt_Game, ta_Left, base, true, false);
    EXPECT_EQ(Glyphs().size(), 10u) << "mark-up ignored";
    GL.Reset();
    // A colour of 0 and an empty string each end the call early. Both pass a width of 50, which
    // would otherwise set the clip planes checked below.
    TRenderUI::WriteText(0, 0, 50, "abc", fnt_Game, ta_Left, 0);
    TRenderUI::WriteText(0, 0, 50, "", fnt_Game, ta_Left, base);
    EXPECT_TRUE(GL.Prims.empty());
    EXPECT_TRUE(GL.CallsStarting("ClipPlane").empty()) << "nothing to draw sets no clip";
}

TEST_F(RenderUI, MultiLineAlignment) {
    // The bar splits the text into lines. The block is placed by its widest line, "ab" at 5 + 1 +
    // 6 = 12, so it starts at 100 - 6 = 94.
    TRenderUI::WriteText(100, 0, 0, "ab|c", fnt_Game, ta_Center, 0xFFFFFFFF);
    std::vector<TGlyph> g = Glyphs();
    ASSERT_EQ(g.size(), 3u);
    // Lines 12 and 7 wide: the second starts (12 - 7) div 2 = 2 right of the first.
    EXPECT_FLOAT_EQ(g[0].X, 94);
    EXPECT_FLOAT_EQ(g[2].X, 96);
    // Each line is a primitive of its own. The second lies one base height and 5 px further down,
    // and the last 2 is the letter's own offset.
    EXPECT_EQ(GL.Prims[1].V[0].Y, 0 + UIFont(fnt_Game).BaseHeight + 5 + 2);
    GL.Reset();
    TRenderUI::WriteText(100, 0, 30, "ab|c", fnt_Game, ta_Right, 0xFFFFFFFF);
    g = Glyphs();
    // Right-aligned lines end at x 100: 100 - 12 = 88 for "ab" and 100 - 7 = 93 for "c".
    EXPECT_FLOAT_EQ(g[0].X, 88);
    EXPECT_FLOAT_EQ(g[2].X, 93);
    // For right alignment the clip reaches the full width of 30 to both sides of the anchor, from
    // 70 to 130.
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE0], (std::vector<double>{1, 0, 0, -70}));
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE1], (std::vector<double>{-1, 0, 0, 130}));
}

TEST_F(RenderUI, TextReleasesTheCallersVerticalClip) {
    TRenderUI::SetClipY(10, 20);
    EXPECT_TRUE(GL.Enabled.count(GL_CLIP_PLANE2));
    // Even a text without a width of its own turns off all four planes. A caller that clips
    // vertically must therefore call SetClipY again before each further text.
    TRenderUI::WriteText(0, 0, 0, "a", fnt_Game, ta_Left, 0xFFFFFFFF);
    EXPECT_FALSE(ClipEnabled());
}

TEST_F(RenderUI, PrimitivesThatDrawNothing) {
    // Each of these calls has an argument that leaves nothing to draw, such as a negative width, a
    // zero radius or an empty list of samples.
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
    // Three samples over 100 px are 50 px apart, so the second is at 10 + 50 = 60. Heights are
    // measured up from the bottom: 10 of 10 gives y 0, and 5 of 10 gives y 25.
    TRenderUI::DrawPlot(10, 0, 100, 50, {0, 10, 5}, 10, 0xFFFFFFFF, 2);
    ASSERT_EQ(GL.Prims[0].V.size(), 3u);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[1].X, 60);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[1].Y, 0);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[2].Y, 25);
}

TEST_F(RenderUI, ButtonBevelThicknessAndPressedColours) {
    // The two sizes stand on either side of the step in bevel thickness: 2 px at 25 and 3 px at
    // 26.
    for (int side : {25, 26}) {
        GL.Reset();
        TRenderUI::Draw3DButton(0, 0, 100, side, rx_GUI, 0, 0, {}, bb_Game);
        // The second primitive holds the four bevel quads; the top one ends E pixels down.
        ASSERT_GE(GL.Prims.size(), 2u);
        const TGLPrim& bevel = GL.Prims[1];
        // Four quads of four vertices: vertex 0 begins the top edge and vertex 8 the right edge,
        // while vertex 2 is a lower corner of the top edge.
        ASSERT_EQ(bevel.V.size(), 16u);
        EXPECT_FLOAT_EQ(bevel.V[2].Y, side > 25 ? 3 : 2) << side;
        EXPECT_EQ(bevel.V[0].R, 255) << "raised: a light top edge";
        EXPECT_EQ(bevel.V[8].R, 0) << "and a dark right edge";
    }
    GL.Reset();
    TRenderUI::Draw3DButton(0, 0, 100, 30, rx_GUI, 0, 0, {bds_Down, bds_Disabled}, bb_Game);
    EXPECT_EQ(GL.Prims[1].V[0].R, 0) << "pressed: the light and dark edges swap";
    EXPECT_EQ(GL.Prims[1].V[8].R, 255);
    // The overlay is the last primitive, so it darkens the bevel and the face alike.
    EXPECT_EQ(GL.Prims.back().V[0].A, 128) << "disabled: half black over it";
    EXPECT_EQ(GL.MatrixDepth, 0);
}

TEST_F(RenderUI, PercentBarSeekMarker) {
    // The marker is counted as a line loop. The count of 0 for a seek of 0 shows that the rest of
    // the bar draws no line loops.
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
    // The check inside the loop runs only if a quad of the fill's colour turns up, so the flag
    // makes a missing fill fail the test.
    bool found = false;
    for (const TGLPrim& p : GL.Prims)
        if (p.Mode == GL_QUADS && p.V[0].G == 170 && p.V[0].R == 38) {
            EXPECT_FLOAT_EQ(p.V[1].X, 51);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(RenderUI, StandardStateAfterEveryPrimitive) {
    // The calls mix highlights, tints and button states, so that a blend mode, texture or matrix
    // left behind by one of them shows in the checks at the end.
    TRenderUI::DrawBevel(0, 0, 20, 20, true, 0.5f);
    TRenderUI::DrawPicture(0, 0, rx_GUI, 5, 0xFF0000FF, false, -0.5f);
    TRenderUI::DrawPictureStretched(0, 0, 30, 30, rx_GUI, 5, true, 0.5f);
    TRenderUI::DrawFlatButton(0, 0, 40, 40, rx_GUI, 5, 0, 0, 0, 0, "ab", {bds_Highlight, bds_Down});
    // This call stays last because the checks below read its quad as the final primitive.
    TRenderUI::DrawTexture(0, 0, 10, 10, TTexture{7, 0.5f, 0.25f}, 0xFFFFFFFF);
    EXPECT_EQ(GL.MatrixDepth, 0);
    EXPECT_EQ(GL.BoundTexture, 0u);
    const std::vector<std::string> blends = GL.CallsStarting("BlendFunc");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.back(),
              "BlendFunc " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA));
    const TGLPrim& tex = GL.Prims.back();
    EXPECT_EQ(tex.Texture, 7u);
    // The far corner takes the texture's own extent, 0.5 by 0.25, and not 1 by 1.
    EXPECT_FLOAT_EQ(tex.V[2].S, 0.5f);
    EXPECT_FLOAT_EQ(tex.V[2].T, 0.25f);
}

TEST_F(RenderUI, LabelWrapsLongWordsAndCountsPaints) {
    // The text is one word of 41 px in a label 12 px wide, so the wrap has to break inside the
    // word. A bar in DisplayText marks the break.
    TVynLabel l(nullptr, 0, 0, 12, 20, "abcabc", fnt_Game, ta_Left);
    l.SetAutoWrap(true);
    EXPECT_NE(l.DisplayText.find('|'), std::string::npos) << l.DisplayText;
    // For a centred label Left is the middle of the text, so a width of 80 reaches from x 60 to
    // 140, both included.
    TVynLabel c(nullptr, 100, 0, 80, 20, "x", fnt_Game, ta_Center);
    EXPECT_TRUE(c.HitTest(60, 10));
    EXPECT_TRUE(c.HitTest(140, 10));
    EXPECT_FALSE(c.HitTest(141, 10));
    c.Disable();
    EXPECT_TRUE(c.HitTest(60, 10)) << "a disabled label is still hit";
    // The counter is global, so it is cleared right before the two paints it has to count.
    gControlsRendered = 0;
    l.Paint();
    c.Paint();
    EXPECT_EQ(gControlsRendered, 2);
}

} // namespace

namespace {

// Controls whose behaviour depends on the font metrics and sprite sizes.
class ControlsWithFonts : public RenderUI {};

TEST_F(ControlsWithFonts, NarrowEditBoxScrollsWithTheCaret) {
    TVynEdit e(nullptr, 0, 0, 30, 20, fnt_Game); // 22 px for the text: "abc" fits
    e.SetText("abcabc");
    EXPECT_EQ(e.CursorPos, 6);
    // The caret at the end must stay in view. From index 3 "abc" takes 20 px of the 22, while from
    // index 2 "cabc" would take 28.
    EXPECT_EQ(e.LeftIndex, 3);
    e.SetCursorPos(0);
    EXPECT_EQ(e.LeftIndex, 0);
    // The box is widened so that all five masked characters fit and none is scrolled out of the
    // count.
    e.Width = 200;
    e.Masked = true;
    e.SetText("abcab");
    GL.Reset();
    e.Paint();
    size_t stars = 0;
    for (const TGLPrim& p : GL.Prims)
        if (p.Mode == GL_QUADS && p.Texture == UIFont(fnt_Game).TexID) stars += p.V.size() / 4;
    EXPECT_EQ(stars, 5u);
}

TEST_F(ControlsWithFonts, MemoRewrapsWhenNarrowed) {
    TTestScreen screen;
    auto* m = new TVynMemo(screen.Top, 0, 0, 300, 100, fnt_Game, bb_Menu);
    m->SetAutoWrap(true);
    m->SetText("abc abc abc abc|abcabcabcabcabc");
    const size_t wide = m->Lines.size();
    EXPECT_EQ(wide, 2u) << "a bar breaks a row also with the wrap on";
    // Two words no longer share a row, as 20 + 20 px is already over 32. The second row has no
    // spaces and must be broken inside the word.
    m->SetWidth(60); // 32 px of text
    EXPECT_GT(m->Lines.size(), wide + 2);
    for (const std::string& l : m->Lines) EXPECT_LE(UIFonts()->GetTextSize(l, fnt_Game).X, 32) << l;
    // The scroll bar follows the new right edge: 60 - 20 = 40.
    EXPECT_FLOAT_EQ(m->ScrollBar->Left, 40);
}

TEST_F(ControlsWithFonts, ScrollingLabelRisesFromTheBottom) {
    TVynLabelScroll l(nullptr, 0, 100, 200, 50, "a", fnt_Game, ta_Left);
    // The offset comes from the time since ScrollStart, so moving the start back by two seconds
    // puts the text 40 px up without waiting.
    l.ScrollStart = GetTimeMs() - 2000;
    l.Paint();
    ASSERT_EQ(GL.Prims.size(), 1u);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].Y, 100 + 50 - 40 + 2) << "40 pixels above the bottom edge after 2 s";
    EXPECT_EQ(GL.Clips[0].Planes.size(), 4u);
    // The vertical planes keep y from 100 to 150, the label's own top and bottom.
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE2], (std::vector<double>{0, 1, 0, -100}));
    EXPECT_EQ(GL.ClipPlanes[GL_CLIP_PLANE3], (std::vector<double>{0, -1, 0, 150}));
    EXPECT_FALSE(ClipEnabled());
}

TEST_F(ControlsWithFonts, ImagePlacementAndStacks) {
    const TSpriteTexEntry& sp = UISprite(rx_GUI, 320);
    // A sprite without a size would make the placement checks below meaningless, so the test stops
    // here.
    ASSERT_GT(sp.PxWidth, 0);
    TVynImage img(nullptr, 10, 10, 60, 60, 320, rx_GUI);
    img.ImageCenter();
    img.Paint();
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].X, 10 + (60 - sp.PxWidth) / 2);
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].Y, 10 + (60 - sp.PxHeight) / 2);
    GL.Reset();
    img.Anchors = {};
    // With the right and bottom anchors the sprite's right edge meets the control's right edge at
    // 10 + 60.
    img.ImageAnchors = {akRight, akBottom};
    img.Paint();
    EXPECT_FLOAT_EQ(GL.Prims[0].V[0].X, 10 + 60 - sp.PxWidth);

    TVynImageStack st(nullptr, 0, 0, 100, 44, 150, 151, rx_GUI);
    // Seven copies in four columns, with the third highlighted. That position counts from 1, so
    // the copy is primitive 2 below.
    st.SetCount(7, 4, 3);
    GL.Reset();
    st.Paint();
    ASSERT_EQ(GL.Prims.size(), 7u);
    std::set<float> rows;
    // Copies in the same row share a y, so the number of distinct values is the number of rows.
    for (const TGLPrim& p : GL.Prims) rows.insert(p.V[0].Y);
    EXPECT_EQ(rows.size(), 2u) << "seven copies in four columns make two rows";
    // The two sprites are told apart by where they begin in the texture.
    EXPECT_FLOAT_EQ(GL.Prims[2].V[0].S, UISprite(rx_GUI, 151).Tex.u1) << "the highlighted copy";
    EXPECT_FLOAT_EQ(GL.Prims[1].V[0].S, UISprite(rx_GUI, 150).Tex.u1);
}

TEST_F(ControlsWithFonts, AutoHiddenScrollBarGivesTheRowsTheWholeWidth) {
    TTestScreen screen;
    auto* l = new TVynListBox(screen.Top, 0, 0, 200, 60, fnt_Game, bb_Menu);
    l->AddItem("a");
    EXPECT_TRUE(l->ScrollBar->Visible) << "a disabled bar stays visible";
    l->SetAutoHideScrollBar(true);
    EXPECT_FALSE(l->ScrollBar->Visible);
    // A selected row is painted with a bar across its width, which shows how much room the rows
    // have.
    l->ItemIndex = 0;
    GL.Reset();
    l->Paint();
    bool bar = false;
    for (const TGLPrim& p : GL.Prims)
        if (p.Mode == GL_QUADS && p.V[0].R == 0x88 && p.V[0].A == 0x88) {
            // The bar ends one pixel short of the box's 200, so no room is kept for the hidden
            // scroll bar.
            EXPECT_FLOAT_EQ(p.V[1].X, 199);
            bar = true;
        }
    EXPECT_TRUE(bar);
}

} // namespace

namespace {

// A fixture class of its own is a separate suite to GoogleTest, so RenderUI's static set-up runs
// again for it and fills the same static pointers anew.
class MinimapViewPaint : public RenderUI {};

TEST_F(MinimapViewPaint, AlertsStartsAndFrameInsideTheMapArea) {
    TFakeMinimap mm;
    mm.Texture = 5;
    // Only this part of the texture holds the map, so the far corner of the map's quad must use
    // 0.5 and not 1.
    mm.RangeX = 0.5f;
    mm.RangeY = 0.25f;
    mm.WithAlerts = true;
    TMinimapAlertIcon icon; // at the map's corner
    icon.Icon = 320;
    icon.Offset = {-5, -6};
    icon.ShownOnMinimap = false;
    // Two copies of the alert, of which only the second is marked as shown. The first must leave
    // no primitive.
    mm.Alerts = {icon, icon};
    mm.Alerts[1].ShownOnMinimap = true;
    // Players count from 1 in the fake minimap, so index 0 here and in Starts is player 1.
    mm.Colors[0] = 0xFF0000FF;
    // The map is 64 by 32 cells, so this start lies exactly on its far corner and has to be pulled
    // inside.
    mm.Starts[0] = {64, 32};
    struct TFrame : TVynViewportFrameSource {
        // In map cells: left, top, right and bottom. R is a plain field so that the test can
        // change the frame while the view keeps its pointer.
        TVynRect R{16, 8, 48, 24};
        TVynRect GetMinimapFrame() const override { return R; }
    } frame;
    // A cell is 128 / 64 = 2 px, so the 32 rows take 64 px and (128 - 64) / 2 = 32 px stay free
    // above the map.
    TVynMinimapView v(nullptr, 0, 0, 128, 128); // the map fills 128 x 64 from y 32
    v.SetMinimap(&mm);
    v.SetViewport(&frame);
    v.ShowStartLocations = true;
    v.Paint();
    ASSERT_FALSE(GL.Prims.empty());
    const TGLPrim& map = GL.Prims[0];
    EXPECT_EQ(map.Texture, 5u);
    EXPECT_FLOAT_EQ(map.V[0].Y, 32);
    EXPECT_FLOAT_EQ(map.V[2].X, 128);
    EXPECT_FLOAT_EQ(map.V[2].Y, 96);
    EXPECT_FLOAT_EQ(map.V[2].S, 0.5f);
    // One alert is shown: 4 px inside the area, then its offset.
    const TGLPrim& alert = GL.Prims[1];
    // The offset is applied after the inset, so an icon may reach past the map's edge, here to x
    // -1.
    EXPECT_FLOAT_EQ(alert.V[0].X, 4 - 5);
    EXPECT_FLOAT_EQ(alert.V[0].Y, 32 + 4 - 6);
    bool frameSeen = false, startSeen = false;
    for (const TGLPrim& p : GL.Prims) {
        if (p.Mode == GL_LINE_LOOP && p.V.size() == 4) {
            // Cell 16 is at 16 * 2 = 32 and row 8 at 32 + 8 * 2 = 48. The outline is drawn half a
            // pixel inside, so it runs from (32.5, 48.5) to (95.5, 79.5).
            EXPECT_FLOAT_EQ(p.V[0].X, 32.5f);
            EXPECT_FLOAT_EQ(p.V[0].Y, 48.5f);
            EXPECT_FLOAT_EQ(p.V[2].X, 95.5f);
            EXPECT_FLOAT_EQ(p.V[2].Y, 79.5f);
            frameSeen = true;
        }
        if (p.Mode == GL_POLYGON) {
            // The start at the far corner, 8 px inside: centre (120, 88), first vertex below it.
            EXPECT_FLOAT_EQ(p.V[0].X, 120);
            // The centre is at y 96 - 8 = 88, and the first vertex lies the radius of 8 below it,
            // at 96.
            EXPECT_FLOAT_EQ(p.V[0].Y, 96);
            startSeen = true;
        }
    }
    // The checks in the loop are skipped if no such primitive was drawn, so both flags must be
    // set.
    EXPECT_TRUE(frameSeen);
    EXPECT_TRUE(startSeen);
    // A frame of no width is not drawn.
    frame.R = {16, 8, 16, 24};
    GL.Reset();
    v.Paint();
    for (const TGLPrim& p : GL.Prims) EXPECT_FALSE(p.Mode == GL_LINE_LOOP && p.V.size() == 4);
}

} // namespace
