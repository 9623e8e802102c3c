/*
 * Covers the seeded random generator and a set of game helpers for formations, spirals, cursor
 * directions, colours, texts and map paths. The generator keeps its state in one global seed that
 * each draw replaces, so the expected numbers depend on the exact order of the calls and a test
 * sets the seed before it draws. Fixed values matter more than ranges here: a changed rounding
 * step or an extra draw would shift the whole sequence that follows.
 */
#include <gtest/gtest.h>

#include <set>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "TestSupport.h"

TEST(SeededRandom, KnownSequence) {
    // Each draw multiplies the seed by 16807 modulo 2^31 - 1 and returns the new seed divided by
    // that modulus. From 1 the seeds are 16807, then 16807^2 = 282475249, and then a product far
    // beyond 32 bits that is reduced to 1622650073.
    SetRandomSeed(1);
    EXPECT_DOUBLE_EQ(SeededRandomFloat(), 16807.0 / 2147483647.0);
    EXPECT_EQ(GetRandomSeed(), 16807);
    SeededRandomFloat();
    EXPECT_EQ(GetRandomSeed(), 282475249);
    SeededRandomFloat();
    EXPECT_EQ(GetRandomSeed(), 1622650073);
    // N = 1 always gives 0 but still advances; the symmetric form draws SeededRandom(1) for 0.
    SetRandomSeed(42);
    EXPECT_EQ(SeededRandom(1), 0);
    EXPECT_EQ(GetRandomSeed(), 42 * 16807);
    EXPECT_EQ(SeededRandom(0), 0);
    int32_t before = GetRandomSeed();
    // A zero range must still consume a draw, or the numbers after it would shift.
    EXPECT_EQ(SeededRandomSymmetric(0), 0.0f);
    EXPECT_NE(GetRandomSeed(), before);
}

TEST(SeededRandom, RangesAndValues) {
    SetRandomSeed(12345);
    for (int i = 0; i < 1000; i++) {
        int32_t v = SeededRandom(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        float s = SeededRandomSymmetric(1.5f);
        ASSERT_GE(s, -1.5f);
        ASSERT_LE(s, 1.5f);
    }
    // Fixed values from a known seed pin the whole chain of rounding.
    SetRandomSeed(1);
    EXPECT_EQ(SeededRandom(100), 0);  // 16807 / (2^31 - 1) * 100
    // 282475249 / 2147483647 is 0.1315, so times 100 and cut down it gives 13. The next seed gives
    // 0.7556, hence 75.
    EXPECT_EQ(SeededRandom(100), 13); // 282475249
    EXPECT_EQ(SeededRandom(100), 75); // 1622650073
}

TEST(SeededRandom, UnsetOrBadSeedFails) {
    // Writes the global directly, past the check in SetRandomSeed, to show that drawing checks the
    // seed as well.
    QorSeed = 0;
    try {
        SeededRandomFloat();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "QorSeed initialised incorrectly: 0");
    }
    // 0 and the modulus 2147483647 are both congruent to 0, and multiplying would never leave it.
    // Valid seeds run from 1 to 2147483646.
    EXPECT_THROW(SetRandomSeed(0), EAssertionFailed);
    EXPECT_THROW(SetRandomSeed(2147483647), EAssertionFailed);
    try {
        SetRandomSeed(-5);
        FAIL() << "a negative seed was accepted";
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "QorSeed initialised incorrectly: -5");
    }
    SetRandomSeed(2147483646);
    EXPECT_NO_THROW(SeededRandomFloat());
}

