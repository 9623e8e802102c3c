/*
 * Drives TResource through its stages against a generated demo pack, with a recording or inert
 * renderer in place of a real one. The menu stage comes first and creates the shared data, the GUI
 * sprites, cursors and fonts; the game stage then adds the game's sprite sets. The tests observe
 * the stages through the state, the progress callbacks, the recorded textures and the checksum
 * over the data files. The pack on disk is shared by the whole suite, so a test that alters a file
 * has to put it back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Locales.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceFont.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_ResourceTileset.h"

namespace {

// One demo pack for the whole suite: writing it is the slow part.
class ResourceLoader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Exe = new TTempExeDir();
        WriteDemoPack(Exe->Path());
        WriteDemoSprites(Exe->Path());
        WriteDemoFonts(Exe->Path());
    }
    static void TearDownTestSuite() {
        delete Exe;
        Exe = nullptr;
    }
    // The locales and the cursor host are reached through globals, so they must be in place before
    // a test creates its TResource.
    void SetUp() override {
        Locales = std::make_unique<TVynLocales>(Exe->File("data/locales.txt"));
        gLocales = Locales.get();
        SetCursorHost(&Host);
    }
    // The globals point at members of this fixture and have to be cleared before those members are
    // destroyed.
    void TearDown() override {
        SetCursorHost(nullptr);
        gLocales = nullptr;
    }
    static TTempExeDir* Exe;
    std::unique_ptr<TVynLocales> Locales;
    TVynCursorHostNull Host;
};
TTempExeDir* ResourceLoader::Exe = nullptr;

} // namespace

TEST_F(ResourceLoader, MenuStageLoadsInOrderAndFreesThePixels) {
    TRenderRecorder render(false);
    std::vector<std::string> events;
    // The first callback receives the text of what is being read, the second only signals that a
    // step is done.
    TResource res(
        &render, [&](const std::string& T) { events.push_back(T); }, [&] { events.push_back("step"); });
    EXPECT_EQ(res.State(), rls_None);
    res.LoadMenuResources(DemoLocale().Code);
    EXPECT_EQ(res.State(), rls_Menu);
    // The palettes are announced without a step of their own, so six texts go with five steps. A
    // progress bar sized by the steps depends on that count.
    EXPECT_EQ(events, (std::vector<std::string>{"Reading palettes ...", "Reading GUI ...", "step",
                                                "Reading GUIMain ...", "step", "Reading GUIMainH ...", "step",
                                                "Reading Tileset ...", "step", "Reading fonts ...", "step"}));
    // Cursors were made from the GUI pixels before they were freed, and kc_Default is current.
    EXPECT_EQ(Host.Images.size(), 27u);
    EXPECT_GT(Host.Images[1].Width, 0);
    EXPECT_EQ(res.Cursors()->GetCursor(), kc_Default);
    EXPECT_EQ(Host.Current, 1);
    const TRXData& gui = res.Sprites()->GetSpritePack(rx_GUI).RXData();
    EXPECT_GT(gui.Count, 519);
    // Only the pixels are released. The count and the texture coordinates stay, because drawing
    // needs them after the upload.
    EXPECT_TRUE(gui.RGBA[1].empty());
    EXPECT_NE(res.Sprites()->GetSpritePack(rx_GUI).SpriteTex()[1].Tex.ID, 0);
    EXPECT_EQ(res.Sprites()->GetSpritePack(rx_Houses).RXData().Count, 0); // a game set
    // The minimap's tile colours come from the tile sprites.
    const TRGB c = res.Tileset()->TileColor[0];
    EXPECT_NE(c.R + c.G + c.B, 0);
    EXPECT_GT(res.Fonts()->GetTextSize("Qor", fnt_Metal).X, 0);
    EXPECT_NE(res.Fonts()->GetFontData(fnt_Mini).TexID, 0u);
    ASSERT_TRUE(res.HouseDat() && res.UnitDat() && res.Wares() && res.MapElements());
}

TEST_F(ResourceLoader, GameStageLoadsTheGameSetsOncePerShadowChoice) {
    TRenderRecorder render(false);
    TResource res(&render, nullptr, nullptr); // no callbacks: no reports
    res.LoadMenuResources(DemoLocale().Code);
    // The recorder keeps every texture made, so comparing its size before and after a call tells
    // whether anything was uploaded.
    const size_t menuTextures = render.Textures.size();
    res.LoadGameResources(false);
    EXPECT_EQ(res.State(), rls_Game);
    const size_t gameTextures = render.Textures.size();
    EXPECT_GT(gameTextures, menuTextures);
    EXPECT_GT(res.Sprites()->GetSpritePack(rx_Units).RXData().Count, 1);
    EXPECT_TRUE(res.Sprites()->GetSpritePack(rx_Units).RXData().RGBA[1].empty());
    // The id is looked up on each call, because a reload can move the sprite to another atlas.
    // Without a texture it returns 255, which equals neither expected format, and so avoids asking
    // the recorder for id 0.
    auto unitFormat = [&] {
        const uint32_t id = uint32_t(res.Sprites()->GetSpritePack(rx_Units).SpriteTex()[1].Tex.ID);
        return id == 0 ? TTexFormat(255) : render.Texture(id).Format;
    };
    EXPECT_EQ(unitFormat(), tf_RGB5A1);
    res.LoadGameResources(false);
    // The same shadow choice again must make no new textures.
    EXPECT_EQ(render.Textures.size(), gameTextures);
    // Soft shadows need a full alpha channel: the unit sprites move to new RGBA atlases.
    res.LoadGameResources(true);
    EXPECT_GT(render.Textures.size(), gameTextures);
    EXPECT_EQ(unitFormat(), tf_RGBA8);
}

TEST_F(ResourceLoader, MenuStageAgainMakesTheNextGameStageLoadTheGameSets) {
    TRenderRecorder render(false);
    TResource res(&render, nullptr, nullptr);
    // The first round starts from an empty TResource, the second from a finished game stage. In
    // the second, a leftover note that the game sets are already loaded would leave them without
    // sprites.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        res.LoadMenuResources(DemoLocale().Code);
        EXPECT_EQ(res.State(), rls_Menu);
        res.LoadGameResources(false);
        EXPECT_EQ(res.State(), rls_Game);
        const TVynSpritePack& units = res.Sprites()->GetSpritePack(rx_Units);
        ASSERT_GT(units.RXData().Count, 1);
        EXPECT_NE(units.SpriteTex()[1].Tex.ID, 0);
        EXPECT_NE(res.Sprites()->GetSpritePack(rx_Houses).RXData().Count, 0);
    }
}

TEST_F(ResourceLoader, DataCheckValueChangesWithEachOfItsFourFiles) {
    // Each call builds a new TResource, so the files are read from disk again and no earlier
    // result can be reused.
    auto crc = [] {
        TRenderInert render;
        TResource res(&render, nullptr, nullptr);
        res.LoadMenuResources(DemoLocale().Code);
        return res.GetDATCRC();
    };
    const uint32_t base = crc();
    EXPECT_NE(base, 0u);
    // An unchanged pack must give the same value twice; otherwise a difference in the loop below
    // would prove nothing.
    EXPECT_EQ(crc(), base);
    for (const char* f : {"houses.dat", "unit.dat", "mapelem.dat", "pattern.dat"}) {
        SCOPED_TRACE(f);
        const std::string path = Exe->File(std::string("data/defines/") + f);
        const std::vector<uint8_t> keep = ReadFileBytes(path);
        std::vector<uint8_t> changed = keep;
        // Flipping a single bit keeps the file's length, so it still loads and only its content
        // differs. In mapelem.dat, with its 99-byte records, byte 100 is the second byte of record
        // 1.
        changed[100] ^= 0x01;
        WriteFileBytes(path, changed);
        // EXPECT rather than ASSERT lets the test go on after a failure, so the original file is
        // still written back for the rest of the suite.
        EXPECT_NE(crc(), base);
        WriteFileBytes(path, keep);
    }
}

TEST_F(ResourceLoader, NeedsARenderer) {
    // Callbacks may be null, as the tests above show, but a null renderer makes both load calls
    // throw. Construction itself still succeeds.
    TResource res(nullptr, nullptr, nullptr);
    EXPECT_THROW(res.LoadMenuResources("eng"), EAssertionFailed);
    EXPECT_THROW(res.LoadGameResources(false), EAssertionFailed);
}
