// Roads, fields, walls, trees, borders and the terrain's tick.
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Terrain.h"

namespace {
// Edits map tiles (roads, walls, corn, wine, trees, digging stages) and grows crops and trees as
// ticks pass. The usual path of an edit is to write the tile, refresh the borders where its kind
// shows in them, then the passability, then the walk layers. FieldAge and TreeAge link the edits
// to the tick: an edit sets them to 1 to start growth, and UpdateState counts them up and swaps
// the ground or object. FallTree hands a tree to FallingTrees, and UpdateState later closes that
// entry through FinishFallingTree.
constexpr int TREE_KINDS = 13;
// One row per kind of tree. Columns 0 to 3 are growth stages, column 4 is the object animated
// while the tree falls and column 5 the stump. Some rows repeat an object in columns 2 and 3 (90,
// 114, 151, 155), and several kinds share a stump, so a stump does not tell its kind.
constexpr uint8_t TREE_STAGES[TREE_KINDS][6] = {
    {88, 89, 90, 90, 91, 37},      {97, 98, 99, 100, 101, 41},    {102, 103, 104, 105, 106, 45},
    {107, 108, 109, 110, 111, 41}, {112, 113, 114, 114, 115, 25}, {116, 117, 118, 119, 120, 25},
    {92, 93, 94, 95, 96, 49},      {121, 122, 123, 124, 125, 64}, {149, 150, 151, 151, 152, 29},
    {153, 154, 155, 155, 156, 29}, {157, 158, 159, 160, 161, 33}, {162, 163, 164, 165, 166, 33},
    {167, 168, 169, 170, 171, 33}};

// Both ends of a range count, so a single id is written as {11, 11}.
bool InIds(uint8_t Id, std::initializer_list<std::pair<int, int>> Ranges) {
    for (auto [lo, hi] : Ranges)
        if (Id >= lo && Id <= hi) return true;
    return false;
}

TVynRect TileRect(TVynPoint P) {
    return RectFromPoint(P);
}
} // namespace

// Stage counts from 1, so 1 is the planted object and 6 the stump. A value outside 1 to 6 matches
// any column, stumps and falling objects included.
bool TTerrain::ObjectIsTreeStage(TVynPoint P, uint8_t Stage) const {
    const uint8_t obj = Land(P).Obj;
    for (const auto& kind : TREE_STAGES) {
        if (Stage >= 1 && Stage <= 6) {
            if (kind[Stage - 1] == obj) return true;
        } else
            for (uint8_t o : kind)
                if (o == obj) return true;
    }
    return false;
}

// The ground picks a group of rows and one seeded draw picks the row. Every path draws exactly
// once, so the ground does not change how many draws a call uses up.
uint8_t TTerrain::ChooseTreeToPlant(TVynPoint P) const {
    const uint8_t t = Land(P).Terrain;
    int32_t kind;
    if (InIds(t, {{0, 3},
                  {5, 6},
                  {8, 9},
                  {11, 11},
                  {13, 14},
                  {18, 19},
                  {56, 57},
                  {66, 69},
                  {72, 74},
                  {84, 86},
                  {93, 98},
                  {180, 180},
                  {188, 188}}))
        kind = 1 + SeededRandom(7);
    else if (InIds(t, {{26, 28}, {75, 80}, {182, 182}, {190, 190}}))
        kind = 7 + SeededRandom(2);
    else if (InIds(t, {{16, 17},
                       {20, 21},
                       {34, 39},
                       {47, 47},
                       {49, 49},
                       {58, 58},
                       {64, 65},
                       {87, 89},
                       {183, 183},
                       {191, 191},
                       {220, 220},
                       {247, 247}}))
        kind = 9 + SeededRandom(5);
    else
        kind = 1 + SeededRandom(13);
    // kind counts from 1. On ground 26 a draw of 0 gives kind 7, which is row 6, and the result is
    // its first stage, 92.
    return TREE_STAGES[kind - 1][0];
}

