#pragma once
// The map of a running game or of the map editor: the tile grid, its derived values (light,
// passability, walk-connect areas, borders), roads, fields and growth, heights and the map file.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_Lists.h"
#include "Vyn_Points.h"

class TVynMemoryStream;
class TVynTileset;
class TVynUnit;

constexpr int32_t MAX_MAP_SIZE = 256;
constexpr int32_t MIN_MAP_SIZE = 2;
constexpr uint8_t TILE_NO_OBJ = 255;

enum TTileLock : uint8_t {
    tl_None,
    tl_Fenced,
    tl_Digging,
    tl_House,
    tl_FieldWork,
    tl_RoadWork
};
enum TTileOverlay : uint8_t {
    to_None,
    to_Dig1,
    to_Dig2,
    to_Dig3,
    to_Dig4,
    to_Road,
    to_Wall
};
enum TVertexUsage : uint8_t {
    vu_None,
    vu_NWSE,
    vu_NESW
};
enum TWalkConnect : uint8_t {
    wc_Walk,
    wc_Road,
    wc_Fish,
    wc_Work
};
constexpr int WC_COUNT = 4;
enum TBorderKind : uint8_t {
    bk_None = 0,
    bk_Field = 1,
    bk_Wine = 2,
    bk_HousePlan = 4
};
enum THouseStage : uint8_t {
    hs_None,  // footprint cleared
    hs_Fence, // site fenced
    hs_Built  // house stands
};
// What a farmer or woodcutter is looking for.
enum TPlantAct : uint8_t {
    ta_Cut,
    ta_Plant,
    ta_Any
};
enum TFieldKind : uint8_t {
    ft_None,
    ft_Road,
    ft_Corn,
    ft_InitWine,
    ft_Wine,
    ft_Wall
};

// One map tile and its north-west vertex. Passability and walk-connect ids live in planes beside
// the grid (see TTerrain::Passability and GetConnectID) so that rebuilding them stays fast.
struct TTerrainTile {
    uint8_t Terrain = 0;
    uint8_t Height = 0;
    uint8_t Rotation = 0;
    uint8_t Obj = TILE_NO_OBJ;
    uint8_t TreeAge = 0;
    uint8_t FieldAge = 0;
    TTileLock TileLock = tl_None;
    TTileOverlay TileOverlay = to_None;
    int8_t TileOwner = -1;
    TVertexUsage IsVertexUnit = vu_None;
    uint8_t BaseTerrain = 0;
    uint8_t BaseRotation = 0;
    uint8_t HeightFraction = 0;
    TBorderKind BorderKind = bk_None;
    uint8_t BorderSides = 0;
    uint8_t AvoidBuilding = 0;
    float Light = 0;
    TVynUnit* IsUnit = nullptr;
};

// What the terrain reads of a tile id; filled from the tileset.
enum : uint8_t {
    tf_Water = 1,
    tf_Sand = 2,
    tf_Soil = 4,
    tf_Walkable = 8,
    tf_Roadable = 16,
    tf_CornField = 32,
    tf_WineField = 64,
    tf_Factor = 128
};
struct TTerrainTileData {
    uint8_t Flags[256] = {};
    uint8_t Stone[256] = {};
    uint8_t Coal[256] = {};
    uint8_t Iron[256] = {};
    uint8_t Gold[256] = {};
};

// The tile table of a loaded tileset.
TTerrainTileData TerrainTileDataFromTileset(const TVynTileset& Tileset);

// What the terrain reads of a map object; filled from the map elements (255 = no object, no flags).
enum : uint8_t {
    of_DiagonalBlocked = 1,
    of_AllBlocked = 2,
    of_BlocksPlantingNearby = 4,
    of_CanBeRemoved = 8
};
struct TTerrainObjectData {
    uint8_t Flags[256] = {};
    int16_t AnimCount[256] = {};
};

// The flags and step counts of the loaded map elements (gMapElem).
TTerrainObjectData TerrainObjectDataFromMapElements();

class TTerrain {
public:
    TTerrain();
    ~TTerrain();
    TTerrain(const TTerrain&) = delete;
    TTerrain& operator=(const TTerrain&) = delete;

