#pragma once
// Every text the user sees, by number: the interface texts of a language built from the English
// file, the fallback language's and the chosen one's, the appended campaign texts, and the texts
// of the running mission. Texts stay 8-bit code-page bytes.
#include <cstdint>
#include <string>
#include <vector>

using TAnsiStringArray = std::vector<std::string>;

// The highest text number a .libx file may declare.
inline constexpr int32_t LIBX_MAX_ID = 65535;

class TTextLibrary {
public:
    TTextLibrary(const std::string& TextFolder, const std::string& Locale);

    std::string GetText(uint16_t Index) const;
    std::string GetMissionString(uint16_t Index) const;
    // Appends the campaign's texts ("%s" stands for the locale code) and returns the number of
    // the first one.
    int32_t AppendCampaign(const std::string& Pattern);
    // Replaces the mission texts by those of Pattern ("%s" for the code).
    void LoadMissionStrings(const std::string& Pattern);
    // The same for a pattern read back from a save: it must be a relative path without "..";
    // it is taken below ExeDir. Raises EGameError otherwise.
    void LoadMissionStringsFromSave(const std::string& RelativePattern);
    // Reads one file into Array at Offset. A missing file does nothing; a bad header is logged
    // and the file ignored.
    static void LoadLIBXFile(const std::string& FileName, int32_t Offset, bool Overwrite,
                             TAnsiStringArray& Array);
    // One "index:text" line per text, as they are (no escapes, no MaxID line). Raises EGameError
    // when the file cannot be written.
    void ExportTextLibrary(const TAnsiStringArray& Array, const std::string& FileName) const;
    void ExportTextLibraries() const;

    const std::string& Locale() const { return FLocale; }
    const std::string& FallbackLocale() const { return FFallbackLocale; }
    const TAnsiStringArray& Texts() const { return FTexts; }
    const TAnsiStringArray& MissionTexts() const { return FMissionTexts; }

private:
    std::string FLocale;
    std::string FFallbackLocale;
    TAnsiStringArray FTexts;
    TAnsiStringArray FMissionTexts;

    void LoadLocalized(const std::string& Pattern, int32_t Offset, TAnsiStringArray& Array) const;
};

// A stored text as shown: "\n" (either case) becomes CR LF first, then "\\" becomes "\".
std::string UnescapeLibxText(const std::string& S);

// Puts the code into a file-name pattern: the last "%s" is replaced as plain text.
std::string FormatTextPattern(const std::string& Pattern, const std::string& Code);

extern TTextLibrary* gTextLibrary;
