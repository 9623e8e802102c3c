#include "DataGen_Common.h"

#include "Vyn_Paths.h"

void SaveDataBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    WriteFileAtomicInFolder(Path, Bytes.data(), Bytes.size());
}
