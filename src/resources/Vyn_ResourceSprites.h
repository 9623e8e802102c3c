#pragma once
// The seven sprite sets: .rxx archives, replacement PNGs from "Sprites\", exports and textures.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_BinPacking.h"
#include "Vyn_Kinds.h"
#include "Vyn_ResourceCommon.h"

class TRender;
class TVynMemoryStream;

struct TRXInfo {
    const char* FileName;
    bool TeamColors;
    uint8_t Usage; // 0 menu, 1 game
    int32_t LoadingTextID;
};
extern const TRXInfo RXInfo[RX_COUNT];

// Archives that claim more than this are damaged.
constexpr int32_t RX_MAX_SPRITES = 65535;
constexpr int32_t RX_MAX_SIDE = 4096;
// Replacement pictures must be at most this large.
constexpr int32_t RX_MAX_IMAGE_SIDE = 1024;

struct TSpriteSize {
    uint16_t X = 0, Y = 0;
};
struct TSpritePivot {
    int32_t X = 0, Y = 0;
};

// The contents of one set; sprites are numbered from 1 and every array has Count + 1 entries.
struct TRXData {
    int32_t Count = 0; // the next free sprite index
    std::vector<uint8_t> Flags;
    std::vector<TSpriteSize> Size;
    std::vector<TSpritePivot> Pivot;
    std::vector<std::vector<uint32_t>> RGBA; // $AABBGGRR, row by row from the top
    std::vector<std::vector<uint8_t>> Mask;
    std::vector<uint8_t> HasMask;
};

// Words handed out in large blocks and released all at once, so that freeing what a stage held
// gives whole blocks back instead of leaving holes between small allocations.
class TWordArena {
public:
    // Count words, uninitialised, that stay in place until Clear.
    uint32_t* Alloc(size_t Count);
    // Takes over Other's blocks; Other is left empty.
    void Adopt(TWordArena& Other);
    void Clear();

private:
    std::vector<std::unique_ptr<uint32_t[]>> FBlocks;
    uint32_t* FNext = nullptr; // the free words of the block being filled
    size_t FLeft = 0;
};

// A sprite's pixels with every row cut to the span from its first to its last non-zero value.
// Most of a figure's rectangle is transparent, so a set read only to be made into textures holds
// a fraction of its full size; the texels outside the spans are what zeros give. Each points into
// an arena of its pack: one word per row (first column | count << 16), then the rows' values,
// the mask's bytes four to a word. No mask: null.
struct TTrimmedSprite {
    bool Read = false; // the sprite came from the archive this way
    const uint32_t* Px = nullptr;
    const uint32_t* Mask = nullptr;
};

struct TSpriteTexCoords {
    int32_t ID = 0;
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};
struct TSpriteTexEntry {
    TSpriteTexCoords Tex, Alt;
    uint16_t PxWidth = 0, PxHeight = 0;
};

class TVynSpritePack {
public:
    explicit TVynSpritePack(TRXType RT);
    virtual ~TVynSpritePack() = default;

    TRXType RT() const { return FRT; }
    uint8_t Padding() const { return FPad; }
    TRXData& RXData() { return FRXData; }
    const TRXData& RXData() const { return FRXData; }
    std::vector<TSpriteTexEntry>& SpriteTex() { return FSpriteTex; }
    const std::vector<TSpriteTexEntry>& SpriteTex() const { return FSpriteTex; }

    virtual void ResizeArrays(int32_t N);
    virtual void FreePixelData();

    // Reads an archive into sprites FirstIndex and up. False (with a log line, the set unchanged)
    // when the archive is damaged; true when it was read or does not exist. ForTexturesOnly keeps
    // the pixels trimmed for one CreateTextures alone: RGBA and Mask of the sprites read stay empty.
    bool ReadRXX(const std::string& FileName, int32_t FirstIndex, bool ForTexturesOnly = false);
    void OverloadFromFolder(const std::string& Folder);
    // False (with a log line, the set unchanged) when the picture was skipped.
    bool AddImage(const std::string& Folder, const std::string& FileName, int32_t Index);
    void SaveToPNG(const std::string& Folder) const;
    // Min(Count, N) entries; entry i - 1 is the mean colour of sprite i, black for a sprite
    // without pixels.
    void GetAverageColors(uint8_t N, std::vector<TRGB>& Out) const;

    // Uploads the sprites from FirstSprite on through the renderer (atlases or strips).
    void CreateTextures(TRender* Render, bool AlphaShadows, int32_t FirstSprite);

private:
    TRXType FRT;
    uint8_t FPad;
    TRXData FRXData;
    std::vector<TSpriteTexEntry> FSpriteTex;
    // Sprites read for textures only; shorter than the other arrays when the last ones have none.
    // CreateTextures releases each arena once the textures made from it exist.
    std::vector<TTrimmedSprite> FTrimmed;
    TWordArena FTrimmedPx, FTrimmedMask;

    // Empties sprite Index's pixels in every form.
    void DropPixels(int32_t Index);
    // Frees the trimmed pixels, and with Masks the trimmed masks too, once their textures exist.
    void ReleaseTrimmed(bool Masks);

    struct TTexStats {
        int32_t Count = 0;
        int64_t BaseBytes = 0;
        int64_t MaskBytes = 0;
    };
    void MakeAtlases(TRender* Render, uint8_t BaseFormat, int32_t First, TTexStats& Stats);
    void PrepareAtlases(TRender* Render, const TBinArray& Bins, bool MaskMode, uint8_t Format, int32_t First,
                        TTexStats& Stats);
    void MakeStrips(TRender* Render, uint8_t BaseFormat, int32_t First, TTexStats& Stats);
};

class TVynSprites {
public:
    using TTextEvent = std::function<void(const std::string&)>;
    using TStepEvent = std::function<void()>;

    TVynSprites(TRender* Render, TTextEvent OnText, TStepEvent OnStep);
    TVynSpritePack& GetSpritePack(TRXType RT) { return *FPacks[RT]; }
    const TVynSpritePack& GetSpritePack(TRXType RT) const { return *FPacks[RT]; }
    bool GameAlphaShadows() const { return FAlphaShadows; }

    void LoadMenuSprites();
    void LoadGameSprites(bool AlphaShadows);
    // ForTexturesOnly: see TVynSpritePack::ReadRXX.
    void LoadSprites(TRXType RT, bool AlphaShadows, bool ForTexturesOnly = false);
    void ClearTemp();
    void ExportSetToPNG(TRXType RT);

private:
    TRender* FRender;
    TTextEvent FOnText;
    TStepEvent FOnStep;
    bool FAlphaShadows = false;
    std::array<std::unique_ptr<TVynSpritePack>, RX_COUNT> FPacks;
};