    uint32_t AnimStep = 0;
    bool MapEditor = false;
    uint16_t MapX = 0;
    uint16_t MapY = 0;
    std::vector<uint8_t> MapTail;  // bytes after the map file's known blocks, written back unchanged
    TVynRect WalkConnectBounds;    // gathered while several tiles are flattened
    TVynPointTagList FallingTrees; // Tag: falling object, Tag2: AnimStep when the fall began

    // The tile and object tables the rules read; the resource loader's data by default.
    void SetDataTables(const TTerrainTileData& Tiles, const TTerrainObjectData& Objects);
    const TTerrainTileData& TileData() const { return FTileData; }
    const TTerrainObjectData& ObjectData() const { return FObjData; }

    // Grid access, 1-based; coordinates outside 1..256 raise ERangeError.
    TTerrainTile& Land(int32_t Y, int32_t X);
    const TTerrainTile& Land(int32_t Y, int32_t X) const;
    TTerrainTile& Land(TVynPoint P) { return Land(P.Y, P.X); }
    const TTerrainTile& Land(TVynPoint P) const { return Land(P.Y, P.X); }

    // Life.
    void CreateBlankMap(int32_t X, int32_t Y, bool AMapEditor);
    void AdvanceAnimStep() { AnimStep++; }

    // Tile queries.
    bool TileInsideMap(int32_t X, int32_t Y, uint8_t Inset = 0) const {
        return X >= 1 + Inset && X <= MapX - 1 - Inset && Y >= 1 + Inset && Y <= MapY - 1 - Inset;
    }
    bool TileInsideMap(TVynPoint P, uint8_t Inset = 0) const { return TileInsideMap(P.X, P.Y, Inset); }
    bool VertexInsideMap(int32_t X, int32_t Y, uint8_t Inset = 0) const {
        return X >= 1 + Inset && X <= MapX - Inset && Y >= 1 + Inset && Y <= MapY - Inset;
    }
    bool VertexInsideMap(TVynPoint P, uint8_t Inset = 0) const { return VertexInsideMap(P.X, P.Y, Inset); }
    bool TileIsWater(TVynPoint P) const { return TileFlag(P, tf_Water); }
    bool TileIsSand(TVynPoint P) const { return TileFlag(P, tf_Sand); }
    bool TileIsSoil(TVynPoint P) const { return TileFlag(P, tf_Soil); }
    bool TileIsWalkable(TVynPoint P) const { return TileFlag(P, tf_Walkable); }
    bool TileIsRoadable(TVynPoint P) const { return TileFlag(P, tf_Roadable); }
    bool TileIsFactorable(TVynPoint P) const { return TileInsideMap(P) && TileFlag(P, tf_Factor); }
    uint8_t StoneAmountAt(int32_t X, int32_t Y) const { return FTileData.Stone[Land(Y, X).Terrain]; }
    uint8_t CoalAmountAt(int32_t X, int32_t Y) const { return FTileData.Coal[Land(Y, X).Terrain]; }
    uint8_t IronAmountAt(int32_t X, int32_t Y) const { return FTileData.Iron[Land(Y, X).Terrain]; }
    uint8_t GoldAmountAt(int32_t X, int32_t Y) const { return FTileData.Gold[Land(Y, X).Terrain]; }
    bool IsCornFieldAt(TVynPoint P) const;
    bool IsWineFieldAt(TVynPoint P) const;
    void RemovePlayerOwnership(int32_t PlayerIndex);

    // Saved game section.
    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
    // Replaces the unit IDs read by Load (0 gives nil).
    void ResolveReferences(const std::function<TVynUnit*(int32_t)>& GetUnitByID);
    // How Save names a unit; none: by its ID.
    static std::function<int32_t(const TVynUnit*)> UnitIDOf;

    // Map file.
    void LoadMapFile(const std::string& FileName, bool AMapEditor);
    void SaveMapFile(const std::string& FileName) const;
    // The file's bytes, as SaveMapFile writes them.
    std::vector<uint8_t> MapFileBytes() const;

