/*
 * Loads numbered texts from .libx files into arrays and serves them by index. For each array,
 * LoadLocalized reads "eng" first, which sets the size, then lays the fallback locale's and the
 * chosen locale's texts over it, so a missing translation shows the earlier text. Campaign texts
 * are appended behind the general ones, while mission texts have an array of their own that is
 * emptied before each load. gLocales has to be set before the library is created for a fallback
 * locale to be used.
 */
#include "Vyn_TextLibrary.h"

#include <algorithm>
#include <charconv>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_IniFile.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

TTextLibrary* gTextLibrary = nullptr;

// "\n" (either case) becomes CR LF first, then "\\" becomes "\".
std::string UnescapeLibxText(const std::string& S) {
    if (S.find('\\') == std::string::npos) return S;
    std::string a;
    for (size_t i = 0; i < S.size(); i++) {
        if (S[i] == '\\' && i + 1 < S.size() && (S[i + 1] == 'n' || S[i + 1] == 'N')) {
            a += "\r\n";
            i++;
        } else {
            a += S[i];
        }
    }
    std::string b;
    for (size_t i = 0; i < a.size(); i++) {
        // Pairs are taken from the left: three backslashes give two, and a single one stays.
        b += a[i];
        if (a[i] == '\\' && i + 1 < a.size() && a[i + 1] == '\\') i++;
    }
    return b;
}

namespace {

// The number before the first ":" of a text line: leading spaces, then decimal digits.
bool ParseTextNumber(const std::string& Line, size_t Colon, int64_t& N) {
    size_t b = 0;
    while (b < Colon && Line[b] == ' ') b++;
    if (b == Colon) return false;
    auto r = std::from_chars(Line.data() + b, Line.data() + Colon, N);
    // The digits must reach the colon, so "12a:" and "12 :" fail. from_chars accepts a minus,
    // which is refused here; LoadLIBXFile relies on that when it uses N as an index.
    return r.ec == std::errc() && r.ptr == Line.data() + Colon && Line[b] != '-' && Line[b] != '+';
}

} // namespace

std::string FormatTextPattern(const std::string& Pattern, const std::string& Code) {
    // Only the last "%s" is replaced, so an earlier one in a folder name stays.
    const size_t p = Pattern.rfind("%s");
    if (p == std::string::npos) return Pattern;
    return Pattern.substr(0, p) + Code + Pattern.substr(p + 2);
}

TTextLibrary::TTextLibrary(const std::string& TextFolder, const std::string& Locale) : FLocale(Locale) {
    if (gLocales) FFallbackLocale = gLocales->GetLocaleByCode(Locale).FallbackLocale;
    LoadLocalized(TextFolder + "text.%s.libx", 0, FTexts);
    LogLine("TextLib init done");
}

void TTextLibrary::LoadLocalized(const std::string& Pattern, int32_t Offset, TAnsiStringArray& Array) const {
    LoadLIBXFile(FormatTextPattern(Pattern, "eng"), Offset, false, Array);
    if (!FFallbackLocale.empty())
        LoadLIBXFile(FormatTextPattern(Pattern, FFallbackLocale), Offset, true, Array);
    if (FLocale != "eng") LoadLIBXFile(FormatTextPattern(Pattern, FLocale), Offset, true, Array);
}

std::string TTextLibrary::GetText(uint16_t Index) const {
    // An index past the end gives a visible marker instead of an exception.
    if (Index < FTexts.size()) return FTexts[Index];
    return "~~~String " + std::to_string(Index) + " out of range!~~~";
}

std::string TTextLibrary::GetMissionString(uint16_t Index) const {
    if (Index < FMissionTexts.size()) return FMissionTexts[Index];
    return "~~~MissionString " + std::to_string(Index) + " out of range!~~~";
}

int32_t TTextLibrary::AppendCampaign(const std::string& Pattern) {
    LogAssert(Pattern.find("%s") != std::string::npos, "Input string must be formatted properly with an %s");
    // Taken before the load enlarges FTexts. With 400 texts present, the campaign's text 5 is
    // found at 405.
    const int32_t first = int32_t(FTexts.size());
    LoadLocalized(Pattern, first, FTexts);
    return first;
}

void TTextLibrary::LoadMissionStrings(const std::string& Pattern) {
    FMissionTexts.clear(); // the previous mission's texts must not show through
    LoadLocalized(Pattern, 0, FMissionTexts);
}

void TTextLibrary::LoadMissionStringsFromSave(const std::string& RelativePattern) {
    if (!IsSafeRelativePath(RelativePattern)) {
        FMissionTexts.clear();
        throw EGameError("Invalid mission texts path in the save: \"" + RelativePattern + "\"");
    }
    LoadMissionStrings(ExePath(RelativePattern));
}

void TTextLibrary::LoadLIBXFile(const std::string& FileName, int32_t Offset, bool Overwrite,
                                TAnsiStringArray& Array) {
    if (!FileExists(FileName)) return;
    TVynMemoryStream s;
    try {
        s.LoadFromFile(FileName);
    } catch (const EGameError& E) {
        LogLine("Text library " + FileName + " ignored: " + E.Message());
        return;
    }
    const std::vector<std::string> lines = SplitTextLines(s.ReadAsText());

    int64_t maxID = -1;
    if (lines.size() >= 2 && lines[1].compare(0, 6, "MaxID:") == 0) {
        const std::string v = TrimText(lines[1].substr(6));
        const char* e = v.data() + v.size();
        auto r = std::from_chars(v.data(), e, maxID);
        // from_chars stores what it could parse, so "12x" has already set maxID to 12; leftover
        // characters or an overflow put it back to -1.
        if (r.ec != std::errc() || r.ptr != e) maxID = -1;
    }
    if (maxID < 0 || maxID > LIBX_MAX_ID) {
        LogLine("Text library " + FileName + " ignored: its MaxID line is missing, malformed or above " +
                std::to_string(LIBX_MAX_ID));
        return;
    }
    if (Offset < 0) return;

    if (!Overwrite) {
        // Never shrinks: texts already behind the new range stay.
        const size_t need = size_t(Offset) + size_t(maxID) + 1;
        // Offset 400 with MaxID 99 needs 500 entries.
        if (Array.size() < need) Array.resize(need);
    }
    for (const std::string& line : lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        int64_t n;
        // The MaxID line is skipped here as well, since it does not start with a digit. Dropping
        // numbers above maxID keeps the index inside the range made above.
        if (!ParseTextNumber(line, colon, n) || n > maxID) continue;
        // Cut after the first colon only, so the text may contain colons itself.
        const std::string text = UnescapeLibxText(line.substr(colon + 1));
        const size_t at = size_t(Offset) + size_t(n);
        // An overlay neither blanks a text nor adds entries beyond the array.
        if (Overwrite && (text.empty() || at >= Array.size())) continue;
        Array[at] = text;
    }
}

void TTextLibrary::ExportTextLibrary(const TAnsiStringArray& Array, const std::string& FileName) const {
    std::string out;
    // Bounded by both arrays, so a shorter one is never read past its end.
    const size_t n = std::min(FTexts.size(), Array.size());
    for (size_t i = 0; i < n; i++) out += std::to_string(i) + ":" + Array[i] + "\r\n";
    WriteFileAtomic(FileName, out.data(), out.size());
}

void TTextLibrary::ExportTextLibraries() const {
    const std::string folder = ExePath("Export/");
    ForceDirectories(folder);
    // The file is named after FLocale but holds the merged texts, so entries without a translation
    // appear in the language loaded before it.
    ExportTextLibrary(FTexts, folder + "text." + FLocale + ".libx");
}
