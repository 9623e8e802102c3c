/*
 * Serialises sprites into the .rxx layout, compresses the result as one zlib stream and saves it.
 * Saving runs payload, compression and file write in that order, and the earlier stages can be
 * called alone when only the bytes are wanted.
 */
#include "DataGen_Sprites.h"

#include <zlib.h>

#include "DataGen_Common.h"
#include "Vyn_Errors.h"
#include "Vyn_Stream.h"

TGenSprite SolidSprite(uint16_t W, uint16_t H, uint32_t Color, uint8_t MaskValue) {
    TGenSprite s;
    s.Width = W;
    s.Height = H;
    s.RGBA.assign(size_t(W) * H, Color);
    if (MaskValue) {
        s.HasMask = true;
        s.Mask.assign(size_t(W) * H, MaskValue);
    }
    return s;
}

std::vector<uint8_t> RXXPayload(const std::vector<TGenSprite>& Sprites) {
    TVynMemoryStream s;
    s.WriteInteger(int32_t(Sprites.size()));
    // The presence flags of all entries come before any body, so an absent sprite keeps its
    // number: flags 1, 0, 1 are followed by two bodies, for entries 0 and 2.
    for (const auto& sp : Sprites) s.WriteByte(sp.Present ? 1 : 0);
    for (const auto& sp : Sprites) {
        if (!sp.Present) continue;
        const size_t px = size_t(sp.Width) * sp.Height;
        VYN_ASSERT(sp.RGBA.size() == px, "Sprite pixels do not match its size");
        s.WriteWord(sp.Width);
        s.WriteWord(sp.Height);
        s.WriteInteger(sp.PivotX);
        s.WriteInteger(sp.PivotY);
        s.Write(sp.RGBA.data(), px * 4);
        s.WriteByte(sp.HasMask ? 1 : 0);
        if (sp.HasMask) {
            VYN_ASSERT(sp.Mask.size() == px, "Sprite mask does not match its size");
            s.Write(sp.Mask.data(), px);
        }
    }
    return s.Bytes();
}

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& Raw) {
    uLongf len = compressBound(uLong(Raw.size()));
    std::vector<uint8_t> out(len);
    if (compress2(out.data(), &len, Raw.data(), uLong(Raw.size()), Z_BEST_SPEED) != Z_OK)
        throw EGameError("zlib compression failed");
    // compress2 has replaced the worst-case bound in len with the size really used, so this cuts
    // off the unused tail.
    out.resize(len);
    return out;
}

std::vector<uint8_t> RXXBytes(const std::vector<TGenSprite>& Sprites) {
    return ZlibCompress(RXXPayload(Sprites));
}

void SaveRXX(const std::string& Path, const std::vector<TGenSprite>& Sprites) {
    SaveDataBytes(Path, RXXBytes(Sprites));
}
