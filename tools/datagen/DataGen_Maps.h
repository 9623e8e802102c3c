#pragma once
// Writes ".map" files byte for byte as the terrain reads them: tests build fixtures with it and
// "qor_data demo" writes the demo maps.
#include <cstdint>
#include <string>
#include <vector>

struct TDataGenMapTile {
    uint8_t Terrain = 0;
    uint8_t Height = 30;
    uint8_t Rotation = 0;
    uint8_t Obj = 255;
    uint8_t Light = 16; // byte 1 of the record; the game skips it on reading
};

struct TDataGenMap {
    int32_t MapX = 0;
    int32_t MapY = 0;
    std::vector<TDataGenMapTile> Tiles; // row by row from (1, 1)
    std::vector<uint8_t> Tail;          // opaque bytes after the extra records
    int32_t ExtraCount = -1;            // extra records written; -1: MapX + MapY

    TDataGenMap() = default;
    TDataGenMap(int32_t X, int32_t Y) : MapX(X), MapY(Y), Tiles(size_t(X) * size_t(Y)) {}
    TDataGenMapTile& At(int32_t X, int32_t Y) {
        return Tiles.at(size_t(Y - 1) * size_t(MapX) + size_t(X - 1));
    }
};

// Light byte from the heights, as the game's writer computes it (water tiles not brightened).
void DataGenMapComputeLight(TDataGenMap& Map);
std::vector<uint8_t> DataGenMapBytes(const TDataGenMap& Map);
void DataGenWriteMap(const std::string& FileName, const TDataGenMap& Map);

// A small 32 x 32 meadow and a 128 x 128 map with water, hills, stone, ore, trees and corn fields.
TDataGenMap DataGenDemoMapSmall();
TDataGenMap DataGenDemoMapLarge();
// A 48 x 48 meadow for the first town: stone, a grove, coal and ore round the store's site at
// script point (23, 23).
TDataGenMap DataGenDemoMapTownTutorial();
// Writes Folder/Maps/<name>/<name>.map for each demo map and the demo missions beside them
// (DataGenWriteDemoMissions); returns the paths below Folder.
std::vector<std::string> DataGenWriteDemoMaps(const std::string& Folder);
