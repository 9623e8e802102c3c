#pragma once
// What each of the 256 terrain tile ids means for the game: the properties of pattern.dat plus
// fixed id sets and deposit amounts.
#include <array>
#include <cstdint>
#include <string>

#include "Vyn_ResourceCommon.h"

constexpr int TILESET_TILE_COUNT = 256;
constexpr int TILESET_COLOR_COUNT = 248; // tile pictures with an average colour for the minimap
constexpr int PATTERN_RECORD_SIZE = 6;
constexpr int TILE_TABLE_ROWS = 30;
constexpr int TILE_TABLE_COLS = 30;
constexpr int TILE_TABLE_ENTRY_SIZE = 10;
constexpr int64_t PATTERN_DAT_SIZE = 10566; // 1536 + 30 x 301

using TRGBArray = std::array<TRGB, TILESET_COLOR_COUNT>;

class TVynTileset {
public:
    // Loads the file. A missing file leaves everything 0 and Loaded() false; a file shorter than
    // PATTERN_DAT_SIZE raises EStreamError naming it.
    explicit TVynTileset(const std::string& FileName);
    virtual ~TVynTileset() = default;

    uint32_t CRC = 0; // Adler32OfFile of pattern.dat, 0 when missing
    uint8_t TileTable[TILE_TABLE_ROWS][TILE_TABLE_COLS][TILE_TABLE_ENTRY_SIZE] = {};
    uint8_t PatternDAT[TILESET_TILE_COUNT][PATTERN_RECORD_SIZE] = {};
    TRGBArray TileColor{}; // filled by the resource loader from the tileset sprites

    // Whether the load reported true; a game must not start on a tileset that was not loaded.
    bool Loaded() const { return FLoaded; }
    const std::string& FileName() const { return FFileName; }

    bool IsWater(uint8_t Id) const;
    bool IsSand(uint8_t Id) const;
    bool IsSoil(uint8_t Id) const;
    bool IsWalkable(uint8_t Id) const { return PatternDAT[Id][1] != 0; }
    bool IsRoadable(uint8_t Id) const { return PatternDAT[Id][2] != 0; }
    bool IsCornField(uint8_t Id) const { return Id >= 59 && Id <= 63; }
    bool IsWineField(uint8_t Id) const { return Id == 55; }
    bool AllowsFactor(uint8_t Id) const;
    uint8_t StoneAmount(uint8_t Id) const;
    uint8_t CoalAmount(uint8_t Id) const;
    uint8_t IronAmount(uint8_t Id) const;
    uint8_t GoldAmount(uint8_t Id) const;

    // The text of the "Pattern.csv" debug dump.
    std::string ExportText() const;

private:
    std::string FFileName;
    bool FLoaded = false;
    bool LoadFromFile(const std::string& FileName);
};
