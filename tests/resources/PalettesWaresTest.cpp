/*
 * Tests two small resources: palettes read from files, and the table of wares, which is built
 * without any file. Palettes are generated, written to a temporary folder and read back, singly or
 * as the whole set, with a grey ramp standing in for an absent file. The ware tests walk every
 * kind number and compare cost, grouping, icon and name with literal expectations.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataGen_Demo.h"
#include "DataGen_Tables.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_ResourceWares.h"

TEST(Palettes, ReadsColoursAfterTheHeader) {
    TTempDir dir;
    TGenPalette g;
    // Non-zero filler makes a reader that starts at the wrong offset return wrong colours instead
    // of harmless zeros.
    std::memset(g.Header, 0xAB, sizeof(g.Header)); // skipped
    g.Colors[0][0] = 9;
    g.Colors[1][0] = 255; // (255, 0, 0)
    g.Colors[200][0] = 1, g.Colors[200][1] = 2, g.Colors[200][2] = 3;
    std::vector<uint8_t> bytes = PaletteBytes(g);
    ASSERT_EQ(bytes.size(), size_t(PAL_FILE_SIZE));
    // Colours follow the 48 header bytes at three bytes each, so the third component of entry 200
    // is at 48 + 600 + 2 = 650.
    EXPECT_EQ(bytes[48 + 200 * 3 + 2], 3);
    bytes.push_back(7); // bytes beyond are ignored
    WriteFileBytes(dir.File("pal0.bbm"), bytes);

    TVynPalData p;
    EXPECT_TRUE(p.LoadFromFile(dir.File("pal0.bbm")));
    EXPECT_EQ(p.Color32(0), 0u); // transparent whatever entry 0 holds
    EXPECT_EQ(p.Color32(1), 0xFF0000FFu);
    // Red is in the lowest byte and an opaque alpha in the highest, so (1, 2, 3) becomes
    // 0xFF030201.
    EXPECT_EQ(p.Color32(200), 0xFF030201u);
}

TEST(Palettes, MissingFileIsAGreyRampAndShortFileAnError) {
    TTempDir dir;
    TVynPalData p;
    EXPECT_FALSE(p.LoadFromFile(dir.File("map.bbm")));
    // Entry i of the ramp has i in each channel: 128 is 0x80. Entry 0 stays transparent here too.
    EXPECT_EQ(p.Color32(128), 0xFF808080u);
    EXPECT_EQ(p.Color32(0), 0u);

    std::vector<uint8_t> bytes = PaletteBytes(DemoPalette(pal_Map));
    // The lengths are an empty file, one that ends inside the header and one that lacks the last
    // byte. An empty file is an error, unlike an absent one.
    for (size_t len : {size_t(0), size_t(47), size_t(PAL_FILE_SIZE - 1)}) {
        WriteFileBytes(dir.File("map.bbm"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + len));
        try {
            p.LoadFromFile(dir.File("map.bbm"));
            FAIL() << "short palette loaded, length " << len;
        } catch (const EStreamError& e) {
            EXPECT_NE(std::string(e.what()).find("map.bbm"), std::string::npos) << e.what();
        }
    }
}

TEST(Palettes, LoadsTheSevenKindsByName) {
    TTempDir dir;
    EXPECT_EQ(TVynPalettes::GetPaletteName(pal_Linear), "linear");
    EXPECT_EQ(TVynPalettes::GetPaletteName(pal_SetupLbm), "setup.lbm");
    for (int k = 0; k < PAL_COUNT; k++) {
        TGenPalette g;
        // The red value 10 + k marks which file a palette came from, so a mixed-up name or order
        // is noticed.
        g.Colors[5][0] = uint8_t(10 + k);
        WriteFileBytes(dir.File(TVynPalettes::GetPaletteName(TVynPal(k))), PaletteBytes(g));
    }
    TVynPalettes pals;
    pals.LoadPalettesFrom(dir.Path());
    EXPECT_TRUE(pals.Warnings.empty());
    for (int k = 0; k < PAL_COUNT; k++) EXPECT_EQ(pals.GetPalette(TVynPal(k)).Palette[5][0], 10 + k);
    // 11 is 10 + 1, so the default is the palette of kind 1.
    EXPECT_EQ(pals.DefaultPalette().Palette[5][0], 11);

    TTempDir empty;
    pals.LoadPalettesFrom(empty.Path());
    // Absent files do not stop the load; each kind adds one warning.
    EXPECT_EQ(pals.Warnings.size(), size_t(PAL_COUNT));
}

TEST(Wares, CostTableIsExactInSinglePrecision) {
    TVynResourceCollection w;
    // Indexed by ware kind. The thirds are written as float divisions, so the expected values are
    // rounded to single precision like the stored costs.
    const float expected[WARE_KIND_COUNT] = {0,    1, 2.0f / 3.0f, 1,           2, 2, 2,    5, 2.5f, 1, 1,
                                             1.5f, 2, 2.5f,        5.0f / 3.0f, 4, 4, 2,    8, 3.5f, 8, 3,
                                             8,    3, 8,           3,           8, 5, 1.5f, 0, 0,    0};
    for (int k = 0; k < WARE_KIND_COUNT; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(w.GetResourceDat(TWareKind(k)).Cost, expected[k]); // bit-exact, not near
        EXPECT_EQ(w.GetResourceDat(TWareKind(k)).WareKind, k);
    }
    EXPECT_EQ(w.GetResourceDat(wk_Sausages).Cost, 1.66666663f);
    EXPECT_THROW(w.GetResourceDat(TWareKind(32)), EAssertionFailed);
}

TEST(Wares, GroupsIconsAndNames) {
    TVynResourceCollection w;
    for (int k = 0; k < WARE_KIND_COUNT; k++) {
        SCOPED_TRACE(k);
        const TVynResourceDat& d = w.GetResourceDat(TWareKind(k));
        // Kinds 1 to 28 are real wares. Kinds 17 to 26 among them are war equipment, which leaves
        // 1 to 16, 27 and 28 as goods; the remaining numbers belong to neither group.
        bool real = k >= 1 && k <= 28;
        EXPECT_EQ(d.IsValid(), real);
        EXPECT_EQ(d.IsWarEquipment(), k >= 17 && k <= 26);
        EXPECT_EQ(d.IsGoods(), real && !(k >= 17 && k <= 26));
        // Real wares run from icon 351 to 378, and all other kinds share icon 41.
        EXPECT_EQ(d.IconSprite(), real ? k + 350 : 41);
        if (!real) {
            EXPECT_EQ(d.DisplayName(), "N/A");
        }
    }
    EXPECT_TRUE(w.GetResourceDat(wk_Horse).IsGoods());
    // Without a text library the name is the library's out-of-range text of number 39.
    EXPECT_EQ(w.GetResourceDat(wk_Trunk).DisplayName(), "~~~String 39 out of range!~~~");
}
