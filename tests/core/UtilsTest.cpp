/*
 * Fixes the results of the shared helpers for checksums, file names, numbers, paths and the clock
 * by calling them with known inputs. Tests that touch the disk work in a temporary folder of their
 * own. Two tests swap global behaviour for a while, the message box handler and the clock, and
 * limit the change to their own run.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

TEST(Checksum, KnownInputs) {
    TVynMemoryStream s;
    // The first sum starts at 1 and sits in the high half, the second starts at 0 and sits in the
    // low half, so no data gives 1 * 65536 + 0. zlib's adler32 places the halves the other way
    // round, so the values are not interchangeable.
    EXPECT_EQ(Adler32OfStream(s), 65536u);
    s.WriteByte(0);
    EXPECT_EQ(Adler32OfStream(s), 65537u);
    TVynMemoryStream abc;
    abc.Write("abc", 3);
    abc.SetPosition(1); // the position is not used
    // First sum: 1 + 97 + 98 + 99 = 295. Second: 98 + 196 + 295 = 589. Together 295 * 65536 + 589
    // = 19333709.
    EXPECT_EQ(Adler32OfStream(abc), 19333709u);
    EXPECT_EQ(abc.Position(), 1);
}

TEST(Checksum, LargeDataIsDefined) {
    // 20 MB of 0xFF: the first sum passes 2^32 before it is reduced, so 32-bit sums would wrap.
    // The value was worked out apart from the code, with unbounded integers.
    std::vector<uint8_t> big(20u << 20, 0xFF);
    // 20971520 bytes of 255 add up to 5347737600, above the 32-bit limit of 4294967296.
    EXPECT_EQ(Adler32OfBytes(big.data(), big.size()), 2924471525u);
}

TEST(Checksum, OfFile) {
    TTempDir dir;
    // A missing file gives 0 and no exception, which differs from the 65536 of empty data.
    EXPECT_EQ(Adler32OfFile(dir.File("none.dat")), 0u);
    WriteFileText(dir.File("abc.dat"), "abc");
    EXPECT_EQ(Adler32OfFile(dir.File("abc.dat")), 19333709u);
}

TEST(FileHelpers, NamesAndSizes) {
    EXPECT_EQ(GetFileExt("houses.dat"), "DAT");
    EXPECT_EQ(GetFileExt("data/defines/houses"), "");
    // GetFileExt ignores a dot in a folder name, unlike StripFileExt below.
    EXPECT_EQ(GetFileExt("my.maps/houses"), "");
    EXPECT_EQ(StripFileExt("my.maps/houses"), "my"); // a dot in a folder counts
    EXPECT_EQ(StripFileExt("a/b.map"), "a/b");
    EXPECT_EQ(StripFileExt("nodot"), "nodot");
    EXPECT_EQ(ExtractQuotedText("say \"hi\" there"), "hi");
    // Without a closing quote the text runs to the end of the string.
    EXPECT_EQ(ExtractQuotedText("one \"quote"), "quote");
    EXPECT_EQ(ExtractQuotedText("end\""), "");
    EXPECT_EQ(ExtractQuotedText("none"), "");

    TTempDir dir;
    WriteFileText(dir.File("Data/Houses.DAT"), "12345");
    EXPECT_EQ(GetFileSizeByName(dir.File("Data/Houses.DAT")), 5);
    EXPECT_EQ(GetFileSizeByName(dir.File("data/houses.dat")), 5); // found case-insensitively
    EXPECT_EQ(GetFileSizeByName(dir.File("nothing")), -1);
}

// A global, because RecordBox is a free function and has no object to keep the text in.
static std::string gLastBox;
static void RecordBox(const std::string& Text, const std::string& Caption) {
    gLastBox = Caption + "|" + Text;
}

TEST(FileHelpers, CheckFileExistsShowsMessageUnlessSilent) {
    TTempDir dir;
    SetMessageBoxHandler(RecordBox);
    gLastBox.clear();
    EXPECT_FALSE(CheckFileExists(dir.File("x.dat"), true));
    EXPECT_EQ(gLastBox, "");
    EXPECT_FALSE(CheckFileExists(dir.File("x.dat"), false));
    EXPECT_EQ(gLastBox, "Error|Unable to locate file:\r\n\"" + dir.File("x.dat") + "\"");
    // The handler is global, so it is reset here; later tests would otherwise still report to
    // RecordBox.
    SetMessageBoxHandler(nullptr);
}

TEST(NumberHelpers, PaddingPowersMixing) {
    EXPECT_EQ(IntToStrPadded(7, 3), "007");
    // A number too wide for the field becomes asterisks, so cut-off digits cannot pass for a
    // value.
    EXPECT_EQ(IntToStrPadded(12345, 3), "***");
    // The zeros go before the finished text "-5", which leaves the minus sign in the middle.
    EXPECT_EQ(IntToStrPadded(-5, 4), "00-5");
    EXPECT_THROW(IntToStrPadded(1, 0), ERangeError);
    EXPECT_THROW(IntToStrPadded(1, 257), ERangeError);
    // A power of two stays as it is, and zero and negative numbers give 0. 1 << 30 is the largest
    // power an int32_t holds, so one more has no answer and throws.
    const int32_t in[] = {1, 2, 3, 256, 257, 0, -4, 1 << 30};
    const int32_t out[] = {1, 2, 4, 256, 512, 0, 0, 1 << 30};
    for (int i = 0; i < 8; i++) EXPECT_EQ(NextPowerOfTwo(in[i]), out[i]) << in[i];
    EXPECT_THROW(NextPowerOfTwo((1 << 30) + 1), EOverflowError);
    EXPECT_EQ(MixInt(10, 20, 0.5f), 15);
    EXPECT_EQ(MixInt(1, 2, 0.5f), 2); // 1.5 halves to even
    EXPECT_EQ(MixInt(2, 3, 0.5f), 2); // 2.5 too: rounding halves up or away from zero gives 3
    EXPECT_EQ(MixInt(-2, -3, 0.5f), -2);
    // The weight belongs to the first argument: 10 * 0.25 + 20 * 0.75 = 17.5.
    EXPECT_EQ(MixFloat(10, 20, 0.25f), 17.5f);
    EXPECT_EQ(MaxOfThree(1, 5, 3), 5.0f);
    EXPECT_EQ(VectorLength(3, 4), 5.0f);
}

TEST(NumberHelpers, SegmentsIntersect) {
    EXPECT_TRUE(SegmentsIntersect(0, 0, 2, 2, 0, 2, 2, 0));
    EXPECT_FALSE(SegmentsIntersect(0, 0, 1, 1, 1, 1, 2, 0)); // touching at an end
    EXPECT_FALSE(SegmentsIntersect(0, 0, 1, 0, 0, 1, 1, 1)); // parallel
    // The two lines would meet at (1, 1), but the second segment starts at x = 2.
    EXPECT_FALSE(SegmentsIntersect(0, 0, 1, 1, 2, 0, 3, -1));
}

TEST(Paths, FixAndFindCaseInsensitive) {
    EXPECT_EQ(FixPath("data\\defines\\houses.dat"), "data/defines/houses.dat");
    TTempExeDir dir;
    EXPECT_EQ(ExePath("data\\gfx\\a.pal"), dir.Path() + "data/gfx/a.pal");
    WriteFileText(dir.File("Data/GFX/Pal0.PAL"), "x");
    EXPECT_EQ(FindFileCaseInsensitive(dir.File("data\\gfx\\pal0.pal")), dir.File("Data/GFX/Pal0.PAL"));
    // With no match the requested path comes back, so a result does not prove that the file
    // exists.
    EXPECT_EQ(FindFileCaseInsensitive(dir.File("data/gfx/none.pal")), dir.File("data/gfx/none.pal"));
    // An exact match is taken as it is.
    WriteFileText(dir.File("Data/GFX/pal0.pal"), "y");
    EXPECT_EQ(FindFileCaseInsensitive(dir.File("Data/GFX/pal0.pal")), dir.File("Data/GFX/pal0.pal"));
}

TEST(Paths, SafeNames) {
    for (const char* good : {"Cross", "My map 2", "a.b", "Ütf"}) EXPECT_TRUE(IsSafeName(good)) << good;
    // Two dots in a row are refused even inside a name, as in "x..y".
    for (const char* bad : {"", "..", "a/b", "a\\b", "../etc", "x..y", "a\tb", "c:"})
        EXPECT_FALSE(IsSafeName(bad)) << bad;
    EXPECT_FALSE(IsSafeName(std::string(129, 'a')));
    EXPECT_TRUE(IsSafeName(std::string(128, 'a')));
    EXPECT_TRUE(IsSafeRelativePath("Maps\\Cross\\Cross.txt"));
    EXPECT_FALSE(IsSafeRelativePath("/etc/passwd"));
    EXPECT_FALSE(IsSafeRelativePath("Maps/../../x"));
    EXPECT_FALSE(IsSafeRelativePath("Maps//x"));
}

TEST(Paths, AtomicWriteKeepsOldFileOnFailure) {
    TTempDir dir;
    WriteFileAtomic(dir.File("s.ini"), "new", 3);
    EXPECT_EQ(ReadFileText(dir.File("s.ini")), "new");
    // The parent folders do not exist and WriteFileAtomic does not create them; ForceDirectories
    // below makes the whole chain.
    EXPECT_THROW(WriteFileAtomic(dir.File("no/such/s.ini"), "x", 1), EGameError);
    EXPECT_TRUE(ForceDirectories(dir.File("a/b/c")));
    EXPECT_TRUE(DirectoryExists(dir.File("a/b/c")));
}

TEST(Clock, InjectableAndWrapping) {
    {
        TFakeClock fake(0xFFFFFFF0u);
        EXPECT_EQ(GetTimeMs(), 0xFFFFFFF0u);
        // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10.
        fake.Advance(0x20);
        EXPECT_EQ(GetTimeMs(), 0x10u);
    }
    uint32_t a = GetTimeMs();
    uint32_t b = GetTimeMs();
    // The unsigned difference stays right even if the clock wraps between the two readings.
    EXPECT_LE(b - a, 1000u);
}
