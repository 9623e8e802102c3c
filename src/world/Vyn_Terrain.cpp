/*
 * Creates, saves and loads the tile grid, and keeps its lookup tables and occupancy bits in step
 * with it. The grid is allocated at full size once and a map fills its upper-left part, so tile
 * indexes do not depend on the map's size. A new or loaded map first goes through ResetGrid, then
 * gets its tiles, then its derived values. After a load the tiles hold no units until
 * ResolveReferences turns the saved IDs into pointers, so that call has to follow once the units
 * exist.
 */
#include "Vyn_Terrain.h"

#include "Vyn_AIFields.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Random.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_Stream.h"
#include "units/Vyn_Units.h"

TTerrain* gTerrain = nullptr;
std::function<int32_t(const TVynUnit*)> TTerrain::UnitIDOf;

namespace {
constexpr int32_t GRID_CELLS = MAX_MAP_SIZE * MAX_MAP_SIZE;
constexpr int32_t MAX_PLAYER_INDEX = 7;
// Bytes per tile in the save: thirteen single bytes plus the four-byte unit ID. Load checks the
// remaining length with it, so it must change together with the record that Save writes.
constexpr int64_t SAVE_TILE_SIZE = 17;
} // namespace

// Packs the tileset's yes/no answers into one byte per tile id, so a rule needs a single table
// read and mask. A tile that is only walkable and roadable gets 8 + 16 = 24.
TTerrainTileData TerrainTileDataFromTileset(const TVynTileset& TS) {
    TTerrainTileData d;
    for (int id = 0; id < 256; id++) {
        const uint8_t i = uint8_t(id);
        d.Flags[id] = uint8_t((TS.IsWater(i) ? tf_Water : 0) | (TS.IsSand(i) ? tf_Sand : 0) |
                              (TS.IsSoil(i) ? tf_Soil : 0) | (TS.IsWalkable(i) ? tf_Walkable : 0) |
                              (TS.IsRoadable(i) ? tf_Roadable : 0) | (TS.IsCornField(i) ? tf_CornField : 0) |
                              (TS.IsWineField(i) ? tf_WineField : 0) | (TS.AllowsFactor(i) ? tf_Factor : 0));
        d.Stone[id] = TS.StoneAmount(i);
        d.Coal[id] = TS.CoalAmount(i);
        d.Iron[id] = TS.IronAmount(i);
        d.Gold[id] = TS.GoldAmount(i);
    }
    return d;
}

TTerrainObjectData TerrainObjectDataFromMapElements() {
    TTerrainObjectData d;
    // Stops at 254 because 255 stands for no object; that entry keeps its zero flags and zero step
    // count.
    for (int id = 0; id < 255; id++) {
        const TVynMapElement& e = gMapElem[id];
        d.Flags[id] = uint8_t(
            (e.DiagonalBlocked ? of_DiagonalBlocked : 0) | (e.AllBlocked ? of_AllBlocked : 0) |
            (e.BlocksPlantingNearby ? of_BlocksPlantingNearby : 0) | (e.CanBeRemoved ? of_CanBeRemoved : 0));
        d.AnimCount[id] = e.Anim.Count;
    }
    return d;
}

TTerrain::TTerrain() : FLand(GRID_CELLS), FPass(GRID_CELLS), FUnitBits(size_t(STRIDE * UNIT_WORDS), 0) {
    for (auto& layer : FConnect) layer.assign(GRID_CELLS, 0);
    // The loaded game data; tests and tools without a resource loader set their own tables.
    if (gResource && gResource->Tileset())
        SetDataTables(TerrainTileDataFromTileset(*gResource->Tileset()), TerrainObjectDataFromMapElements());
}

TTerrain::~TTerrain() {
    FreeAIFields();
}