// Passability of P grown by one, then the listed layers over the tile grown by one, or grown only
// to the north-west.
void TTerrain::UpdateAroundTile(TVynPoint P, std::initializer_list<TWalkConnect> Layers, bool NWOnly,
                                bool Diag) {
    UpdatePassability(GrowRect(TileRect(P), 1));
    UpdateWalkConnect(Layers, NWOnly ? GrowRectTopLeft(TileRect(P), 1) : GrowRect(TileRect(P), 1), Diag);
}

// Walk areas are redone for the tile alone, while passability also covers its neighbours.
// BorderKind depends on the lock too, but keeps its value until UpdateBorders runs.
void TTerrain::SetTileLock(TVynPoint P, TTileLock Lock) {
    Land(P).TileLock = Lock;
    UpdatePassability(GrowRect(TileRect(P), 1));
    UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, TileRect(P), false);
}

void TTerrain::IncDigState(TVynPoint P) {
    TTerrainTile& t = Land(P);
    switch (t.TileOverlay) {
    case to_Dig1:
        t.TileOverlay = to_Dig2;
        break;
    case to_Dig2:
        t.TileOverlay = to_Dig3;
        break;
    case to_Dig3:
        t.TileOverlay = to_Dig4;
        break;
    // Any other overlay starts at the first stage, to_Dig4 and to_Road included, so a fifth call
    // on a bare tile is back at to_Dig1.
    default:
        t.TileOverlay = to_Dig1;
    }
}

void TTerrain::ResetDigState(TVynPoint P) {
    Land(P).TileOverlay = to_None;
}

// Borders are refreshed tile by tile, but passability and road areas only once, over the rectangle
// round the whole list. With UpdateRoadAreas false the road areas stay as they were, and the
// caller has to see to them.
void TTerrain::SetRoads(const TVynPointList& List, int8_t Owner, bool UpdateRoadAreas) {
    // An empty list has no bounds to update.
    if (List.Count == 0) return;
    for (int32_t i = 0; i < List.Count; i++) {
        TVynPoint p = List.GetItem(i);
        TTerrainTile& t = Land(p);
        t.TileOwner = Owner;
        t.TileOverlay = to_Road;
        t.FieldAge = 0;
        UpdateBorders(p);
    }
    TVynRect bounds;
    List.GetBounds(bounds);
    UpdatePassability(GrowRect(bounds, 1));
    if (UpdateRoadAreas) UpdateWalkConnect({wc_Road}, bounds, false);
}

// The ground needs no restoring, because SetRoads leaves Terrain alone. Only the road layer is
// redone, where SetWall redoes all three.
void TTerrain::RemoveRoad(TVynPoint P) {
    TTerrainTile& t = Land(P);
    t.TileOwner = -1;
    t.TileOverlay = to_None;
    t.FieldAge = 0;
    UpdateBorders(P);
    UpdatePassability(GrowRect(TileRect(P), 1));
    UpdateWalkConnect({wc_Road}, TileRect(P), false);
}

void TTerrain::SetWall(TVynPoint P, int8_t Owner) {
    TTerrainTile& t = Land(P);
    t.TileOwner = Owner;
    t.TileOverlay = to_Wall;
    t.FieldAge = 0;
    UpdateBorders(P);
    UpdatePassability(GrowRect(TileRect(P), 1));
    UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, TileRect(P), false);
}

bool TTerrain::CanAddField(int32_t X, int32_t Y, TFieldKind Kind) const {
    // This has to come before the casts: -1 would turn into 65535, and 65537 into column 1.
    if (!TileInsideMap(X, Y)) return false;
    const TVynPoint p = MakePoint(uint16_t(X), uint16_t(Y));
    switch (Kind) {
    case ft_Road:
    case ft_Wall:
        return CheckPassability(p, CanMakeRoads);
    case ft_Corn:
    case ft_Wine:
        return CheckPassability(p, CanMakeFields);
    // ft_InitWine ends here as well, so it is refused on every tile.
    default:
        return false;
    }
}

