#pragma once
// Writers of "data\locales.txt" and of .libx text libraries, byte for byte as the loaders read them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Vyn_Locales.h"

// One line per locale ("Code,Title,FontCodepage,FlagSpriteID,FallbackLocale,TranslatorCredit"),
// after a comment line; CR LF. Creates the folder. Raises EGameError when a field would not read
// back (a comma in fields 1 to 5, a line break, a code longer than 3 characters).
void WriteLocalesFile(const std::string& FileName, const std::vector<TVynLocaleInfo>& Locales);

// A .libx file: a comment line, "MaxID:" + MaxID, then "N:text" for every text in number order,
// line breaks written as "\n" and backslashes doubled; CR LF. MaxID < 0 takes the highest number
// (0 when there is none). Creates the folder. Raises EGameError for a number outside 0..MaxID or
// above 65535, or a text that would not read back the same (a lone CR or LF, a backslash before "n").
void WriteLibxFile(const std::string& FileName, const std::map<int32_t, std::string>& Texts,
                   int32_t MaxID = -1, const std::string& Comment = "// Qor Vantor text library");

// The escaped form of one text as the .libx file stores it.
std::string EscapeLibxText(const std::string& Text);