    // Passability and walk connectivity.
    // Range-checked as Land is.
    TPassabilitySet Passability(TVynPoint P) const {
        Land(P);
        return FPass[size_t(Index(P.X, P.Y))];
    }
    // Unchecked reads for the route search's inner loop, on tiles it knows to be inside the map.
    const TTerrainTile& LandUnchecked(int32_t X, int32_t Y) const { return L(X, Y); }
    TPassabilitySet PassabilityUnchecked(int32_t X, int32_t Y) const { return FPass[size_t(Index(X, Y))]; }
    bool CanWalkDiagonallyUnchecked(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
        return FX == X || FY == Y || !ObjFlag(L(std::max(FX, X), std::max(FY, Y)).Obj, of_DiagonalBlocked);
    }
    void UpdatePassabilityAt(TVynPoint P);
    void UpdatePassability(const TVynRect& R);
    bool CheckPassability(TVynPoint P, TPassability Kind) const;
    bool CheckHeightPass(TVynPoint P, TPassability Kind) const;
    bool CanWalkDiagonally(TVynPoint A, TVynPoint B) const;
    uint16_t GetConnectID(TWalkConnect Layer, TVynPoint P) const;
    uint16_t GetWalkConnectID(TVynPoint P) const { return GetConnectID(wc_Walk, P); }
    uint16_t GetRoadConnectID(TVynPoint P) const { return GetConnectID(wc_Road, P); }
    void UpdateWalkConnect(std::initializer_list<TWalkConnect> Layers, const TVynRect& R,
                           bool DiagObjectsChanged);
    bool Route_CanBeMade(TVynPoint A, TVynPoint B, float Distance, TPassability Kind) const;

    // Tree table.
    bool ObjectIsTreeStage(TVynPoint P, uint8_t Stage) const;
    uint8_t ChooseTreeToPlant(TVynPoint P) const;

    // Locks, dig stages, roads, walls and fields.
    void SetTileLock(TVynPoint P, TTileLock Lock);
    void UnlockTile(TVynPoint P) { SetTileLock(P, tl_None); }
    void IncDigState(TVynPoint P);
    void ResetDigState(TVynPoint P);
    void SetRoads(const TVynPointList& List, int8_t Owner, bool UpdateRoadAreas);
    void RemoveRoad(TVynPoint P);
    void SetWall(TVynPoint P, int8_t Owner);
    bool CanAddField(int32_t X, int32_t Y, TFieldKind Kind) const;
    void SetField(TVynPoint P, int8_t Owner, TFieldKind Kind);
    void RemoveField(TVynPoint P);
    void SowCorn(TVynPoint P);
    void CutCorn(TVynPoint P);
    void SetVines(TVynPoint P);
    void PlaceTree(TVynPoint P, uint8_t Obj);
    void FallTree(TVynPoint P);
    void FinishFallingTree(TVynPoint P);
    void RemoveObject(TVynPoint P);
    void UpdateBorders(TVynPoint P, bool AlsoNeighbours = true);
    // One game tick: falling trees and growth.
    void UpdateState();

    // Heights, light, cursor and editor brushes.
    float InterpolateHeight(float X, float Y) const;
    float RaiseByHeight(float X, float Y) const { return Y - InterpolateHeight(X, Y); }
    TVynPointF RaisePointByHeight(TVynPointF P) const { return {P.X, RaiseByHeight(P.X, P.Y)}; }
    float ScreenYToMapY(float X, float Y) const;
    void UpdateLighting(const TVynRect& R);
    void ApplyEditorBrush();
    void ApplyHeightBrush();
    void PaintTile(TVynPoint P, uint8_t TerrainID, uint8_t Rotation);

