#pragma once
// Writer of the .fnt bitmap fonts and the readable fonts of the demo pack.
#include <cstdint>
#include <string>
#include <vector>

struct TGenGlyph {
    uint16_t Width = 0, Height = 0;
    int16_t YOffset = 0;
    std::vector<uint8_t> Data; // palette indexes, row by row
};

struct TGenFont {
    uint16_t BaseHeight = 0;
    int16_t WordSpacing = 0, CharSpacing = 0, Unknown = 0;
    uint8_t Used[256] = {};
    TGenGlyph Glyphs[256];
    void SetGlyph(uint8_t Code, uint16_t W, uint16_t H, uint8_t Color);
};

std::vector<uint8_t> FntBytes(const TGenFont& F);
void SaveFnt(const std::string& Path, const TGenFont& F);

// A readable font of ASCII 33..126 drawn from a 5 x 7 pattern scaled by Scale, in palette index
// Color with a shade in palette index Shadow below and right. With CodePageExtras the code-page letters
// 192..255 are added as their base letters with a mark above.
TGenFont DemoFont(int Scale, uint8_t Color, uint8_t Shadow, bool CodePageExtras);
// The ten fonts of the game into Folder (with a trailing '/'), and a code-page variant of each
// for CodePage when it is not empty.
void SaveDemoFonts(const std::string& Folder, const std::string& CodePage);
// The demo fonts under Dir + "data/gfx/fonts/", with the variant of the demo locale's code page
// (1250 when it names none). Returns the files written, relative to Dir.
std::vector<std::string> WriteDemoFonts(const std::string& Dir);
