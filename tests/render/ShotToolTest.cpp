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
