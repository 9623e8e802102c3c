/*
 * Builds, finds, saves, updates and draws the units of one collection. One switch maps a kind to
 * its class and serves both new and loaded units, so both ways give the same class. AddUnit
 * settles the tile and draws the ID, and AddGroup builds formations on top of it. Loading takes
 * two steps: Load makes the units from the stream, then ResolveReferences links them and restores
 * the doorway counts. A dead unit stays in the list until nothing refers to it, and UpdateState
 * then deletes it.
 */
#include "Vyn_UnitsCollection.h"

#include <utility>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitSerf.h"
#include "Vyn_UnitWorker.h"
#include "Vyn_UnitAnimal.h"
#include "Vyn_UnitCitizen.h"
#include "Vyn_WorldLists.h"
#include "Vyn_Units_Warrior.h"
#include "houses/Vyn_Houses.h"

namespace {
// The kind byte, the two "has" flags and the fixed fields of a unit without task and action.
constexpr int64_t MIN_UNIT_RECORD = 60;
} // namespace

namespace {
// The class a kind gets, made with either of the unit constructors' argument lists.
template <class... TArgs>
TVynUnit* NewUnitOfKind(TUnitKind Kind, TArgs&&... Args) {
    // The arguments are passed on untouched, so the switch works for the creation values and for a
    // stream alike. A kind without a case of its own falls through to the plain TVynUnit and
    // raises no error.
    switch (Kind) {
    case uk_Serf:
        return new TVynUnitSerf(std::forward<TArgs>(Args)...);
    case uk_Worker:
        return new TVynUnitWorker(std::forward<TArgs>(Args)...);
    case uk_Woodcutter:
    case uk_Miner:
    case uk_AnimalBreeder:
    case uk_Farmer:
    case uk_Carpenter:
    case uk_Baker:
    case uk_Butcher:
    case uk_Fisher:
    case uk_StoneCutter:
    case uk_Smith:
    case uk_Smelter:
        return new TVynUnitCitizen(std::forward<TArgs>(Args)...);
    case uk_Recruit:
        return new TVynUnitRecruit(std::forward<TArgs>(Args)...);
    case uk_Wolf:
    case uk_Fish:
    case uk_Watersnake:
    case uk_Seastar:
    case uk_Crab:
    case uk_Waterflower:
    case uk_Waterleaf:
    case uk_Duck:
        return new TVynUnitAnimal(std::forward<TArgs>(Args)...);
    // A case range is a GCC and Clang extension. It takes in both ends and whatever the enum holds
    // between them, so a kind inserted there becomes a warrior here.
    case uk_Militia ... uk_Vagabond:
        return new TVynUnitWarrior(std::forward<TArgs>(Args)...);
    default:
        return new TVynUnit(std::forward<TArgs>(Args)...);
    }
}
} // namespace

TVynUnit* CreateUnitOfKind(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind) {
    return NewUnitOfKind(Kind, AID, AOwner, X, Y, Kind);
}

TVynUnit* LoadUnitOfKind(TUnitKind Kind, TVynMemoryStream& S) {
    return NewUnitOfKind(Kind, S);
}

void TVynUnitsCollection::Clear() {
    for (TVynUnit* u : FItems)
        CleanUpLogged("Freeing a unit's action and task", [u] { u->FreeActionAndTask(); });
    TVynList<TVynUnit>::Clear();
}

// The result is null when the place is off the map, but a taken tile or a bad kind throws, so a
// caller has to be ready for both. With AutoPlace the tile comes from FindPlaceForUnit and may
// differ from X, Y.
TVynUnit* TVynUnitsCollection::AddUnit(int8_t AOwner, TUnitKind Kind, int32_t X, int32_t Y, bool AutoPlace,
                                       uint16_t WalkArea) {
    VYN_ASSERT(gTerrain != nullptr, "Units need a terrain");
    // Stays 0, 0 when the coordinates do not fit into 16 bits, and the map check below judges that
    // point. Without the range tests a cast would wrap: 70000 would turn into 4464, possibly a
    // real tile.
    TVynPoint p{};
    if (AutoPlace) {
        // A walk area of 0 means that the caller named none, so the area of the wanted tile is
        // taken.
        if (WalkArea == 0 && gTerrain->TileInsideMap(X, Y))
            WalkArea = gTerrain->GetWalkConnectID(MakePoint(uint16_t(X), uint16_t(Y)));
        if (X >= 0 && X <= UINT16_MAX && Y >= 0 && Y <= UINT16_MAX)
            PlayersContext().FindPlaceForUnit(X, Y, WalkArea, p, Kind);
    } else if (X >= 0 && X <= UINT16_MAX && Y >= 0 && Y <= UINT16_MAX)
        p = MakePoint(uint16_t(X), uint16_t(Y));
    if (!gTerrain->TileInsideMap(p)) {
        LogLine("Unable to add unit to " + PointToStr(p));
        return nullptr;
    }
    if (TVynUnit* occupant = gTerrain->Land(p).IsUnit)
        throw ELocError("No space for " + UnitKindName(Kind) + ", tile occupied by " +
                            UnitKindName(occupant->UnitType),
                        p);
    if (Kind < UNIT_MIN || Kind > UNIT_MAX) throw ELocError("Add " + UnitKindName(Kind), p);
    // The ID is drawn after the checks, so a refused unit uses none up.
    TVynUnit* u = CreateUnitOfKind(GameContext().NextID(), AOwner, p.X, p.Y, Kind);
    Add(u);
    return u;
}

