// Turning a loaded sprite set into textures: packed atlases or side-by-side strips.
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

static TSpriteTexCoords Coords(uint32_t Tex, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t TexW,
                               int32_t TexH) {
    return {int32_t(Tex), float(double(X) / TexW), float(double(Y) / TexH), float(double(X + W) / TexW),
            float(double(Y + H) / TexH)};
}

static void ExportTexture(const std::string& Name, int32_t W, int32_t H, const std::vector<uint32_t>& Buf) {
    const std::string dir = ExePath("Export\\GenTextures\\");
    ForceDirectories(dir);
    SavePNG(dir + Name + ".png", TVynImage{W, H, Buf});
}

void TVynSpritePack::CreateTextures(TRender* Render, bool AlphaShadows, int32_t FirstSprite) {
    if (SW_NO_GRAPHICS || !Render || FRXData.Count <= 1) return;
    const bool alphaSet = FRT == rx_Trees || FRT == rx_Houses || FRT == rx_Units || FRT == rx_GUI;
    const uint8_t format = AlphaShadows && alphaSet ? tf_RGBA8 : tf_RGB5A1;
    // Entries made by an earlier load of the set would point at stale textures.
    for (int32_t i = std::max(FirstSprite, 0); i < FRXData.Count; i++) FSpriteTex[size_t(i)] = {};
    TTexStats st;
    if (SW_ATLAS_PACKING)
        MakeAtlases(Render, format, FirstSprite, st);
    else
        MakeStrips(Render, format, FirstSprite, st);
    int64_t ideal = 0;
    for (int32_t i = std::max(FirstSprite, 0); i < FRXData.Count; i++)
        if (FRXData.Flags[size_t(i)] != 0)
            ideal += int64_t(FRXData.Size[size_t(i)].X) * FRXData.Size[size_t(i)].Y * TexFormatSize[format];
    LogLine(std::to_string(st.Count) + " Textures created");
    LogLineNoTime(std::to_string(st.BaseBytes / 1024) + "/" + std::to_string(ideal / 1024) +
                  " Kbytes allocated/ideal for " + RXInfo[FRT].FileName + " GFX when using Packing");
    LogLineNoTime(std::to_string(st.MaskBytes / 1024) + " KBytes for team colors");
}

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
    BinPack(masked, 512, FPad, bins);
    PrepareAtlases(Render, bins, true, tf_Alpha8, First, Stats);
}

