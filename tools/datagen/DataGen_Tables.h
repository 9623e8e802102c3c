#pragma once
// Writers of the palettes, mapelem.dat, houses.dat and unit.dat, byte for byte as the loaders read them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_ResourceUnit.h"

// ---- palettes: a 48-byte header, then 256 x R, G, B
struct TGenPalette {
    uint8_t Header[PAL_HEADER_SIZE] = {};
    uint8_t Colors[256][3] = {};
};
std::vector<uint8_t> PaletteBytes(const TGenPalette& P);

// ---- mapelem.dat: records 0..253
struct TGenMapElements {
    TVynMapElement Records[MAP_ELEM_FILE_COUNT] = {};
};
std::vector<uint8_t> MapElemDatBytes(const TGenMapElements& M);

// ---- houses.dat: the beast block, then 29 records in file order
struct TGenHousesDat {
    TVynAnimation BeastBlock[2][5][3] = {};
    THouseDatRecord Records[HOUSE_FILE_RECORDS] = {};
    // The record of a kind (its file position is HouseTextOrder[Kind] - 1); not the market.
    THouseDatRecord& OfKind(THouseKind Kind);
};
std::vector<uint8_t> HousesDatBytes(const TGenHousesDat& H);

// ---- unit.dat: serf carry animations, then 41 records in file order
struct TGenUnitRecord {
    TUnitDatStats Stats{};
    TVynAnimation Animations[UNIT_ANIM_KINDS][UNIT_DIRS]{};
    uint8_t Tail[36]{};
};
struct TGenUnitDat {
    TVynAnimation SerfCarry[SERF_CARRY_WARES][UNIT_DIRS]{};
    std::vector<TGenUnitRecord> Records = std::vector<TGenUnitRecord>(UNIT_FILE_RECORDS);
    std::vector<uint8_t>
        Trailing; // bytes after the last record: ignored by the reader, counted in the checksum
    // The record of a kind (UnitOldIndex[Kind] - 1).
    TGenUnitRecord& OfKind(TUnitKind Kind);
};
std::vector<uint8_t> UnitDatBytes(const TGenUnitDat& U);

// An animation of Count steps First, First + 1, ... (sprite numbers as stored).
TVynAnimation GenAnimation(int16_t First, int Count, int32_t MoveX = 0, int32_t MoveY = 0);
