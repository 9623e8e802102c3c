#include <gtest/gtest.h>

#include "DataGen_Fonts.h"
#include "DataGen_Texts.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Locales.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_ResourceFont.h"

namespace {

// A font of fixed-width glyphs: 'a'..'z' 4 wide, '[' ']' '$' and digits 3 wide, all 6 high.
TGenFont SmallFont() {
    TGenFont f;
    f.BaseHeight = 6;
    f.WordSpacing = 3;
    f.CharSpacing = 1;
    for (int c = 'a'; c <= 'z'; c++) f.SetGlyph(uint8_t(c), 4, 6, 7);
    for (const char* p = "[]$0123456789ABCDEF"; *p; p++) f.SetGlyph(uint8_t(*p), 3, 6, 7);
    return f;
}

struct TFontFixture {
    TTempExeDir Exe;
    TVynPalettes Palettes;
    TRenderRecorder Render;
    TResourceFont Fonts{&Render, &Palettes};
    TFontFixture() {
        TVynPalData& pal = Palettes.GetPalette(pal_Pal0);
        pal.Palette[7][0] = 10;
        pal.Palette[7][1] = 20;
        pal.Palette[7][2] = 30;
    }
    TVynFontData& Load(const TGenFont& F, TVynFont Kind = fnt_Antiqua) {
        SaveFnt(Exe.File("f.fnt"), F);
        TVynFontData& d = Fonts.GetFontData(Kind);
        d.LoadFont(Exe.File("f.fnt"), Palettes.GetPalette(FontInfo[Kind].Pal), FontInfo[Kind].Pal, &Render,
                   false);
        return d;
    }
};

} // namespace

TEST(Font, LoadsColoursAndPacksGlyphsIntoOneTexture) {
    TFontFixture fx;
    TGenFont f = SmallFont();
    f.SetGlyph(200, 60, 9, 7); // 60 wide glyphs: four fill a row of 256
    f.SetGlyph(201, 60, 2, 7);
    f.SetGlyph(202, 60, 2, 7);
    f.SetGlyph(203, 60, 2, 7);
    f.Glyphs['a'].Data[1] = 0;
    f.Glyphs['b'].YOffset = -3;
    TVynFontData& d = fx.Load(f);
    EXPECT_EQ(d.BaseHeight, 6);
    EXPECT_EQ(d.LineSpacing, 5);
    EXPECT_EQ(d.Letters['b'].YOffset, -3);
    ASSERT_EQ(fx.Render.Textures.size(), 1u);
    EXPECT_EQ(d.TexID, 1u);
    EXPECT_EQ(fx.Render.Textures[0].Format, tf_RGB5A1);
    EXPECT_EQ(fx.Render.Textures[0].Width, 256);
    // Glyph '$' (the first used code) sits at (1, 0); index 0 is transparent.
    const auto& img = d.TexImage();
    EXPECT_EQ(img[0], 0u);
    EXPECT_EQ(img[1], 0xFF1E140Au);
    EXPECT_FLOAT_EQ(d.Letters['$'].u1, 1.0f / 256);
    EXPECT_FLOAT_EQ(d.Letters['$'].v2, 6.0f / 256);
    // 19 glyphs of 3 and 26 of 4, plus 2 each, reach X = 251: glyph 200 passes 256 and starts a
    // row MaxHeight (9) lower.
    EXPECT_FLOAT_EQ(d.Letters['z'].v1, 0);
    EXPECT_FLOAT_EQ(d.Letters['z'].u1, 246.0f / 256);
    EXPECT_FLOAT_EQ(d.Letters[200].v1, 9.0f / 256);
    EXPECT_FLOAT_EQ(d.Letters[200].u1, 1.0f / 256);
    EXPECT_FLOAT_EQ(d.Letters[203].u1, 187.0f / 256);
    const size_t a = size_t(d.Letters['a'].u1 * 256);
    EXPECT_EQ(img[a + 1], 0u); // the cleared pixel

    // Linear fonts come out in one colour to be tinted.
    TVynFontData& g = fx.Load(f, fnt_Game);
    EXPECT_EQ(g.Letters['c'].Data[0], 255);
}