void TVynSpritePack::PrepareAtlases(TRender* Render, const TBinArray& Bins, bool MaskMode, uint8_t Format,
                                    int32_t First, TTexStats& Stats) {
    for (size_t k = 0; k < Bins.size(); k++) {
        const TBinItem& bin = Bins[k];
        const int32_t W = bin.Width, H = bin.Height;
        VYN_ASSERT((W & (W - 1)) == 0 && (H & (H - 1)) == 0 && W > 0 && H > 0,
                   "Atlas sides must be powers of two");
        std::vector<uint32_t> buf(size_t(W) * H, 0);
        auto put = [&](int32_t X, int32_t Y, uint32_t V) {
            if (X >= 0 && Y >= 0 && X < W && Y < H) buf[size_t(Y) * W + X] = V;
        };
        for (const TBinPlacedItem& it : bin.Sprites) {
            const size_t id = it.ID;
            const int32_t sw = FRXData.Size[id].X, sh = FRXData.Size[id].Y;
            const auto& rgba = FRXData.RGBA[id];
            const auto& mask = FRXData.Mask[id];
            const bool have = MaskMode ? mask.size() == size_t(sw) * sh : rgba.size() == size_t(sw) * sh;
            if (have) {
                for (int32_t y = 0; y < sh; y++)
                    for (int32_t x = 0; x < sw; x++) {
                        const size_t p = size_t(y) * sw + x;
                        const uint32_t v = MaskMode ? (uint32_t(mask[p]) << 24 | 0xFFFFFFu) : rgba[p];
                        const int32_t X = it.X + x, Y = it.Y + y;
                        put(X, Y, v);
                        if (FPad == 0) continue;
                        // The padding ring repeats the edge so filtering never pulls in a neighbour.
                        const bool l = x == 0, r = x == sw - 1, t = y == 0, b = y == sh - 1;
                        if (l) put(X - 1, Y, v);
                        if (r) put(X + 1, Y, v);
                        if (t) put(X, Y - 1, v);
                        if (b) put(X, Y + 1, v);
                        if (l && t) put(X - 1, Y - 1, v);
                        if (r && t) put(X + 1, Y - 1, v);
                        if (l && b) put(X - 1, Y + 1, v);
                        if (r && b) put(X + 1, Y + 1, v);
                    }
            }
            if (SW_ATLAS_SPRITE_BORDERS)
                for (int32_t y = 0; y < sh; y++)
                    for (int32_t x = 0; x < sw; x++)
                        if (x == 0 || y == 0 || x == sw - 1 || y == sh - 1)
                            put(it.X + x, it.Y + y, 0xFF0000FFu);
        }
        const uint32_t tex = Render->CreateTexture(W, H, TTexFormat(Format), buf.data());
        for (const TBinPlacedItem& it : bin.Sprites) {
            TSpriteTexEntry& e = FSpriteTex[it.ID];
            const int32_t sw = FRXData.Size[it.ID].X, sh = FRXData.Size[it.ID].Y;
            const TSpriteTexCoords c = Coords(tex, it.X, it.Y, sw, sh, W, H);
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

void TVynSpritePack::MakeStrips(TRender* Render, uint8_t BaseFormat, int32_t First, TTexStats& Stats) {
    auto present = [&](int32_t i) {
        return FRXData.Size[size_t(i)].X != 0 && FRXData.Size[size_t(i)].Y != 0;
    };
    int32_t i = std::max(First, 1);
    while (i < FRXData.Count) {
        if (!present(i)) { // nothing to upload for an absent sprite
            i++;
            continue;
        }
        const int32_t H = NextPowerOfTwo(FRXData.Size[size_t(i)].Y);
        int32_t w = FRXData.Size[size_t(i)].X;
        int32_t last = i;
        while (last + 1 < FRXData.Count && present(last + 1)) {
            const TSpriteSize sz = FRXData.Size[size_t(last + 1)];
            const int32_t rh = NextPowerOfTwo(sz.Y);
            if (w + sz.X > 512) break;
            if (rh != H && !(rh < H && w + sz.X < NextPowerOfTwo(w))) break;
            w += sz.X;
            last++;
        }
        const int32_t W = NextPowerOfTwo(w);
        std::vector<uint32_t> buf(size_t(W) * H, 0), mbuf(size_t(W) * H, 0);
        bool anyMask = false, hasGuiCursor = false;
        int32_t x0 = 0;
        for (int32_t j = i; j <= last; j++) {
            const size_t id = size_t(j);
            const int32_t sw = FRXData.Size[id].X, sh = FRXData.Size[id].Y;
            const bool havePx = FRXData.RGBA[id].size() == size_t(sw) * sh;
            const bool haveMask = FRXData.Mask[id].size() == size_t(sw) * sh;
            for (int32_t y = 0; y < sh; y++)
                for (int32_t x = 0; x < sw; x++) {
                    const size_t p = size_t(y) * sw + x, t = size_t(y) * W + x0 + x;
                    if (havePx) buf[t] = FRXData.RGBA[id][p];
                    if (haveMask) mbuf[t] = uint32_t(FRXData.Mask[id][p]) << 24 | 0xFFFFFFu;
                }
            anyMask = anyMask || FRXData.HasMask[id];
            hasGuiCursor = hasGuiCursor || (FRT == rx_GUI && j == 49);
            x0 += sw;
        }
        const uint32_t tex = Render->CreateTexture(W, H, TTexFormat(BaseFormat), buf.data());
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
        i = last + 1;
    }
}
