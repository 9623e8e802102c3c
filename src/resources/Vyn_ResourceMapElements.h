#pragma once
// Map elements (trees, stumps, stones, crops ...): their animation and the flags that passability,
// roads, fields and planting read. Loaded from mapelem.dat into the global table gMapElem.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_ResourceCommon.h"

constexpr int MAP_ELEM_COUNT = 256;      // object ids 0..255; 255 means no object
constexpr int MAP_ELEM_FILE_COUNT = 254; // records 0..253 come from the file
constexpr uint8_t OBJ_NONE = 255;

#pragma pack(push, 1)
struct TVynMapElement {
    TVynAnimation Anim; // sprites of the tree sprite set
    int32_t Unused70;
    int32_t DiagonalBlocked; // no diagonal step past the object
    int32_t AllBlocked;      // blocks walking and work that needs a free tile
    int32_t FieldCrop;       // corn and vines
    int32_t Unused86;
    int32_t BlocksPlantingNearby; // no tree planted on the eight tiles around
    uint8_t Unused94;
    int32_t CanBeRemoved; // a house, a mine or a planted tree may replace it
};
#pragma pack(pop)
static_assert(sizeof(TVynMapElement) == 99);
constexpr int64_t MAPELEM_DAT_SIZE = int64_t(MAP_ELEM_FILE_COUNT) * sizeof(TVynMapElement); // 25146

// Records 0..253 from the file, 254 and 255 all zero.
extern TVynMapElement gMapElem[MAP_ELEM_COUNT];

class TVynMapElements {
public:
    uint32_t CRC = 0; // Adler32OfStream of the whole file, 0 until a load
    uint8_t ValidCount = 0;
    uint8_t ValidToObject[256] = {};
    uint8_t ObjectToValid[256] = {};

    // Loads the file into gMapElem and rebuilds the valid list. A missing file changes nothing and
    // gives false; a file shorter than 25146 bytes raises EStreamError naming it and changes nothing.
    bool LoadFromFile(const std::string& FileName);
    // Whether the last load read a file; a game must not start without map elements.
    bool Loaded() const { return FLoaded; }
    // The file of the last load.
    const std::string& FileName() const { return FFileName; }
    // Step counts above 30 (or below 0) that the load cut, as readable lines.
    std::vector<std::string> Warnings;

    static bool IsValidObject(const TVynMapElement& E) { return E.Anim.Count > 0 && E.Anim.Step[0] > 0; }

private:
    bool FLoaded = false;
    std::string FFileName = "data/defines/mapelem.dat";
};

// Clears gMapElem (tests and a fresh resource loader).
void ResetMapElements();
