/*
 * Checks that the demo data pack comes out the same on each run, loads through the program's own
 * loaders without warnings, and can be dumped as text. The long loading test goes from palettes,
 * tiles, map elements, houses and units to the display names. The names come last because they
 * need gLocales and gTextLibrary, which the test creates from the pack and deletes at its end. The
 * dump test looks for known lines in the output and checks how unknown and cut-off files are
 * refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataGen_Campaigns.h"
#include "DataGen_Demo.h"
#include "DataGen_Dump.h"
#include "DataGen_Sounds.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Locales.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_TextLibrary.h"

TEST(DemoPack, IsDeterministic) {
    TTempDir a, b;
    std::vector<std::string> files = WriteDemoPack(a.Path());
    EXPECT_EQ(WriteDemoPack(b.Path()), files);
    // WriteDemoSounds is called for its count, but it also writes the sounds into b again, before
    // the comparison below reads them.
    EXPECT_EQ(files.size(), 13u + WriteDemoSounds(b.Path()).size());
    for (const std::string& f : files) EXPECT_EQ(ReadFileBytes(a.File(f)), ReadFileBytes(b.File(f))) << f;
}

TEST(DemoPack, LoadsBackThroughEveryLoaderWithoutAWarning) {
    // Sets ExeDir to a temporary folder. Some loaders below take no path and read from ExeDir, so
    // this has to come before them.
    TTempExeDir exe;
    WriteDemoPack(ExeDir);

    TVynPalettes pals;
    pals.LoadPalettes();
    EXPECT_TRUE(pals.Warnings.empty());
    for (int i = 0; i < PAL_COUNT; i++)
        for (int j = i + 1; j < PAL_COUNT; j++)
            EXPECT_NE(
                std::memcmp(pals.GetPalette(TVynPal(i)).Palette, pals.GetPalette(TVynPal(j)).Palette, 768), 0)
                << i << " and " << j << " are the same";

    TVynTileset tiles(ExePath("data\\defines\\pattern.dat"));
    EXPECT_TRUE(tiles.Loaded());
    int walk = 0, road = 0, water = 0;
    for (int id = 0; id < 256; id++) {
        walk += tiles.IsWalkable(uint8_t(id));
        road += tiles.IsRoadable(uint8_t(id));
        // Counts water that cannot be walked on; a tile that is both water and walkable is left
        // out of the 17.
        water += tiles.IsWater(uint8_t(id)) && !tiles.IsWalkable(uint8_t(id));
    }
    EXPECT_GT(walk, 200);
    EXPECT_GT(road, 150);
    EXPECT_EQ(water, 17);

    // The function takes no object, so it acts on shared state. It runs before loading for a known
    // start and again afterwards, so that later tests do not meet the demo values.
    ResetMapElements();
    TVynMapElements elems;
    EXPECT_TRUE(elems.LoadFromFile(ExePath("data\\defines\\mapelem.dat")));
    EXPECT_TRUE(elems.Warnings.empty());
    EXPECT_GT(elems.ValidCount, 0);
    ResetMapElements();

    TVynHouseDatCollection houses; // from ExeDir
    EXPECT_TRUE(houses.Warnings.empty());
    // Each house's door offset leads to the entrance cell of its built-in footprint (bottom row,
    // the position being column 3), so entrance roads and walks below the door meet the house.
    for (int k = hk_Any + 1; k < HOUSE_KIND_COUNT; k++) {
        const TVynHouseDatClass& h = houses.GetHouseDat(THouseKind(k));
        // Columns count from 1 here and the house's position is column 3. An entrance at c = 1 is
        // column 2, so the door offset has to be -1.
        int entrance = -1;
        for (int c = 0; c < 4; c++)
            if (h.BuildArea()[3][c] == 2) entrance = c + 1;
        EXPECT_EQ(h.Dat.DoorOffsetX, entrance - 3) << "house kind " << k;
    }
    TVynUnitDatCollection units;
    EXPECT_TRUE(units.Warnings.empty());
    EXPECT_NE(houses.CRC ^ units.CRC ^ elems.CRC ^ tiles.CRC, 0u);

    // The English texts name every ware, house and unit kind.
    gLocales = new TVynLocales(ExePath("data\\locales.txt"));
    gTextLibrary = new TTextLibrary(ExePath("data\\text\\"), "eng");
    TVynResourceCollection wares;
    // Each name is the kind's identifier in words.
    EXPECT_EQ(wares.GetResourceDat(wk_Trunk).DisplayName(), "Trunk");
    EXPECT_EQ(wares.GetResourceDat(wk_Steel).DisplayName(), "Steel");
    EXPECT_EQ(wares.GetResourceDat(wk_LeatherArmor).DisplayName(), "Leather armor");
    EXPECT_EQ(wares.GetResourceDat(wk_Fish).DisplayName(), "Fish");
    EXPECT_EQ(houses.GetHouseDat(hk_IdleWorkshop).DisplayName(), "Idle workshop");
    EXPECT_EQ(houses.GetHouseDat(hk_GoldDepot).DisplayName(), "Gold depot");
    EXPECT_EQ(houses.GetHouseDat(hk_Market).DisplayName(), "Market");
    EXPECT_EQ(houses.GetHouseDat(hk_Woodcutters).DisplayName(), "Woodcutters");
    EXPECT_EQ(units.GetUnitDat(uk_Worker).DisplayName(), "Worker");
    EXPECT_EQ(units.GetUnitDat(uk_Axeman).DisplayName(), "Axeman");
    EXPECT_EQ(units.GetUnitDat(uk_Lanceman).DisplayName(), "Lanceman");
    EXPECT_EQ(units.GetUnitDat(uk_Cavalry).DisplayName(), "Cavalry");
    EXPECT_EQ(units.GetUnitDat(uk_HeavyCavalry).DisplayName(), "Heavy cavalry");
    EXPECT_EQ(units.GetUnitDat(uk_AnimalBreeder).DisplayName(), "Animal breeder");
    EXPECT_EQ(units.GetUnitDat(uk_Bowman).DisplayDescription(), "Shoots arrows from afar, in leather armor.");
    // A text the pack does not know is a placeholder in square brackets, such as "[text 500]", so
    // a name without "[" is a real one. The house and unit loops rely on the same mark.
    for (int k = 0; k < WARE_KIND_COUNT; k++) {
        std::string n = wares.GetResourceDat(TWareKind(k)).DisplayName();
        EXPECT_EQ(n.find('['), std::string::npos) << k << " " << n;
    }
    for (int k = 0; k < HOUSE_KIND_COUNT; k++) {
        std::string n = houses.GetHouseDat(THouseKind(k)).DisplayName();
        EXPECT_EQ(n.find('['), std::string::npos) << k << " " << n;
    }
    for (int k = 0; k < UNIT_KIND_COUNT; k++) {
        std::string n = units.GetUnitDat(TUnitKind(k)).DisplayName() +
                        units.GetUnitDat(TUnitKind(k)).DisplayDescription();
        EXPECT_EQ(n.find('['), std::string::npos) << k << " " << n;
    }
    // The captions shown while the game sprite sets load.
    for (int t = 0; t < RX_COUNT; t++) {
        // Only sets with Usage 1 have their caption checked.
        if (RXInfo[t].Usage != 1) continue;
        std::string n = gTextLibrary->GetText(uint16_t(RXInfo[t].LoadingTextID));
        EXPECT_EQ(n.find('['), std::string::npos) << t << " " << n;
        // An out-of-range number gives "~~~String N out of range!~~~", which has no bracket, so
        // the tilde needs a check of its own.
        EXPECT_EQ(n.find('~'), std::string::npos) << t << " " << n;
    }
    EXPECT_EQ(gTextLibrary->GetText(500), "[text 500]"); // not known yet: a visible placeholder
    // Deleted in reverse order of creation, and both globals are set to null so that later tests
    // do not find freed objects.
    delete gTextLibrary;
    gTextLibrary = nullptr;
    delete gLocales;
    gLocales = nullptr;
}

TEST(DemoPack, DumpShowsEveryFile) {
    TTempDir dir;
    WriteDemoPack(dir.Path());
    std::string houses = DumpDataFile(dir.File("data/defines/houses.dat"));
    // find returns npos when the text is absent, so EXPECT_NE demands a line and the EXPECT_EQ on
    // "warning" forbids one.
    EXPECT_NE(houses.find("house 30 hk_Woodcutters: wood=3 stone=2"), std::string::npos);
    EXPECT_NE(houses.find("worker=uk_Woodcutter"), std::string::npos);
    EXPECT_EQ(houses.find("warning"), std::string::npos);
    std::string units = DumpDataFile(dir.File("data/defines/unit.dat"));
    EXPECT_NE(units.find("unit 18 uk_Swordman: hp=100 attack=60"), std::string::npos);
    std::string tiles = DumpDataFile(dir.File("data/defines/pattern.dat"));
    EXPECT_NE(tiles.find("tile 48: walkable=0 roadable=0"), std::string::npos);
    std::string elems = DumpDataFile(dir.File("data/defines/mapelem.dat"));
    EXPECT_NE(elems.find("object 58: valid=1"), std::string::npos);
    EXPECT_NE(elems.find("crop=1"), std::string::npos);
    std::string pal = DumpDataFile(dir.File("data/gfx/linear"));
    // The line breaks on both sides tie the match to a whole line; without them "128:" could also
    // match inside a longer entry. Entry 128 of this palette is the grey with 128 in all three
    // channels.
    EXPECT_NE(pal.find("\n128: 128 128 128\n"), std::string::npos);

    // This file exists but is not a kind that can be dumped, so it is refused with an error and
    // gives no empty dump.
    EXPECT_THROW(DumpDataFile(dir.File("data/locales.txt")), EGameError);
    // Three bytes are too few for unit data. The upper-case name in another folder is still
    // recognised, so the dump gets as far as reading and fails there.
    WriteFileBytes(dir.File("short/UNIT.DAT"), {1, 2, 3});
    try {
        DumpDataFile(dir.File("short/UNIT.DAT"));
        // Reached only if the dump did not throw; without it, a short file that was accepted would
        // pass the test.
        FAIL() << "a short unit.dat was dumped";
    } catch (const EStreamError& e) {
        // A stream error by itself would not say which file was short, so the message has to carry
        // the name.
        EXPECT_NE(std::string(e.what()).find("UNIT.DAT"), std::string::npos) << e.what();
    }
}
