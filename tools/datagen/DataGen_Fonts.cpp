#include "DataGen_Fonts.h"

#include <algorithm>

#include "DataGen_Common.h"
#include "DataGen_Demo.h"
#include "Vyn_Errors.h"
#include "Vyn_FontPattern.h"
#include "Vyn_ResourceFont.h"
#include "Vyn_Stream.h"

void TGenFont::SetGlyph(uint8_t Code, uint16_t W, uint16_t H, uint8_t Color) {
    Used[Code] = 1;
    Glyphs[Code].Width = W;
    Glyphs[Code].Height = H;
    Glyphs[Code].Data.assign(size_t(W) * H, Color);
}

std::vector<uint8_t> FntBytes(const TGenFont& F) {
    TVynMemoryStream s;
    s.WriteWord(F.BaseHeight);
    s.WriteSmallInt(F.WordSpacing);
    s.WriteSmallInt(F.CharSpacing);
    s.WriteSmallInt(F.Unknown);
    s.Write(F.Used, 256);
    for (int c = 0; c < 256; c++) {
        if (!F.Used[c]) continue;
        const TGenGlyph& g = F.Glyphs[c];
        VYN_ASSERT(g.Data.size() == size_t(g.Width) * g.Height, "Glyph pixels do not match its size");
        s.WriteWord(g.Width);
        s.WriteWord(g.Height);
        s.WriteWord(0);
        s.WriteWord(0);
        s.WriteSmallInt(g.YOffset);
        s.WriteWord(0);
        s.Write(g.Data.data(), g.Data.size());
    }
    return s.Bytes();
}

void SaveFnt(const std::string& Path, const TGenFont& F) {
    SaveDataBytes(Path, FntBytes(F));
}

// Draws the 5 x 7 pattern of Base (with an optional mark row above) into a glyph, with a
// shadow one pixel down and right.
static TGenGlyph PatternGlyph(char Base, int Scale, uint8_t Color, uint8_t Shadow, bool Mark) {
    const uint8_t* cols = Font5x7[Base - 32];
    int first = 5, last = -1;
    for (int x = 0; x < 5; x++)
        if (cols[x]) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    if (last < 0) first = last = 0;
    const int top = Mark ? 2 : 0;
    const int w = (last - first + 1) * Scale + 1, h = (7 + top) * Scale + 1;
    TGenGlyph g;
    g.Width = uint16_t(w);
    g.Height = uint16_t(h);
    g.Data.assign(size_t(w) * h, 0);
    auto dot = [&](int X, int Y) {
        for (int dy = 0; dy < Scale; dy++)
            for (int dx = 0; dx < Scale; dx++) {
                const int px = X * Scale + dx, py = Y * Scale + dy;
                g.Data[size_t(py) * w + px] = Color;
                uint8_t& sh = g.Data[size_t(py + 1) * w + px + 1];
                if (sh == 0) sh = Shadow;
            }
    };
    for (int x = first; x <= last; x++)
        for (int y = 0; y < 7; y++)
            if (cols[x] >> y & 1) dot(x - first, y + top);
    if (Mark) dot((last - first) / 2, 0);
    return g;
}

TGenFont DemoFont(int Scale, uint8_t Color, uint8_t Shadow, bool CodePageExtras) {
    TGenFont f;
    f.BaseHeight = uint16_t(7 * Scale + 1);
    f.WordSpacing = int16_t(3 * Scale);
    f.CharSpacing = int16_t(Scale > 1 ? 0 : 1);
    for (int c = 33; c <= 126; c++) {
        f.Used[c] = 1;
        f.Glyphs[c] = PatternGlyph(char(c), Scale, Color, Shadow, false);
    }
    if (CodePageExtras) {
        static const char base[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
        for (int c = 192; c <= 255; c++) {
            f.Used[c] = 1;
            f.Glyphs[c] = PatternGlyph(base[c - 192], Scale, Color, Shadow, true);
            f.Glyphs[c].YOffset = int16_t(-2 * Scale);
        }
    }
    return f;
}

// Light ink with a dark shadow in each font's palette, so that text reads on the dark wood,
// stone and bevels of the pages. The linear fonts are one colour that the screens tint; their
// shadow stays dark whatever the tint.
struct TInk {
    uint8_t Color, Shadow;
};
static TInk FontInk(TVynFont F) {
    // The default palette is a colour cube: index = red + 6 * green + 42 * blue (steps of 0..5,
    // 0..6, 0..5); 252 is its darkest grey.
    switch (F) {
    case fnt_Antiqua: return {209, 252}; // cream
    case fnt_Grey: return {250, 252};    // pale silver
    case fnt_Metal: return {251, 252};   // white
    case fnt_Outline: return {251, 252}; // white
    case fnt_Briefing: return {255, 1};  // the land palette's lightest green
    case fnt_MainMapGold: return {255, 30};
    case fnt_Won: return {255, 20};      // the cool palette's lightest blue
    default: return {1, 2};              // linear: every ink pixel is made full white when loaded
    }
}

void SaveDemoFonts(const std::string& Folder, const std::string& CodePage) {
    for (int i = 0; i < FONT_COUNT; i++) {
        // The large fonts of titles and menus are drawn twice the size of the others.
        const bool big = i == fnt_Antiqua || i == fnt_Metal || i == fnt_Outline || i == fnt_Won;
        const TInk ink = FontInk(TVynFont(i));
        SaveFnt(Folder + FontInfo[i].FileName + ".fnt", DemoFont(big ? 2 : 1, ink.Color, ink.Shadow, false));
        if (!CodePage.empty())
            SaveFnt(Folder + FontInfo[i].FileName + "." + CodePage + ".fnt",
                    DemoFont(big ? 2 : 1, ink.Color, ink.Shadow, true));
    }
}

std::vector<std::string> WriteDemoFonts(const std::string& Dir) {
    std::string root = Dir;
    if (!root.empty() && root.back() != '/') root += '/';
    std::string cp = DemoLocale().FontCodepage;
    if (cp.empty()) cp = "1250";
    SaveDemoFonts(root + "data/gfx/fonts/", cp);
    std::vector<std::string> out;
    for (int i = 0; i < FONT_COUNT; i++) {
        out.push_back(std::string("data/gfx/fonts/") + FontInfo[i].FileName + ".fnt");
        out.push_back(std::string("data/gfx/fonts/") + FontInfo[i].FileName + "." + cp + ".fnt");
    }
    return out;
}
