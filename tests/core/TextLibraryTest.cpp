/*
 * Checks how .libx text files are read, combined across a chain of fallback languages, and written
 * back. The fixture sets up a temporary program folder and publishes a three-language locale table
 * through gLocales. The tests write their files first and then construct a TTextLibrary on them,
 * so changed files need a new library object. Campaign and mission texts are added to an existing
 * library by later calls, and there the order of calls matters: campaign texts extend the main
 * list, while a mission's texts replace those of the mission before.
 */
#include <gtest/gtest.h>

#include "DataGen_Texts.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_TextLibrary.h"
#include "Vyn_Utils.h"

namespace {

// A data folder with eng, ger (falling back to eng) and swi (falling back to ger), and gLocales.
class TextLibraryTest : public testing::Test {
protected:
    // Has to stay above TextFolder: members are initialised in order of declaration, and
    // TextFolder reads ExeDir, which this object points at the temporary folder.
    TTempExeDir Dir;
    std::string TextFolder = ExeDir + "data/text/";
    TVynLocales* Locales = nullptr;

    void SetUp() override {
        // The fifth field of a row is the fallback code. It is empty for eng, which ends the
        // chain.
        WriteLocalesFile(ExeDir + "data/locales.txt", {{"eng", "English", "", 1, "", ""},
                                                       {"ger", "Deutsch", "", 2, "eng", ""},
                                                       {"swi", "Schwyz", "", 3, "ger", ""}});
        Locales = new TVynLocales(ExeDir + "data/locales.txt");
        gLocales = Locales;
    }
    void TearDown() override {
        // Cleared before the delete, so that gLocales does not point at a freed table.
        gLocales = nullptr;
        delete Locales;
    }
    // Writes the text file of one language. With MaxID left at -1 the header gets the highest key
    // in Texts; a larger value reserves empty numbers behind it.
    void Lib(const std::string& Code, const std::map<int32_t, std::string>& Texts, int32_t MaxID = -1) {
        WriteLibxFile(TextFolder + "text." + Code + ".libx", Texts, MaxID);
    }
};

} // namespace

TEST_F(TextLibraryTest, FallbackChainWithMissingAndEmptyTexts) {
    // The highest key is 17, so the header says MaxID:17 and the library holds 18 texts, 0 to 17.
    // The German number 40 lies outside that range and is dropped.
    Lib("eng", {{1, "One"}, {2, "Two"}, {3, "Three"}, {17, "Seventeen"}});
    Lib("ger", {{1, "Eins"}, {2, "Zwei"}, {17, ""}, {40, "beyond the English texts"}}, 40);
    Lib("swi", {{1, "Ais"}});
    TTextLibrary swi(TextFolder, "swi");
    EXPECT_EQ(swi.FallbackLocale(), "ger");
    ASSERT_EQ(swi.Texts().size(), 18u); // the English file fixes the number
    EXPECT_EQ(swi.GetText(1), "Ais");
    EXPECT_EQ(swi.GetText(2), "Zwei");
    EXPECT_EQ(swi.GetText(3), "Three");
    EXPECT_EQ(swi.GetText(17), "Seventeen"); // an empty German text leaves the English one
    // Number 4 is within the range but in none of the three files, so it is empty and not reported
    // as out of range.
    EXPECT_EQ(swi.GetText(4), "");
    EXPECT_EQ(swi.GetText(18), "~~~String 18 out of range!~~~");
    EXPECT_EQ(swi.GetText(65535), "~~~String 65535 out of range!~~~");
    // No mission has been loaded, so even number 0 is outside the mission list.
    EXPECT_EQ(swi.GetMissionString(0), "~~~MissionString 0 out of range!~~~");

    TTextLibrary eng(TextFolder, "eng");
    EXPECT_EQ(eng.GetText(1), "One");
}

TEST_F(TextLibraryTest, MissingEnglishFileLeavesTheLibraryEmpty) {
    // With no English file nothing sets the range, so the German text is not taken either,
    // although its file exists.
    Lib("ger", {{1, "Eins"}});
    TTextLibrary ger(TextFolder, "ger");
    EXPECT_TRUE(ger.Texts().empty());
    EXPECT_EQ(ger.GetText(1), "~~~String 1 out of range!~~~");
}

