/*
 * Loads bitmap fonts, colours their glyphs through a palette, packs each font into one square
 * texture, and measures and wraps text with the glyph widths. Load picks a file for each font and
 * LoadFont fills a scratch font that replaces the old one at the end. The measuring methods share
 * CharAdvance, so a change to it moves sizes, fitting and line breaks together. In texts "|" is
 * the line break that WordWrap writes and GetTextSize splits at. Colour tags are skipped by
 * WordWrap alone; the other two measure them as ordinary characters.
 */
#include "Vyn_ResourceFont.h"

#include <algorithm>
#include <cctype>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Images.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_Stream.h"

const TVynFontInfo FontInfo[FONT_COUNT] = {
    {"antiqua", pal_Pal0}, {"briefing", pal_Map},        {"game", pal_Linear}, {"grey", pal_Pal0},
    {"mainb", pal_Linear}, {"mainmapgold", pal_MapGold}, {"metal", pal_Pal0},  {"mini", pal_Linear},
    {"outline", pal_Pal0}, {"won", pal_Setup2},
};

static std::string BaseName(const std::string& Path) {
    const size_t p = Path.find_last_of('/');
    return p == std::string::npos ? Path : Path.substr(p + 1);
}

void TVynFontData::LoadFont(const std::string& FileName, const TVynPalData& Palette, TVynPal PalKind,
                            TRender* Render, bool Export) {
    const std::string file = FindFileCaseInsensitive(FileName);
    if (!FileExists(file)) return;
    // Read into a scratch copy so a damaged file leaves the font as it was.
    TVynFontData f;
    uint16_t maxHeight = 0;
    try {
        TVynMemoryStream s;
        s.LoadFromFile(file);
        // The reads follow the file's layout: four 16-bit numbers, 256 use flags, then one glyph
        // for each flag that is set.
        f.BaseHeight = s.ReadWord();
        f.WordSpacing = s.ReadSmallInt();
        f.CharSpacing = s.ReadSmallInt();
        f.Unknown = s.ReadSmallInt();
        s.ReadBuffer(f.Used, 256);
        for (int c = 0; c < 256; c++) {
            // An unused character has no glyph in the file, so reading one here would shift all
            // that follow.
            if (f.Used[c] == 0) continue;
            TVynLetter& l = f.Letters[c];
            l.Width = s.ReadWord();
            l.Height = s.ReadWord();
            l.Unknown1 = s.ReadWord();
            l.Unknown2 = s.ReadWord();
            l.YOffset = s.ReadSmallInt();
            l.Unknown3 = s.ReadWord();
            LogAssert(l.Width != 0 && l.Height != 0, "Font data Width*Height = 0");
            const size_t px = size_t(l.Width) * l.Height;
            // The claimed size is compared with the bytes left before memory is taken: a glyph of
            // 60000 by 60000 would ask for 3.6 GB.
            if (uint64_t(s.BytesLeft()) < px)
                throw EStreamError("glyph " + std::to_string(c) + " is cut short");
            l.Data.resize(px);
            s.ReadBuffer(l.Data.data(), px);
            maxHeight = std::max(maxHeight, l.Height);
        }
    } catch (const EStreamError& e) {
        LogLine("Font " + file + " could not be read: " + e.what());
        return;
    }
    f.LineSpacing = FONT_LINE_SPACING;
    // These fonts keep just the glyph's shape: index 0 stays and any other becomes 255, so shades
    // such as 40 and 200 end up as the same colour.
    if (PalKind == pal_Linear)
        for (auto& l : f.Letters)
            for (auto& p : l.Data)
                if (p != 0) p = 255;

    f.FTexImage.assign(size_t(FONT_TEX_SIZE) * FONT_TEX_SIZE, 0);
    // Glyphs are laid in rows from left to right, with one free column on each side. A row is as
    // high as the tallest glyph of the font, so glyphs of different rows cannot overlap.
    int32_t X = 0, Y = 0;
    for (int c = 0; c < 256; c++) {
        if (f.Used[c] == 0) continue;
        LogAssert(f.Used[c] == 1, "FontData palette <> 1");
        TVynLetter& l = f.Letters[c];
        // Tested before the row change, because a glyph over 254 wide fits no row and would only
        // waste one.
        if (l.Width + 2 > FONT_TEX_SIZE) {
            LogLine("Font " + file + ": glyph " + std::to_string(c) +
                    " is too wide for the texture, skipped");
            // A skipped glyph keeps its width, so texts are still measured with it, but its
            // texture coordinates stay 0.
            continue;
        }
        // At X 240 a glyph 14 wide just fills the row to 256, while one 15 wide starts the next
        // row.
        if (l.Width + X + 2 > FONT_TEX_SIZE) {
            X = 0;
            Y += maxHeight;
        }
        // The image has no room below its bottom edge.
        if (Y + l.Height > FONT_TEX_SIZE) {
            LogLine("Font " + file + ": glyph " + std::to_string(c) + " does not fit the texture, skipped");
            // X is not moved, so a lower glyph further on can still take this place.
            continue;
        }
        for (int32_t y = 0; y < l.Height; y++)
            for (int32_t x = 0; x < l.Width; x++)
                f.FTexImage[size_t(Y + y) * FONT_TEX_SIZE + size_t(X + 1 + x)] =
                    Palette.Color32(l.Data[size_t(y) * l.Width + x]);
        // The coordinates leave out the free columns: a first glyph 10 wide runs from 1/256 to
        // 11/256.
        l.u1 = float(double(X + 1) / FONT_TEX_SIZE);
        l.v1 = float(double(Y) / FONT_TEX_SIZE);
        l.u2 = float(double(X + 1 + l.Width) / FONT_TEX_SIZE);
        l.v2 = float(double(Y + l.Height) / FONT_TEX_SIZE);
        X += l.Width + 2;
    }
    if (Render) f.TexID = Render->CreateTexture(FONT_TEX_SIZE, FONT_TEX_SIZE, tf_RGB5A1, f.FTexImage.data());
    if (Export) {
        const std::string dir = ExePath("Export\\Fonts\\");
        ForceDirectories(dir);
        SaveBMP(dir + BaseName(file) + TVynPalettes::GetPaletteName(PalKind) + ".bmp",
                TVynBitmap{FONT_TEX_SIZE, FONT_TEX_SIZE, f.FTexImage});
    }
    *this = std::move(f);
}

