#pragma once
// The seven 256-colour palettes of the older game's graphics.
#include <cstdint>
#include <string>
#include <vector>

enum TVynPal : uint8_t {
    pal_Map,
    pal_Pal0,
    pal_Setup,
    pal_Setup2,
    pal_Linear,
    pal_MapGold,
    pal_SetupLbm
};
constexpr int PAL_COUNT = 7;
constexpr int PAL_HEADER_SIZE = 48;
constexpr int64_t PAL_FILE_SIZE = PAL_HEADER_SIZE + 256 * 3;

class TVynPalData {
public:
    uint8_t Palette[256][3] = {}; // R, G, B

    // Reads the file; a missing file gives a grey ramp and false. A file shorter than
    // PAL_FILE_SIZE raises EStreamError naming it.
    bool LoadFromFile(const std::string& FileName);
    // $AABBGGRR; 0 (transparent) for index 0.
    uint32_t Color32(uint8_t Index) const;
};

class TVynPalettes {
public:
    TVynPalettes() = default;
    // Loads every kind from ExeDir + "data\gfx\".
    void LoadPalettes();
    // Loads every kind from Folder (with a trailing '/').
    void LoadPalettesFrom(const std::string& Folder);
    TVynPalData& GetPalette(TVynPal Kind);
    const TVynPalData& GetPalette(TVynPal Kind) const;
    const TVynPalData& DefaultPalette() const { return GetPalette(pal_Pal0); }
    static std::string GetPaletteName(TVynPal Kind);

    // Palettes that fell back to the grey ramp in the last load, as readable lines.
    std::vector<std::string> Warnings;

private:
    TVynPalData FPal[PAL_COUNT];
};