// Overlay and age are reset first, then the kind sets what differs. ft_InitWine leaves the age at
// 0, so nothing grows until SetVines; ft_Wine starts growing at once.
void TTerrain::SetField(TVynPoint P, int8_t Owner, TFieldKind Kind) {
    TTerrainTile& t = Land(P);
    t.TileOwner = Owner;
    t.TileOverlay = to_None;
    t.FieldAge = 0;
    // Saved before the switch overwrites them, as RemoveField puts them back. The tile must not be
    // corn or wine already, or the field's own ground would be saved as the base.
    t.BaseTerrain = t.Terrain;
    t.BaseRotation = t.Rotation;
    bool diag = false;
    switch (Kind) {
    case ft_Road:
        t.TileOverlay = to_Road;
        break;
    case ft_Corn:
        t.Terrain = 62;
        t.Rotation = 0;
        if (!MapEditor) {
            // A map's corn keeps its stage.
            if (t.Obj == 58) {
                // Ages that fit the steps in UpdateState: object 58 appears at age 22. Object 59
                // gets 31, so the next visit makes it 32, sets the same object again and parks the
                // age at 255.
                t.FieldAge = 22;
                t.Terrain = 60;
            } else if (t.Obj == 59) {
                t.FieldAge = 31;
                t.Terrain = 60;
            }
        }
        break;
    case ft_InitWine:
        t.Terrain = 55;
        t.Rotation = 0;
        break;
    case ft_Wine:
        t.Terrain = 55;
        t.Rotation = 0;
        t.FieldAge = 1;
        t.Obj = 54;
        diag = true;
        break;
    default:
        break;
    }
    UpdateBorders(P);
    UpdateAroundTile(P, {wc_Walk, wc_Road, wc_Work}, true, diag);
}

// Undoes SetField from the saved base ground. Diagonals are reconsidered only if a crop object
// went with the field.
void TTerrain::RemoveField(TVynPoint P) {
    TTerrainTile& t = Land(P);
    t.TileOwner = -1;
    t.TileOverlay = to_None;
    t.Terrain = t.BaseTerrain;
    t.Rotation = t.BaseRotation;
    bool removed = false;
    // Objects 54 to 57 are the vine stages and 58 and 59 the corn stages; any other object stays
    // on the tile.
    if (t.Obj >= 54 && t.Obj <= 59) {
        t.Obj = TILE_NO_OBJ;
        removed = true;
    }
    t.FieldAge = 0;
    UpdateBorders(P);
    UpdateAroundTile(P, {wc_Walk, wc_Road, wc_Work}, false, removed);
}

// Age 1 lets UpdateState start counting. CutCorn leaves 0, which it skips, so cut corn stays as it
// is until it is sown again.
void TTerrain::SowCorn(TVynPoint P) {
    TTerrainTile& t = Land(P);
    t.FieldAge = 1;
    t.Terrain = 61;
    UpdatePassability(GrowRect(TileRect(P), 1));
}

// Sets a field tile's ground and crop; the walk areas follow when the crop's diagonal blocking changes.
void TTerrain::SetFieldObject(TVynPoint P, uint8_t Terrain, uint8_t Obj) {
    TTerrainTile& t = Land(P);
    // Must be read before t.Obj is overwritten, or the comparison below would never see a change.
    const bool oldDiag = ObjFlag(t.Obj, of_DiagonalBlocked);
    t.Terrain = Terrain;
    t.Obj = Obj;
    // The passability follows at once, as a loaded game computes it from the tiles.
    UpdateAroundTile(P, {wc_Walk, wc_Road, wc_Work}, false, oldDiag != ObjFlag(Obj, of_DiagonalBlocked));
}

void TTerrain::CutCorn(TVynPoint P) {
    Land(P).FieldAge = 0;
    SetFieldObject(P, 63, TILE_NO_OBJ);
}

// Starts growth on a tile set up as ft_InitWine, keeping its ground.
void TTerrain::SetVines(TVynPoint P) {
    Land(P).FieldAge = 1;
    SetFieldObject(P, Land(P).Terrain, 54);
}