TEST(GameHelpers, FormationPositions) {
    bool in = false;
    // Member 1 is the leader in the middle of the front row. Members 2 to 5 fill that row from the
    // left, skipping the leader's tile, and member 6 starts the next row at its left end.
    const TVynPoint want[] = {{10, 10}, {8, 10}, {9, 10}, {11, 10}, {12, 10}, {8, 11}, {9, 11}};
    for (int i = 1; i <= 7; i++) {
        EXPECT_EQ(PositionInFormation(10, 10, dir_N, i, 5, 100, 100, in), want[i - 1]) << "member " << i;
        EXPECT_TRUE(in);
    }
    // Facing south the row is mirrored and later rows go north.
    EXPECT_EQ(PositionInFormation(10, 10, dir_S, 2, 5, 100, 100, in), MakePoint(12, 10));
    EXPECT_EQ(PositionInFormation(10, 10, dir_S, 6, 5, 100, 100, in), MakePoint(12, 9));
    // Turned a quarter and an eighth: the rows run along the facing's side.
    EXPECT_EQ(PositionInFormation(10, 10, dir_E, 2, 5, 100, 100, in), MakePoint(10, 8));
    EXPECT_EQ(PositionInFormation(10, 10, dir_E, 6, 5, 100, 100, in), MakePoint(9, 8));
    EXPECT_EQ(PositionInFormation(10, 10, dir_NE, 2, 5, 100, 100, in), MakePoint(8, 8));
    EXPECT_EQ(PositionInFormation(10, 10, dir_NE, 6, 5, 100, 100, in), MakePoint(7, 9));
    // dir_NA puts everyone on the leader's tile.
    EXPECT_EQ(PositionInFormation(10, 10, dir_NA, 6, 5, 100, 100, in), MakePoint(10, 10));
    // Clamped into the map, and told so.
    EXPECT_EQ(PositionInFormation(1, 1, dir_N, 2, 5, 100, 100, in), MakePoint(1, 1));
    // Member 2 belongs two tiles to the left, at x = -1, and is moved to 1. The flag lets a caller
    // tell such a moved place from a real one.
    EXPECT_FALSE(in);
    // Member 5 would stand at x = 101; on a map 100 wide the last usable tile is 99.
    EXPECT_EQ(PositionInFormation(99, 99, dir_N, 5, 5, 100, 100, in), MakePoint(99, 99));
    EXPECT_FALSE(in);
    EXPECT_THROW(PositionInFormation(10, 10, dir_N, 2, 0, 100, 100, in), EAssertionFailed);
}

TEST(GameHelpers, SpiralPoints) {
    TVynPoint c{10, 10};
    // A ring starts straight north of the centre and runs clockwise. Index 24 closes ring 2 and 25
    // opens ring 3, so those two cases check the change of ring.
    struct {
        uint8_t Index;
        TVynPointI Want;
    } cases[] = {{0, {10, 10}}, {1, {10, 9}}, {2, {11, 9}},  {3, {11, 10}}, {5, {10, 11}},
                 {8, {9, 9}},   {9, {10, 8}}, {10, {11, 8}}, {24, {9, 8}},  {25, {10, 7}}};
    for (auto& k : cases) EXPECT_EQ(SpiralPointByIndex(c, k.Index), k.Want) << int(k.Index);
    // Every ring holds each of its 8r points exactly once.
    for (int r = 1; r <= 3; r++) {
        // The rings inside ring r fill a square with side 2r - 1. Ring 2 therefore starts at 9
        // and, with 16 points, ends at 24.
        int start = (2 * r - 1) * (2 * r - 1);
        std::set<std::pair<int, int>> seen;
        for (int i = start; i < start + 8 * r; i++) {
            TVynPointI p = SpiralPointByIndex(c, uint8_t(i));
            EXPECT_EQ(std::max(std::abs(p.X - 10), std::abs(p.Y - 10)), r);
            seen.insert({p.X, p.Y});
        }
        // The set drops duplicates, so a full count proves that no point came twice.
        EXPECT_EQ(int(seen.size()), 8 * r);
    }
}