TEST(Font, GlyphsThatDoNotFitAreSkippedAndDamagedFilesChangeNothing) {
    TFontFixture fx;
    TGenFont f = SmallFont();
    f.SetGlyph(250, 255, 2, 7);                                         // wider than the texture allows
    for (int c = 128; c < 140; c++) f.SetGlyph(uint8_t(c), 120, 40, 7); // rows pass the bottom edge
    TVynFontData& d = fx.Load(f);
    EXPECT_EQ(d.Letters[250].u2, 0.0f);
    EXPECT_GT(d.Letters[131].v1, 0.0f);
    EXPECT_EQ(d.Letters[139].u2, 0.0f);
    EXPECT_EQ(d.Letters[139].Width, 120); // still measured

    const std::vector<uint8_t> good = FntBytes(SmallFont());
    for (size_t cut : {size_t(3), size_t(100), good.size() - 1}) {
        WriteFileBytes(fx.Exe.File("cut.fnt"), std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
        d.LoadFont(fx.Exe.File("cut.fnt"), fx.Palettes.GetPalette(pal_Pal0), pal_Pal0, &fx.Render, false);
        EXPECT_EQ(d.Letters[139].Width, 120) << cut;
    }
    // A glyph claiming 65535 x 65535 pixels in a short file fails cleanly, without a wild size.
    std::vector<uint8_t> huge(264, 0);
    huge[8 + 'a'] = 1;
    for (int b = 0; b < 4; b++) huge.push_back(0xFF); // width, height
    huge.resize(huge.size() + 8 + 16, 1);
    WriteFileBytes(fx.Exe.File("huge.fnt"), huge);
    d.LoadFont(fx.Exe.File("huge.fnt"), fx.Palettes.GetPalette(pal_Pal0), pal_Pal0, &fx.Render, false);
    EXPECT_EQ(d.Letters[139].Width, 120);

    TGenFont zero = SmallFont();
    zero.SetGlyph('x', 0, 5, 7);
    SaveFnt(fx.Exe.File("z.fnt"), zero);
    EXPECT_THROW(d.LoadFont(fx.Exe.File("z.fnt"), fx.Palettes.GetPalette(pal_Pal0), pal_Pal0, nullptr, false),
                 EAssertionFailed);
}

TEST(Font, TextSizeAndCharsThatFit) {
    TFontFixture fx;
    fx.Load(SmallFont());
    const TResourceFont& F = fx.Fonts;
    EXPECT_EQ(F.GetTextSize("", fnt_Antiqua), (TVynPoint{0, 0}));
    EXPECT_EQ(F.GetTextSize("ab", fnt_Antiqua), (TVynPoint{9, 11}));
    EXPECT_EQ(F.GetTextSize("a|b|c", fnt_Antiqua).Y, 33);
    EXPECT_EQ(F.GetTextSize("ab|", fnt_Antiqua).Y, 11);
    EXPECT_EQ(F.GetTextSize("a b", fnt_Antiqua).X, 5 + 3 + 4);
    // Colour tags count as characters here.
    EXPECT_EQ(F.GetTextSize("a[$FF0000]", fnt_Antiqua).X, 5 + 9 * 4 - 1);
    EXPECT_EQ(F.CharsThatFit("abc", fnt_Antiqua, 10), 2);
    EXPECT_EQ(F.CharsThatFit("abc", fnt_Antiqua, 15), 3);
    EXPECT_EQ(F.CharsThatFit("abc", fnt_Antiqua, 4), 0);
}

TEST(Font, WordWrapBreaksAtSpacesAndSkipsColourTags) {
    TFontFixture fx;
    fx.Load(SmallFont());
    const TResourceFont& F = fx.Fonts;
    // Each letter advances 5, a space 3.
    const struct {
        const char* Text;
        int Max;
        bool Force;
        const char* Want;
    } cases[] = {
        {"aa bb cc", 23, false, "aa bb|cc"},
        {"aa bb cc", 12, false, "aa|bb|cc"},
        {"aaaaaaaa bb", 12, false, "aaaaaaaa|bb"}, // never inside a word
        {"aaaaaa", 12, true, "aa|aa|aa"},
        {"a|aaaa bb", 20, false, "a|aaaa|bb"},
        {"aa [$FF0000]bb[] cc", 23, false, "aa [$FF0000]bb[]|cc"},
        {"aa [$FF00]bb cc", 20, false, "aa|[$FF00]bb|cc"}, // not a tag: measured
        {"", 10, true, ""},
        // A forced break never lands inside a colour tag: tags take no width, so they stay on
        // the line before and the next letter breaks.
        {"ab[$FF0000]c[]", 2, true, "a|b[$FF0000]|c[]"},
        {"ab[]cd", 2, true, "a|b[]|c|d"},
        {"aaaa[$00FF00]aa", 12, true, "aa|aa[$00FF00]|aa"},
    };
    for (const auto& c : cases) EXPECT_EQ(F.WordWrap(c.Text, fnt_Antiqua, c.Max, c.Force), c.Want) << c.Text;
    // A glyph wider than the limit alone on its line does not loop.
    EXPECT_EQ(F.WordWrap("ab", fnt_Antiqua, 2, true), "a|b");
}

TEST(Font, LoadFontsPrefersTheCodePageVariant) {
    TFontFixture fx;
    WriteLocalesFile(fx.Exe.File("data/locales.txt"),
                     {{"eng", "English", "", 1, "", ""}, {"pol", "Polski", "1250", 2, "eng", ""}});
    TVynLocales locales(fx.Exe.File("data/locales.txt"));
    TGenFont plain = SmallFont(), cp = SmallFont();
    cp.BaseHeight = 9;
    SaveFnt(fx.Exe.File("data/gfx/fonts/mini.fnt"), plain);
    SaveFnt(fx.Exe.File("data/gfx/fonts/mini.1250.fnt"), cp);
    fx.Fonts.LoadFonts("pol"); // no locale list installed: nothing
    EXPECT_EQ(fx.Fonts.GetFontData(fnt_Mini).BaseHeight, 0);
    gLocales = &locales;
    fx.Fonts.LoadFonts("pol");
    EXPECT_EQ(fx.Fonts.GetFontData(fnt_Mini).BaseHeight, 9);
    fx.Fonts.LoadFonts("eng");
    EXPECT_EQ(fx.Fonts.GetFontData(fnt_Mini).BaseHeight, 6);
    EXPECT_EQ(fx.Fonts.GetFontData(fnt_Won).TexID, 0u); // missing file: empty
    fx.Fonts.ExportFonts("eng");
    EXPECT_TRUE(FileExists(fx.Exe.File("Export/Fonts/mini.fntlinear.bmp")));
    gLocales = nullptr;
}