    // Units on tiles: occupancy, vertex usage and the local searches round a unit.
    bool TileIsLocked(TVynPoint P) const;
    TVynUnit* FindUnitAt(TVynPoint P) const;
    void UnitAdd(TVynPoint P, TVynUnit* Unit);
    void UnitRem(TVynPoint P);
    void UnitWalk(TVynPoint From, TVynPoint To, TVynUnit* Unit);
    void UnitSwap(TVynPoint From, TVynPoint To, TVynUnit* Unit);
    bool HasUnit(TVynPoint P) const;
    // Whether the index of occupied tiles that the unit searches scan agrees with every tile's unit.
    bool UnitIndexMatchesTiles() const;
    bool HasVertexUnit(TVynPoint P) const;
    TVertexUsage GetVertexUsageType(TVynPoint A, TVynPoint B) const;
    void VertexAdd(TVynPoint V, TVertexUsage Usage);
    void VertexAddStep(TVynPoint A, TVynPoint B);
    void VertexRem(TVynPoint V);
    bool VertexUsageCompatible(TVynPoint A, TVynPoint B) const;
    TVynPoint GetOutOfTheWay(TVynPoint Loc, TVynPoint PusherLoc, TPassability Kind) const;
    bool FindSideStepPosition(TVynPoint Loc, TVynPoint Next, bool OnlyBest, TPassability Kind, TVynPoint Next2,
                              TVynPoint& SidePoint) const;
    bool IsSurrounded(TVynPoint Loc, TPassability Kind, bool IgnoreOccupied) const;
    TVynPoint GetClosestTile(TVynPoint Target, TVynPoint Origin, TPassability Kind, bool AcceptTarget) const;
    void GetTilesWithinDistance(TVynPoint Loc, uint8_t Radius, TPassability Kind, TVynPointList& List) const;
    // Player -1 (no player) sees nothing and finds no one.
    TVynUnit* UnitsHitTestWithinRad(TVynPoint Loc, float MinRad, float MaxRad, int32_t Player,
                                    uint8_t Alliance, TVynDirection Dir, bool Closest) const;
    TVynUnit* FindUnitNearPointF(TVynPointF P) const;

    // Houses on the terrain: footprints, site checks, marks, rubble and levelling.
    bool CanPlaceHouse(TVynPoint Entrance, THouseKind Kind) const;
    bool HouseFitsForScript(THouseKind Kind, TVynPoint P) const;
    void GetHouseMarks(TVynPoint Entrance, THouseKind Kind, TVynPointTagList& List) const;
    bool UnitFitsOnTile(TVynPoint P, TUnitKind Kind) const;
    void SetHouse(TVynPoint P, THouseKind Kind, bool Flatten, int8_t Owner, THouseStage Stage);
    void SetHouseAreaOwner(TVynPoint P, THouseKind Kind, int8_t Owner);
    void AddHouseRemainder(TVynPoint P, THouseKind Kind, uint8_t BuildState);
    void FlattenTerrain(TVynPoint P, bool UpdateAreas = true);
    void FlattenTerrainList(const TVynPointList& List);

    // Work places of the citizens and what their work takes away. Avoid (0:0 avoids nothing) is
    // never chosen; a random pick draws from the game random generator.
    bool FindGrapes(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TVynPointDir& Place) const;
    // ActOut: the act to do at the place (ta_Any when none was found).
    bool FindCornField(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TPlantAct Act, TVynPointDir& Place,
                       TPlantAct& ActOut) const;
    // The tile to stand on, facing the stone north of it.
    bool FindStone(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TVynPointDir& Place) const;
    // An ore or coal tile round a mine at Loc, the richest first; Ware 4..6 (else ELocError).
    bool FindOre(TVynPoint Loc, TWareKind Ware, TVynPoint& OreTile) const;
    // Fills the spots to fell a grown tree from (facing its vertex), the free spots to plant on and
    // the spots to plant where a stump stands.
    void FindTree(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TPlantAct Act, TVynPointDirList& Trees,
                  TVynPointList& FreeSpots, TVynPointList& StumpSpots) const;
    // The tile round the tree's vertex Tree to fell it from, reachable from Loc, facing the vertex.
    bool ChooseCuttingSpot(TVynPoint Loc, TVynPoint Tree, TVynPointDir& Spot) const;
    bool CanReachVertex(TVynPoint Loc, TVynPoint V, TPassability Kind) const;
    // A shore tile facing water with fish; a tile beside several such waters is listed once per water.
    bool FindFishWater(TVynPoint Loc, uint8_t Radius, TVynPoint Avoid, TVynPointDir& Place) const;
    bool CanFindFishingWater(TVynPoint Loc, uint8_t Radius) const;
    bool WaterHasFish(TVynPoint P) const;
    // The water one step ahead of the spot holds a fish; unless TestOnly the fish is caught.
    bool CatchFish(TVynPointDir PD, bool TestOnly) const;
    void DecStoneDeposit(TVynPoint P);
    // True when the tile's deposit shrank; Ware 4..6 (else ELocError).
    bool DecOreDeposit(TVynPoint P, TWareKind Ware);
    // The wild animals' fish, answered by the players (none while these are unset): a fish unit in the
    // water area (the one with most fish when asked), and catching one from it.
    static std::function<TVynUnit*(uint16_t WaterArea, bool MostFish)> FishInWaterBody;
    static std::function<void(TVynUnit* Fish)> ReduceFish;

private:
    static constexpr int32_t STRIDE = MAX_MAP_SIZE;
    std::vector<TTerrainTile> FLand;          // STRIDE * STRIDE, row-major from (1, 1)
    std::vector<TPassabilitySet> FPass;       // derived, same layout
    std::vector<uint16_t> FConnect[WC_COUNT]; // derived, same layout
    std::vector<int32_t> FSeeds[WC_COUNT];    // per layer and area id, the index its rebuild seeded from
    std::vector<int32_t> FLoadedUnitIDs;      // unit IDs read by Load until resolved
    std::vector<int32_t> FFillStack;          // scratch of the flood fill
    std::vector<uint8_t> FDiagBlocked;        // scratch of the flood fill: objects that block diagonal steps
    std::vector<uint8_t> FNbScratch;          // scratch of UpdatePassability: NeighbourBits per tile
    // Per row, one bit per tile (X - 1) that holds a unit: the searches for units within a radius
    // visit only those instead of reading every tile. Kept by the unit placing calls and loads.
    static constexpr int32_t UNIT_WORDS = (STRIDE + 63) / 64;
    std::vector<uint64_t> FUnitBits;
    void MarkUnit(int32_t X, int32_t Y, bool On) {
        uint64_t& w = FUnitBits[size_t((Y - 1) * UNIT_WORDS + (X - 1) / 64)];
        const uint64_t b = uint64_t(1) << ((X - 1) % 64);
        w = On ? (w | b) : (w & ~b);
    }
    void RebuildUnitBits();
    // Per layer, the bounds of the tiles whose kind changed since the layer was last brought up to date.
    TVynRect FDirty[WC_COUNT];
    bool FDirtyAny[WC_COUNT] = {};
    TTerrainTileData FTileData;
    TTerrainObjectData FObjData;

