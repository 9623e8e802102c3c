#pragma once
// A small in-memory ini file. It keeps the order of sections and keys and everything it does not
// know (unknown sections, keys and comment lines), looks names up ignoring case, writes CR LF and
// floats with "." (reading "," too), and saves through a temporary file.
#include <cstdint>
#include <string>
#include <vector>

// Splits a text at LF; a CR before the LF is dropped. A last line without an end counts.
// With LoneCR a CR on its own ends a line as well (the settings file, edited anywhere).
std::vector<std::string> SplitTextLines(const std::string& Text, bool LoneCR = false);
std::string TrimText(const std::string& S);

class TVynIniFile {
public:
    TVynIniFile() = default;
    // Reads the file; false when it is missing or unreadable (the contents are then empty).
    bool LoadFromFile(const std::string& FileName);
    void LoadFromText(const std::string& Text);
    std::string SaveToText() const;
    // Raises EGameError when the file cannot be written; the previous file stays then.
    void SaveToFile(const std::string& FileName) const;

    bool SectionExists(const std::string& Section) const;
    bool ValueExists(const std::string& Section, const std::string& Key) const;

    std::string ReadString(const std::string& Section, const std::string& Key,
                           const std::string& Default) const;
    // Default when missing or not a whole decimal number in the int64 range.
    int64_t ReadInt64(const std::string& Section, const std::string& Key, int64_t Default) const;
    // True for any non-zero number; Default when missing or not a number.
    bool ReadBool(const std::string& Section, const std::string& Key, bool Default) const;
    // Accepts "." or "," as the decimal separator; Default when missing, not a number or not finite.
    double ReadFloat(const std::string& Section, const std::string& Key, double Default) const;

    void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);
    void WriteInt64(const std::string& Section, const std::string& Key, int64_t Value);
    void WriteBool(const std::string& Section, const std::string& Key, bool Value);
    // The shortest text that reads back as the same float.
    void WriteFloat(const std::string& Section, const std::string& Key, float Value);
    void DeleteKey(const std::string& Section, const std::string& Key);

private:
    struct TEntry {
        std::string Key; // empty for a kept line that is no key (a comment)
        std::string Value;
    };
    struct TSection {
        std::string Name;
        std::vector<TEntry> Entries;
    };
    std::vector<std::string> FHead; // comment lines before the first section
    std::vector<TSection> FSections;

    const TSection* FindSection(const std::string& Name) const;
    const TEntry* Find(const std::string& Section, const std::string& Key) const;
};
