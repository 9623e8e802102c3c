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

// Draws the 5 x 7 pattern of Base (with an optional mark row above) into a glyph.
static TGenGlyph PatternGlyph(char Base, int Scale, uint8_t Color, bool Mark) {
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
                if (sh == 0) sh = uint8_t(Color + 1);
            }
    };
    for (int x = first; x <= last; x++)
        for (int y = 0; y < 7; y++)
            if (cols[x] >> y & 1) dot(x - first, y + top);
    if (Mark) dot((last - first) / 2, 0);
    return g;
}

TGenFont DemoFont(int Scale, uint8_t Color, bool CodePageExtras) {
    TGenFont f;
    f.BaseHeight = uint16_t(7 * Scale + 1);
    f.WordSpacing = int16_t(3 * Scale);
    f.CharSpacing = int16_t(Scale > 1 ? 0 : 1);
    for (int c = 33; c <= 126; c++) {
        f.Used[c] = 1;
        f.Glyphs[c] = PatternGlyph(char(c), Scale, Color, false);
    }
    if (CodePageExtras) {
        static const char base[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
        for (int c = 192; c <= 255; c++) {
            f.Used[c] = 1;
            f.Glyphs[c] = PatternGlyph(base[c - 192], Scale, Color, true);
            f.Glyphs[c].YOffset = int16_t(-2 * Scale);
        }
    }
    return f;
}

void SaveDemoFonts(const std::string& Folder, const std::string& CodePage) {
    for (int i = 0; i < FONT_COUNT; i++) {
        // The large fonts of titles and menus are drawn twice the size of the others.
        const bool big = i == fnt_Antiqua || i == fnt_Metal || i == fnt_Outline || i == fnt_Won;
        const uint8_t color = FontInfo[i].Pal == pal_Linear ? 1 : uint8_t(200 + 4 * i);
        SaveFnt(Folder + FontInfo[i].FileName + ".fnt", DemoFont(big ? 2 : 1, color, false));
        if (!CodePage.empty())
            SaveFnt(Folder + FontInfo[i].FileName + "." + CodePage + ".fnt",
                    DemoFont(big ? 2 : 1, color, true));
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
