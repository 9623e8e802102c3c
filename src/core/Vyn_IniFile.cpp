/*
 * Reads, edits and writes ini text while keeping comments and unknown lines. Loading splits the
 * text into trimmed lines and files them under a section, or in the head list when none has
 * started. An entry with an empty key is a line kept as it stands, so lookups and edits pass over
 * it. Typed reads go through Find and fall back to the caller's default, while typed writes become
 * text and end in WriteString. Changes stay in memory until SaveToFile is called.
 */
#include "Vyn_IniFile.h"

#include <charconv>
#include <cmath>
#include <strings.h>

#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

// With LoneCR a single CR ends a line too; without it only LF does. A break at the very end adds
// no empty line: "a\nb\n" gives two lines.
std::vector<std::string> SplitTextLines(const std::string& Text, bool LoneCR) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < Text.size()) {
        size_t end = Text.find_first_of(LoneCR ? "\r\n" : "\n", pos);
        if (end == std::string::npos) end = Text.size();
        size_t stop = end, next = end + 1;
        // Takes CR LF as one break, or each such pair would yield an extra blank line.
        if (LoneCR && end < Text.size() && Text[end] == '\r' && next < Text.size() && Text[next] == '\n')
            next++;
        // In LF mode one CR before the break is dropped; others stay in the line.
        if (!LoneCR && stop > pos && Text[stop - 1] == '\r') stop--;
        lines.push_back(Text.substr(pos, stop - pos));
        pos = next;
    }
    return lines;
}

std::string TrimText(const std::string& S) {
    // Control bytes count as blanks. The unsigned casts matter where char is signed: UTF-8 bytes
    // from 0x80 up would be negative and be trimmed away.
    size_t b = 0, e = S.size();
    while (b < e && (unsigned char)S[b] <= ' ') b++;
    while (e > b && (unsigned char)S[e - 1] <= ' ') e--;
    return S.substr(b, e - b);
}

static bool SameText(const std::string& A, const std::string& B) {
    return A.size() == B.size() && strcasecmp(A.c_str(), B.c_str()) == 0;
}

bool TVynIniFile::LoadFromFile(const std::string& FileName) {
    // The old content goes first, so a missing or unreadable file leaves the object empty and the
    // result false.
    FHead.clear();
    FSections.clear();
    if (!FileExists(FileName)) return false;
    TVynMemoryStream s;
    try {
        s.LoadFromFile(FileName);
    } catch (const EGameError&) {
        return false;
    }
    LoadFromText(s.ReadAsText());
    return true;
}

void TVynIniFile::LoadFromText(const std::string& Text) {
    FHead.clear();
    FSections.clear();
    // Points at the section being filled. It is taken afresh after each push_back, so it does not
    // rely on earlier sections staying in place.
    TSection* cur = nullptr;
    // Editors may save the file with a UTF-8 byte-order mark; it must not hide the first section,
    // even behind stray blanks or control bytes.
    bool first = true;
    for (const std::string& raw : SplitTextLines(Text, true)) {
        std::string line = TrimText(raw);
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = TrimText(line.substr(3));
        if (line.empty()) continue; // blank lines are written anew between sections
        // Cleared only by a line with content, so the mark is still found after blank lines.
        first = false;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = TrimText(line.substr(1, line.size() - 2));
            cur = nullptr;
            for (TSection& sec : FSections)
                if (SameText(sec.Name, name)) cur = &sec; // a repeated section joins the first
            if (!cur) {
                FSections.push_back({name, {}});
                cur = &FSections.back();
            }
            continue;
        }
        // Only the first '=' splits: "a = b = c" gives key "a" and value "b = c". Comment lines
        // and lines with nothing before the '=' get an empty key.
        const size_t eq = line.find('=');
        TEntry e;
        if (eq != std::string::npos && line.front() != ';' && line.front() != '#') {
            e.Key = TrimText(line.substr(0, eq));
            e.Value = TrimText(line.substr(eq + 1));
        }
        if (e.Key.empty()) e = TEntry{"", line}; // kept as it is
        // Lines before the first section are kept for saving only; even "key=value" there is not
        // found by lookups.
        if (cur)
            cur->Entries.push_back(e);
        else
            FHead.push_back(line);
    }
}

std::string TVynIniFile::SaveToText() const {
    std::string out;
    // Writes the head lines first, then each section followed by a blank line. Blank lines are
    // dropped on loading, so they do not pile up over repeated saves.
    for (const std::string& l : FHead) out += l + "\r\n";
    for (const TSection& sec : FSections) {
        out += "[" + sec.Name + "]\r\n";
        for (const TEntry& e : sec.Entries) out += (e.Key.empty() ? e.Value : e.Key + "=" + e.Value) + "\r\n";
        out += "\r\n";
    }
    return out;
}

void TVynIniFile::SaveToFile(const std::string& FileName) const {
    // The whole text is built before the file is touched.
    const std::string text = SaveToText();
    WriteFileAtomic(FileName, text.data(), text.size());
}

