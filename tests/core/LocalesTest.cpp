/*
 * Checks locale lines at three levels: ParseLine on single lines, TVynLocales on a whole file, and
 * WriteLocalesFile with its output loaded again. The loader skips lines that ParseLine refuses, so
 * indexes count accepted locales and not file lines.
 */
#include <gtest/gtest.h>

#include "DataGen_Texts.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Locales.h"

TEST(Locales, ParseLineRules) {
    // A line needs at least five commas, and everything after the fifth is the credit, with its
    // own commas kept. Fields are trimmed, the code is cut to three characters (gerx gives ger),
    // and a flag that is not a number becomes 0.
    struct Case {
        const char* Line;
        bool Ok;
        const char* Code;
        const char* Title;
        int32_t Flag;
        const char* Fallback;
        const char* Credit;
    } cases[] = {
        {"eng, English ,,1,,", true, "eng", "English", 1, "", ""},
        {"gerx,Deutsch,1252,x,eng,Hans, Grete", true, "ger", "Deutsch", 0, "eng", "Hans, Grete"},
        {"pol,Polski,1250,3,eng,A,B,C", true, "pol", "Polski", 3, "eng", "A,B,C"},
        {"rus,Russian,1251,4,eng", false, "", "", 0, "", ""}, // four commas
        {"// eng,English,,1,,", false, "", "", 0, "", ""},
        {",,", false, "", "", 0, "", ""}, // two characters
        {",,,,,", true, "", "", 0, "", ""},
    };
    for (const Case& c : cases) {
        TVynLocaleInfo info;
        ASSERT_EQ(TVynLocales::ParseLine(c.Line, info), c.Ok) << c.Line;
        if (!c.Ok) continue;
        EXPECT_EQ(info.Code, c.Code) << c.Line;
        EXPECT_EQ(info.Title, c.Title) << c.Line;
        EXPECT_EQ(info.FlagSpriteID, c.Flag) << c.Line;
        EXPECT_EQ(info.FallbackLocale, c.Fallback) << c.Line;
        EXPECT_EQ(info.TranslatorCredit, c.Credit) << c.Line;
    }
}

TEST(Locales, LoadLookUpAndCredits) {
    TTempDir dir;
    WriteFileText(dir.File("locales.txt"),
                  "// Code, Title\r\neng,English,,1,,\r\n\r\nrus,Russian,1251,4,eng\n"
                  "ger,Deutsch,,2,eng,Hans, Grete\nfra,Francais,,3,eng,Luc");
    TVynLocales l(dir.File("locales.txt"));
    // The comment, the blank line and the rus line with four commas are dropped, leaving eng 0,
    // ger 1 and fra 2.
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetLocaleByIndex(2).Code, "fra");
    EXPECT_EQ(l.IndexByCode("ger"), 1);
    // Codes are case-sensitive. IndexByCode answers -1 for an unknown one, where GetLocaleByCode
    // throws.
    EXPECT_EQ(l.IndexByCode("GER"), -1);
    EXPECT_EQ(l.GetLocaleByCode("ger").TranslatorCredit, "Hans, Grete");
    // Each credit ends with a bar, the last one too, and English is left out because its credit is
    // empty.
    EXPECT_EQ(l.GetTranslatorCredits(), "Deutsch - Hans, Grete|Francais - Luc|");
    EXPECT_THROW(l.GetLocaleByIndex(3), EAssertionFailed);
    try {
        l.GetLocaleByCode("xyz");
        // Reached only if nothing was thrown. The try form is used because the message text is
        // checked as well.
        FAIL();
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message(), "xyz is not a valid Locale");
    }
    try {
        TVynLocales missing(dir.File("none.txt"));
        FAIL();
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message(), "Locales file could not be found: " + dir.File("none.txt"));
    }
}

TEST(Locales, WriterReadsBack) {
    TTempDir dir;
    const std::vector<TVynLocaleInfo> list = {{"eng", "English", "", 1, "", ""},
                                              {"cze", "Cesky", "1250", 5, "eng", "Jan, Petr, Eva"}};
    // The test does not create the data folder, so the writer has to.
    WriteLocalesFile(dir.File("data/locales.txt"), list);
    EXPECT_EQ(ReadFileText(dir.File("data/locales.txt")),
              "// Code, Title, FontCodepage, FlagSpriteID, FallbackLocale, TranslatorCredit\r\n"
              "eng,English,,1,,\r\ncze,Cesky,1250,5,eng,Jan, Petr, Eva\r\n");
    TVynLocales l(dir.File("data/locales.txt"));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetLocaleByIndex(1).FontCodepage, "1250");
    EXPECT_EQ(l.GetLocaleByIndex(1).TranslatorCredit, "Jan, Petr, Eva");
    // A comma in the title would shift the later fields on reading, so the writer refuses it. The
    // credit may contain commas because it comes last.
    EXPECT_THROW(WriteLocalesFile(dir.File("x.txt"), {{"eng", "Eng,lish", "", 1, "", ""}}), EGameError);
}
