// The qor_shot developer tool on a freshly written demo pack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_Images.h"

namespace {

// qor_shot is built beside the tests folder of the build.
std::string ShotTool() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path().parent_path() / "qor_shot").string();
}

} // namespace

TEST(ShotTool, DrawsADemoMapIntoAPicture) {
    const std::string tool = ShotTool();
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "qor_shot is not built: " << tool;
    TTempDir dir;
    WriteDemoPack(dir.Path());
    WriteDemoSprites(dir.Path());
    WriteDemoFonts(dir.Path());
    DataGenWriteDemoMaps(dir.Path());
    const std::string out = dir.File("meadow.png");
    const std::string cmd = "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 '" + tool + "' '" + dir.Path() +
                            "' Meadow '" + out + "' 640 360 1 > '" + dir.File("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFileText(dir.File("log.txt"));
    TVynBitmap img;
    std::string err;
    ASSERT_TRUE(LoadPNG(out, img, err)) << err;
    EXPECT_EQ(img.Width, 640);
    EXPECT_EQ(img.Height, 360);
    // The toolbar column is black below the minimap; the map view and the minimap are drawn.
    auto at = [&](int X, int Y) { return img.Pixels[size_t(Y) * 640 + size_t(X)] & 0xFFFFFFu; };
    EXPECT_EQ(at(100, 300), 0u);
    EXPECT_NE(at(430, 180), 0u);
    EXPECT_NE(at(100, 100), 0u);
    // With its mission the map shows the players' houses, units and animals over the bare ground.
    auto shoot = [&](const std::string& Out, std::string& Log) {
        const std::string c = "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 '" + tool + "' '" + dir.Path() +
                              "' Highlands '" + Out + "' 640 360 1 80 92 > '" + dir.File("log.txt") + "' 2>&1";
        const int rc = std::system(c.c_str());
        Log = ReadFileText(dir.File("log.txt"));
        return rc;
    };
    std::string withLog, bareLog;
    ASSERT_EQ(shoot(dir.File("town.png"), withLog), 0) << withLog;
    std::filesystem::rename(dir.File("Maps/Highlands/Highlands.dat"), dir.File("Highlands.dat"));
    ASSERT_EQ(shoot(dir.File("bare.png"), bareLog), 0) << bareLog;
    TVynBitmap town, bare;
    ASSERT_TRUE(LoadPNG(dir.File("town.png"), town, err)) << err;
    ASSERT_TRUE(LoadPNG(dir.File("bare.png"), bare, err)) << err;
    ASSERT_EQ(town.Pixels.size(), bare.Pixels.size());
    size_t changed = 0;
    for (size_t i = 0; i < town.Pixels.size(); i++) changed += town.Pixels[i] != bare.Pixels[i];
    EXPECT_GT(changed, 5000u); // three houses, a dozen people, fields
    auto sprites = [](const std::string& Log) {
        const size_t at = Log.find(", ");
        return at == std::string::npos ? -1 : std::atoi(Log.c_str() + at + 2);
    };
    EXPECT_GT(sprites(withLog), sprites(bareLog) + 20) << withLog << bareLog;

    // A map that is not there is a clear error, not a picture.
    const std::string bad = "SDL_VIDEODRIVER=offscreen '" + tool + "' '" + dir.Path() + "' Nowhere '" +
                            dir.File("x.png") + "' > /dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.png")));

    // The control gallery: the menu resources only, every control drawn.
    const std::string gallery = dir.File("gallery.png");
    const std::string gcmd = "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 '" + tool + "' '" + dir.Path() +
                             "' --gallery '" + gallery + "' 1024 768 > '" + dir.File("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(gcmd.c_str()), 0) << ReadFileText(dir.File("log.txt"));
    ASSERT_TRUE(LoadPNG(gallery, img, err)) << err;
    EXPECT_EQ(img.Width, 1024);
    EXPECT_EQ(img.Height, 768);
    std::set<uint32_t> colours;
    for (uint32_t p : img.Pixels) colours.insert(p & 0xFFFFFFu);
    EXPECT_GT(colours.size(), 50u);
}