void TTerrain::SetDataTables(const TTerrainTileData& Tiles, const TTerrainObjectData& Objects) {
    FTileData = Tiles;
    FObjData = Objects;
    // No object means no flags, whatever the table holds.
    FObjData.Flags[TILE_NO_OBJ] = 0;
}

// Takes Y before X, while L takes X first. The limit is the grid, not the current map: on a
// 64-wide map X = 100 is accepted and X = 257 throws.
TTerrainTile& TTerrain::Land(int32_t Y, int32_t X) {
    if (X < 1 || X > MAX_MAP_SIZE || Y < 1 || Y > MAX_MAP_SIZE) throw ERangeError();
    return L(X, Y);
}

const TTerrainTile& TTerrain::Land(int32_t Y, int32_t X) const {
    if (X < 1 || X > MAX_MAP_SIZE || Y < 1 || Y > MAX_MAP_SIZE) throw ERangeError();
    return L(X, Y);
}

// Leaves MapX, MapY, MapEditor and AnimStep alone, so callers set what they need themselves. The
// vectors laid out like the grid keep their full size, which the unchecked index in L relies on.
void TTerrain::ResetGrid() {
    std::fill(FLand.begin(), FLand.end(), TTerrainTile{});
    std::fill(FPass.begin(), FPass.end(), 0);
    std::fill(FUnitBits.begin(), FUnitBits.end(), 0);
    for (auto& layer : FConnect) std::fill(layer.begin(), layer.end(), 0);
    for (auto& seeds : FSeeds) seeds.clear();
    for (bool& d : FDirtyAny) d = false;
    FLoadedUnitIDs.clear();
    FallingTrees.Clear();
    MapTail.clear();
}

void TTerrain::CreateBlankMap(int32_t X, int32_t Y, bool AMapEditor) {
    // Below two vertices there is no tile at all.
    VYN_ASSERT(X >= MIN_MAP_SIZE && Y >= MIN_MAP_SIZE, "Blank map needs at least 2 x 2 vertices");
    ResetGrid();
    MapEditor = AMapEditor;
    // A larger request is cut down rather than refused: 300 x 100 becomes 256 x 100.
    MapX = uint16_t(std::min(X, MAX_MAP_SIZE));
    MapY = uint16_t(std::min(Y, MAX_MAP_SIZE));
    for (int32_t iy = 1; iy <= MapY; iy++)
        for (int32_t ix = 1; ix <= MapX; ix++) {
            TTerrainTile& t = L(ix, iy);
            t.Terrain = 0;
            t.Height = uint8_t(30 + SeededRandom(7));
            t.Rotation = uint8_t(SeededRandom(4));
        }
    TVynRect all = MakeRect(1, 1, int16_t(MapX), int16_t(MapY));
    UpdateLighting(all);
    UpdatePassability(all);
    // Roads are left out because a blank map has none and ResetGrid has already zeroed that layer.
    UpdateWalkConnect({wc_Walk, wc_Fish, wc_Work}, all, true);
    RecreateAIFields();
}

bool TTerrain::TileIsCornField(const TTerrainTile& T) const {
    return (FTileData.Flags[T.Terrain] & tf_CornField) && T.TileOverlay == to_None;
}

// Wine terrain alone is not enough: the tile also needs one of the objects 54 to 57, so the same
// ground with no object (255) does not count.
bool TTerrain::TileIsWineField(const TTerrainTile& T) const {
    return (FTileData.Flags[T.Terrain] & tf_WineField) && T.TileOverlay == to_None && T.Obj >= 54 &&
           T.Obj <= 57;
}

bool TTerrain::IsCornFieldAt(TVynPoint P) const {
    return TileIsCornField(Land(P));
}

bool TTerrain::IsWineFieldAt(TVynPoint P) const {
    return TileIsWineField(Land(P));
}

