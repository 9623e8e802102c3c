#pragma once
// The ten bitmap fonts: loading, colouring through palettes, packing into one texture each, and
// measuring and wrapping texts for the interface.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Points.h"
#include "Vyn_ResourcePalettes.h"

class TRender;

enum TVynFont : uint8_t {
    fnt_Antiqua,
    fnt_Briefing,
    fnt_Game,
    fnt_Grey,
    fnt_MainB,
    fnt_MainMapGold,
    fnt_Metal,
    fnt_Mini,
    fnt_Outline,
    fnt_Won
};
constexpr int FONT_COUNT = 10;

struct TVynFontInfo {
    const char* FileName;
    TVynPal Pal;
};
extern const TVynFontInfo FontInfo[FONT_COUNT];

constexpr int FONT_TEX_SIZE = 256;
constexpr uint8_t FONT_LINE_SPACING = 5;

struct TVynLetter {
    uint16_t Width = 0, Height = 0;
    uint16_t Unknown1 = 0, Unknown2 = 0;
    int16_t YOffset = 0;
    uint16_t Unknown3 = 0;
    std::vector<uint8_t> Data; // palette indexes, row by row
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

class TVynFontData {
public:
    uint32_t TexID = 0;
    uint16_t BaseHeight = 0;
    int16_t WordSpacing = 0;
    int16_t CharSpacing = 0;
    int16_t Unknown = 0;
    uint8_t Used[256] = {};
    TVynLetter Letters[256];
    uint8_t LineSpacing = 0;

    // Reads, colours and packs one font; a missing file leaves it as it was. A damaged file is
    // logged and leaves it as it was too. Export writes the packed image to "Export\Fonts\".
    void LoadFont(const std::string& FileName, const TVynPalData& Palette, TVynPal PalKind, TRender* Render,
                  bool Export);
    // The packed 256 x 256 image of the last load ($AABBGGRR), empty before.
    const std::vector<uint32_t>& TexImage() const { return FTexImage; }

private:
    std::vector<uint32_t> FTexImage;
};

class TResourceFont {
public:
    TResourceFont(TRender* Render, const TVynPalettes* Palettes);
    TVynFontData& GetFontData(TVynFont Font) { return FFonts[Font]; }
    const TVynFontData& GetFontData(TVynFont Font) const { return FFonts[Font]; }

    // Loads every font for the locale's code page; nothing when there is no locale list.
    void LoadFonts(const std::string& Locale);
    void ExportFonts(const std::string& Locale);

    int32_t CharAdvance(uint8_t C, TVynFont Font) const;
    TVynPoint GetTextSize(const std::string& Text, TVynFont Font) const;
    int32_t CharsThatFit(const std::string& Text, TVynFont Font, int32_t MaxWidth) const;
    std::string WordWrap(const std::string& Text, TVynFont Font, int32_t MaxWidth, bool ForceBreak) const;

private:
    TRender* FRender;
    const TVynPalettes* FPalettes;
    TVynFontData FFonts[FONT_COUNT];
    void Load(const std::string& Locale, bool Export);
};
