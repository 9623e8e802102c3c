/*
 * Pins down the bytes of the game header and of the game options, and what loading them does with
 * bad input. A value is saved to a memory stream, compared with bytes written out by hand, and
 * loaded back. Bad input ends in one of two ways: a stream that breaks off or holds an impossible
 * count throws, while a foreign tag or another version loads without a throw and sets ParseError.
 * In both cases the fields checked keep their old values. The header tests need a TTestGameContext
 * first, since the header takes the data checksum and its texts from there.
 */
#include <gtest/gtest.h>

#include "TestGameContext.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_GameInfo.h"
#include "Vyn_GameOptions.h"
#include "Vyn_Stream.h"

namespace {

std::vector<uint8_t> SaveBytes(const TVynGameInfo& G) {
    TVynMemoryStream s;
    G.Save(s);
    return s.Bytes();
}

// A header with one human and one computer player, chosen so that the fields differ in the bytes.
// The 36000 ticks are one hour at ten ticks a second.
TVynGameInfo TwoPlayers() {
    TVynGameInfo g;
    g.Title = "Hill";
    g.DATCRC = 5; // the loaded data's checksum is written instead
    g.TickCount = 36000;
    g.MissionMode = 1;
    g.MapSizeX = 64;
    g.MapSizeY = 48;
    g.DefeatCondition = "Die";
    g.PlayerCount = 2;
    g.LocationName[0] = "Ann";
    g.ColorID[0] = 3;
    g.Team[0] = 1;
    g.PlayerTypes[1] = 1;
    g.ColorID[1] = -1;
    return g;
}

// Texts have a two-byte length in front and numbers are stored low byte first. The lone 00 00
// before the defeat condition is a text that TwoPlayers leaves empty.
const char* const TWO_PLAYERS_HEX =
    "0C 00 51 6F 72 5F 47 61 6D 65 49 6E 66 6F  05 00 72 34 30 30 31  44 33 22 11"
    "  04 00 48 69 6C 6C  A0 8C 00 00  01  40 00 00 00  30 00 00 00"
    "  00 00  03 00 44 69 65  02"
    "  03 00 41 6E 6E  00  03 00 00 00  01 00 00 00"
    "  00 00  01  FF FF FF FF  00 00 00 00";

TVynMemoryStream StreamOf(const std::vector<uint8_t>& B) {
    TVynMemoryStream s;
    s.LoadFromBytes(B.data(), B.size());
    return s;
}

} // namespace

TEST(GameInfo, TwoPlayerHeaderBytesAndRoundTrip) {
    TTestGameContext ctx;
    ctx.DATCRC = 0x11223344;
    // The checksum in the bytes is that of the context, 0x11223344, and not the 5 set by
    // TwoPlayers, so the context has to be set before saving.
    const auto bytes = SaveBytes(TwoPlayers());
    EXPECT_EQ(bytes, HexBytes(TWO_PLAYERS_HEX));
    TVynMemoryStream s = StreamOf(bytes);
    TVynGameInfo loaded;
    loaded.Load(s);
    EXPECT_EQ(loaded.ParseError, "");
    EXPECT_EQ(loaded.Version, "r4001");
    EXPECT_EQ(loaded.DATCRC, 0x11223344u);
    EXPECT_EQ(loaded.PlayerCount, 2);
    EXPECT_EQ(loaded.LocationName[0], "Ann");
    EXPECT_EQ(loaded.ColorID[1], -1);
    EXPECT_EQ(loaded.GetAICount(), 1);
    EXPECT_EQ(s.BytesLeft(), 0);
    EXPECT_EQ(SaveBytes(loaded), bytes);
    EXPECT_TRUE(loaded.IsValid(true));
    EXPECT_EQ(loaded.GetTitleWithTime(), "Hill 01:00:00");
    ctx.DATCRC = 7; // other data files now
    EXPECT_FALSE(loaded.IsValid(true));
    EXPECT_TRUE(loaded.IsValid(false));
    // The header still holds the old checksum. With other data files the title is given without
    // the time.
    EXPECT_EQ(loaded.GetTitleWithTime(), "Hill");
}

// Load has to read everything before it assigns anything, or a stream that ends late would leave a
// half-filled header behind.
TEST(GameInfo, DamagedHeadersFailAndChangeNothing) {
    TTestGameContext ctx;
    const auto bytes = SaveBytes(TwoPlayers());
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        TVynMemoryStream s;
        s.LoadFromBytes(bytes.data(), cut);
        TVynGameInfo target;
        EXPECT_THROW(target.Load(s), EStreamError) << cut;
        EXPECT_EQ(target.PlayerCount, 0) << cut;
        EXPECT_EQ(target.Title, "") << cut;
    }
    // Player counts above 8 are refused before any slot is read, however many bytes follow.
    const size_t countAt = bytes.size() - 2 * 11 - 3 - 1;
    // Counted from the end: two player records of 11 bytes (name length 2, type 1, colour 4, team
    // 4), 3 letters of "Ann" and the count byte itself. With 77 bytes in all the count is at 51.
    ASSERT_EQ(bytes[countAt], 2);
    for (uint8_t n : {9, 255, 3}) {
        auto b = bytes;
        b[countAt] = n;
        // For 9 and 255 there are bytes in plenty, so the refusal comes from the count. For 3 the
        // 10 added bytes are one short of a third record, so the stream runs out.
        b.resize(b.size() + (n == 3 ? 10 : 200), 0);
        TVynMemoryStream s = StreamOf(b);
        TVynGameInfo target;
        EXPECT_THROW(target.Load(s), EStreamError) << int(n);
        EXPECT_FALSE(target.IsValid(false));
    }
}

