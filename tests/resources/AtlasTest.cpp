/*
 * Checks how sprites become atlas textures, from the order in which the packer takes items to the
 * pixels and texture coordinates that come out. The packing tests compare the fast sort with a
 * plain quadratic one, then pin exact bin positions for small lists. The atlas tests write
 * generated sprites to a temporary RXX file, read them back into a pack and let CreateTextures run
 * against a recording renderer, whose textures are then inspected. The last two tests send one
 * sprite set through a whole read and a texture-only read and require equal textures and entries.
 * Texture IDs count from 1 in creation order, so ID 1 is Textures[0], and ID 0 means no texture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_BinPacking.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Images.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_ResourceSprites.h"

namespace {

// One placed item: the index of its bin, its ID and its top-left corner inside that bin, past the
// padding. The defaulted comparison lets whole packings be compared as vectors.
struct TPlaced {
    int Bin, ID, X, Y;
    bool operator==(const TPlaced&) const = default;
};

// Lists bins in order and, within each bin, the items in stored order, so a comparison checks the
// sequence of placement as well as the coordinates.
std::vector<TPlaced> Flatten(const TBinArray& Bins) {
    std::vector<TPlaced> out;
    for (size_t b = 0; b < Bins.size(); b++)
        for (const auto& s : Bins[b].Sprites) out.push_back({int(b), s.ID, s.X, s.Y});
    return out;
}

// Loads sprites into a pack the way an archive would.
void Fill(TVynSpritePack& Pack, const std::vector<TGenSprite>& Sprites) {
    TTempDir dir;
    SaveRXX(dir.File("s.rxx"), Sprites);
    // A failed ASSERT leaves only this helper; the calling test still runs on with whatever the
    // pack holds.
    ASSERT_TRUE(Pack.ReadRXX(dir.File("s.rxx"), 1));
}

} // namespace

namespace {

// The order the packer has always used, written out plainly: each later larger sum is
// exchanged with position i at once.
TIndexSizeArray ExchangeSorted(TIndexSizeArray A) {
    // The comparison is strict, so equal sums are not exchanged with each other, but an exchange
    // can carry an item past its equals. Sums 32, 32, 32, 33 for items 1 to 4 come out as 4, 2, 3,
    // 1.
    for (size_t i = 0; i < A.size(); i++)
        for (size_t j = i + 1; j < A.size(); j++)
            if (A[j].Width + A[j].Height > A[i].Width + A[i].Height) std::swap(A[i], A[j]);
    return A;
}

// Only the IDs are compared: items with equal sums may have equal sides too, and the ID is what
// shows which of them came first.
std::vector<uint16_t> IDs(const TIndexSizeArray& A) {
    std::vector<uint16_t> out;
    for (const TIndexSize& t : A) out.push_back(t.ID);
    return out;
}

// Takes its list by value, so the caller's items stay unsorted and can go to ExchangeSorted in the
// same expression.
std::vector<uint16_t> FastIDs(TIndexSizeArray A) {
    SortBySumDescending(A);
    return IDs(A);
}

// Two sides of 65535 add up to 131070, which needs more than 16 bits, hence the int.
int Sum(const TIndexSize& T) {
    return T.Width + T.Height;
}

} // namespace

TEST(BinPack, SortMatchesTheExchangeLoopOnEveryShortList) {
    // Every list of up to 8 items over the sums 0..3: each pattern of ties, runs and gaps.
    for (uint16_t n = 0; n <= 8; n++) {
        // A list is a number in base 4 with one digit per item, so n items give 4 to the power n
        // lists: 65536 for n = 8, and the single empty list for n = 0.
        uint32_t lists = 1;
        for (int k = 0; k < n; k++) lists *= 4;
        for (uint32_t code = 0; code < lists; code++) {
            TIndexSizeArray items;
            // The lowest digit is the sum of the first item, split into width and height. Code 27
            // with n = 3 reads as digits 3, 2, 1; the sum 3 becomes width 1 and height 2.
            for (uint32_t k = 0, c = code; k < n; k++, c /= 4)
                items.push_back({uint16_t(k + 1), uint16_t(c % 4 / 2), uint16_t(c % 4 - c % 4 / 2)});
            ASSERT_EQ(FastIDs(items), IDs(ExchangeSorted(items))) << "list " << code << " of " << n;
        }
    }
}

TEST(BinPack, SortMatchesTheExchangeLoopOnLongLists) {
    uint32_t seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic give the same lists on each run, so a failure
    // can be repeated. Mod is at most 65536 here, so the remainder fits 16 bits.
    auto next = [&](uint32_t Mod) {
        seed = seed * 1103515245u + 12345u;
        return uint16_t((seed >> 8) % Mod);
    };
    auto bySum = [](const TIndexSize& A, const TIndexSize& B) { return Sum(A) < Sum(B); };
    enum TShape { Random, Rising, Falling, Equal, RisingThenFalling, RisingInBlocks };
    // Sides up to 1 give three sums, up to 4096 every sum up to 8192, up to 65535 the widest type.
    for (const uint32_t side : {1u, 2u, 7u, 60u, 4096u, 65535u})
        for (const size_t n : {2u, 3u, 5u, 17u, 64u, 300u, 1200u})
            for (const TShape shape : {Random, Rising, Falling, Equal, RisingThenFalling, RisingInBlocks}) {
                TIndexSizeArray items;
                for (size_t k = 0; k < n; k++) {
                    const uint16_t w = next(side + 1);
                    // For Equal the height completes the width to side, which makes each sum the
                    // same while the shapes differ; w is at most side, so the subtraction cannot
                    // go below zero.
                    items.push_back({uint16_t(k + 1), w, shape == Equal ? uint16_t(side - w) : next(side + 1)});
                }
                if (shape == Rising) std::stable_sort(items.begin(), items.end(), bySum);
                // Sorting upwards through reverse iterators leaves the largest sum at the front,
                // and ties keep their relative order.
                if (shape == Falling) std::stable_sort(items.rbegin(), items.rend(), bySum);
                if (shape == RisingThenFalling) {
                    std::stable_sort(items.begin(), items.begin() + n / 2, bySum);
                    // The reverse range stops n / 2 items short of the front, so it covers just
                    // the part the first sort left alone. With n = 5 the first 2 items rise and
                    // the last 3 fall.
                    std::stable_sort(items.rbegin(), items.rend() - n / 2, bySum);
                }
                // Runs of ten, the last one cut off at the end of the list: 17 items give a run of
                // 10 and a run of 7.
                if (shape == RisingInBlocks)
                    for (size_t b = 0; b < n; b += 10)
                        std::stable_sort(items.begin() + b, items.begin() + std::min(n, b + 10), bySum);
                EXPECT_EQ(FastIDs(items), IDs(ExchangeSorted(items)))
                    << "sides to " << side << ", " << n << " items, shape " << shape;
            }
    // Many short lists of few sums, where ties and chains mix most.
    for (int round = 0; round < 3000; round++) {
        TIndexSizeArray items;
        // Sides up to 1 to 5 by turns, so there are at most 11 different sums for up to 40 items.
        // A length of 0 or 1 can come up as well.
        const uint32_t side = 1 + round % 5;
        const size_t n = next(41);
        for (size_t k = 0; k < n; k++) items.push_back({uint16_t(k + 1), next(side + 1), next(side + 1)});
        EXPECT_EQ(FastIDs(items), IDs(ExchangeSorted(items))) << "round " << round;
    }
}

TEST(BinPack, PlacesItemsExactlyAndOpensNewBins) {
    TBinArray bins;
    // Four squares of 256 fill a 512 bin with nothing left over, row by row from the top left.
    BinPack({{1, 256, 256}, {2, 256, 256}, {3, 256, 256}, {4, 256, 256}}, 512, 0, bins);
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].Width, 512);
    EXPECT_EQ(Flatten(bins),
              (std::vector<TPlaced>{{0, 1, 0, 0}, {0, 2, 256, 0}, {0, 3, 0, 256}, {0, 4, 256, 256}}));

    // The fifth square finds no room and opens bin 1. Item 6 has no width and must not open a
    // third bin. The same bins variable is passed again: a count of 2 shows that the earlier
    // result is replaced, not added to.
    BinPack({{1, 256, 256}, {2, 256, 256}, {3, 256, 256}, {4, 256, 256}, {5, 256, 256}, {6, 0, 9}}, 512, 0,
            bins);
    ASSERT_EQ(bins.size(), 2u);
    EXPECT_EQ(Flatten(bins).back(), (TPlaced{1, 5, 0, 0}));

    // An item larger than the asked size gets a larger bin, each side on its own: 600 needs 1024,
    // while 300 still fits in 512.
    BinPack({{7, 600, 300}, {8, 10, 10}}, 512, 0, bins);
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].Width, 1024);
    EXPECT_EQ(bins[0].Height, 512);
    EXPECT_EQ(Flatten(bins)[0], (TPlaced{0, 7, 0, 0}));
    // The small item fits in the rest of the big bin.
    EXPECT_EQ(Flatten(bins)[1].Bin, 0);
}

TEST(BinPack, EqualSumsKeepTheExchangeOrder) {
    // Each item opens a bin of its own, so the bin order is the insertion order. The exchange
    // moves D (sum 33) to the front and A behind B and C, unlike a stable sort.
    TBinArray bins;
    BinPack({{1, 20, 12}, {2, 12, 20}, {3, 24, 8}, {4, 17, 16}}, 16, 0, bins);
    ASSERT_EQ(bins.size(), 4u);
    std::vector<int> order;
    for (const auto& b : bins) order.push_back(b.Sprites.at(0).ID);
    // The sums are 32, 32, 32 and 33. Item 4 changes places with item 1, which lands last; a
    // stable sort would give 4, 1, 2, 3.
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 1}));
    // Item 4 is 17 wide and item 2 is 20 high, both over the asked 16, so that side doubles to 32.
    EXPECT_EQ(bins[0].Width, 32);
    EXPECT_EQ(bins[1].Height, 32);
}

TEST(BinPack, PaddingShiftsItemsAndBadSizesAssert) {
    TBinArray bins;
    BinPack({{1, 32, 32}, {2, 32, 32}}, 512, 1, bins);
    // With padding 1 a 32 pixel item takes 34 pixels. The first starts at 1, and the second at 34
    // + 1 = 35.
    EXPECT_EQ(Flatten(bins), (std::vector<TPlaced>{{0, 1, 1, 1}, {0, 2, 35, 1}}));
    BinPack({{1, 510, 510}}, 512, 1, bins); // 512 with its ring: fits exactly
    EXPECT_EQ(bins[0].Width, 512);
    // 511 plus a pixel on both sides is 513, one too many for 512.
    BinPack({{1, 511, 4}}, 512, 1, bins);
    EXPECT_EQ(bins[0].Width, 1024);
    // The size is checked even when there is nothing to pack.
    EXPECT_THROW(BinPack({}, 500, 0, bins), EAssertionFailed);
    EXPECT_THROW(TBinManager(0, 0, 16), EAssertionFailed);
}

TEST(Atlas, TilesetPaddingRingRepeatsTheEdges) {
    TVynSpritePack pack(rx_Tileset);
    TGenSprite tile;
    tile.Width = tile.Height = 32;
    // Each pixel holds its own index, y * 32 + x, under full alpha, so a ring pixel copied from
    // the wrong place cannot match by chance.
    for (uint32_t i = 0; i < 32 * 32; i++) tile.RGBA.push_back(0xFF000000u | i);
    Fill(pack, {tile});
    TRenderRecorder render;
    pack.CreateTextures(&render, false, 1);
    ASSERT_EQ(render.Textures.size(), 1u);
    const auto& tex = render.Textures[0];
    EXPECT_EQ(tex.Width, 512);
    EXPECT_EQ(tex.Format, tf_RGB5A1);
    auto at = [&](int X, int Y) { return tex.Pixels[size_t(Y) * 512 + X]; };
    auto px = [&](int X, int Y) { return tile.RGBA[size_t(Y) * 32 + X]; };
    // The tile lies at 1 to 32 in both directions and its ring at 0 and 33. Atlas row 17 is
    // therefore tile row 16, corners repeat the corner pixel, and 34 is already beyond the ring.
    EXPECT_EQ(at(1, 1), px(0, 0));
    EXPECT_EQ(at(0, 0), px(0, 0));
    EXPECT_EQ(at(33, 0), px(31, 0));
    EXPECT_EQ(at(0, 33), px(0, 31));
    EXPECT_EQ(at(33, 33), px(31, 31));
    EXPECT_EQ(at(0, 17), px(0, 16));
    EXPECT_EQ(at(20, 33), px(19, 31));
    EXPECT_EQ(at(34, 34), 0u);
    // Sprites count from 1. The coordinates frame the tile without its ring, from 1/512 to 33/512,
    // so sampling slightly past an edge meets the repeated pixels.
    const TSpriteTexEntry& e = pack.SpriteTex()[1];
    EXPECT_EQ(e.Tex.ID, 1);
    EXPECT_FLOAT_EQ(e.Tex.u1, 1.0f / 512);
    EXPECT_FLOAT_EQ(e.Tex.v2, 33.0f / 512);
    EXPECT_EQ(e.PxWidth, 32);
    EXPECT_EQ(e.Alt.ID, 0);
}

TEST(Atlas, MaskAtlasHoldsOnlyMaskedSpritesAndAbsentSpritesGetNoEntry) {
    // The pixel checks below need borders off: the mask sprite then starts at pixel 0 of its
    // atlas.
    TScopedSwitch noBorders(SW_ATLAS_SPRITE_BORDERS, false);
    TVynSpritePack pack(rx_Houses);
    TGenSprite gone;
    gone.Present = false;
    Fill(pack, {SolidSprite(4, 2, 0xFF112233u), gone, SolidSprite(2, 2, 0xFF445566u, 200)});
    TRenderRecorder render;
    pack.CreateTextures(&render, true, 1);
    ASSERT_EQ(render.Textures.size(), 2u);
    EXPECT_EQ(render.Textures[0].Format, tf_RGBA8); // alpha shadows on a house set
    EXPECT_EQ(render.Textures[1].Format, tf_Alpha8);
    EXPECT_EQ(render.Textures[1].Width, 512);
    // The mask atlas holds only sprite 3, at its top-left, white with the mask as alpha.
    EXPECT_EQ(render.Textures[1].Pixels[0], 0xC8FFFFFFu);
    // Sprite 3 is 2 pixels wide, so the third pixel of the row is already empty. The mask value
    // 200 is the C8 in the alpha byte above.
    EXPECT_EQ(render.Textures[1].Pixels[2], 0u);
    const auto& tex = pack.SpriteTex();
    EXPECT_EQ(tex[1].Alt.ID, 0);
    EXPECT_EQ(tex[3].Alt.ID, 2);
    EXPECT_EQ(tex[3].Tex.ID, 1);
    // The absent sprite keeps its slot in the table, with ID and size zero, so the numbers of
    // later sprites do not shift.
    EXPECT_EQ(tex[2].Tex.ID, 0);
    EXPECT_EQ(tex[2].PxWidth, 0);

    // Creating the textures again through a renderer that makes none overwrites the old entries:
    // sprite 1 goes from ID 1 back to 0. Bad sizes still throw there, even without pixel data.
    TRenderInert inert;
    pack.CreateTextures(&inert, false, 1);
    EXPECT_EQ(pack.SpriteTex()[1].Tex.ID, 0);
    EXPECT_THROW(inert.CreateTexture(3, 4, tf_RGBA8, nullptr), EAssertionFailed);
    EXPECT_THROW(inert.CreateTexture(0, 4, tf_RGBA8, nullptr), EAssertionFailed);
}

TEST(Atlas, StripsJoinSpritesOfOneRoundedHeight) {
    // Turning packing off selects the strip layout, where neighbouring sprites are joined side by
    // side.
    TScopedSwitch strips(SW_ATLAS_PACKING, false);
    TVynSpritePack pack(rx_GUI);
    Fill(pack,
         {SolidSprite(10, 30, 1), SolidSprite(20, 17, 2, 9), SolidSprite(5, 40, 3), SolidSprite(500, 8, 4)});
    TRenderRecorder render;
    pack.CreateTextures(&render, false, 1);
    // 30 and 17 both round to 32; 40 rounds to 64 and starts a strip; 500 wide does not join it.
    ASSERT_EQ(render.Textures.size(), 4u);
    // Widths 10 and 20 make 30, rounded up to 32. The strip's mask texture comes right after its
    // colour texture, so sprite 3 gets ID 3.
    EXPECT_EQ(render.Textures[0].Width, 32);
    EXPECT_EQ(render.Textures[0].Height, 32);
    EXPECT_EQ(render.Textures[1].Format, tf_Alpha8);
    EXPECT_EQ(pack.SpriteTex()[2].Tex.ID, 1);
    EXPECT_EQ(pack.SpriteTex()[2].Alt.ID, 2);
    // Sprite 2 starts where the 10 pixels of sprite 1 end, and its v2 stops at its own 17 rows,
    // not at the strip's 32.
    EXPECT_FLOAT_EQ(pack.SpriteTex()[2].Tex.u1, 10.0f / 32);
    EXPECT_FLOAT_EQ(pack.SpriteTex()[2].Tex.v2, 17.0f / 32);
    EXPECT_EQ(pack.SpriteTex()[3].Tex.ID, 3);
    EXPECT_EQ(render.Textures[3].Width, 512);
    EXPECT_EQ(render.Textures[3].Height, 8);
}

namespace {

// A figure on a transparent ground, with holes, transparent pixels that still carry a colour, and
// a team-colour patch: what trimming rows must reproduce exactly.
TGenSprite Figure(uint16_t W, uint16_t H, uint32_t Seed, bool Mask) {
    TGenSprite s;
    s.Width = W;
    s.Height = H;
    s.HasMask = Mask;
    for (int32_t y = 0; y < H; y++)
        for (int32_t x = 0; x < W; x++) {
            // Pixel centres are scaled to -0.5 to 0.5, so the figure is an ellipse that leaves
            // blank rows above and below at larger sizes. With H = 30 the top row has dy = -0.483,
            // whose square 0.234 is already over 0.2.
            const double dx = (x + 0.5) / W - 0.5, dy = (y + 0.5) / H - 0.5;
            const bool inside = dx * dx + dy * dy < 0.2;
            const uint32_t v = uint32_t(x * 7919 + y * 104729) * 2654435761u + Seed;
            uint32_t c = 0;
            // Inside the ellipse, multiples of 11 become holes and other multiples of 5 keep a
            // colour under zero alpha. The 1 x 1 figure with seed 5 is such a pixel: v is 5, so
            // its value is 5 with alpha 0.
            if (inside && v % 11 != 0) c = v % 5 == 0 ? v & 0x00FFFFFFu : v | 0xFF000000u;
            s.RGBA.push_back(c);
            // The mask covers the middle two fifths of the width and ignores the holes, so it can
            // be set where the colour is zero.
            if (Mask) s.Mask.push_back(inside && std::abs(dx) < 0.2 ? uint8_t(v >> 24) : 0);
        }
    return s;
}

// The position in this list is the sprite number the tests below rely on: 1 is a masked figure, 2
// is absent, 4 is clear with a mask, 5 is 300 x 260. New sprites belong at the end, and before
// number 12, which a replacement test uses.
std::vector<TGenSprite> TrimmingSprites() {
    TGenSprite gone;
    gone.Present = false;
    TGenSprite clear = SolidSprite(5, 4, 0, 0); // nothing but zeros, with a mask of zeros
    clear.HasMask = true;
    clear.Mask.assign(20, 0);
    return {Figure(40, 30, 1, true), gone,           Figure(17, 9, 2, false),  clear,
            Figure(300, 260, 3, true), SolidSprite(3, 3, 0xFF102030u, 9), Figure(600, 300, 4, true),
            Figure(1, 1, 5, true),    Figure(64, 64, 6, false), Figure(500, 400, 7, true)};
}

void ExpectSameTextures(const TRenderRecorder& A, const TRenderRecorder& B, const std::string& What) {
    // The loop indexes both lists by A's length, so unequal counts must stop here first.
    ASSERT_EQ(A.Textures.size(), B.Textures.size()) << What;
    for (size_t t = 0; t < A.Textures.size(); t++) {
        EXPECT_EQ(A.Textures[t].Width, B.Textures[t].Width) << What << " texture " << t;
        EXPECT_EQ(A.Textures[t].Height, B.Textures[t].Height) << What << " texture " << t;
        EXPECT_EQ(A.Textures[t].Format, B.Textures[t].Format) << What << " texture " << t;
        // Compared as a plain truth value, so a failure names the texture without printing pixel
        // values.
        EXPECT_TRUE(A.Textures[t].Pixels == B.Textures[t].Pixels) << What << " texture " << t;
    }
}

void ExpectSameEntries(const TVynSpritePack& A, const TVynSpritePack& B, const std::string& What) {
    ASSERT_EQ(A.SpriteTex().size(), B.SpriteTex().size()) << What;
    for (size_t i = 0; i < A.SpriteTex().size(); i++) {
        const TSpriteTexEntry &a = A.SpriteTex()[i], &b = B.SpriteTex()[i];
        EXPECT_EQ(a.Tex.ID, b.Tex.ID) << What << " sprite " << i;
        EXPECT_EQ(a.Alt.ID, b.Alt.ID) << What << " sprite " << i;
        // Exact equality is meant: both packs must arrive at the same floats, not merely close
        // ones.
        EXPECT_EQ(a.Tex.u1, b.Tex.u1) << What << " sprite " << i;
        EXPECT_EQ(a.Alt.v2, b.Alt.v2) << What << " sprite " << i;
        EXPECT_EQ(a.PxWidth, b.PxWidth) << What << " sprite " << i;
    }
}

} // namespace

TEST(Atlas, SetReadForTexturesOnlyGivesTheSameTextures) {
    struct Case {
        const char* Name;
        TRXType RT;
        bool Packing, Borders, AlphaShadows;
    } cases[] = {
        {"houses", rx_Houses, true, false, false},       {"units, soft shadows", rx_Units, true, false, true},
        {"tileset padding", rx_Tileset, true, false, false}, {"sprite borders", rx_Houses, true, true, false},
        {"strips", rx_Units, false, false, false},        {"GUI strips", rx_GUI, false, false, false},
    };
    TTempDir dir;
    SaveRXX(dir.File("s.rxx"), TrimmingSprites());
    for (const Case& c : cases) {
        // The switches must be set before CreateTextures and stay in force for both packs, or the
        // two layouts would differ for reasons unrelated to the read.
        TScopedSwitch packing(SW_ATLAS_PACKING, c.Packing);
        TScopedSwitch borders(SW_ATLAS_SPRITE_BORDERS, c.Borders);
        TVynSpritePack whole(c.RT), trimmed(c.RT);
        ASSERT_TRUE(whole.ReadRXX(dir.File("s.rxx"), 1));
        ASSERT_TRUE(trimmed.ReadRXX(dir.File("s.rxx"), 1, true));
        // The texture-only read leaves the full pixel array empty but keeps the sprite's full size
        // and its mask flag, even for sprite 4, whose mask is all zeros.
        EXPECT_TRUE(trimmed.RXData().RGBA[1].empty()) << c.Name;
        EXPECT_EQ(trimmed.RXData().Size[5].X, 300) << c.Name;
        EXPECT_TRUE(trimmed.RXData().HasMask[4]) << c.Name;
        TRenderRecorder a, b;
        whole.CreateTextures(&a, c.AlphaShadows, 1);
        trimmed.CreateTextures(&b, c.AlphaShadows, 1);
        EXPECT_GT(a.Textures.size(), 3u) << c.Name; // atlases of different sizes, one after another
        ExpectSameTextures(a, b, c.Name);
        ExpectSameEntries(whole, trimmed, c.Name);
    }
}

TEST(Atlas, ReplacementSpritesReachTheTexturesOfATextureOnlyLoad) {
    TTempExeDir exe;
    ForceDirectories(exe.File("data/sprites"));
    ForceDirectories(exe.File("Sprites"));
    SaveRXX(exe.File("data/sprites/Houses.rxx"), TrimmingSprites());
    // The file name gives the set and the sprite number, and the trailing a marks the mask. Number
    // 12 lies beyond the ten sprites of the RXX file, so the table has to grow.
    SavePNG(exe.File("Sprites/2_0001.png"), TVynBitmap{3, 2, std::vector<uint32_t>(6, 0xFF405060u)});
    SavePNG(exe.File("Sprites/2_0001a.png"), TVynBitmap{3, 2, std::vector<uint32_t>(6, 0xFFFFFFFFu)});
    SavePNG(exe.File("Sprites/2_0012.png"), TVynBitmap{2, 2, std::vector<uint32_t>(4, 0x80112233u)});
    WriteFileText(exe.File("Sprites/2_0005"), ""); // removes the 300 x 260 figure
    TRenderRecorder a, b;
    TVynSprites whole(&a, nullptr, nullptr), trimmed(&b, nullptr, nullptr);
    whole.LoadSprites(rx_Houses, false);
    trimmed.LoadSprites(rx_Houses, false, true);
    const TVynSpritePack &w = whole.GetSpritePack(rx_Houses), &t = trimmed.GetSpritePack(rx_Houses);
    // Numbers run from 0 to 12, which makes 13 slots.
    ASSERT_EQ(t.RXData().Count, 13);
    EXPECT_EQ(t.RXData().RGBA[1].size(), 6u); // a replacement is read whole
    EXPECT_EQ(t.RXData().Size[5].X, 0);
    whole.GetSpritePack(rx_Houses).CreateTextures(&a, false, 1);
    trimmed.GetSpritePack(rx_Houses).CreateTextures(&b, false, 1);
    ExpectSameTextures(a, b, "replaced");
    ExpectSameEntries(w, t, "replaced");
    // t refers to the pack inside trimmed, so it shows the replacement's six pixels being released
    // here, after the textures were made.
    trimmed.ClearTemp();
    EXPECT_TRUE(t.RXData().RGBA[1].empty());
}
