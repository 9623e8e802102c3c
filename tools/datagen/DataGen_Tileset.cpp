/*
 * Builds the bytes of pattern.dat and saves them.
 */
#include "DataGen_Tileset.h"

#include "DataGen_Common.h"

std::vector<uint8_t> PatternDatBytes(const TGenPattern& P) {
    std::vector<uint8_t> out;
    out.reserve(size_t(PATTERN_DAT_SIZE));
    AppendRaw(out, P.Records);
    // Each row is followed by its own tail byte, so the table cannot be appended in one piece.
    for (int row = 0; row < TILE_TABLE_ROWS; row++) {
        AppendRaw(out, P.TileTable[row]);
        out.push_back(P.RowTail[row]);
    }
    return out;
}

void SavePatternDat(const std::string& Path, const TGenPattern& P) {
    SaveDataBytes(Path, PatternDatBytes(P));
}
