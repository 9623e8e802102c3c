/*
 * Checks how MakeCursors turns pack sprites into host images with colours, masks and hotspots, and
 * how selected and direction cursors are looked up. The fixture writes numbered sprites to a file,
 * reads them back and installs a recording host, so the tests can inspect what reached it. A
 * hotspot is a per-cursor offset minus the sprite's pivot, clamped to the image.
 */
#include <gtest/gtest.h>

#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceSprites.h"

namespace {

// A GUI set of 519 cursor-sized sprites, each with its own pivot; sprite 457 has a see-through pixel.
struct TCursorFixture {
    TVynSpritePack Pack{rx_GUI};
    TVynCursorHostNull Host;
    TCursorFixture() {
        std::vector<TGenSprite> s;
        for (int i = 1; i <= 519; i++) {
            // The sprite number doubles as its colour, so an image reveals which sprite it was
            // built from.
            TGenSprite sp = SolidSprite(20, 48, 0xFF000000u | uint32_t(i));
            sp.PivotX = -(i % 7);
            sp.PivotY = -(i % 5);
            s.push_back(sp);
        }
        s[456].RGBA[1] = 0x00FFFFFFu;
        s[456].PivotX = 5;  // offset 20 - 5
        s[456].PivotY = 30; // offset 10 - 30 < 0: clamped
        TTempDir dir;
        SaveRXX(dir.File("gui.rxx"), s);
        EXPECT_TRUE(Pack.ReadRXX(dir.File("gui.rxx"), 1));
        SetCursorHost(&Host);
    }
    // Host is a member, so the installed pointer must be cleared before it dies. The tests declare
    // the fixture before their TVynCursors, which is therefore destroyed first.
    ~TCursorFixture() { SetCursorHost(nullptr); }
};

} // namespace

TEST(Cursors, ImagesAndHotspotsComeFromTheSprites) {
    TCursorFixture fx;
    TVynCursors cursors;
    cursors.MakeCursors(fx.Pack);
    ASSERT_EQ(fx.Host.Images.size(), 27u); // numbers 1..26
    const TVynCursorImage& attack = fx.Host.Images[kc_Attack + 1];
    EXPECT_EQ(attack.Width, 20);
    EXPECT_EQ(attack.Height, 48);
    EXPECT_EQ(attack.Color[0], 457u);
    EXPECT_EQ(attack.Mask[0], 0u);
    EXPECT_EQ(attack.Color[1], 0u); // transparent: black colour, white mask
    EXPECT_EQ(attack.Mask[1], 0xFFFFFFu);
    EXPECT_EQ(attack.HotX, 15);
    EXPECT_EQ(attack.HotY, 0);
    // The edit cursor: offset (-8, 44) minus pivot (-(453 % 7), -(453 % 5)) = (-8 + 5, 44 + 3).
    EXPECT_EQ(fx.Host.Images[kc_Edit + 1].HotX, 0);
    EXPECT_EQ(fx.Host.Images[kc_Edit + 1].HotY, 47);
    // The pivot is -(9 % 7) = -2, so X is 17 + 2 = 19, the last column, and needs no clamping.
    EXPECT_EQ(fx.Host.Images[kc_ScrollSE + 1].HotX, 17 + 9 % 7);
    const TVynCursorImage& inv = fx.Host.Images[kc_Invisible + 1];
    EXPECT_EQ(inv.Width, 1);
    EXPECT_EQ(inv.Mask[0], 0xFFFFFFu);
    EXPECT_EQ(inv.HotX, 0);

    cursors.SetCursor(kc_Attack);
    EXPECT_EQ(fx.Host.Current, 3);
    EXPECT_EQ(cursors.GetCursor(), kc_Attack);
    // The host is changed behind the object's back: GetCursor must follow the host's current
    // number, not remember the last SetCursor.
    fx.Host.Current = 0; // the system's own cursor
    EXPECT_EQ(cursors.GetCursor(), kc_Default);
    fx.Host.Current = 40;
    EXPECT_EQ(cursors.GetCursor(), kc_Default);
}

TEST(Cursors, HotspotsOfWildPivotsStayInsideTheCursor) {
    TCursorFixture fx;
    TRXData& d = fx.Pack.RXData();
    // X is 20 + 2147483645 = 2147483665, which must clamp to 19 and not wrap to a negative number
    // and give 0.
    d.Pivot[457] = {INT32_MIN + 3, INT32_MAX}; // offset (20, 10) minus these overflows 32 bits
    d.Pivot[452] = {INT32_MAX, INT32_MIN};
    d.Pivot[453] = {-30, 0}; // offset (-8, 44): 22 is beyond the width of 20
    TVynCursors cursors;
    cursors.MakeCursors(fx.Pack);
    EXPECT_EQ(fx.Host.Images[kc_Attack + 1].HotX, 19);
    EXPECT_EQ(fx.Host.Images[kc_Attack + 1].HotY, 0);
    EXPECT_EQ(fx.Host.Images[kc_Select + 1].HotX, 0);
    EXPECT_EQ(fx.Host.Images[kc_Select + 1].HotY, 47);
    EXPECT_EQ(fx.Host.Images[kc_Edit + 1].HotX, 19);
    EXPECT_EQ(fx.Host.Images[kc_Edit + 1].HotY, 44);
}

TEST(Cursors, DirectionCursors) {
    TCursorFixture fx;
    TVynCursors cursors;
    cursors.MakeCursors(fx.Pack);
    EXPECT_EQ(cursors.GetCursorTexID(dir_NA), 519);
    EXPECT_EQ(cursors.GetCursorTexID(dir_N), 511);
    EXPECT_EQ(cursors.GetCursorTexID(dir_E), 513);
    EXPECT_EQ(cursors.GetCursorTexID(dir_NW), 518);
    // Here the pivot itself is returned, unclamped: 518 % 7 = 0 and 518 % 5 = 3 give (0, -3).
    EXPECT_EQ(cursors.GetCursorOffset(dir_NW).X, -(518 % 7));
    EXPECT_EQ(cursors.GetCursorOffset(dir_NW).Y, -(518 % 5));
    EXPECT_EQ(CursorInfo[kc_DirN].OffsetY, 0);
}

TEST(Cursors, MissingSpritesAndNoGraphics) {
    TCursorFixture fx;
    TVynCursors cursors;
    {
        TScopedSwitch noGraphics(SW_NO_GRAPHICS, true);
        cursors.MakeCursors(fx.Pack);
    }
    EXPECT_TRUE(fx.Host.Images.empty());
    TVynSpritePack small(rx_GUI);
    small.ResizeArrays(100);
    // With 100 sprites the cursor numbers, such as 457, lie outside the arrays.
    EXPECT_THROW(cursors.MakeCursors(small), ERangeError);
}