const TVynIniFile::TSection* TVynIniFile::FindSection(const std::string& Name) const {
    for (const TSection& sec : FSections)
        if (SameText(sec.Name, Name)) return &sec;
    return nullptr;
}

const TVynIniFile::TEntry* TVynIniFile::Find(const std::string& Section, const std::string& Key) const {
    const TSection* sec = FindSection(Section);
    // An empty key must find nothing, since it marks the kept lines.
    if (!sec || Key.empty()) return nullptr;
    // With duplicate keys the first one wins, and WriteString and DeleteKey pick the same one.
    for (const TEntry& e : sec->Entries)
        if (!e.Key.empty() && SameText(e.Key, Key)) return &e;
    return nullptr;
}

bool TVynIniFile::SectionExists(const std::string& Section) const {
    return FindSection(Section) != nullptr;
}

bool TVynIniFile::ValueExists(const std::string& Section, const std::string& Key) const {
    return Find(Section, Key) != nullptr;
}

std::string TVynIniFile::ReadString(const std::string& Section, const std::string& Key,
                                    const std::string& Default) const {
    const TEntry* e = Find(Section, Key);
    return e ? e->Value : Default;
}

int64_t TVynIniFile::ReadInt64(const std::string& Section, const std::string& Key, int64_t Default) const {
    const TEntry* e = Find(Section, Key);
    if (!e) return Default;
    const std::string& v = e->Value;
    const char* b = v.data();
    const char* end = v.data() + v.size();
    // from_chars does not accept a leading '+'.
    if (b < end && *b == '+') b++;
    int64_t n = 0;
    auto r = std::from_chars(b, end, n);
    // The whole value must be a number that fits: "12px", an empty value and an overflow all give
    // the default.
    if (r.ec != std::errc() || r.ptr != end) return Default;
    return n;
}

bool TVynIniFile::ReadBool(const std::string& Section, const std::string& Key, bool Default) const {
    // Any number other than 0 counts as true; words such as "yes" are not numbers and give the
    // default.
    return ReadInt64(Section, Key, Default ? 1 : 0) != 0;
}

double TVynIniFile::ReadFloat(const std::string& Section, const std::string& Key, double Default) const {
    const TEntry* e = Find(Section, Key);
    if (!e) return Default;
    // Works on a copy, so that "0,5" reads as 0.5 while the stored text keeps its comma.
    std::string v = e->Value;
    for (char& c : v)
        if (c == ',') c = '.';
    const char* b = v.data();
    const char* end = v.data() + v.size();
    if (b < end && *b == '+') b++;
    double d = 0;
    auto r = std::from_chars(b, end, d);
    // from_chars also accepts "inf" and "nan", which are turned away here.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(d)) return Default;
    return d;
}

void TVynIniFile::WriteString(const std::string& Section, const std::string& Key, const std::string& Value) {
    // A blank key would come back from a saved file as a kept line, not as a value.
    VYN_ASSERT(!TrimText(Key).empty(), "Empty ini key");
    // A line break in the value would make a new line of its own when read back.
    std::string v;
    for (char c : Value) v += (c == '\r' || c == '\n') ? ' ' : c;
    // Loading trims values, so trimming here makes the value in memory equal to the one read back
    // later.
    v = TrimText(v);
    // Reuses the const lookup; the cast is valid because this method works on a non-const object.
    TSection* sec = const_cast<TSection*>(FindSection(Section));
    if (!sec) {
        FSections.push_back({Section, {}});
        sec = &FSections.back();
    }
    for (TEntry& e : sec->Entries)
        if (!e.Key.empty() && SameText(e.Key, Key)) {
            // Replacing in place keeps the entry's position and the existing spelling of its key.
            e.Value = v;
            return;
        }
    sec->Entries.push_back({Key, v});
}

void TVynIniFile::WriteInt64(const std::string& Section, const std::string& Key, int64_t Value) {
    WriteString(Section, Key, std::to_string(Value));
}

void TVynIniFile::WriteBool(const std::string& Section, const std::string& Key, bool Value) {
    WriteString(Section, Key, Value ? "1" : "0");
}

void TVynIniFile::WriteFloat(const std::string& Section, const std::string& Key, float Value) {
    char buf[64];
    // Gives the shortest text that reads back as the same float, such as "0.1", with a '.' in
    // every locale.
    auto r = std::to_chars(buf, buf + sizeof(buf), Value);
    WriteString(Section, Key, std::string(buf, r.ptr));
}

void TVynIniFile::DeleteKey(const std::string& Section, const std::string& Key) {
    TSection* sec = const_cast<TSection*>(FindSection(Section));
    if (!sec) return;
    for (size_t i = 0; i < sec->Entries.size(); i++)
        if (!sec->Entries[i].Key.empty() && SameText(sec->Entries[i].Key, Key)) {
            // Erasing shifts the later entries, so the loop ends here. The section stays even when
            // it becomes empty.
            sec->Entries.erase(sec->Entries.begin() + long(i));
            return;
        }
}