TEST_F(TextLibraryTest, LineRulesAndEscapeOrder) {
    // The header stands on the second line, and line ends are mixed on purpose: both CR LF and a
    // bare LF end a line.
    WriteFileText(TextFolder + "text.eng.libx", "0:first line is a text too\r\n"
                                                "MaxID:9\r\n"
                                                "1:two\\nlines\n"
                                                "2:back\\\\slash\n"
                                                "3:x\\\\ny\n" // "\n" goes first: x\ + CR LF + y
                                                "  4:a:b:c\n" // leading spaces, more colons
                                                "5 :no\n"     // not a number before the colon
                                                "-6:no\n"
                                                "10:beyond MaxID\n"
                                                "7:UPPER\\Ncase\n"
                                                "7:the later line wins\n"
                                                "junk\n");
    TTextLibrary eng(TextFolder, "eng");
    // MaxID:9 gives the numbers 0 to 9, ten texts; the line for 10 is skipped.
    ASSERT_EQ(eng.Texts().size(), 10u);
    EXPECT_EQ(eng.GetText(0), "first line is a text too");
    EXPECT_EQ(eng.GetText(1), "two\r\nlines");
    EXPECT_EQ(eng.GetText(2), "back\\slash");
    // The file holds x, two backslashes, n, y. Undoing the doubled backslash first would leave a
    // backslash and n, which would then become a line break, and the backslash itself would be
    // lost.
    EXPECT_EQ(eng.GetText(3), "x\\\r\ny");
    EXPECT_EQ(eng.GetText(4), "a:b:c");
    // 5 and 6 are within the range, but the keys "5 " and "-6" are refused, so both texts stay
    // empty.
    EXPECT_EQ(eng.GetText(5), "");
    EXPECT_EQ(eng.GetText(6), "");
    EXPECT_EQ(eng.GetText(7), "the later line wins");
    // In the file a later line for 7 hides this text, so the upper-case escape is checked on the
    // function itself.
    EXPECT_EQ(UnescapeLibxText("UPPER\\Ncase"), "UPPER\r\ncase");
}

TEST_F(TextLibraryTest, BadHeadersRejectTheFileWithALogLine) {
    TTempDir logDir;
    gLog = new TVynLog(logDir.File("Qor_t.log"));
    // Each of these becomes the second line of a file. 65536 is one above the limit, 12x has a
    // letter after the digits, and MaxId differs in case alone, so the keyword is case-sensitive.
    const char* headers[] = {"MaxID:65536", "MaxID:-1", "MaxID:12x", "MaxID:", "MaxId:5", "0:only one line"};
    for (const char* h : headers) {
        WriteFileText(TextFolder + "text.eng.libx", std::string("// c\n") + h + "\n1:text\n");
        TTextLibrary eng(TextFolder, "eng");
        EXPECT_TRUE(eng.Texts().empty()) << h;
    }
    // 65535 is the highest number allowed and the highest that GetText's 16-bit argument can
    // reach.
    WriteFileText(TextFolder + "text.eng.libx", "// c\nMaxID:65535\n65535:last\n");
    TTextLibrary big(TextFolder, "eng");
    EXPECT_EQ(big.GetText(65535), "last");
    // The file name comes from gLog, so the log has to be read before gLog is freed and cleared.
    const std::string log = ReadFileText(gLog->FileName());
    FreeAndClear(gLog);
    EXPECT_NE(log.find("text.eng.libx ignored: its MaxID line is missing, malformed or above 65535"),
              std::string::npos);
}

TEST_F(TextLibraryTest, AppendCampaignAndMissionStrings) {
    // These take the numbers 0 to 999. Campaign texts go behind them, so campaign text n is found
    // at 1000 + n.
    std::map<int32_t, std::string> ui;
    for (int i = 0; i < 1000; i++) ui[i] = "ui " + std::to_string(i);
    Lib("eng", ui);
    TTextLibrary ger(TextFolder, "ger");
    // The folder name holds a "%s" of its own, in "100%sure". Putting the language code there
    // would lead to a folder that does not exist.
    const std::string camp = ExeDir + "Campaigns/100%sure/";
    // MaxID 20 means 21 campaign texts, hence 1021 in total. German number 21 is past the English
    // range and is dropped.
    WriteLibxFile(camp + "text.eng.libx", {{0, "c0"}, {5, "c5"}}, 20);
    WriteLibxFile(camp + "text.ger.libx", {{5, "g5"}, {21, "past the campaign"}}, 21);
    EXPECT_EQ(ger.AppendCampaign(camp + "text.%s.libx"), 1000); // only the last "%s" is the code
    EXPECT_EQ(ger.Texts().size(), 1021u);
    EXPECT_EQ(ger.GetText(1000), "c0");
    EXPECT_EQ(ger.GetText(1005), "g5");
    EXPECT_EQ(ger.GetText(1020), "");
    // Without a "%s" there is no place for the language code, so the call fails an assertion.
    EXPECT_THROW(ger.AppendCampaign(ExeDir + "text.eng.libx"), EAssertionFailed);

    WriteLibxFile(ExeDir + "Maps/m1/m1.eng.libx", {{0, "m1 zero"}, {3, "%d %s %n"}});
    WriteLibxFile(ExeDir + "Maps/m2/m2.eng.libx", {{1, "m2 one"}});
    ger.LoadMissionStrings(ExeDir + "Maps/m1/m1.%s.libx");
    EXPECT_EQ(ger.GetMissionString(3), "%d %s %n"); // texts are never formats
    ger.LoadMissionStrings(ExeDir + "Maps/m2/m2.%s.libx");
    EXPECT_EQ(ger.MissionTexts().size(), 2u);
    EXPECT_EQ(ger.GetMissionString(0), ""); // the first mission's texts are gone
    // Files that do not exist empty the list; the previous mission's texts are not kept.
    ger.LoadMissionStrings(ExeDir + "Maps/none/none.%s.libx");
    EXPECT_TRUE(ger.MissionTexts().empty());

    // A path from a save is relative to ExeDir and may use backslashes.
    ger.LoadMissionStringsFromSave("Maps\\m1\\m1.%s.libx");
    EXPECT_EQ(ger.GetMissionString(0), "m1 zero");
    // The load above left texts in place, so the first bad path also shows that a refused path
    // clears them.
    for (const char* bad : {"../Maps/m1/m1.%s.libx", "/etc/m1.%s.libx", "Maps/../m1.%s.libx", ""}) {
        EXPECT_THROW(ger.LoadMissionStringsFromSave(bad), EGameError) << bad;
        EXPECT_TRUE(ger.MissionTexts().empty());
    }
}

