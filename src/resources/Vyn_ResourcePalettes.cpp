/*
 * Fills one palette per kind from a folder and turns palette entries into 32-bit colours. A
 * palette without a file becomes a grey ramp and adds a warning, so the load carries on with
 * usable colours.
 */
#include "Vyn_ResourcePalettes.h"

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceCommon.h"
#include "Vyn_Stream.h"

// Indexed by TVynPal, so the names must stay in the order of that enum.
static const char* const PaletteFileNames[PAL_COUNT] = {"map.bbm", "pal0.bbm",    "setup.bbm", "setup2.bbm",
                                                        "linear",  "mapgold.lbm", "setup.lbm"};

bool TVynPalData::LoadFromFile(const std::string& FileName) {
    if (FindDataFile(FileName).empty()) {
        for (int i = 0; i < 256; i++) Palette[i][0] = Palette[i][1] = Palette[i][2] = uint8_t(i);
        return false;
    }
    TVynMemoryStream s;
    LoadDataFile(FileName, PAL_FILE_SIZE, s);
    s.SetPosition(PAL_HEADER_SIZE);
    s.ReadBuffer(Palette, sizeof(Palette));
    return true;
}

uint32_t TVynPalData::Color32(uint8_t Index) const {
    if (Index == 0) return 0;
    const uint8_t* c = Palette[Index];
    // Red goes in the lowest byte and alpha is full: an entry of R 16, G 32, B 48 gives
    // 0xFF302010. Index 0 returned earlier, so its stored colour has no effect here.
    return 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[0]);
}

void TVynPalettes::LoadPalettes() {
    LoadPalettesFrom(ExePath("data\\gfx\\"));
}

void TVynPalettes::LoadPalettesFrom(const std::string& Folder) {
    Warnings.clear();
    for (int k = 0; k < PAL_COUNT; k++) {
        std::string name = Folder + PaletteFileNames[k];
        if (!FPal[k].LoadFromFile(name)) Warnings.push_back("Palette not found, grey ramp used: " + name);
    }
}

TVynPalData& TVynPalettes::GetPalette(TVynPal Kind) {
    VYN_ASSERT(Kind < PAL_COUNT, "Palette kind out of range");
    return FPal[Kind];
}

const TVynPalData& TVynPalettes::GetPalette(TVynPal Kind) const {
    VYN_ASSERT(Kind < PAL_COUNT, "Palette kind out of range");
    return FPal[Kind];
}

std::string TVynPalettes::GetPaletteName(TVynPal Kind) {
    VYN_ASSERT(Kind < PAL_COUNT, "Palette kind out of range");
    return PaletteFileNames[Kind];
}