// Formation places count from 1. A warrior group puts its commander on place 1 and members on 2 to
// Count; other kinds fill 1 to Count as single units. In the map editor just the commander is
// made, and Count - 1 is kept as a number: 9 warriors give one unit with EditorMemberCount 8.
TVynUnit* TVynUnitsCollection::AddGroup(int8_t AOwner, TUnitKind Kind, int32_t X, int32_t Y,
                                        TVynDirection Dir, int32_t UnitsPerRow, int32_t Count,
                                        bool MapEditor) {
    VYN_ASSERT(Dir != dir_NA, "Assertion failure");
    // A row is not wider than the group: 3 units asked for in rows of 5 stand in a row of 3.
    const int32_t perRow = std::min(UnitsPerRow, Count);
    auto counted = [&](TVynUnit* U, TUnitKind K) {
        if (TVynPlayerStats* stats = PlayersContext().PlayerStats(AOwner)) stats->CountUnitCreated(K, false);
        U->SetDirection(Dir);
        U->AnimStep = StillFrameByDirection[Dir];
    };
    if (IsWarriorKind(Kind)) {
        // The cast relies on NewUnitOfKind making a TVynUnitWarrior for a warrior kind; a null
        // result stays null through it.
        auto* commander = static_cast<TVynUnitWarrior*>(AddUnit(AOwner, Kind, X, Y, true, 0));
        if (!commander) return nullptr;
        counted(commander, Kind);
        commander->OrderLoc.Dir = Dir;
        if (MapEditor)
            commander->EditorMemberCount = Count - 1;
        else {
            // Members share the walk area of the wanted tile, even if their own spot lies in
            // another one. With X, Y off the map it is 0, and AddUnit goes by each member's own
            // tile.
            const uint16_t area =
                gTerrain->TileInsideMap(X, Y) ? gTerrain->GetWalkConnectID(MakePoint(uint16_t(X), uint16_t(Y))) : 0;
            for (int32_t i = 2; i <= Count; i++) {
                bool inBounds = false;
                const TVynPoint p =
                    PositionInFormation(X, Y, Dir, i, perRow, gTerrain->MapX, gTerrain->MapY, inBounds);
                auto* m = static_cast<TVynUnitWarrior*>(AddUnit(AOwner, Kind, p.X, p.Y, true, area));
                // A member without a place on the map is left out, so the group can end up smaller
                // than Count.
                if (!m) continue;
                counted(m, Kind);
                commander->AddMember(m);
                m->Satiety = commander->Satiety;
            }
        }
        // Has to follow the joining of the members: SetUnitsPerRow limits the value by the group's
        // size and ignores it for a commander that has neither members nor an editor count.
        commander->SetUnitsPerRow(perRow);
        return commander;
    }
    for (int32_t i = 1; i <= Count; i++) {
        bool inBounds = false;
        const TVynPoint p =
            PositionInFormation(X, Y, Dir, i, perRow, gTerrain->MapX, gTerrain->MapY, inBounds);
        TVynUnit* u = AddUnit(AOwner, Kind, p.X, p.Y, true, 0);
        if (!u) continue;
        if (TVynPlayerStats* stats = PlayersContext().PlayerStats(AOwner))
            stats->CountUnitCreated(Kind, false);
        u->SetDirection(Dir);
        u->AnimStep = StillFrameByDirection[Dir];
    }
    return nullptr;
}

void TVynUnitsCollection::RemoveUnit(TVynUnit* Unit) {
    const int32_t index = IndexOf(Unit);
    VYN_ASSERT(index >= 0, "Assertion failure");
    // The unit's own task holds one reference to it; any other is a holder that would dangle.
    const int32_t own = Unit->UnitTask && Unit->UnitTask->Unit == Unit ? 1 : 0;
    VYN_ASSERT(Unit->ReferenceCount <= own, "Removed unit is still referenced");
    Unit->CloseUnit(true);
    Delete(index);
}