TEST_F(TextLibraryTest, ExportAndWriterRoundTrip) {
    // Number 1 is left out: the .libx file has no line for it, while the export writes an empty
    // "1:".
    const std::map<int32_t, std::string> texts = {
        {0, "zero"}, {2, "two\r\nlines"}, {3, "a\\b"}, {4, "a\\\r\nb"}, {5, "colon: inside"}};
    Lib("eng", texts);
    // Writing reverses the reading order: backslashes are doubled first, then CR LF becomes \n.
    // Text 4 thus gets three backslashes before the n.
    EXPECT_EQ(ReadFileText(TextFolder + "text.eng.libx"), "// Qor Vantor text library\r\nMaxID:5\r\n"
                                                          "0:zero\r\n2:two\\nlines\r\n3:a\\\\b\r\n"
                                                          "4:a\\\\\\nb\r\n5:colon: inside\r\n");
    TTextLibrary eng(TextFolder, "eng");
    for (const auto& [n, t] : texts) EXPECT_EQ(eng.GetText(uint16_t(n)), t);
    // The export has no header and writes texts unescaped, so text 2 spreads over two lines.
    eng.ExportTextLibraries();
    EXPECT_EQ(ReadFileText(ExeDir + "Export/text.eng.libx"),
              "0:zero\r\n1:\r\n2:two\r\nlines\r\n3:a\\b\r\n4:a\\\r\nb\r\n5:colon: inside\r\n");
    eng.ExportTextLibrary({"only"}, ExeDir + "short.libx"); // a shorter array is not read past its end
    EXPECT_EQ(ReadFileText(ExeDir + "short.libx"), "0:only\r\n");

    // A backslash followed by n would be written as two backslashes and n, and read back as a
    // backslash and a line break. A lone LF has no escape, 70000 is above 65535, and 9 is above
    // the given MaxID of 5.
    EXPECT_THROW(WriteLibxFile(ExeDir + "x.libx", {{1, "back\\nslash"}}), EGameError);
    EXPECT_THROW(WriteLibxFile(ExeDir + "x.libx", {{1, "lone\nLF"}}), EGameError);
    EXPECT_THROW(WriteLibxFile(ExeDir + "x.libx", {{70000, "big"}}), EGameError);
    EXPECT_THROW(WriteLibxFile(ExeDir + "x.libx", {{9, "past"}}, 5), EGameError);
}

TEST_F(TextLibraryTest, TruncatedFilesLoadCleanly) {
    const std::map<int32_t, std::string> texts = {{0, "zero"}, {1, "one\r\ntwo"}, {12, "twelve"}};
    Lib("eng", texts);
    const std::string full = ReadFileText(TextFolder + "text.eng.libx");
    for (size_t n = 0; n < full.size(); n++) {
        WriteFileText(TextFolder + "text.eng.libx", full.substr(0, n));
        TTextLibrary eng(TextFolder, "eng");
        ASSERT_LE(eng.Texts().size(), 13u) << n; // a cut MaxID may shrink the range
        // The first line takes 26 characters and CR LF, 28 bytes, and "MaxID:1" seven more. At 35
        // bytes the header reads as 1 and the library gets two texts.
        if (n < 35) {
            EXPECT_TRUE(eng.Texts().empty()) << n; // before "MaxID:1" is complete
        }
        // "MaxID:12" and its CR LF end at byte 38; "0:zero" takes six more, so from 44 bytes on
        // the text is whole.
        if (n >= 44) {
            EXPECT_EQ(eng.GetText(0), "zero") << n;
        }
    }
}