// Closes the gap in the player numbering. Removing player 2 turns owner 3 into 2 and owner 2 into
// -1, while owner 1 and unowned tiles stay as they are.
void TTerrain::RemovePlayerOwnership(int32_t PlayerIndex) {
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++) {
            int8_t& o = L(x, y).TileOwner;
            if (o > PlayerIndex)
                o--;
            else if (o == PlayerIndex)
                o = -1;
        }
}

// Light, passability and walk-connect areas of the whole map, after a load.
void TTerrain::RebuildDerived(bool AllLayers, bool Borders) {
    // Each tile of the map is visited here, so updating the neighbours as well would only repeat
    // work.
    if (Borders)
        for (int32_t y = 1; y <= MapY; y++)
            for (int32_t x = 1; x <= MapX; x++) UpdateBorders(MakePoint(uint16_t(x), uint16_t(y)), false);
    TVynRect all = MakeRect(1, 1, int16_t(MapX), int16_t(MapY));
    UpdateLighting(all);
    UpdatePassability(all);
    if (AllLayers)
        UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
    else
        UpdateWalkConnect({wc_Walk, wc_Fish, wc_Work}, all, true);
}

// The order and width of the writes are the format, and Load reads them back in the same sequence.
// Light and borders are not written, since they are rebuilt after loading.
void TTerrain::Save(TVynMemoryStream& S) const {
    VYN_ASSERT(!MapEditor, "MapEd mode is not intended to be saved into savegame");
    S.WriteString("Terrain");
    S.WriteWord(MapX);
    S.WriteWord(MapY);
    S.WriteCardinal(AnimStep);
    FallingTrees.SaveToStream(S);
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++) {
            const TTerrainTile& t = L(x, y);
            S.WriteByte(t.Terrain);
            S.WriteByte(t.Height);
            S.WriteByte(t.Rotation);
            S.WriteByte(t.Obj);
            S.WriteByte(t.TreeAge);
            S.WriteByte(t.FieldAge);
            S.WriteByte(t.TileLock);
            S.WriteByte(t.TileOverlay);
            S.WriteSignedByte(t.TileOwner);
            // A pointer means nothing in a later run, so the unit goes out as a number, with 0 for
            // an empty tile.
            S.WriteInteger(t.IsUnit ? (UnitIDOf ? UnitIDOf(t.IsUnit) : t.IsUnit->ID) : 0);
            S.WriteByte(t.IsVertexUnit);
            S.WriteByte(t.AvoidBuilding);
            // The ground under a field, so removing the field after a load restores it.
            S.WriteByte(t.BaseTerrain);
            S.WriteByte(t.BaseRotation);
        }
}

