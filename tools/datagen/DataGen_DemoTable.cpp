// The demo values, in readable tables. Change a value here and `qor_data demo` writes it.
#include "DataGen_Demo.h"

#include "Vyn_ResourceTileset.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Tileset (pattern.dat). Ids not listed are open ground: walkable and roadable. The water, sand,
// soil and deposit ids are fixed by the game; here only walkable/roadable and the debug byte.
struct TDemoTileClass {
    int From, To;
    bool Walkable, Roadable;
    uint8_t DebugValue; // shown only by the pattern export: 0 ground, 1 water, 2 rock, 3 cliff
};
const TDemoTileClass DemoTileClasses[] = {
    // from  to   walk   road   debug
    {128, 137, true, false, 2},  // stone deposits: quarried from beside, no roads on them
    {138, 143, true, false, 2},  // rock
    {144, 155, true, false, 2},  // gold, iron and coal ore
    {156, 175, true, false, 2},  // mountain faces, where mines are built
    {212, 219, false, false, 3}, // cliffs
};
const uint8_t DemoWaterIds[] = {48,  114, 115, 119, 192, 193, 194, 196, 200,
                                208, 209, 210, 211, 235, 236, 240, 244};

} // namespace

TGenPattern DemoPattern() {
    TGenPattern p;
    for (int id = 0; id < TILESET_TILE_COUNT; id++) p.SetTile(uint8_t(id), true, true, 0);
    for (const TDemoTileClass& c : DemoTileClasses)
        for (int id = c.From; id <= c.To; id++) p.SetTile(uint8_t(id), c.Walkable, c.Roadable, c.DebugValue);
    for (uint8_t id : DemoWaterIds) p.SetTile(id, false, false, 1);
    // The tile table is not used by any game rule; fill it with a recognisable pattern.
    for (int r = 0; r < TILE_TABLE_ROWS; r++)
        for (int c = 0; c < TILE_TABLE_COLS; c++)
            for (int b = 0; b < TILE_TABLE_ENTRY_SIZE; b++)
                p.TileTable[r][c][b] = uint8_t((r * TILE_TABLE_COLS + c + b) % 256);
    return p;
}
