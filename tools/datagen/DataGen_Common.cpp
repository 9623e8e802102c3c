/*
 * Saves byte buffers below a root folder and records each relative path.
 */
#include "DataGen_Common.h"

#include "Vyn_Paths.h"

void SaveDataBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    WriteFileAtomicInFolder(Path, Bytes.data(), Bytes.size());
}

TDataWriter::TDataWriter(const std::string& Dir) : Root(Dir) {
    if (!Root.empty() && Root.back() != '/') Root += '/';
}

void TDataWriter::Save(const std::string& Rel, const std::vector<uint8_t>& Bytes) {
    SaveDataBytes(Root + Rel, Bytes);
    // Skipped when the save raises, so failed files stay unlisted.
    Written.push_back(Rel);
}