// Reads into locals and checks them before touching any member, so a damaged section throws while
// the current terrain is still whole.
void TTerrain::Load(TVynMemoryStream& S) {
    S.ReadAssert("Terrain");
    uint16_t mx = S.ReadWord(), my = S.ReadWord();
    if (mx < MIN_MAP_SIZE || mx > MAX_MAP_SIZE || my < MIN_MAP_SIZE || my > MAX_MAP_SIZE)
        throw EStreamError("Terrain: bad map size " + std::to_string(mx) + " x " + std::to_string(my));
    uint32_t animStep = S.ReadCardinal();
    TVynPointTagList falling;
    falling.LoadFromStream(S);
    for (int32_t i = 0; i < falling.Count; i++) {
        TVynPoint p = falling.Items[size_t(i)];
        // The last column and row hold only vertices, so a tree must stand before them: on a
        // 64-wide map X runs from 1 to 63. The tag is an object id and has to fit a byte.
        if (p.X < 1 || p.X >= mx || p.Y < 1 || p.Y >= my || falling.Tag[size_t(i)] > 255)
            throw EStreamError("Terrain: bad falling tree at " + PointToStr(p));
    }
    // Tested before the grid-sized buffers are allocated; a 64 x 64 map needs 17 * 4096 = 69632
    // bytes here.
    if (S.BytesLeft() < SAVE_TILE_SIZE * mx * my) throw EStreamError("Terrain: tile data is cut short");

    std::vector<TTerrainTile> land(GRID_CELLS);
    std::vector<int32_t> ids(GRID_CELLS, 0);
    for (int32_t y = 1; y <= my; y++)
        for (int32_t x = 1; x <= mx; x++) {
            TTerrainTile& t = land[size_t(Index(x, y))];
            t.Terrain = S.ReadByte();
            t.Height = S.ReadByte();
            t.Rotation = S.ReadByte();
            t.Obj = S.ReadByte();
            t.TreeAge = S.ReadByte();
            t.FieldAge = S.ReadByte();
            uint8_t lock = S.ReadByte(), overlay = S.ReadByte();
            int8_t owner = S.ReadSignedByte();
            int32_t unitID = S.ReadInteger();
            uint8_t vertex = S.ReadByte();
            // These values are checked while still plain numbers, before the casts to enums.
            // Terrain and object ids need no check, as every byte value has an entry in the
            // 256-entry tables.
            if (lock > tl_RoadWork || overlay > to_Wall || vertex > vu_NESW || owner < -1 ||
                owner > MAX_PLAYER_INDEX || unitID < 0)
                throw EStreamError("Terrain: bad tile record at " + std::to_string(x) + ":" +
                                   std::to_string(y));
            t.TileLock = TTileLock(lock);
            t.TileOverlay = TTileOverlay(overlay);
            t.TileOwner = owner;
            t.IsVertexUnit = TVertexUsage(vertex);
            // IDs are kept aside and IsUnit stays null until they are resolved.
            ids[size_t(Index(x, y))] = unitID;
            t.AvoidBuilding = S.ReadByte();
            t.BaseTerrain = S.ReadByte();
            t.BaseRotation = S.ReadByte();
        }

    // Everything read and checked: take it over.
    ResetGrid();
    // The reset has to come before these moves, because it clears the falling trees and the loaded
    // IDs and would wipe the new data.
    FLand = std::move(land);
    FLoadedUnitIDs = std::move(ids);
    MapEditor = false;
    MapX = mx;
    MapY = my;
    AnimStep = animStep;
    FallingTrees = std::move(falling);
    // Needs MapX and MapY already set, since the border loop and the update rectangle take their
    // size from them.
    RebuildDerived(true, true);
    LogLine("Terrain loaded");
}

// Works once per load: the ID list is emptied at the end, so a second call returns at once and
// leaves the units alone. With no lookup function every tile of the map ends up empty.
void TTerrain::ResolveReferences(const std::function<TVynUnit*(int32_t)>& GetUnitByID) {
    if (FLoadedUnitIDs.empty()) return;
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++) {
            int32_t id = FLoadedUnitIDs[size_t(Index(x, y))];
            L(x, y).IsUnit = (id != 0 && GetUnitByID) ? GetUnitByID(id) : nullptr;
        }
    FLoadedUnitIDs.clear();
    // The loop wrote the unit pointers directly, without MarkUnit, so the bits must be derived
    // afresh.
    RebuildUnitBits();
}

void TTerrain::RebuildUnitBits() {
    std::fill(FUnitBits.begin(), FUnitBits.end(), 0);
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++)
            if (L(x, y).IsUnit) MarkUnit(x, y, true);
}

bool TTerrain::UnitIndexMatchesTiles() const {
    // Covers the whole grid, not just the map, so a stale bit beyond the map's edge is found too.
    // Tile X = 65, Y = 2 is bit 0 of word 1 * 4 + 1 = 5.
    for (int32_t y = 1; y <= STRIDE; y++)
        for (int32_t x = 1; x <= STRIDE; x++) {
            const bool bit = (FUnitBits[size_t((y - 1) * UNIT_WORDS + (x - 1) / 64)] >> ((x - 1) % 64)) & 1;
            if (bit != (L(x, y).IsUnit != nullptr)) return false;
        }
    return true;
}
