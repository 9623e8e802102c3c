/*
 * Builds the locale list and the .libx libraries as text in memory, putting each entry through the
 * matching parser or unescaper before it is added. The file is written only after every entry has
 * passed, so a rejected one throws and leaves the file on disk as it was.
 */
#include "DataGen_Texts.h"

#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_TextLibrary.h"

namespace {

void WriteText(const std::string& FileName, const std::string& Text) {
    WriteFileAtomicInFolder(FileName, Text.data(), Text.size());
}

bool HasLineBreak(const std::string& S) {
    return S.find_first_of("\r\n") != std::string::npos;
}

} // namespace

void WriteLocalesFile(const std::string& FileName, const std::vector<TVynLocaleInfo>& Locales) {
    std::string out = "// Code, Title, FontCodepage, FlagSpriteID, FallbackLocale, TranslatorCredit\r\n";
    for (const TVynLocaleInfo& l : Locales) {
        const std::string head[5] = {l.Code, l.Title, l.FontCodepage, std::to_string(l.FlagSpriteID),
                                     l.FallbackLocale};
        std::string line;
        for (const std::string& f : head) {
            // A comma here would be taken for a field separator and shift the fields after it. The
            // credit comes last and is checked apart, for line breaks only, so it may contain
            // commas.
            if (f.find(',') != std::string::npos || HasLineBreak(f))
                throw EGameError("Locale field cannot be stored: \"" + f + "\"");
            line += f + ",";
        }
        if (HasLineBreak(l.TranslatorCredit)) throw EGameError("Translator credit cannot hold a line break");
        if (l.Code.empty() || l.Code.size() > 3) throw EGameError("Locale code must have 1 to 3 characters");
        line += l.TranslatorCredit;
        TVynLocaleInfo back;
        if (!TVynLocales::ParseLine(line, back)) throw EGameError("Locale line would not read back: " + line);
        out += line + "\r\n";
    }
    WriteText(FileName, out);
}

std::string EscapeLibxText(const std::string& Text) {
    std::string out;
    for (size_t i = 0; i < Text.size(); i++) {
        const char c = Text[i];
        // Only a CR LF pair becomes a backslash and "n". A lone CR or LF is copied unchanged by
        // the last branch, which lets WriteLibxFile find it in the escaped text and refuse it.
        if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
            out += "\\n";
            i++;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

void WriteLibxFile(const std::string& FileName, const std::map<int32_t, std::string>& Texts, int32_t MaxID,
                   const std::string& Comment) {
    // The map is sorted by number, so its last key is the highest: texts 2 and 7 give MaxID 7.
    // Numbers without a text, such as 3, simply get no line.
    if (MaxID < 0) MaxID = Texts.empty() ? 0 : Texts.rbegin()->first;
    if (MaxID > LIBX_MAX_ID) throw EGameError("MaxID above " + std::to_string(LIBX_MAX_ID));
    if (HasLineBreak(Comment)) throw EGameError("The comment line cannot hold a line break");
    std::string out = Comment + "\r\nMaxID:" + std::to_string(MaxID) + "\r\n";
    for (const auto& [n, text] : Texts) {
        if (n < 0 || n > MaxID) throw EGameError("Text number " + std::to_string(n) + " outside 0..MaxID");
        const std::string esc = EscapeLibxText(text);
        // A lone CR or LF, or a backslash before "n", has no form that reads back the same.
        if (HasLineBreak(esc) || UnescapeLibxText(esc) != text)
            throw EGameError("Text " + std::to_string(n) + " cannot be stored in a .libx file");
        out += std::to_string(n) + ":" + esc + "\r\n";
    }
    WriteText(FileName, out);
}