TEST(GameInfo, ForeignTagAndOtherVersion) {
    TTestGameContext ctx;
    ctx.Texts[1890] = "Not a save: %s";
    ctx.Texts[1891] = "Old version %s";
    struct TCase {
        std::string Tag, Version, Error;
    };
    for (const TCase& c :
         {TCase{"Xyz_GameInfoLongerTag", "r4001", "Not a save: Xyz_Game"},
          TCase{"Qor", "r4001", "Not a save: Qor"}, TCase{"Qor_GameInfo", "r3999", "Old version r3999"}}) {
        TVynMemoryStream s;
        s.WriteString(c.Tag);
        s.WriteString(c.Version);
        // Just four bytes follow the version, far too few for a header. Reading on would throw, so
        // a quiet return shows that Load stopped in time.
        s.WriteCardinal(1);
        s.SetPosition(0);
        TVynGameInfo g;
        g.Title = "before";
        g.Load(s);
        EXPECT_EQ(g.ParseError, c.Error);
        EXPECT_EQ(g.Title, "before"); // nothing else is read
        EXPECT_EQ(g.PlayerCount, 0);
        EXPECT_FALSE(g.IsValid(false));
    }
    // Without a text library the error still says something.
    ctx.Texts.clear();
    TVynMemoryStream s;
    // There is no version after this tag, so a foreign tag must be refused before the version is
    // read.
    s.WriteString("Other");
    s.SetPosition(0);
    TVynGameInfo g;
    g.Load(s);
    EXPECT_FALSE(g.ParseError.empty());
}

TEST(GameInfo, TextsAndValidity) {
    TTestGameContext ctx;
    ctx.Texts[1835] = "Build";
    ctx.Texts[1836] = "Fight";
    struct TCase {
        int32_t W, H;
        const char* Text;
    };
    for (const TCase& c :
         {TCase{256, 256, "XXL"}, TCase{48, 48, "XS"}, TCase{49, 49, "S"}, TCase{0, 0, "???"},
          TCase{1, 1, "XS"}, TCase{80, 80, "S"}, TCase{81, 80, "M"}, TCase{128, 128, "M"},
          TCase{176, 176, "L"}, TCase{224, 224, "XL"}, TCase{225, 224, "XXL"}, TCase{320, 320, "XXL"},
          TCase{321, 320, "???"}, TCase{-10, -10, "???"}, TCase{INT32_MAX, INT32_MAX, "???"}}) {
        TVynGameInfo g;
        g.MapSizeX = c.W;
        g.MapSizeY = c.H;
        EXPECT_EQ(g.GetMapSizeText(), c.Text) << c.W << "x" << c.H;
    }
    TVynGameInfo g;
    EXPECT_FALSE(g.IsValid(false)); // no players
    EXPECT_EQ(g.GetMissionModeText(), "Build");
    g.MissionMode = 1;
    EXPECT_EQ(g.GetMissionModeText(), "Fight");
    g.MissionMode = 2;
    EXPECT_EQ(g.GetMissionModeText(), "Unknown");
    g.TickCount = 36000;
    EXPECT_EQ(g.GetTimeText(), "01:00:00");
    g.TickCount = 4294967295u;
    // The largest tick count is 429496729 seconds, which is 119304 hours, 38 minutes and 49
    // seconds. Hours are not wrapped into days.
    EXPECT_EQ(g.GetTimeText(), "119304:38:49");
    g.PlayerCount = 9;
    EXPECT_THROW(SaveBytes(g), EAssertionFailed);
}

TEST(GameOptions, BytesRoundTripsAndReset) {
    TVynGameOptions o;
    o.Peacetime = 65535;
    TVynMemoryStream s;
    o.Save(s);
    EXPECT_EQ(s.Bytes(), HexBytes("FF FF"));
    s.SetPosition(0);
    TVynGameOptions loaded;
    loaded.Load(s);
    EXPECT_EQ(loaded.Peacetime, 65535);
    TVynGameOptions viaText;
    viaText.SetAsText(o.GetAsText());
    EXPECT_EQ(viaText.Peacetime, 65535);
    o.Peacetime = 0x1234;
    // The text form is the raw two bytes, low byte first. The length is given explicitly because a
    // zero byte would otherwise end the literal early.
    EXPECT_EQ(o.GetAsText(), std::string("\x34\x12", 2));
    o.Reset();
    EXPECT_EQ(o.GetAsText(), std::string("\0\0", 2));
    // A short message or save fails cleanly and keeps the options.
    viaText.Peacetime = 30;
    EXPECT_THROW(viaText.SetAsText("x"), EStreamError);
    EXPECT_EQ(viaText.Peacetime, 30);
    TVynMemoryStream one;
    one.WriteByte(1);
    one.SetPosition(0);
    EXPECT_THROW(viaText.Load(one), EStreamError);
    EXPECT_EQ(viaText.Peacetime, 30);
}