// Obj should be a kind's first stage, because UpdateState picks the next object by age alone: 99
// planted here would become 98 at age 12.
void TTerrain::PlaceTree(TVynPoint P, uint8_t Obj) {
    TTerrainTile& t = Land(P);
    t.Obj = Obj;
    t.TreeAge = 1;
    UpdateAroundTile(P, {wc_Walk, wc_Road, wc_Work}, true, true);
}

// Only an object from column 3 falls; for anything else the call does nothing. Kinds that repeat
// their object in columns 2 and 3 can therefore fall from age 25 on.
void TTerrain::FallTree(TVynPoint P) {
    TTerrainTile& t = Land(P);
    for (const auto& kind : TREE_STAGES)
        if (kind[3] == t.Obj) {
            const bool diag = ObjFlag(t.Obj, of_DiagonalBlocked) != ObjFlag(kind[5], of_DiagonalBlocked);
            t.Obj = kind[5];
            // The stump stands from now on: the tiles round it see it so, as after a load.
            UpdateAroundTile(P, {wc_Walk, wc_Road, wc_Work}, false, diag);
            // UpdateState reads these back as Tag, the object whose animation length counts, and
            // Tag2, the starting step.
            FallingTrees.AddEntry(P, kind[4], AnimStep);
            gSoundLib->PlayEffectAtTile(sfx_TreeDown, P, 1, true);
            return;
        }
}

// Removing the entry is what stops UpdateState from finishing the same tree again on each later
// tick.
void TTerrain::FinishFallingTree(TVynPoint P) {
    Land(P).TreeAge = 0;
    FallingTrees.RemoveEntry(P);
    UpdateAroundTile(P, {wc_Walk, wc_Road, wc_Work}, true, true);
}

void TTerrain::RemoveObject(TVynPoint P) {
    TTerrainTile& t = Land(P);
    if (t.Obj == TILE_NO_OBJ) return;
    // Read before the object is cleared; the walk layers need redoing only if it blocked
    // diagonals.
    const bool diag = ObjFlag(t.Obj, of_DiagonalBlocked);
    t.Obj = TILE_NO_OBJ;
    if (diag) UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, GrowRectTopLeft(TileRect(P), 1), true);
}

// Corn comes before wine, and wine before a fenced or digging site. A side gets a border where the
// neighbour is of another kind or off the map. Since a tile's sides depend on its neighbours, a
// change of kind has to reach them too.
void TTerrain::UpdateBorders(TVynPoint P, bool AlsoNeighbours) {
    if (!TileInsideMap(P)) return;
    TTerrainTile& t = Land(P);
    const bool corn = IsCornFieldAt(P);
    const bool wine = !corn && IsWineFieldAt(P);
    const bool site = t.TileLock == tl_Fenced || t.TileLock == tl_Digging;
    t.BorderKind = corn ? bk_Field : wine ? bk_Wine : site ? bk_HousePlan : bk_None;
    t.BorderSides = 0;
    if (t.BorderKind != bk_None) {
        auto needs = [&](int32_t X, int32_t Y) {
            if (!TileInsideMap(X, Y)) return true;
            const TVynPoint n = MakePoint(uint16_t(X), uint16_t(Y));
            if (corn) return !IsCornFieldAt(n);
            if (wine) return !IsWineFieldAt(n);
            const TTileLock l = L(X, Y).TileLock;
            return l != tl_Fenced && l != tl_Digging;
        };
        const int32_t x = P.X, y = P.Y;
        // The bits are 1 north, 2 west, 4 east and 8 south. Of two corn tiles side by side, alone
        // in a field, the left gets 1 + 2 + 8 = 11 and the right 1 + 4 + 8 = 13.
        t.BorderSides = uint8_t((needs(x, y - 1) ? 1 : 0) | (needs(x - 1, y) ? 2 : 0) |
                                (needs(x + 1, y) ? 4 : 0) | (needs(x, y + 1) ? 8 : 0));
    }
    if (AlsoNeighbours) {
        const int32_t x = P.X, y = P.Y;
        const int32_t nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        // Passing false stops the recursion after one step.
        for (auto& n : nb)
            if (TileInsideMap(n[0], n[1])) UpdateBorders(MakePoint(uint16_t(n[0]), uint16_t(n[1])), false);
    }
}

