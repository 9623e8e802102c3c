#pragma once
// Readable terrain fixtures: one character per tile.
//   '.' grass (0)       '~' water (48)     's' sand (31)       '#' cliff, not walkable (212)
//   'i' iron hill (109) 'g' gold hill (171) 'T' grass with a grown tree (90)
//   'o' grass with a boulder (8, blocks all) 'b' grass with a bush (20, blocks diagonal steps only)
// The map has one vertex more than the rows and columns given (the last row and column of
// vertices carry only heights); every height is Height.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataGen_Demo.h"
#include "TestSupport.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_Terrain.h"

namespace asciimap {

// The demo tileset of the data generator, loaded once through the real tileset loader.
inline const TTerrainTileData& TestTileData() {
    static const TTerrainTileData data = [] {
        TTempDir dir;
        SavePatternDat(dir.File("pattern.dat"), DemoPattern());
        return TerrainTileDataFromTileset(TVynTileset(dir.File("pattern.dat")));
    }();
    return data;
}

inline TTerrainObjectData TestObjectData() {
    TTerrainObjectData d;
    const uint8_t tree = of_DiagonalBlocked | of_AllBlocked | of_BlocksPlantingNearby;
    for (int o : {89, 90, 99, 100, 104, 105}) d.Flags[o] = tree;
    d.Flags[88] = of_CanBeRemoved; // sapling
    d.Flags[8] = of_AllBlocked;
    d.Flags[20] = of_DiagonalBlocked;
    for (int o : {54, 55, 56, 57, 58, 59}) d.Flags[o] = of_DiagonalBlocked;
    for (int o = 0; o < 256; o++) d.AnimCount[o] = 1;
    d.AnimCount[91] = 15; // falling tree of kind 1
    return d;
}

inline void Build(TTerrain& T, const std::vector<std::string>& rows, uint8_t Height = 30) {
    const int32_t w = int32_t(rows.at(0).size()), h = int32_t(rows.size());
    T.SetDataTables(TestTileData(), TestObjectData());
    SetRandomSeed(1); // the blank map draws heights and rotations
    T.CreateBlankMap(w + 1, h + 1, false);
    for (int32_t y = 1; y <= h + 1; y++)
        for (int32_t x = 1; x <= w + 1; x++) {
            TTerrainTile& t = T.Land(y, x);
            t.Height = Height;
            t.Rotation = 0;
            const char c = (y <= h && x <= w) ? rows[size_t(y - 1)].at(size_t(x - 1)) : '.';
            switch (c) {
            case '.':
                break;
            case '~':
                t.Terrain = 48;
                break;
            case 's':
                t.Terrain = 31;
                break;
            case '#':
                t.Terrain = 212;
                break;
            case 'i':
                t.Terrain = 109;
                break;
            case 'g':
                t.Terrain = 171;
                break;
            case 'T':
                t.Obj = 90;
                t.TreeAge = 41;
                break;
            case 'o':
                t.Obj = 8;
                break;
            case 'b':
                t.Obj = 20;
                break;
            default:
                throw std::invalid_argument(std::string("AsciiMap: unknown tile '") + c + "'");
            }
        }
    const TVynRect all = MakeRect(1, 1, int16_t(w + 1), int16_t(h + 1));
    T.UpdateLighting(all);
    T.UpdatePassability(all);
    T.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
}

inline void Build(TTerrain& T, std::initializer_list<const char*> Rows, uint8_t Height = 30) {
    Build(T, std::vector<std::string>(Rows.begin(), Rows.end()), Height);
}

// The walk ids of the playable tiles as rows of digits ('.' for 0); ids above 9 show as '+'.
inline std::vector<std::string> ConnectRows(const TTerrain& T, TWalkConnect Layer) {
    std::vector<std::string> out;
    for (int32_t y = 1; y < T.MapY; y++) {
        std::string row;
        for (int32_t x = 1; x < T.MapX; x++) {
            uint16_t id = T.GetConnectID(Layer, MakePoint(uint16_t(x), uint16_t(y)));
            row += id == 0 ? '.' : id <= 9 ? char('0' + id) : '+';
        }
        out.push_back(row);
    }
    return out;
}

} // namespace asciimap
