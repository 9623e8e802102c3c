/*
 * Loads short INI texts into TVynIniFile objects and checks what the typed reads return and what
 * text SaveToText produces. The layout tests then load the saved text into a second object, so a
 * form that is written but cannot be read back the same fails. Reads take a default, and the tests
 * pick one that differs from the stored value, so a lookup that misses shows up.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Vyn_IniFile.h"

TEST(IniFile, KeepsOrderUnknownsAndCommentsAndIgnoresCase) {
    TVynIniFile f;
    f.LoadFromText("; head comment\n[GFX]\nBrightness = 5\n; note\n\n[Mods]\nColor=red\r\n[gfx]\nExtra=1\n");
    EXPECT_EQ(f.ReadInt64("gfx", "BRIGHTNESS", 0), 5);
    EXPECT_EQ(f.ReadString("GFX", "Extra", ""), "1"); // a repeated section joins the first
    EXPECT_TRUE(f.SectionExists("mods"));
    EXPECT_FALSE(f.ValueExists("GFX", "Color"));
    // Section and key match without regard to case, so this changes the existing line in place.
    // The keys added below have no match: VSync goes after the last line of GFX, and New becomes
    // the last section.
    f.WriteInt64("Gfx", "brightness", 7); // keeps the stored spelling
    f.WriteString("New", "Key", "v");
    f.WriteBool("GFX", "VSync", true);
    EXPECT_EQ(f.SaveToText(), "; head comment\r\n"
                              "[GFX]\r\nBrightness=7\r\n; note\r\nExtra=1\r\nVSync=1\r\n\r\n"
                              "[Mods]\r\nColor=red\r\n\r\n"
                              "[New]\r\nKey=v\r\n\r\n");
    // What it writes reads back to the same text.
    TVynIniFile g;
    g.LoadFromText(f.SaveToText());
    EXPECT_EQ(g.SaveToText(), f.SaveToText());
    // A byte-order mark written by an editor does not hide the first section.
    TVynIniFile b;
    b.LoadFromText("\xEF\xBB\xBF[GFX]\r\nBrightness=3\r\n");
    EXPECT_EQ(b.ReadInt64("GFX", "Brightness", 0), 3);
    EXPECT_EQ(b.SaveToText(), "[GFX]\r\nBrightness=3\r\n\r\n");
}

TEST(IniFile, AnyLineEndAndAMarkAfterLeadingBlanksReadBackTheSame) {
    struct TCase {
        const char* Name;
        std::string Text;
    };
    // A lone CR ends a line just as LF and CRLF do, and LF followed by CR merely yields an extra
    // blank line. The last two texts put spaces, a control byte or a line break ahead of the mark,
    // where a check of the first three bytes alone would miss it.
    const TCase cases[] = {
        {"CR only", "[GFX]\rBrightness=3\rVSync=1\r[SFX]\rVolume=0.5\r"},
        {"mixed", "[GFX]\r\nBrightness=3\rVSync=1\n[SFX]\n\rVolume=0.5"},
        {"space before the mark", " \xEF\xBB\xBF[GFX]\nBrightness=3\nVSync=1\n[SFX]\nVolume=0.5\n"},
        {"control byte and blank line before the mark",
         "\x01\r\n\t\xEF\xBB\xBF [GFX]\nBrightness=3\nVSync=1\n[SFX]\nVolume=0.5\n"},
    };
    for (const TCase& c : cases) {
        TVynIniFile f;
        f.LoadFromText(c.Text);
        EXPECT_EQ(f.ReadString("GFX", "Brightness", "-"), "3") << c.Name;
        EXPECT_EQ(f.ReadString("GFX", "VSync", "-"), "1") << c.Name;
        EXPECT_EQ(f.ReadString("SFX", "Volume", "-"), "0.5") << c.Name;
        TVynIniFile g;
        g.LoadFromText(f.SaveToText());
        EXPECT_EQ(g.SaveToText(), f.SaveToText()) << c.Name;
        EXPECT_EQ(g.ReadString("GFX", "Brightness", "-"), "3") << c.Name;
        EXPECT_EQ(g.ReadString("SFX", "Volume", "-"), "0.5") << c.Name;
    }
}

TEST(IniFile, NumbersFloatsAndBadValues) {
    TVynIniFile f;
    f.LoadFromText("[A]\nI=-12\nBig=99999999999999999999\nText=abc\nHalf=12x\nDot=0.25\nComma=0,75\nInf=inf\n"
                   "B0=0\nB2=2\nPlus=+3\n");
    EXPECT_EQ(f.ReadInt64("A", "I", 0), -12);
    EXPECT_EQ(f.ReadInt64("A", "Plus", 0), 3);
    // The value exceeds the 64-bit range, so the default comes back rather than a clamped number.
    // Half=12x is refused as well, because the whole value must be a number.
    EXPECT_EQ(f.ReadInt64("A", "Big", 4), 4);
    EXPECT_EQ(f.ReadInt64("A", "Text", 4), 4);
    EXPECT_EQ(f.ReadInt64("A", "Half", 4), 4);
    EXPECT_EQ(f.ReadInt64("A", "Missing", 4), 4);
    EXPECT_DOUBLE_EQ(f.ReadFloat("A", "Dot", 0), 0.25);
    EXPECT_DOUBLE_EQ(f.ReadFloat("A", "Comma", 0), 0.75);
    // Infinity is a form that common float parsers accept, but only finite values count here.
    EXPECT_DOUBLE_EQ(f.ReadFloat("A", "Inf", 0.5), 0.5);
    EXPECT_DOUBLE_EQ(f.ReadFloat("A", "Text", 0.5), 0.5);
    EXPECT_FALSE(f.ReadBool("A", "B0", true));
    EXPECT_TRUE(f.ReadBool("A", "B2", false));
    EXPECT_TRUE(f.ReadBool("A", "Text", true));
    // 0.3f is about 0.3000000119 as a double, so the writer must use few enough digits to give
    // 0.3, and no decimal point for a whole number.
    f.WriteFloat("A", "F", 0.3f);
    f.WriteFloat("A", "G", 1.0f);
    EXPECT_EQ(f.ReadString("A", "F", ""), "0.3");
    EXPECT_EQ(f.ReadString("A", "G", ""), "1");
    f.WriteString("A", "Multi", "one\r\ntwo"); // would break the file into two lines
    // CR and LF are replaced one by one, which leaves two spaces.
    EXPECT_EQ(f.ReadString("A", "Multi", ""), "one  two");
}

TEST(IniFile, FilesAndFailedWrites) {
    TTempDir dir;
    TVynIniFile f;
    // A missing file is an ordinary result, reported as false, and the object can still be filled
    // and saved. A failed save throws instead, as the last check shows with a folder that does not
    // exist.
    EXPECT_FALSE(f.LoadFromFile(dir.File("none.ini")));
    f.WriteString("S", "K", "V");
    f.SaveToFile(dir.File("a.ini"));
    EXPECT_EQ(ReadFileText(dir.File("a.ini")), "[S]\r\nK=V\r\n\r\n");
    TVynIniFile g;
    EXPECT_TRUE(g.LoadFromFile(dir.File("a.ini")));
    EXPECT_EQ(g.ReadString("s", "k", ""), "V");
    EXPECT_THROW(f.SaveToFile(dir.File("missing/a.ini")), std::exception);
}
