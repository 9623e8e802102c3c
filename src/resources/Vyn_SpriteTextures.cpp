// Turning a loaded sprite set into textures: packed atlases or side-by-side strips.
#include <algorithm>
#include <cstring>

#include "Vyn_BinPacking.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Images.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Utils.h"

// Turns a texel rectangle into texture coordinates as fractions of the texture's sides. The
// division runs in double and is narrowed once: X 64 and W 32 in a texture 256 wide give 0.25 and
// 0.375.
static TSpriteTexCoords Coords(uint32_t Tex, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t TexW,
                               int32_t TexH) {
    return {int32_t(Tex), float(double(X) / TexW), float(double(Y) / TexH), float(double(X + W) / TexW),
            float(double(Y + H) / TexH)};
}

static void ExportTexture(const std::string& Name, int32_t W, int32_t H, const std::vector<uint32_t>& Buf) {
    const std::string dir = ExePath("Export\\GenTextures\\");
    ForceDirectories(dir);
    SavePNG(dir + Name + ".png", TVynBitmap{W, H, Buf});
}

namespace {

// The texels one sprite gives a texture, row by row from the top: its pixels or, for a mask
// texture, white with the mask byte as alpha. Each row is a span of values; the texels left and
// right of it are Fill.
class TSpriteTexels {
public:
    // Scratch must outlive the object; it holds converted rows.
    TSpriteTexels(const TRXData& D, const std::vector<TTrimmedSprite>& Trimmed, size_t Id, bool MaskMode,
                  std::vector<uint32_t>& Scratch)
        : FWidth(D.Size[Id].X), FHeight(D.Size[Id].Y), FMaskMode(MaskMode), FScratch(Scratch) {
        // Widened before multiplying, so a large sprite can't overflow int. A sprite with a zero
        // side gives 0 and ends up not present.
        const size_t px = size_t(FWidth) * FHeight;
        // The untrimmed arrays win, but only when their length matches the sprite's size exactly;
        // an empty array falls through to the trimmed rows.
        if (px != 0 && (MaskMode ? D.Mask[Id].size() : D.RGBA[Id].size()) == px) {
            FPx = D.RGBA[Id].data();
            FMask = D.Mask[Id].data();
        } else if (px != 0 && Id < Trimmed.size() &&
                   (MaskMode ? Trimmed[Id].Read : Trimmed[Id].Px != nullptr)) {
            const TTrimmedSprite& t = Trimmed[Id];
            FTrimmed = true;
            // The pixel rows are released before the masks are painted, and a sprite without a
            // mask has no mask rows (its mask is 0 everywhere): no offset is taken from null.
            FSpans = t.Px;
            // A trimmed sprite starts with one span word per row, FHeight in all; the pixel values
            // of all rows follow back to back.
            FPx = t.Px ? t.Px + FHeight : nullptr;
            FMaskSpans = t.Mask;
            // Same layout as the pixels, except that the values after the span words are single
            // bytes, hence the cast.
            FMask = t.Mask ? reinterpret_cast<const uint8_t*>(t.Mask + FHeight) : nullptr;
        } else
            return;
        FPresent = true;
        // Sized for a full row here, so NextRow can convert any span without growing it.
        if (FMaskMode) FScratch.resize(FWidth);
    }
    // False when the sprite has no pixels to give.
    bool Present() const { return FPresent; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    uint32_t Fill() const { return FMaskMode ? 0x00FFFFFFu : 0; }

    // The next row: First and Count are its span, the result its Count values.
    const uint32_t* NextRow(int32_t& First, int32_t& Count) {
        // A span word holds the first column in its low 16 bits and the count in its high 16:
        // 0x00050003 means 5 values from column 3. Untrimmed rows get a span of the full width
        // from column 0, and a sprite without mask rows gets empty spans.
        const uint32_t span = !FTrimmed ? uint32_t(FWidth) << 16
                              : FMaskMode ? (FMaskSpans ? FMaskSpans[FRow] : 0)
                                          : FSpans[FRow];
        // The row and value pointers only move forward, so the rows must be fetched in order, once
        // each and no more than Height() times.
        FRow++;
        First = int32_t(span & 0xFFFF);
        Count = int32_t(span >> 16);
        if (!FMaskMode) {
            // Pixel rows are handed out straight from the source without a copy; mask rows use the
            // shared scratch buffer, so such a result holds only until the next call.
            const uint32_t* out = FPx;
            FPx += Count;
            return out;
        }
        // An empty row returns before FMask is touched, which is null for a sprite without a mask.
        if (Count == 0) return FScratch.data();
        // Mask byte 0x80 becomes 0x80FFFFFF: alpha from the mask, colour white.
        for (int32_t x = 0; x < Count; x++) FScratch[size_t(x)] = uint32_t(FMask[x]) << 24 | 0xFFFFFFu;
        FMask += Count;
        return FScratch.data();
    }

private:
    int32_t FWidth, FHeight;
    bool FMaskMode;
    bool FPresent = false;
    bool FTrimmed = false;
    const uint32_t* FSpans = nullptr;
    const uint32_t* FMaskSpans = nullptr;
    const uint32_t* FPx = nullptr;
    const uint8_t* FMask = nullptr;
    int32_t FRow = 0;
    std::vector<uint32_t>& FScratch;
};

// Paints Src's texels with their top-left corner at (X, Y) of Buf, W x H texels. With Pad set, the
// texels of the edge are repeated once around it, so filtering never pulls in a neighbour.
void PaintSprite(TSpriteTexels& Src, int32_t X, int32_t Y, uint8_t Pad, uint32_t* Buf, int32_t W, int32_t H) {
    const int32_t sw = Src.Width(), sh = Src.Height();
    const uint32_t fill = Src.Fill();
    // Without padding and wholly inside the buffer, rows can be copied in one go; the other cases
    // take the slower path below, which checks each texel.
    if (Pad == 0 && X >= 0 && Y >= 0 && X + sw <= W && Y + sh <= H) {
        for (int32_t y = 0; y < sh; y++) {
            int32_t first, count;
            const uint32_t* v = Src.NextRow(first, count);
            uint32_t* row = Buf + size_t(Y + y) * size_t(W) + size_t(X);
            // A fill of 0 is skipped because the callers hand over a zeroed buffer. The white fill
            // of a mask has to be written, and before the copy, or it would wipe out the span.
            if (fill != 0) std::fill(row, row + sw, fill);
            std::copy(v, v + count, row + first);
        }
        return;
    }
    // Drops texels outside the buffer, such as the padding ring of a sprite that lies against the
    // texture's edge.
    auto put = [&](int32_t PX, int32_t PY, uint32_t V) {
        if (PX >= 0 && PY >= 0 && PX < W && PY < H) Buf[size_t(PY) * size_t(W) + size_t(PX)] = V;
    };
    for (int32_t y = 0; y < sh; y++) {
        int32_t first, count;
        const uint32_t* vals = Src.NextRow(first, count);
        for (int32_t x = 0; x < sw; x++) {
            // The values are indexed from the start of the span: with first 3 and count 5, column
            // 4 reads vals[1] and column 8 is fill again.
            const uint32_t v = x >= first && x < first + count ? vals[x - first] : fill;
            const int32_t PX = X + x, PY = Y + y;
            put(PX, PY, v);
            if (Pad == 0) continue;
            // These can hold together: a sprite one texel wide is both left and right edge and is
            // repeated on both sides. Corners need their own copies, since the side copies don't
            // reach the diagonal texels.
            const bool l = x == 0, r = x == sw - 1, t = y == 0, b = y == sh - 1;
            if (l) put(PX - 1, PY, v);
            if (r) put(PX + 1, PY, v);
            if (t) put(PX, PY - 1, v);
            if (b) put(PX, PY + 1, v);
            if (l && t) put(PX - 1, PY - 1, v);
            if (r && t) put(PX + 1, PY - 1, v);
            if (l && b) put(PX - 1, PY + 1, v);
            if (r && b) put(PX + 1, PY + 1, v);
        }
    }
}

// Overwrites the outer ring of the W x H sprite rectangle at (X, Y) with opaque red.
void PaintBorder(int32_t X, int32_t Y, int32_t SW, int32_t SH, uint32_t* Buf, int32_t W, int32_t H) {
    // The ring lies inside the rectangle and replaces the sprite's own edge texels; the padding
    // around it keeps the colours painted before.
    for (int32_t y = 0; y < SH; y++)
        for (int32_t x = 0; x < SW; x++) {
            const int32_t PX = X + x, PY = Y + y;
            if ((x == 0 || y == 0 || x == SW - 1 || y == SH - 1) && PX >= 0 && PY >= 0 && PX < W && PY < H)
                Buf[size_t(PY) * size_t(W) + size_t(PX)] = 0xFF0000FFu;
        }
}

} // namespace

void TVynSpritePack::CreateTextures(TRender* Render, bool AlphaShadows, int32_t FirstSprite) {
    // Sprite 0 is never turned into a texture, so a count of 1 means there is nothing to do.
    if (SW_NO_GRAPHICS || !Render || FRXData.Count <= 1) return;
    const bool alphaSet = FRT == rx_Trees || FRT == rx_Houses || FRT == rx_Units || FRT == rx_GUI;
    // Eight bits of alpha are used only for these four sets and only with AlphaShadows on;
    // otherwise the format has a single alpha bit, so a texel is either opaque or clear.
    const uint8_t format = AlphaShadows && alphaSet ? tf_RGBA8 : tf_RGB5A1;
    // Entries made by an earlier load of the set would point at stale textures.
    for (int32_t i = std::max(FirstSprite, 0); i < FRXData.Count; i++) FSpriteTex[size_t(i)] = {};
    TTexStats st;
    if (SW_ATLAS_PACKING)
        MakeAtlases(Render, format, FirstSprite, st);
    else
        MakeStrips(Render, format, FirstSprite, st);
    // Both the pixel and the mask textures have been created by now, so the trimmed rows can go.
    ReleaseTrimmed(true);
    // The bytes the used sprites would take with no gaps between them, logged beside what the base
    // textures really took.
    int64_t ideal = 0;
    for (int32_t i = std::max(FirstSprite, 0); i < FRXData.Count; i++)
        if (FRXData.Flags[size_t(i)] != 0)
            ideal += int64_t(FRXData.Size[size_t(i)].X) * FRXData.Size[size_t(i)].Y * TexFormatSize[format];
    LogLine(std::to_string(st.Count) + " Textures created");
    LogLineNoTime(std::to_string(st.BaseBytes / 1024) + "/" + std::to_string(ideal / 1024) +
                  " Kbytes allocated/ideal for " + RXInfo[FRT].FileName + " GFX when using Packing");
    LogLineNoTime(std::to_string(st.MaskBytes / 1024) + " KBytes for team colors");
}

// Frees the trimmed rows in one or two steps. Without Masks only the pixels go and the entries
// stay, so the mask rows can still be read.
void TVynSpritePack::ReleaseTrimmed(bool Masks) {
    FTrimmedPx.Clear();
    if (Masks) {
        FTrimmedMask.Clear();
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<TTrimmedSprite>().swap(FTrimmed);
    } else
        for (TTrimmedSprite& t : FTrimmed) t.Px = nullptr;
}

// Packs twice: first every sprite with a size, then only those with a mask. The mask atlases thus
// have a layout of their own, and a sprite's Alt rectangle generally differs from its Tex
// rectangle.
void TVynSpritePack::MakeAtlases(TRender* Render, uint8_t BaseFormat, int32_t First, TTexStats& Stats) {
    TIndexSizeArray base, masked;
    for (int32_t i = std::max(First, 1); i < FRXData.Count; i++) {
        const TSpriteSize sz = FRXData.Size[size_t(i)];
        if (sz.X == 0 || sz.Y == 0) continue;
        base.push_back({uint16_t(i), sz.X, sz.Y});
        if (FRXData.HasMask[size_t(i)]) masked.push_back({uint16_t(i), sz.X, sz.Y});
    }
    TBinArray bins;
    BinPack(base, 512, FPad, bins);
    PrepareAtlases(Render, bins, false, BaseFormat, First, Stats);
    ReleaseTrimmed(false); // only the masks are still to come
    BinPack(masked, 512, FPad, bins);
    PrepareAtlases(Render, bins, true, tf_Alpha8, First, Stats);
}

// Paints each bin into the buffer, uploads it, then records where its sprites lie. MaskMode
// selects the source texels, the entry field written and the byte counter.
void TVynSpritePack::PrepareAtlases(TRender* Render, const TBinArray& Bins, bool MaskMode, uint8_t Format,
                                    int32_t First, TTexStats& Stats) {
    // One buffer for every atlas of the set, so each atlas reuses the pages of the one before.
    std::vector<uint32_t> buf, scratch;
    for (size_t k = 0; k < Bins.size(); k++) {
        const TBinItem& bin = Bins[k];
        const int32_t W = bin.Width, H = bin.Height;
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 384 & 383
        // is 256.
        VYN_ASSERT((W & (W - 1)) == 0 && (H & (H - 1)) == 0 && W > 0 && H > 0,
                   "Atlas sides must be powers of two");
        // Sets the size for this atlas and clears what the last one left; gaps and texels outside
        // the spans are not painted and rely on the zeros.
        buf.assign(size_t(W) * H, 0);
        for (const TBinPlacedItem& it : bin.Sprites) {
            TSpriteTexels src(FRXData, FTrimmed, it.ID, MaskMode, scratch);
            // X and Y are the corner of the sprite itself, so its padding ring starts at X - 1 and
            // Y - 1.
            if (src.Present()) PaintSprite(src, it.X, it.Y, FPad, buf.data(), W, H);
            if (SW_ATLAS_SPRITE_BORDERS) PaintBorder(it.X, it.Y, src.Width(), src.Height(), buf.data(), W, H);
        }
        const uint32_t tex = Render->CreateTexture(W, H, TTexFormat(Format), buf.data());
        // A second pass, because the entries need the texture id, which exists only after the
        // upload.
        for (const TBinPlacedItem& it : bin.Sprites) {
            TSpriteTexEntry& e = FSpriteTex[it.ID];
            const int32_t sw = FRXData.Size[it.ID].X, sh = FRXData.Size[it.ID].Y;
            const TSpriteTexCoords c = Coords(tex, it.X, it.Y, sw, sh, W, H);
            // The mask round fills Alt alone and leaves Tex and the pixel size as the base round
            // set them.
            if (MaskMode)
                e.Alt = c;
            else {
                e.Tex = c;
                e.PxWidth = uint16_t(sw);
                e.PxHeight = uint16_t(sh);
            }
        }
        (MaskMode ? Stats.MaskBytes : Stats.BaseBytes) += int64_t(W) * H * TexFormatSize[Format];
        Stats.Count++;
        if (SW_EXPORT_GEN_TEXTURES)
            ExportTexture(std::string(RXInfo[FRT].FileName) + "_" + (MaskMode ? "Mask" : "Base") +
                              std::to_string(First + int32_t(k)),
                          W, H, buf);
    }
}

// Lays runs of consecutive sprites side by side, without padding, in one texture per run. Pixels
// and masks are painted in the same pass, so both kinds of trimmed rows must still be there.
void TVynSpritePack::MakeStrips(TRender* Render, uint8_t BaseFormat, int32_t First, TTexStats& Stats) {
    auto present = [&](int32_t i) {
        return FRXData.Size[size_t(i)].X != 0 && FRXData.Size[size_t(i)].Y != 0;
    };
    std::vector<uint32_t> buf, mbuf, scratch; // reused from strip to strip
    int32_t i = std::max(First, 1);
    while (i < FRXData.Count) {
        if (!present(i)) { // nothing to upload for an absent sprite
            i++;
            continue;
        }
        // The first sprite fixes the height of the strip; later ones may be lower but never need
        // more.
        const int32_t H = NextPowerOfTwo(FRXData.Size[size_t(i)].Y);
        int32_t w = FRXData.Size[size_t(i)].X;
        int32_t last = i;
        // A run takes neighbouring indexes only and ends at the first absent sprite.
        while (last + 1 < FRXData.Count && present(last + 1)) {
            const TSpriteSize sz = FRXData.Size[size_t(last + 1)];
            const int32_t rh = NextPowerOfTwo(sz.Y);
            // The limit applies to added sprites; a first sprite wider than 512 still gets a strip
            // of its own.
            if (w + sz.X > 512) break;
            // A neighbour of the same rounded height joins. A lower one joins only if it fits into
            // width that rounding up would waste: at w 100 and H 64, a 20 x 30 sprite gives 120,
            // below 128, and joins, while one 28 wide reaches 128 and ends the run. A taller one
            // always ends it.
            if (rh != H && !(rh < H && w + sz.X < NextPowerOfTwo(w))) break;
            w += sz.X;
            last++;
        }
        const int32_t W = NextPowerOfTwo(w);
        buf.assign(size_t(W) * H, 0);
        mbuf.assign(size_t(W) * H, 0);
        bool anyMask = false, hasGuiCursor = false;
        int32_t x0 = 0;
        for (int32_t j = i; j <= last; j++) {
            const size_t id = size_t(j);
            TSpriteTexels px(FRXData, FTrimmed, id, false, scratch);
            if (px.Present()) PaintSprite(px, x0, 0, 0, buf.data(), W, H);
            TSpriteTexels mask(FRXData, FTrimmed, id, true, scratch);
            if (mask.Present()) PaintSprite(mask, x0, 0, 0, mbuf.data(), W, H);
            anyMask = anyMask || FRXData.HasMask[id];
            // One strip shares one mask texture, so GUI sprite 49 switches the mask off for all
            // sprites in its strip.
            hasGuiCursor = hasGuiCursor || (FRT == rx_GUI && j == 49);
            // Advances even if nothing was painted, which keeps the offsets equal to those
            // computed again for the entries below.
            x0 += px.Width();
        }
        const uint32_t tex = Render->CreateTexture(W, H, TTexFormat(BaseFormat), buf.data());
        // Stays 0 when the strip gets no mask texture; the Alt entries then carry texture 0.
        uint32_t mtex = 0;
        if (SW_TEAM_COLOR_MASKS && RXInfo[FRT].TeamColors && !hasGuiCursor && anyMask) {
            mtex = Render->CreateTexture(W, H, tf_Alpha8, mbuf.data());
            Stats.MaskBytes += int64_t(W) * H * TexFormatSize[BaseFormat];
        }
        x0 = 0;
        for (int32_t j = i; j <= last; j++) {
            TSpriteTexEntry& e = FSpriteTex[size_t(j)];
            const int32_t sw = FRXData.Size[size_t(j)].X, sh = FRXData.Size[size_t(j)].Y;
            e.Tex = Coords(tex, x0, 0, sw, sh, W, H);
            // The mask has the same layout as the pixels here, so both rectangles are equal and
            // only the texture differs.
            e.Alt = Coords(mtex, x0, 0, sw, sh, W, H);
            e.PxWidth = uint16_t(sw);
            e.PxHeight = uint16_t(sh);
            x0 += sw;
        }
        Stats.BaseBytes += int64_t(W) * H * TexFormatSize[BaseFormat];
        Stats.Count++;
        if (SW_EXPORT_GEN_TEXTURES) {
            const std::string name =
                std::string(RXInfo[FRT].FileName) + "_Strip" + std::to_string(i) + "-" + std::to_string(last);
            ExportTexture(name, W, H, buf);
            if (mtex)
                ExportTexture(std::string(RXInfo[FRT].FileName) + "_StripMask" + std::to_string(i) + "-" +
                                  std::to_string(last),
                              W, H, mbuf);
        }
        // The run holds at least sprite i, so the loop always moves on.
        i = last + 1;
    }
}