TEST(GameHelpers, CursorDirection) {
    // The offset points from the cursor back to the origin, so a positive Y means north. Offsets
    // shorter than 16 pixels give no direction.
    EXPECT_EQ(CursorDirection(0, 15), dir_NA);
    EXPECT_EQ(CursorDirection(0, 16), dir_N);
    EXPECT_EQ(CursorDirection(-16, 0), dir_E);
    EXPECT_EQ(CursorDirection(0, -16), dir_S);
    EXPECT_EQ(CursorDirection(16, 0), dir_W);
    EXPECT_EQ(CursorDirection(-20, 20), dir_NE);
    EXPECT_EQ(CursorDirection(20, 20), dir_NW);
    EXPECT_EQ(CursorDirection(10, 10), dir_NA); // 14.1 px
}

TEST(GameHelpers, ColoursAndPings) {
    // The pairs sit on both sides of the steps at 300 and 1000. Red is the lowest byte of these
    // colours and alpha the highest.
    EXPECT_EQ(PingColor(299), 0xFF00C000u);
    EXPECT_EQ(PingColor(300), 0xFF07FFFFu);
    EXPECT_EQ(PingColor(999), 0xFF0099FFu);
    EXPECT_EQ(PingColor(1000), 0xFF0707FFu);
    float h, s, l;
    RGBToHSL(128, 128, 128, h, s, l);
    // Grey has no hue, but H must still come back with a fixed value, 0.5.
    EXPECT_FLOAT_EQ(h, 0.5f);
    EXPECT_FLOAT_EQ(s, 0);
    RGBToHSL(255, 0, 0, h, s, l);
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(l, 0.5f);
    RGBToHSL(0, 0, 255, h, s, l);
    EXPECT_FLOAT_EQ(h, 2.0f / 3);
    uint8_t r, g, b;
    HSLToRGB(0, 1, 0.5f, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    HSLToRGB(1.0f / 3, 1, 0.25f, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 128); // 0.5 * 255 = 127.5 rounds up: 128 is the even neighbour
    EXPECT_EQ(b, 0);
    HSLToRGB(5, -1, 2, r, g, b); // clamped
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
    // Lighten keeps alpha, raises lightness to at least 0.2 and caps saturation at 0.93.
    uint32_t c = LightenColor(0x80000000);
    EXPECT_EQ(c >> 24, 0x80u);
    // 0.2 * 255 = 51, which is 0x33 in all three channels.
    EXPECT_EQ(c & 0xFFFFFF, 0x333333u); // black: lightness 0.2
    c = LightenColor(0xFF0000FF);       // pure red
    // With S 0.93 and L 0.6 the channels lie 0.4 * 0.93 = 0.372 around 0.6: 0.972 * 255 rounds to
    // 0xF8 and 0.228 * 255 to 0x3A.
    EXPECT_EQ(c, 0xFF3A3AF8u);          // S 0.93, L 0.6
}

TEST(GameHelpers, TextsAndPaths) {
    // The duration is given in days, and hours run on past 24 instead of turning into days.
    EXPECT_EQ(FormatDuration((26 * 3600 + 3 * 60 + 4) / 86400.0), "26:03:04");
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    std::vector<std::string> parts;
    SplitIntoList(parts, "a,,b", ",");
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "", "b"}));
    // A trailing separator yields a last empty part, but an empty text yields no parts at all.
    // Each call replaces what the list held before.
    SplitIntoList(parts, "a,", ",");
    EXPECT_EQ(parts, (std::vector<std::string>{"a", ""}));
    SplitIntoList(parts, "", ",");
    EXPECT_TRUE(parts.empty());

    TTempExeDir dir;
    EXPECT_EQ(MapFilePath("Cross", "dat", false), dir.Path() + "Maps/Cross/Cross.dat");
    EXPECT_EQ(MapFilePath("Cross", "map", true), dir.Path() + "MapsMP/Cross/Cross.map");
    // Names that are empty or contain separators or ".." are refused, so the built path stays
    // inside the maps folder.
    for (const char* bad : {"../x", "a/b", "a\\b", "", ".."})
        EXPECT_THROW(MapFilePath(bad, "dat", false), EGameError);
    EXPECT_THROW(MapFilePath("ok", "d/at", false), EGameError);
}