void TVynUnitsCollection::OwnerUpdate(int8_t AOwner) {
    for (TVynUnit* u : FItems) u->Owner = AOwner;
}

// The first hit in list order wins. A dying unit can still be hit, a dead one cannot.
TVynUnit* TVynUnitsCollection::HitTest(int32_t X, int32_t Y, TUnitKind Kind) const {
    for (TVynUnit* u : FItems)
        if (u->HitTest(X, Y, Kind) && !u->IsDead) return u;
    return nullptr;
}

// Dead units that are still in the list are found as well.
TVynUnit* TVynUnitsCollection::GetUnitByID(int32_t AID) const {
    for (TVynUnit* u : FItems)
        if (u->ID == AID) return u;
    return nullptr;
}

namespace {
// A warrior that is not its group's commander: the selection takes groups by their commanders.
bool IsGroupMember(const TVynUnit* U) {
    const auto* w = dynamic_cast<const TVynUnitWarrior*>(U);
    return w && !w->IsCommander();
}
} // namespace

// Appends to List without emptying it first.
void TVynUnitsCollection::GetUnitsInRect(const TVynRect& R, std::vector<TVynUnit*>& List) const {
    const TVynPlayersContext& players = PlayersContext();
    for (TVynUnit* u : FItems)
        if (PointFInRect(u->PositionF, R) && !u->IsDeadOrDying() && u->Visible && !IsGroupMember(u) &&
            players.LocalPointVisibility(u->PositionF) > 80)
            List.push_back(u);
}

TVynUnit* TVynUnitsCollection::GetClosestUnit(TVynPoint P) const {
    TVynUnit* best = nullptr;
    float bestD = 0;
    for (TVynUnit* u : FItems) {
        if (u->IsDeadOrDying() || !u->Visible) continue;
        const float d = PointDistance(u->CurrPosition, P);
        if (!best || d < bestD) {
            best = u;
            bestD = d;
        }
    }
    return best;
}

int32_t TVynUnitsCollection::GetTotalPointers() const {
    int32_t n = 0;
    for (TVynUnit* u : FItems) n += u->ReferenceCount;
    return n;
}

void TVynUnitsCollection::Save(TVynMemoryStream& S) const {
    S.WriteString("Units");
    S.WriteInteger(Count());
    for (TVynUnit* u : FItems) {
        // The kind goes ahead of the unit's own record, because loading must know the class before
        // it can construct the object.
        S.WriteByte(u->UnitType);
        u->Save(S);
    }
}

void TVynUnitsCollection::Load(TVynMemoryStream& S) {
    S.ReadAssert("Units");
    const int32_t n = S.ReadCount(MIN_UNIT_RECORD);
    LoadWorldList(
        *this, S, n, "Units",
        [](uint8_t Kind, TVynMemoryStream& St) {
            // Checked before the object is made, since NewUnitOfKind would turn an unknown kind
            // into a plain TVynUnit.
            LogAssert(Kind >= UNIT_MIN && Kind <= UNIT_MAX, "Unknown unit type in Savegame");
            return LoadUnitOfKind(TUnitKind(Kind), St);
        },
        [](const TVynUnit& U) { return uint8_t(U.UnitType); });
}

void TVynUnitsCollection::ResolveReferences() {
    for (TVynUnit* u : FItems)
        if (u->UnitType >= UNIT_MIN && u->UnitType <= UNIT_MAX) u->ResolveReferences();
    // The doorway counts are not saved: the loaded houses start from 0 and the doorway actions add theirs.
    CountDoorwayUse();
}

// Adds to the counts without resetting them, so a second call on the same houses would count each
// passing unit twice.
void TVynUnitsCollection::CountDoorwayUse() const {
    for (TVynUnit* u : FItems)
        if (u->UnitAction)
            if (TVynHouse* h = u->UnitAction->DoorwayHouse()) h->DoorwayUse++;
}

void TVynUnitsCollection::UpdateState() {
    // Last to first: deleting a unit keeps the places of those still to visit, and a unit added
    // during the pass first updates in the next tick.
    for (int32_t i = Count() - 1; i >= 0; i--) {
        // A unit gets either its update or its deletion in one pass, so one that dies in its own
        // update stays in the list until a later tick at the earliest.
        TVynUnit* u = FItems[size_t(i)];
        if (!u->IsDead)
            u->UpdateState();
        else if (u->ReferenceCount == 0 && SW_FREE_DEAD_OBJECTS)
            Delete(i);
    }
}

void TVynUnitsCollection::Paint(const TVynRect& VisibleTiles) const {
    const TVynRect r = GrowRect(VisibleTiles, 2);
    for (TVynUnit* u : FItems)
        if (!u->IsDead && PointFInRect(u->PositionF, r)) u->Paint();
}