TResourceFont::TResourceFont(TRender* Render, const TVynPalettes* Palettes)
    : FRender(Render), FPalettes(Palettes) {}

void TResourceFont::Load(const std::string& Locale, bool Export) {
    if (!gLocales) return;
    VYN_ASSERT(FPalettes, "Fonts need the palettes");
    const std::string cp = gLocales->GetLocaleByCode(Locale).FontCodepage;
    for (int i = 0; i < FONT_COUNT; i++) {
        const std::string base = std::string("data\\gfx\\fonts\\") + FontInfo[i].FileName;
        std::string file;
        // A file made for the locale's code page goes first; a font that has none falls back to
        // the plain file, separately from the other fonts.
        if (!cp.empty()) file = FindFileCaseInsensitive(ExePath(base + "." + cp + ".fnt"));
        if (file.empty() || !FileExists(file)) file = ExePath(base + ".fnt");
        FFonts[i].LoadFont(file, FPalettes->GetPalette(FontInfo[i].Pal), FontInfo[i].Pal, FRender, Export);
    }
}

void TResourceFont::LoadFonts(const std::string& Locale) {
    Load(Locale, false);
}

void TResourceFont::ExportFonts(const std::string& Locale) {
    Load(Locale, true);
}

int32_t TResourceFont::CharAdvance(uint8_t C, TVynFont Font) const {
    const TVynFontData& f = FFonts[Font];
    // A space takes the word spacing alone, without the character spacing added.
    return C == ' ' ? f.WordSpacing : f.Letters[C].Width + f.CharSpacing;
}

TVynPoint TResourceFont::GetTextSize(const std::string& Text, TVynFont Font) const {
    if (Text.empty()) return {0, 0};
    const TVynFontData& f = FFonts[Font];
    int32_t widest = 0, lines = 0;
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find('|', start);
        if (end == std::string::npos) end = Text.size();
        int32_t w = 0;
        for (size_t i = start; i < end; i++) w += CharAdvance(uint8_t(Text[i]), Font);
        // The spacing after the last character is taken off: three letters 6 wide with spacing 1
        // add up to 21 and measure 20.
        widest = std::max(widest, w - f.CharSpacing);
        lines++;
        // A "|" at the very end starts no further line.
        if (end + 1 >= Text.size()) break;
        start = end + 1;
    }
    // Two lines with a base height of 11 give (11 + 5) * 2 = 32.
    const int32_t h = (f.BaseHeight + FONT_LINE_SPACING) * lines;
    return {uint16_t(EnsureRange(widest, 0, 65535)), uint16_t(EnsureRange(h, 0, 65535))};
}

int32_t TResourceFont::CharsThatFit(const std::string& Text, TVynFont Font, int32_t MaxWidth) const {
    int32_t w = 0;
    for (size_t i = 0; i < Text.size(); i++) {
        w += CharAdvance(uint8_t(Text[i]), Font);
        // The index of the first character that does not fit is also the number that do. The
        // spacing after the last one counts here, unlike in GetTextSize.
        if (w > MaxWidth) return int32_t(i);
    }
    return int32_t(Text.size());
}

static bool IsColorTag(const std::string& S, size_t I) {
    // A tag is nine characters, "[$" with six hex digits and "]". The length is tested first so
    // that the later indexes stay inside the text.
    if (I + 8 >= S.size() || S[I + 1] != '$' || S[I + 8] != ']') return false;
    for (size_t k = I + 2; k < I + 8; k++)
        if (!std::isxdigit(uint8_t(S[k]))) return false;
    return true;
}

std::string TResourceFont::WordWrap(const std::string& Text, TVynFont Font, int32_t MaxWidth,
                                    bool ForceBreak) const {
    std::string s = Text;
    // W is the width of the current line, C the last place it can break (-1 for none), and P the
    // width up to and including that place.
    int32_t W = 0, P = 0;
    int64_t C = -1;
    size_t i = 0;
    while (i < s.size()) {
        const int32_t before = W;
        bool tag = true;
        if (s[i] == '[' && i + 1 < s.size() && s[i + 1] == ']')
            i += 1; // colour tags take no width
        else if (s[i] == '[' && IsColorTag(s, i))
            i += 8;
        else {
            W += CharAdvance(uint8_t(s[i]), Font);
            tag = false;
        }
        if (s[i] == ' ' || s[i] == '|') {
            C = int64_t(i);
            P = W;
        }
        // With letters 5 wide, a space of 4 and a limit of 20, "aa bb" reaches 24 at the last b.
        // The space, where P was 14, becomes "|" and the new line starts with W at 10. A "|"
        // already in the text is its own break place, so W drops to 0.
        if ((W > MaxWidth && C >= 0) || s[i] == '|') {
            s[size_t(C)] = '|';
            C = -1;
            W -= P;
        }
        // A character alone on its line stays there, or the break would repeat forever. A tag is
        // never split: the next letter breaks instead.
        if (ForceBreak && !tag && W > MaxWidth && C < 0 && before > 0) {
            s.insert(i, 1, '|');
            W = 0;
            i++; // measure the same character again on the new line
            continue;
        }
        i++;
    }
    return s;
}
