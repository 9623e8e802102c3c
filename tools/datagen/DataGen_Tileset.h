#pragma once
// Writer of "data\defines\pattern.dat".
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_ResourceTileset.h"

struct TGenPattern {
    uint8_t Records[TILESET_TILE_COUNT][PATTERN_RECORD_SIZE] = {};
    uint8_t TileTable[TILE_TABLE_ROWS][TILE_TABLE_COLS][TILE_TABLE_ENTRY_SIZE] = {};
    uint8_t RowTail[TILE_TABLE_ROWS] = {}; // the byte after each row, which readers skip

    void SetTile(uint8_t Id, bool Walkable, bool Roadable, uint8_t DebugValue = 0) {
        Records[Id][1] = Walkable ? 1 : 0;
        Records[Id][2] = Roadable ? 1 : 0;
        Records[Id][3] = DebugValue;
    }
};

// Exactly PATTERN_DAT_SIZE bytes.
std::vector<uint8_t> PatternDatBytes(const TGenPattern& P);
void SavePatternDat(const std::string& Path, const TGenPattern& P);
