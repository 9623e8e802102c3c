/*
 * Fixes the binary layout of the memory stream and its behaviour on bad input. Values are stored
 * one after another without type marks, so a reader must ask for the same types in the same order
 * as the writer, starting from position 0. Reads that would pass the end raise EStreamError, and
 * counts are compared with the bytes left before a caller relies on them. The last tests cover
 * exchange as text and as files.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

static std::vector<uint8_t> BytesOf(const TVynMemoryStream& S) {
    return S.Bytes();
}

TEST(Stream, GoldenLayoutOfEveryType) {
    TVynMemoryStream s;
    // Numbers are little-endian, so 0x1234 becomes 34 12. A direction takes one byte, a point two
    // 16-bit words (300 is 2C 01), and a string a 16-bit length followed by its bytes. Changing
    // any of these would make data written earlier unreadable.
    s.WriteByte(0xAB);
    s.WriteSignedByte(-1);
    s.WriteBoolean(true);
    s.WriteWord(0x1234);
    s.WriteInteger(-2);
    s.WriteCardinal(0xDEADBEEF);
    s.WriteSingle(1.0f);
    s.WriteDirection(dir_SW);
    s.WritePoint({300, 2});
    s.WritePointF({0.5f, -2.0f});
    s.WritePointDir(MakePointDirXY(300, 2, dir_SW));
    s.WriteString("Hi");
    s.WriteString("");
    EXPECT_EQ(BytesOf(s), HexBytes("AB FF 01 34 12 FE FF FF FF EF BE AD DE 00 00 80 3F 06 2C 01 02 00"
                                   "00 00 00 3F 00 00 00 C0 2C 01 02 00 06 02 00 48 69 00 00"));

    s.SetPosition(0);
    EXPECT_EQ(s.ReadByte(), 0xAB);
    EXPECT_EQ(s.ReadSignedByte(), -1);
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_EQ(s.ReadWord(), 0x1234);
    EXPECT_EQ(s.ReadInteger(), -2);
    EXPECT_EQ(s.ReadCardinal(), 0xDEADBEEFu);
    EXPECT_EQ(s.ReadSingle(), 1.0f);
    EXPECT_EQ(s.ReadDirection(), dir_SW);
    EXPECT_EQ(s.ReadPoint(), MakePoint(300, 2));
    TVynPointF f = s.ReadPointF();
    EXPECT_EQ(f.X, 0.5f);
    EXPECT_EQ(f.Y, -2.0f);
    EXPECT_EQ(s.ReadPointDir(), MakePointDirXY(300, 2, dir_SW));
    EXPECT_EQ(s.ReadString(), "Hi");
    // Filled beforehand to show that reading an empty string clears the target.
    std::string e = "junk";
    s.ReadString(e);
    EXPECT_EQ(e, "");
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(Stream, BooleanReadsAnyNonZeroAsTrue) {
    TVynMemoryStream s;
    s.WriteByte(2);
    s.WriteByte(0);
    s.SetPosition(0);
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_FALSE(s.ReadBoolean());
}

TEST(Stream, StringLimits) {
    TVynMemoryStream s;
    EXPECT_NO_THROW(s.WriteString(std::string(65535, 'x')));
    // 2 bytes of length plus 65535 characters. One character more no longer fits the length word
    // and must be refused before anything is written.
    EXPECT_EQ(s.Size(), 65537);
    EXPECT_THROW(s.WriteString(std::string(65536, 'x')), ERangeError);
    EXPECT_EQ(s.Size(), 65537); // nothing written
    // Arbitrary bytes, zeros included, pass unchanged.
    std::string bin("\0\xff\x80", 3);
    TVynMemoryStream t;
    t.WriteString(bin);
    t.SetPosition(0);
    EXPECT_EQ(t.ReadString(), bin);
}

TEST(Stream, ReadsPastTheEndThrow) {
    TVynMemoryStream s;
    s.WriteWord(7);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadInteger(), EStreamError);
    // One byte is left, which is not enough for a word.
    s.SetPosition(1);
    EXPECT_THROW(s.ReadWord(), EStreamError);
    s.SetPosition(2);
    EXPECT_THROW(s.ReadByte(), EStreamError);
    // A string whose length runs past the end.
    TVynMemoryStream t;
    t.WriteWord(10);
    t.WriteByte('a');
    t.SetPosition(0);
    EXPECT_THROW(t.ReadString(), EStreamError);
    // Reading nothing into nothing is fine, even from a stream that never held a byte.
    TVynMemoryStream empty;
    EXPECT_NO_THROW(empty.ReadBuffer(nullptr, 0));
    EXPECT_EQ(empty.Position(), 0);
}

TEST(Stream, ReadAssertMessage) {
    TVynMemoryStream s;
    s.WriteString("Units");
    s.SetPosition(0);
    try {
        s.ReadAssert("FOW");
        FAIL();
    } catch (const EStreamError& e) {
        // The message names the expected marker, not the text found in the stream.
        EXPECT_STREQ(e.what(), "TVynMemoryStream.Read <> Value: FOW");
    }
    s.SetPosition(0);
    EXPECT_NO_THROW(s.ReadAssert("Units"));
    // Case matters, and running out of bytes is the same failure.
    s.SetPosition(0);
    EXPECT_THROW(s.ReadAssert("units"), EStreamError);
    TVynMemoryStream empty;
    EXPECT_THROW(empty.ReadAssert("Terrain"), EStreamError);
}

TEST(Stream, CountsAreCheckedAgainstBytesLeft) {
    TVynMemoryStream s;
    s.WriteInteger(3);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.SetPosition(0);
    // The argument is the smallest size of one element. After the count itself 12 bytes remain,
    // and 3 * 4 = 12 just fits.
    EXPECT_EQ(s.ReadCount(4), 3);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadCount(5), EStreamError); // 15 > 12 bytes left
    s.SetPosition(0);
    // The second argument is an upper limit, and 3 is above 2 although the bytes would suffice.
    EXPECT_THROW(s.ReadCount(4, 2), EStreamError);
    TVynMemoryStream n;
    n.WriteInteger(-1);
    n.SetPosition(0);
    EXPECT_THROW(n.ReadCount(1), EStreamError);
}

TEST(Stream, TextBridge) {
    TVynMemoryStream s;
    for (int i = 0; i < 10; i++) s.WriteByte(uint8_t(i));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadAsText(), std::string("\0\1\2\3\4\5\6\7\x8\x9", 10));
    // The text overwrites the bytes from the start without shortening the stream: size stays 10,
    // the position returns to 0 and the old byte 3 follows "abc".
    s.WriteAsText("abc");
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.ReadAsText().substr(0, 4), std::string("abc\3", 4));
}

TEST(Stream, FileRoundTripAndAtomicWrite) {
    TTempDir dir;
    TVynMemoryStream s;
    s.WriteString("Terrain");
    s.WriteInteger(42);
    s.SaveToFile(dir.File("a.sav"));
    TVynMemoryStream t;
    t.LoadFromFile(dir.File("a.sav"));
    EXPECT_EQ(t.Bytes(), s.Bytes());
    // The temporary file must be gone after a successful save.
    EXPECT_FALSE(FileExists(dir.File("a.sav.tmp")));
    // A write that cannot happen leaves the old file alone.
    EXPECT_THROW(s.SaveToFile(dir.File("missing/a.sav")), EGameError);
    EXPECT_THROW(t.LoadFromFile(dir.File("nothing.sav")), EStreamError);
}
