/*
 * Reads the language list from a text file, one locale per line with comma-separated fields, and
 * answers lookups by index or code. LoadLocales splits the text and keeps the lines ParseLine
 * accepts, in file order, which is also the order of the indexes.
 */
#include "Vyn_Locales.h"

#include <charconv>

#include "Vyn_IniFile.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

TVynLocales* gLocales = nullptr;

TVynLocales::TVynLocales(const std::string& FileName) {
    LoadLocales(FileName);
}

void TVynLocales::LoadLocales(const std::string& FileName) {
    LogAssert(FileExists(FileName), "Locales file could not be found: " + FileName);
    TVynMemoryStream s;
    s.LoadFromFile(FileName);
    // Cleared only after the file has been read, so a read that throws keeps the previous list.
    FLocales.clear();
    TVynLocaleInfo info;
    for (const std::string& line : SplitTextLines(s.ReadAsText()))
        if (ParseLine(line, info)) FLocales.push_back(info);
}

// Fills Info only once all five commas are found, so a rejected line leaves it unchanged.
// "eng,English,,5,,A, B" gives an empty codepage, flag 5, no fallback and the credit "A, B".
bool TVynLocales::ParseLine(const std::string& Line, TVynLocaleInfo& Info) {
    if (Line.size() <= 2 || Line.compare(0, 2, "//") == 0) return false;
    std::string fields[6];
    size_t pos = 0;
    for (int i = 0; i < 5; i++) {
        const size_t comma = Line.find(',', pos);
        if (comma == std::string::npos) return false;
        fields[i] = TrimText(Line.substr(pos, comma - pos));
        pos = comma + 1;
    }
    fields[5] = TrimText(Line.substr(pos)); // the credit keeps its commas
    Info.Code = fields[0].substr(0, 3);
    Info.Title = fields[1];
    Info.FontCodepage = fields[2];
    int32_t flag = 0;
    const char* b = fields[3].data();
    const char* e = b + fields[3].size();
    auto r = std::from_chars(b, e, flag);
    // The whole field has to be a number: "12x", "+5", an empty field or one beyond int32_t gives
    // 0.
    Info.FlagSpriteID = (r.ec == std::errc() && r.ptr == e) ? flag : 0;
    Info.FallbackLocale = fields[4];
    Info.TranslatorCredit = fields[5];
    return true;
}

TVynLocaleInfo TVynLocales::GetLocaleByIndex(int32_t Index) const {
    LogAssert(Index >= 0 && Index < Count(), "Locale index out of range: " + std::to_string(Index));
    return FLocales[size_t(Index)];
}

TVynLocaleInfo TVynLocales::GetLocaleByCode(const std::string& Code) const {
    const int32_t i = IndexByCode(Code);
    LogAssert(i >= 0, Code + " is not a valid Locale");
    return FLocales[size_t(i)];
}

// With duplicate codes the first line in the file wins.
int32_t TVynLocales::IndexByCode(const std::string& Code) const {
    for (size_t i = 0; i < FLocales.size(); i++)
        if (FLocales[i].Code == Code) return int32_t(i);
    return -1;
}

std::string TVynLocales::GetTranslatorCredits() const {
    std::string out;
    for (const TVynLocaleInfo& l : FLocales)
        if (!l.TranslatorCredit.empty()) out += l.Title + " - " + l.TranslatorCredit + "|";
    return out;
}
