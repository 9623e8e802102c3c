/*
 * Tests how a sprite set is filled, replaced, exported and averaged. Generated sprites are written
 * as compressed archives or PNG files into temporary folders, read into a TVynSpritePack and
 * compared through its TRXData, whose arrays run in parallel and are indexed from 1. Archives come
 * first and loose PNG files then overlay them by number, so several tests load in that order.
 * Others feed damaged input and check that the set keeps its earlier content.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>

#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_Images.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Stream.h"

namespace {

// Builds a sprite whose content follows from its seed, so a misplaced sprite or pixel is noticed.
// Multiplying by an odd constant gives each index a different 32-bit value, and the seed shifts
// them all. The pivot is (-Seed, 3 * Seed): seed 7 gives (-7, 21). Mask bytes wrap at 256.
TGenSprite Pattern(uint16_t W, uint16_t H, uint32_t Seed, bool Mask) {
    TGenSprite s;
    s.Width = W;
    s.Height = H;
    s.PivotX = -int32_t(Seed);
    s.PivotY = int32_t(Seed) * 3;
    for (size_t i = 0; i < size_t(W) * H; i++) s.RGBA.push_back(uint32_t(i * 2654435761u + Seed));
    if (Mask) {
        s.HasMask = true;
        for (size_t i = 0; i < size_t(W) * H; i++) s.Mask.push_back(uint8_t(i + Seed));
    }
    return s;
}

// The sprites of a set back in the generator's form, for comparing archives.
std::vector<TGenSprite> ToGen(const TRXData& D, int32_t First) {
    std::vector<TGenSprite> out;
    for (int32_t i = First; i < D.Count; i++) {
        TGenSprite s;
        s.Present = D.Flags[size_t(i)] == 1;
        if (s.Present) {
            s.Width = D.Size[size_t(i)].X;
            s.Height = D.Size[size_t(i)].Y;
            s.PivotX = D.Pivot[size_t(i)].X;
            s.PivotY = D.Pivot[size_t(i)].Y;
            s.RGBA = D.RGBA[size_t(i)];
            s.HasMask = D.HasMask[size_t(i)] != 0;
            if (s.HasMask) s.Mask = D.Mask[size_t(i)];
        }
        out.push_back(s);
    }
    return out;
}

// Writes a PNG of the given libpng colour type straight through libpng, so the reader meets
// every transparency kind a painting program produces.
void WritePng(const std::string& Path, int W, int H, int ColorType, const std::vector<uint8_t>& Rows,
              const std::vector<png_color>& Palette = {}, const std::vector<uint8_t>& Trns = {},
              const png_color_16* TrnsColor = nullptr) {
    FILE* f = fopen(Path.c_str(), "wb");
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on and fails
    // on its own checks.
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, W, H, 8, ColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!Palette.empty()) png_set_PLTE(png, info, Palette.data(), int(Palette.size()));
    // PNG knows two forms here: a list of alpha values for the first palette entries, or one
    // colour that counts as transparent in grey and RGB images.
    if (!Trns.empty()) png_set_tRNS(png, info, Trns.data(), int(Trns.size()), nullptr);
    if (TrnsColor) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(TrnsColor));
    // Palette and transparency have to be set before this call, since it writes those chunks ahead
    // of the pixel rows.
    png_write_info(png, info);
    // The row length comes from the data, so Rows must be tightly packed and H not zero: 6 bytes
    // at height 1 are two RGB pixels.
    const size_t rowBytes = Rows.size() / size_t(H);
    for (int y = 0; y < H; y++) png_write_row(png, Rows.data() + rowBytes * size_t(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// Color has red in the lowest byte and alpha in the highest, so 0xFF000080 is an opaque red of
// 128.
void WriteRgbaPng(const std::string& Path, int W, int H, uint32_t Color) {
    SavePNG(Path, TVynBitmap{W, H, std::vector<uint32_t>(size_t(W) * H, Color)});
}

} // namespace

TEST(SpriteArchive, ReadsEntriesAndAppendsAtTheNextFreeIndex) {
    TTempDir dir;
    TGenSprite absent;
    absent.Present = false;
    std::vector<TGenSprite> first = {Pattern(3, 2, 1, true), absent, Pattern(1, 4, 7, false)};
    SaveRXX(dir.File("a.rxx"), first);
    TVynSpritePack pack(rx_GUIMainH);
    // The second argument is the index of the archive's first entry, so the three entries take 1
    // to 3 and Count becomes 4.
    ASSERT_TRUE(pack.ReadRXX(dir.File("a.rxx"), 1));
    const TRXData& d = pack.RXData();
    EXPECT_EQ(d.Count, 4);
    // The arrays hold one element more than Count, so index Count itself can still be read.
    EXPECT_EQ(d.Flags.size(), 5u);
    EXPECT_EQ(d.Flags[1], 1);
    // The absent sprite keeps its number, which is why the third entry is found at 3 and not at 2.
    EXPECT_EQ(d.Flags[2], 0);
    EXPECT_EQ(d.Size[3].X, 1);
    EXPECT_EQ(d.Size[3].Y, 4);
    EXPECT_EQ(d.Pivot[3].X, -7);
    EXPECT_EQ(d.Pivot[3].Y, 21);
    EXPECT_EQ(d.RGBA[1], first[0].RGBA);
    EXPECT_EQ(d.Mask[1], first[0].Mask);
    EXPECT_TRUE(d.HasMask[1]);
    EXPECT_FALSE(d.HasMask[3]);

    // A campaign's images go right after the last sprite.
    std::vector<TGenSprite> more = {Pattern(2, 2, 9, false), Pattern(5, 1, 11, true)};
    SaveRXX(dir.File("b.rxx"), more);
    ASSERT_TRUE(pack.ReadRXX(dir.File("b.rxx"), d.Count));
    // Entries 4 and 5 were added, so the next free index is 6.
    EXPECT_EQ(d.Count, 6);
    EXPECT_EQ(d.RGBA[1], first[0].RGBA); // kept
    EXPECT_EQ(d.RGBA[4], more[0].RGBA);
    EXPECT_EQ(d.Mask[5], more[1].Mask);
    EXPECT_EQ(pack.SpriteTex().size(), 7u);

    // Save -> load -> save gives the same bytes.
    std::vector<TGenSprite> all = first;
    all.insert(all.end(), more.begin(), more.end());
    // The uncompressed payloads are compared, which keeps the compressor out of the result.
    EXPECT_EQ(RXXPayload(ToGen(d, 1)), RXXPayload(all));
}

TEST(SpriteArchive, EmptyAndMissingArchivesLeaveTheSetAsItWas) {
    TTempDir dir;
    SaveRXX(dir.File("one.rxx"), {Pattern(2, 2, 1, false)});
    SaveRXX(dir.File("none.rxx"), {});
    TVynSpritePack pack(rx_Houses);
    // An archive that does not exist counts as success, since a set may be absent. False is kept
    // for files that are there but cannot be used.
    EXPECT_TRUE(pack.ReadRXX(dir.File("missing.rxx"), 1));
    EXPECT_EQ(pack.RXData().Count, 0);
    ASSERT_TRUE(pack.ReadRXX(dir.File("one.rxx"), 1));
    EXPECT_TRUE(pack.ReadRXX(dir.File("none.rxx"), 2));
    // Count stays at 2, the value after the single sprite; an empty archive at the next free index
    // adds nothing.
    EXPECT_EQ(pack.RXData().Count, 2);
}

TEST(SpriteArchive, LargeArchiveReadsAcrossManyInflateSteps) {
    // Several megabytes, inflated a step at a time: every byte lands where it belongs.
    TTempDir dir;
    // At four bytes a pixel and one a mask value, the two large sprites take about 3.6 million
    // bytes. The tiny ones between and after them shift the later data to uneven offsets.
    const std::vector<TGenSprite> sprites = {Pattern(600, 500, 7, true), Pattern(3, 2, 9, false),
                                             Pattern(700, 600, 11, true), Pattern(1, 1, 13, true)};
    SaveRXX(dir.File("big.rxx"), sprites);
    TVynSpritePack pack(rx_Houses);
    ASSERT_TRUE(pack.ReadRXX(dir.File("big.rxx"), 1));
    const std::vector<TGenSprite> back = ToGen(pack.RXData(), 1);
    ASSERT_EQ(back.size(), sprites.size());
    for (size_t i = 0; i < sprites.size(); i++) {
        EXPECT_EQ(back[i].RGBA, sprites[i].RGBA) << i;
        EXPECT_EQ(back[i].Mask, sprites[i].Mask) << i;
        // The pivot is checked as well, because it would come out wrong if the reader lost its
        // place between two entries.
        EXPECT_EQ(back[i].PivotY, sprites[i].PivotY) << i;
    }
}

TEST(SpriteArchive, DamagedArchivesFailCleanlyAndChangeNothing) {
    TTempDir dir;
    const std::vector<uint8_t> good = RXXBytes({Pattern(4, 4, 3, true), Pattern(2, 3, 5, false)});
    // Writes a sprite count and the start of one present entry, then stops. No pixels follow, so
    // the size fields are claims that the reader has to test against the data.
    auto payloadWith = [](int32_t Count, uint16_t W, uint16_t H) {
        TVynMemoryStream s;
        s.WriteInteger(Count);
        s.WriteByte(1);
        s.WriteWord(W);
        s.WriteWord(H);
        return s.Bytes();
    };
    std::vector<uint8_t> flipped = good;
    // The changed byte lies in the middle, so the stream still begins like a proper one and fails
    // only while it is being unpacked.
    flipped[flipped.size() / 2] ^= 0x5A;
    std::vector<uint8_t> pixelsShort = RXXPayload({Pattern(4, 4, 3, true)});
    pixelsShort.resize(pixelsShort.size() - 20);
    std::vector<uint8_t> trailing = RXXPayload({Pattern(4, 4, 3, true)});
    trailing.resize(trailing.size() + 16, 0);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"truncated zlib", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size()) - 9)},
        {"damaged zlib", flipped},
        {"not zlib", {1, 2, 3, 4, 5, 6}},
        {"negative count", ZlibCompress(payloadWith(-1, 1, 1))},
        {"too many sprites", ZlibCompress(payloadWith(65536, 1, 1))},
        {"side over 4096", ZlibCompress(payloadWith(1, 4097, 1))},
        {"huge claimed pixels", ZlibCompress(payloadWith(1, 4096, 4096))},
        {"pixels cut short", ZlibCompress(pixelsShort)},
        // Deflated zeros: a count of 0 and megabytes that no entry claims.
        {"zeros after an empty count", ZlibCompress(std::vector<uint8_t>(8u << 20, 0))},
        {"bytes after the last entry", ZlibCompress(trailing)},
    };
    WriteFileBytes(dir.File("ok.rxx"), RXXBytes({Pattern(1, 1, 1, false)}));
    for (const auto& [name, bytes] : cases)
        for (bool texturesOnly : {false, true}) {
            SCOPED_TRACE(std::string(name) + (texturesOnly ? ", for textures only" : ""));
            WriteFileBytes(dir.File("bad.rxx"), bytes);
            TVynSpritePack pack(rx_Units);
            // Reading an absent archive first shows that the success value does not depend on the
            // set being filled.
            ASSERT_TRUE(pack.ReadRXX(dir.File("one.rxx"), 1, texturesOnly)); // missing: fine
            ASSERT_TRUE(pack.ReadRXX(dir.File("ok.rxx"), 1, texturesOnly));
            // The bad archive is aimed at index 1, where the good sprite already is. The set must
            // therefore stay untouched until the whole archive has been accepted, or the checks
            // below would see the overwritten sprite.
            EXPECT_FALSE(pack.ReadRXX(dir.File("bad.rxx"), 1, texturesOnly));
            EXPECT_EQ(pack.RXData().Count, 2);
            EXPECT_EQ(pack.RXData().Size[1].X, 1);
        }
    // Appending would pass the largest sprite number.
    WriteFileBytes(dir.File("two.rxx"), RXXBytes({Pattern(1, 1, 1, false), Pattern(1, 1, 1, false)}));
    TVynSpritePack pack(rx_GUIMainH);
    // The two entries would get the numbers 65535 and 65536, and the second is beyond the limit.
    EXPECT_FALSE(pack.ReadRXX(dir.File("two.rxx"), 65535));
    EXPECT_EQ(pack.RXData().Count, 0);
}

TEST(SpriteReplacement, EveryPngTransparencyKindAndTheMaskFormula) {
    TTempExeDir exe;
    const std::string folder = exe.File("Sprites/");
    ForceDirectories(folder + "3/");
    // RGB, no transparency: opaque.
    WritePng(folder + "3_0001.png", 2, 1, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60});
    // Palette with one transparent entry.
    WritePng(folder + "3_0002.png", 3, 1, PNG_COLOR_TYPE_PALETTE, {0, 1, 2},
             {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {255, 0});
    // Alpha channel.
    WritePng(folder + "3_0003.png", 2, 1, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 0, 4, 5, 6, 128});
    // Grey with a transparent grey level.
    png_color_16 key{};
    key.gray = 50;
    // This file lies in the subfolder 3, the others directly in the folder; both places are
    // searched.
    WritePng(folder + "3/3_0004.png", 2, 1, PNG_COLOR_TYPE_GRAY, {50, 60}, {}, {}, &key);
    // RGB with a mask image: red 0, 64, 128, 255 under a white mask, the last pixel unmasked.
    WritePng(folder + "3_0005.png", 5, 1, PNG_COLOR_TYPE_RGB,
             {0, 9, 9, 64, 9, 9, 128, 9, 9, 255, 9, 9, 77, 1, 2});
    // The second mask pixel is (1, 0, 0), so a red of 1 is already enough to count as masked.
    WritePng(folder + "3_0005a.png", 5, 1, PNG_COLOR_TYPE_RGB,
             {255, 255, 255, 1, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0});

    TVynSpritePack pack(rx_Units);
    // The folder is given without a closing slash here and with one in later tests; both forms
    // work.
    pack.OverloadFromFolder(exe.File("Sprites"));
    const TRXData& d = pack.RXData();
    ASSERT_EQ(d.Count, 6);
    EXPECT_EQ(d.RGBA[1], (std::vector<uint32_t>{0xFF1E140Au, 0xFF3C3228u}));
    // A transparent entry loses its alpha but keeps its colour: (4, 5, 6) becomes 0x00060504.
    EXPECT_EQ(d.RGBA[2], (std::vector<uint32_t>{0xFF030201u, 0x00060504u, 0xFF090807u}));
    EXPECT_EQ(d.RGBA[3], (std::vector<uint32_t>{0x00030201u, 0x80060504u}));
    EXPECT_EQ(d.RGBA[4], (std::vector<uint32_t>{0x00323232u, 0xFF3C3C3Cu}));
    EXPECT_FALSE(d.HasMask[1]);
    ASSERT_TRUE(d.HasMask[5]);
    // Mask = 255 - |255 - 2r|; masked pixels turn opaque grey of their red.
    EXPECT_EQ(d.Mask[5], (std::vector<uint8_t>{0, 128, 254, 0, 0}));
    EXPECT_EQ(d.RGBA[5],
              (std::vector<uint32_t>{0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu, 0xFF02014Du}));
}

TEST(SpriteReplacement, MaskIsFoundUnderEitherName) {
    TTempExeDir exe;
    const std::string folder = exe.File("Sprites/");
    ForceDirectories(folder);
    // The same red of 128 is used for all three, so the presence of a mask file is the only
    // difference between them.
    for (const char* name : {"3_0001", "3_0002", "3_0003"})
        WriteRgbaPng(folder + name + ".png", 1, 1, 0xFF000080u);
    WriteRgbaPng(folder + "3_0001a.png", 1, 1, 0xFFFFFFFFu);
    WriteRgbaPng(folder + "3_0002.a.png", 1, 1, 0xFFFFFFFFu);
    TVynSpritePack pack(rx_Units);
    pack.OverloadFromFolder(folder);
    const TRXData& d = pack.RXData();
    ASSERT_EQ(d.Count, 4); // neither mask name is taken for a picture of its own
    EXPECT_TRUE(d.HasMask[1]);
    EXPECT_TRUE(d.HasMask[2]);
    EXPECT_FALSE(d.HasMask[3]);
    // 255 - |255 - 2 * 128| = 254, so the second name leads to the same calculation as the first.
    EXPECT_EQ(d.Mask[2], std::vector<uint8_t>{254});
}

TEST(SpriteReplacement, GrowsTheSetRemovesSpritesAndReadsPivots) {
    TTempExeDir exe;
    const std::string folder = exe.File("Sprites/");
    ForceDirectories(folder);
    std::vector<TGenSprite> thirty;
    // The sprite with seed i is stored at index i + 1, so index 3 has seed 2 and an x pivot of -2.
    for (int i = 0; i < 30; i++) thirty.push_back(Pattern(2, 2, uint32_t(i), false));
    SaveRXX(exe.File("h.rxx"), thirty);
    TVynSpritePack pack(rx_Houses);
    ASSERT_TRUE(pack.ReadRXX(exe.File("h.rxx"), 1));

    WriteRgbaPng(folder + "2_0050.png", 3, 3, 0xFF00FF00u);
    // The pivot file holds x and y on a line each; here the lines end in CR LF.
    WriteFileText(folder + "2_0050.txt", "-4\r\n12\r\n");
    WriteRgbaPng(folder + "2_0003.png", 2, 2, 0xFF0000FFu);
    WriteFileText(folder + "2_0003.txt", "oops\n");            // bad pivot: skipped, picture kept
    WriteRgbaPng(folder + "2_0004.png", 1025, 1, 0xFFFFFFFFu); // too wide: skipped
    WriteFileText(folder + "2_0005.png", "not a png");         // unreadable: skipped
    // A name without an extension marks a sprite for removal, and the file's content does not
    // matter.
    WriteFileText(folder + "2_0007", "");                      // removal
    WriteFileText(folder + "2_0900", "");                      // removal beyond the set: ignored
    WriteRgbaPng(folder + "3_0001.png", 1, 1, 0xFFFFFFFFu);    // another set's file
    pack.OverloadFromFolder(folder);

    const TRXData& d = pack.RXData();
    // Number 50 stretches the set to a count of 51. The numbers 31 to 49 between the archive and
    // the new picture exist but are flagged as absent.
    EXPECT_EQ(d.Count, 51);
    for (int i = 31; i < 50; i++) EXPECT_EQ(d.Flags[size_t(i)], 0) << i;
    EXPECT_EQ(d.Flags[50], 1);
    EXPECT_EQ(d.Pivot[50].X, -4);
    EXPECT_EQ(d.Pivot[50].Y, 12);
    EXPECT_EQ(d.RGBA[3], std::vector<uint32_t>(4, 0xFF0000FFu));
    EXPECT_EQ(d.Pivot[3].X, -2); // the archive's pivot stays
    EXPECT_EQ(d.Size[4].X, 2);   // the archive's sprites stay
    // Index 5 holds the generated sprite with seed 4, unchanged by the unreadable picture.
    EXPECT_EQ(d.RGBA[5], thirty[4].RGBA);
    EXPECT_EQ(d.Flags[7], 0);
    EXPECT_EQ(d.Size[7].X, 0); // no texture is made for a removed sprite
    EXPECT_EQ(d.Size[1].X, 2);

    // The size is refused from the header, before the pixels are read.
    TVynBitmap img;
    std::string err;
    EXPECT_FALSE(LoadPNG(folder + "2_0004.png", img, err, RX_MAX_IMAGE_SIDE));
    EXPECT_EQ(err, "Image size should be less than 1024x1024 pixels");
    EXPECT_TRUE(img.Pixels.empty());
    // The same file loads when no limit is passed, so the refusal above came from the limit and
    // not from the picture.
    EXPECT_TRUE(LoadPNG(folder + "2_0004.png", img, err));
    EXPECT_EQ(img.Width, 1025);
}

TEST(SpriteExport, WritesPicturesAndMasksThatReadBackTheSame) {
    TTempExeDir exe;
    TGenSprite s = Pattern(3, 2, 4, true);
    // Pattern leaves arbitrary alpha values, while masked pixels become opaque when read. Making
    // them all opaque keeps alpha out of the comparison.
    for (auto& c : s.RGBA) c |= 0xFF000000u;
    // Pixels 1 and 3 are masked, one with the full value and one with a small one; their reds are
    // 181 and 23.
    s.Mask = {0, 255, 0, 7, 0, 0};
    SaveRXX(exe.File("g.rxx"), {s, Pattern(1, 1, 1, false)});
    TVynSpritePack pack(rx_Houses);
    ASSERT_TRUE(pack.ReadRXX(exe.File("g.rxx"), 1));
    pack.SaveToPNG(exe.File("Export/Houses.rx"));
    EXPECT_TRUE(FileExists(exe.File("Export/Houses.rx/2_0001.png")));
    EXPECT_TRUE(FileExists(exe.File("Export/Houses.rx/2_0001a.png")));
    EXPECT_TRUE(FileExists(exe.File("Export/Houses.rx/2_0002.png")));
    // A sprite without a mask gets no mask file, so reading the folder back does not give it one.
    EXPECT_FALSE(FileExists(exe.File("Export/Houses.rx/2_0002a.png")));

    TVynSpritePack back(rx_Houses);
    back.OverloadFromFolder(exe.File("Export/Houses.rx"));
    ASSERT_EQ(back.RXData().Count, 3);
    EXPECT_TRUE(back.RXData().HasMask[1]);
    for (size_t p = 0; p < 6; p++) {
        // Reading derives the mask from red instead of storing the old value, so only zero or
        // non-zero is compared. A masked pixel with red 0 would come back with a mask of 0, which
        // the second condition allows for.
        EXPECT_EQ(back.RXData().Mask[1][p] != 0, s.Mask[p] != 0 && (s.RGBA[p] & 0xFF) != 0) << p;
        if (s.Mask[p] == 0) {
            EXPECT_EQ(back.RXData().RGBA[1][p], s.RGBA[p]);
        }
    }
}

TEST(SpriteSet, AverageColoursRoundHalfToEvenAndEmptySpritesAreBlack) {
    TTempDir dir;
    TGenSprite a;
    a.Width = 2;
    a.Height = 1;
    a.RGBA = {0xFF000001u, 0xFF020204u}; // R (1 + 4) / 2 = 2.5 -> 2; G 1; B (0 + 2) / 2 = 1
    TGenSprite b = SolidSprite(1, 1, 0xFF030507u);
    TGenSprite gone;
    gone.Present = false;
    SaveRXX(dir.File("t.rxx"), {a, gone, b});
    TVynSpritePack pack(rx_Tileset);
    ASSERT_TRUE(pack.ReadRXX(dir.File("t.rxx"), 1));
    std::vector<TRGB> c;
    // Entry i of the result belongs to sprite i + 1: the three sprites fill 0 to 2, and the absent
    // one leaves black at 1.
    pack.GetAverageColors(248, c);
    ASSERT_EQ(c.size(), 4u); // min(Count, 248): the free index Count averages to black
    // Rounding halves upwards would give 3 here.
    EXPECT_EQ(c[0].R, 2);
    EXPECT_EQ(c[0].G, 1);
    EXPECT_EQ(c[0].B, 1);
    EXPECT_EQ(c[1].R + c[1].G + c[1].B, 0);
    EXPECT_EQ(c[2].R, 7);
    EXPECT_EQ(c[2].B, 3);
    EXPECT_EQ(c[3].R + c[3].G + c[3].B, 0);
    pack.GetAverageColors(2, c);
    // The limit also cuts the list, and the vector from the previous call is resized to fit.
    EXPECT_EQ(c.size(), 2u);
}

TEST(SpriteSet, LoadSpritesPrefersTheShadowArchiveOnlyWhenAsked) {
    TTempExeDir exe;
    SaveRXX(exe.File("data/sprites/GUI.rxx"), {SolidSprite(1, 1, 1)});
    // The two archives differ in length and colour, so the result shows which of them was read.
    SaveRXX(exe.File("data/sprites/GUI_a.rxx"), {SolidSprite(1, 1, 2), SolidSprite(1, 1, 2)});
    SaveRXX(exe.File("data/sprites/Units.rxx"), {SolidSprite(1, 1, 3)});
    ForceDirectories(exe.File("Sprites"));
    // Prefix 4 belongs to the GUI set, so the loads of the other sets below must not pick this
    // picture up.
    WriteRgbaPng(exe.File("Sprites/4_0003.png"), 1, 1, 0xFFFFFFFFu);
    // All three arguments can be null because this test loads pixels and makes no textures.
    TVynSprites sprites(nullptr, nullptr, nullptr);
    sprites.LoadSprites(rx_GUI, true);
    EXPECT_EQ(sprites.GetSpritePack(rx_GUI).RXData().Count, 4); // the shadow archive plus Sprites/4_0003
    sprites.LoadSprites(rx_GUI, false);
    // The second load replaces the first one's pixels: colour 1 comes from the plain archive,
    // where the shadow archive had 2.
    EXPECT_EQ(sprites.GetSpritePack(rx_GUI).RXData().RGBA[1][0], 1u);
    sprites.LoadSprites(rx_Units, true); // no shadow archive: the plain one
    EXPECT_EQ(sprites.GetSpritePack(rx_Units).RXData().Count, 2);
    sprites.LoadSprites(rx_Trees, false); // absent set
    EXPECT_EQ(sprites.GetSpritePack(rx_Trees).RXData().Count, 0);
    sprites.ClearTemp();
    EXPECT_TRUE(sprites.GetSpritePack(rx_Units).RXData().RGBA[1].empty());
    // ClearTemp drops the pixels and keeps the sizes, which are still readable afterwards.
    EXPECT_EQ(sprites.GetSpritePack(rx_Units).RXData().Size[1].X, 1);
}
