#pragma once
// Small helpers shared by the data writers.
#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes to Path (atomically), creating its folder first. Raises EGameError on failure.
void SaveDataBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);

// Writes files below a folder and lists them, relative to it, in the order written.
struct TDataWriter {
    explicit TDataWriter(const std::string& Dir);
    void Save(const std::string& Rel, const std::vector<uint8_t>& Bytes);
    std::string Root; // with a trailing '/' unless empty
    std::vector<std::string> Written;
};

// Appends the raw bytes of a packed record.
template <typename T> void AppendRaw(std::vector<uint8_t>& Out, const T& Rec) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&Rec);
    Out.insert(Out.end(), p, p + sizeof(T));
}