void TTerrain::UpdateState() {
    AnimStep++;

    // Runs from the end, since finishing a tree removes its entry from the list being walked.
    for (int32_t i = FallingTrees.Count - 1; i >= 0; i--) {
        const uint8_t obj = uint8_t(FallingTrees.Tag[size_t(i)]);
        // A tree that starts at step 100 with 8 frames is finished at step 107.
        if (int64_t(AnimStep) >= int64_t(FallingTrees.Tag2[size_t(i)]) + FObjData.AnimCount[obj] - 1)
            FinishFallingTree(FallingTrees.GetItem(i));
    }

    // Odd steps take odd rows and even steps even rows, and the columns shift by one every two
    // steps. A tile the scan covers thus comes up once in 200 ticks.
    for (int32_t c = 1; c <= MapY / 2; c++) {
        const int32_t y = 2 * c - int32_t(AnimStep % 2);
        // The columns with ((Y * MapX) div 2 + X + AnimStep div 2) mod 100 = 0, ascending.
        const int64_t base = (int64_t(y) * MapX) / 2 + AnimStep / 2;
        // With MapX 128, step 7 and row 3, base is 192 + 3 = 195, so columns 5 and 105 are
        // visited. Column 0 does not exist, so a result of 0 becomes 100.
        int32_t x = int32_t((100 - base % 100) % 100);
        if (x == 0) x = 100;
        for (; x <= MapX; x += 100) {
            const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
            TTerrainTile& t = L(x, y);
            // 0 means not growing and 255 fully grown, so both are skipped. Corn sown at age 1
            // needs 31 visits to reach 32, about 6200 ticks; wine needs 24.
            if (t.FieldAge >= 1 && t.FieldAge <= 254) {
                t.FieldAge++;
                if (IsCornFieldAt(p)) {
                    if (t.FieldAge == 11)
                        SetFieldObject(p, 59, TILE_NO_OBJ);
                    else if (t.FieldAge == 22)
                        SetFieldObject(p, 60, 58);
                    else if (t.FieldAge == 32) {
                        SetFieldObject(p, 60, 59);
                        t.FieldAge = 255;
                    }
                } else if (IsWineFieldAt(p)) {
                    if (t.FieldAge == 8)
                        SetFieldObject(p, 55, 55);
                    else if (t.FieldAge == 17)
                        SetFieldObject(p, 55, 56);
                    else if (t.FieldAge == 25) {
                        SetFieldObject(p, 55, 57);
                        t.FieldAge = 255;
                    }
                }
            }
            if (t.TreeAge >= 1 && t.TreeAge <= 40) {
                t.TreeAge++;
                // The age just reached gives the column to change to; at other ages the object
                // stays. After 40 one more visit makes the age 41, and counting ends.
                const int stage = t.TreeAge == 12 ? 1 : t.TreeAge == 25 ? 2 : t.TreeAge == 40 ? 3 : 0;
                if (stage != 0) {
                    bool done = false;
                    for (int k = 0; k < TREE_KINDS && !done; k++)
                        for (int s = 0; s < 3 && !done; s++)
                            if (TREE_STAGES[k][s] == t.Obj) {
                                const uint8_t oldObj = t.Obj;
                                t.Obj = TREE_STAGES[k][stage];
                                // A grown stage may block walking or planting nearby where the last did not.
                                UpdateAroundTile(p, {wc_Walk, wc_Road, wc_Work}, false,
                                                 ObjFlag(oldObj, of_DiagonalBlocked) !=
                                                     ObjFlag(t.Obj, of_DiagonalBlocked));
                                done = true;
                            }
                }
            }
        }
    }
}