    static int32_t Index(int32_t X, int32_t Y) { return (Y - 1) * STRIDE + (X - 1); }
    TTerrainTile& L(int32_t X, int32_t Y) { return FLand[size_t(Index(X, Y))]; }
    const TTerrainTile& L(int32_t X, int32_t Y) const { return FLand[size_t(Index(X, Y))]; }
    bool TileFlag(TVynPoint P, uint8_t Flag) const { return (FTileData.Flags[Land(P).Terrain] & Flag) != 0; }
    bool ObjFlag(uint8_t Obj, uint8_t Flag) const { return (FObjData.Flags[Obj] & Flag) != 0; }

    void RebuildDerived(bool AllLayers, bool Borders);
    void RebuildLayer(TWalkConnect Layer, bool& DiagReady);
    // The one corn-field and vineyard rule and the one height test behind every passability.
    bool TileIsCornField(const TTerrainTile& T) const;
    bool TileIsWineField(const TTerrainTile& T) const;
    bool HeightWithin(int32_t X, int32_t Y, int32_t Limit) const;
    uint8_t NeighbourBits(int32_t X, int32_t Y) const;
    void MarkLayerDirty(TWalkConnect Layer, int32_t X, int32_t Y);
    template <typename TNb> void ComputePassabilityAt(int32_t X, int32_t Y, const TNb& Nb);
    bool TryJoinArea(TWalkConnect Layer, TPassabilitySet K, int32_t T);
    template <typename TFunc>
    void ForEachLinkedNeighbour(TWalkConnect Layer, TPassabilitySet K, int32_t T, TFunc F) const;
    int32_t FillArea(TWalkConnect Layer, TPassabilitySet K, bool AllowDiag, int32_t Seed, uint16_t ID);
    void SetFieldObject(TVynPoint P, uint8_t Terrain, uint8_t Obj);
    void UpdateAroundTile(TVynPoint P, std::initializer_list<TWalkConnect> Layers, bool NWOnly, bool Diag);
    void ResetGrid();
    bool WorkCandidate(TVynPoint Loc, TVynPoint T, TVynPoint Avoid) const;
    void ReedgeStoneTile(TVynPoint Q);
};

extern TTerrain* gTerrain;
