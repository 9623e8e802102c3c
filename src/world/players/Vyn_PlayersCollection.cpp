/*
 * Keeps the players in a vector where a player's position is its index, and answers what units and
 * houses ask about an owner by looking that index up. GetPlayer asserts on a bad index, while
 * Owned gives null, so the calls made for an owner fall back to a neutral answer or do nothing.
 * The global gLocalPlayer points into this vector, so whatever removes or replaces players must
 * update it as well. A saved game comes back in two passes: Load reads the objects, and
 * ResolveReferences links them once all of them exist.
 */
#include "Vyn_PlayersCollection.h"

#include "Vyn_AIFields.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_WorldOrders.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units.h"

TVynPlayersCollection* gPlayers = nullptr;
TVynPlayer* gLocalPlayer = nullptr;

namespace {
// Frees players whose units and tasks may refer to each other: every holder gives its references
// back first, while every object still exists.
void FreePlayers(std::vector<std::unique_ptr<TVynPlayer>>& Players,
                 std::unique_ptr<TVynPlayerAnimals>& Animals) {
    // Lives to the end of the function, so its scope covers the destruction of the players below
    // and not just the dropping of their references.
    const TPlayersFreeing freeing;
    for (auto& p : Players) {
        p->Deliveries.Clear();
        p->BuildList.Clear();
    }
    auto dropTasks = [](TVynUnitsCollection& U) {
        for (int32_t i = 0; i < U.Count(); i++) {
            TVynUnit* u = U.GetUnit(i);
            CleanUpLogged("Freeing a unit's action and task", [u] { u->FreeActionAndTask(); });
        }
    };
    // The tasks of all players and of the animals go before the first player is destroyed: a unit
    // of player 0 may still be the opponent held by a fight of player 3.
    for (auto& p : Players) dropTasks(p->Units);
    if (Animals) dropTasks(Animals->Units);
    Players.clear();
    Animals.reset();
}
} // namespace

TVynPlayersCollection::TVynPlayersCollection() : FAnimals(std::make_unique<TVynPlayerAnimals>()) {
    SetOrderHooks(&WorldOrders());
}

TVynPlayersCollection::~TVynPlayersCollection() {
    // Takes the hooks out only while they are still those the constructor installed; hooks that
    // somebody else has set since then stay in place.
    if (&OrderHooks() == &WorldOrders()) SetOrderHooks(nullptr);
    FreePlayers(FPlayers, FAnimals);
    gLocalPlayer = nullptr;
    SelectedObj = nullptr;
}

TVynPlayer& TVynPlayersCollection::GetPlayer(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Player index out of range");
    return *FPlayers[size_t(Index)];
}

// The lenient counterpart of GetPlayer, for owners that may be no player at all. Callers must test
// the result for null.
TVynPlayer* TVynPlayersCollection::Owned(int32_t Owner) const {
    return Owner >= 0 && Owner < Count() ? FPlayers[size_t(Owner)].get() : nullptr;
}

void TVynPlayersCollection::AddPlayers(int32_t N) {
    VYN_ASSERT(N >= 0 && Count() + N <= MAX_PLAYERS, "Too many players");
    // Count() grows with each push, so every new player gets the next free index: with two players
    // present, adding three creates 2, 3 and 4.
    for (int32_t i = 0; i < N; i++) FPlayers.push_back(std::make_unique<TVynPlayer>(int8_t(Count())));
}

void TVynPlayersCollection::AfterMissionInit(bool FlattenRoads) {
    for (auto& p : FPlayers) p->AfterMissionInit(FlattenRoads);
    // The influence is computed after the loop, when every player has finished its own
    // initialisation.
    if (gAIFields) {
        gAIFields->SetupInfluenceArrays();
        gAIFields->ComputeInfluence();
    }
}

void TVynPlayersCollection::RemovePlayer(int32_t Index) {
    TVynPlayer& gone = GetPlayer(Index);
    // Must happen before the erase below destroys the player, or the global would point to freed
    // memory.
    if (gLocalPlayer == &gone) gLocalPlayer = nullptr;
    // The goals are told first, while the index still means the player that leaves; after the
    // erase it would mean the next one.
    for (auto& p : FPlayers) p->Goals.RemoveReference(int8_t(Index));
    // Its houses leave the map first, silently and without rubble, so no tile stays locked under
    // a house that no longer exists.
    for (int32_t i = 0; i < gone.Houses.Count(); i++) {
        TVynHouse* h = gone.Houses.GetHouse(i);
        if (!h->IsDestroyed) h->DemolishHouse(true, true);
    }
    FPlayers.erase(FPlayers.begin() + Index);
    // The erase moves the later players down by one, and their stored index has to follow their
    // position: removing player 1 of four turns players 2 and 3 into 1 and 2.
    for (int32_t i = Index; i < Count(); i++) FPlayers[size_t(i)]->SetPlayerIndex(int8_t(i));
    // The alliance rows close the same gap. Count() is already the smaller number here, so k + 1
    // reaches just the last old entry: after removing player 1 of four, entry 2 moves to 1 and
    // entry 3 to 2.
    for (auto& p : FPlayers)
        for (int32_t k = Index; k < Count(); k++) p->Alliances[k] = p->Alliances[k + 1];
    if (gTerrain) gTerrain->RemovePlayerOwnership(Index);
}

void TVynPlayersCollection::RemoveEmptyPlayers() {
    // Runs from the last player to the first because RemovePlayer moves the later ones down; going
    // upwards would skip the player that slides into the freed index.
    for (int32_t i = Count() - 1; i >= 0; i--) {
        const TVynPlayer& p = GetPlayer(i);
        if (p.CountOwnedTiles() + p.Houses.Count() + p.Units.Count() == 0) RemovePlayer(i);
    }
}

void TVynPlayersCollection::AddDefaultMPGoals(TMissionMode Mode) {
    for (auto& p : FPlayers) {
        std::vector<int8_t> enemies;
        // Enmity is read from this player's own row, so if only one side counts the other as an
        // enemy, only that side gets the goal.
        for (int32_t j = 0; j < Count(); j++)
            if (j != p->PlayerIndex && p->Alliances[j] == at_Enemy) enemies.push_back(int8_t(j));
        p->Goals.AddDefaultMPGoals(Mode != mm_Tactic, p->PlayerIndex, enemies);
    }
}

// Each player's view is merged into those it counts as allies, in index order and in place. What a
// player gained earlier in the loop is therefore passed on: if 0 is allied to 1 and 1 to 2, player
// 2 also receives what 0 had seen.
void TVynPlayersCollection::SyncFogOfWar() {
    for (int32_t i = 0; i < Count(); i++)
        for (int32_t j = 0; j < Count(); j++)
            if (i != j && GetPlayer(i).Alliances[j] == at_Ally)
                GetPlayer(j).FogOfWar.MergeFrom(GetPlayer(i).FogOfWar);
}

void TVynPlayersCollection::Save(TVynMemoryStream& S, bool Multiplayer) const {
    S.WriteString("Players");
    S.WriteByte(Count());
    for (const auto& p : FPlayers) p->Save(S);
    FAnimals->Save(S);
    // Each computer of a multiplayer game sets its own local player.
    S.WriteSignedByte(Multiplayer || !gLocalPlayer ? 0 : gLocalPlayer->PlayerIndex);
}

void TVynPlayersCollection::Load(TVynMemoryStream& S) {
    S.ReadAssert("Players");
    const uint8_t n = S.ReadByte();
    if (n > MAX_PLAYERS) {
        LogAssert(false, "Player count in savegame exceeds MAX_PLAYERS allowed by Vantor");
    }
    // Read into new objects; the collection changes only when the whole section is good.
    std::vector<std::unique_ptr<TVynPlayer>> players;
    for (uint8_t i = 0; i < n; i++) {
        // The index 0 is only a placeholder that loading replaces. The stored index must then
        // equal the position, because GetPlayer and Owned find players by position.
        players.push_back(std::make_unique<TVynPlayer>(int8_t(0)));
        players.back()->Load(S);
        if (players.back()->PlayerIndex != i)
            throw EStreamError("Players: player " + std::to_string(i) + " stores index " +
                               std::to_string(players.back()->PlayerIndex));
    }
    // A goal on a player the save does not hold could never be checked.
    for (const auto& p : players)
        for (int32_t g = 0; g < p->Goals.Count(); g++)
            if (p->Goals.GetGoal(g).PlayerIndex >= n)
                throw EStreamError("Players: a goal of player " + std::to_string(p->PlayerIndex) +
                                   " names player " + std::to_string(p->Goals.GetGoal(g).PlayerIndex));
    auto animals = std::make_unique<TVynPlayerAnimals>();
    animals->Load(S);
    const int8_t local = S.ReadSignedByte();
    // The maximum with 1 lets a save without players pass with index 0. With three players, 0 to 2
    // are accepted.
    if (local < 0 || local >= std::max<int>(n, 1))
        throw EStreamError("Players: bad local player index " + std::to_string(local));
    // From here on no check can reject the section. The swap leaves the former players in the
    // local variables, so the globals can be moved to the new ones before the old ones are freed.
    FPlayers.swap(players);
    FAnimals.swap(animals);
    gLocalPlayer = n > 0 ? FPlayers[size_t(local)].get() : nullptr;
    // The selection could still point to a house or unit of the former players.
    SelectedObj = nullptr;
    // Freed explicitly, because the vector's own destructor would destroy player after player
    // without first giving back the references between them.
    FreePlayers(players, animals);
}

// Call it after Load, once the whole collection is in place: an object of player 0 may name a unit
// of a later player or an animal.
void TVynPlayersCollection::ResolveReferences() {
    for (auto& p : FPlayers) p->ResolveReferences();
    FAnimals->ResolveReferences();
}

void TVynPlayersCollection::UpdateState(uint32_t Tick) {
    for (auto& p : FPlayers) {
        // A player's update can itself pause or end the game, so this is asked before each player;
        // those not yet reached, and the animals, then miss this tick.
        if (GameContext().IsPaused() || GameContext().IsExiting()) return;
        p->UpdateState(Tick);
    }
    if (GameContext().IsPaused() || GameContext().IsExiting()) return;
    FAnimals->UpdateState(Tick);
}

void TVynPlayersCollection::Paint(const TVynRect& VisibleTiles) const {
    for (const auto& p : FPlayers) p->Paint(VisibleTiles);
    FAnimals->Paint(VisibleTiles);
}

void TVynPlayersCollection::IncAnimStep() {
    for (auto& p : FPlayers) p->IncAnimStep();
}

TVynHouse* TVynPlayersCollection::HousesHitTest(int32_t X, int32_t Y) const {
    for (const auto& p : FPlayers)
        if (TVynHouse* h = p->HousesHitTest(X, Y)) return h;
    return nullptr;
}

TVynUnit* TVynPlayersCollection::UnitsHitTest(int32_t X, int32_t Y) const {
    for (const auto& p : FPlayers)
        if (TVynUnit* u = p->UnitsHitTest(X, Y)) return u;
    return nullptr;
}

// A house in state hbs_Stone or hbs_Done wins over a unit on the same tile. In any other state the
// house yields to a living unit and is returned only when there is none. With LocalOnly and no
// local player, nothing is found.
const void* TVynPlayersCollection::HitTest(int32_t X, int32_t Y, bool LocalOnly) const {
    TVynHouse* h =
        LocalOnly ? (gLocalPlayer ? gLocalPlayer->HousesHitTest(X, Y) : nullptr) : HousesHitTest(X, Y);
    if (h && (h->BuildState == hbs_Stone || h->BuildState == hbs_Done)) return h;
    TVynUnit* u =
        LocalOnly ? (gLocalPlayer ? gLocalPlayer->UnitsHitTest(X, Y) : nullptr) : UnitsHitTest(X, Y);
    if (u && !u->IsDeadOrDying()) return u;
    return h;
}

const void* TVynPlayersCollection::SelectHitTest(int32_t X, int32_t Y, bool LocalOnly) {
    const void* o = HitTest(X, Y, LocalOnly);
    // A miss keeps the former selection; deselecting goes through ClearSelected.
    if (o) SelectedObj = o;
    return o;
}

// Asks each matching player for its own closest unit and then compares those winners. The alliance
// is read from Index's side, and Index itself is left out even when at_Ally is asked for.
TVynUnit* TVynPlayersCollection::GetClosestUnit(TVynPoint P, int32_t Index, TAlliance Alliance) const {
    TVynUnit* best = nullptr;
    float bestDist = 0;
    const TVynPointF pf = PointToPointF(P);
    for (int32_t j = 0; j < Count(); j++) {
        if (j == Index || CheckAlliance(Index, j) != Alliance) continue;
        TVynUnit* u = GetPlayer(j).Units.GetClosestUnit(P);
        if (!u) continue;
        const float d = PointDistanceF(u->PositionF, pf);
        // The strict comparison keeps the player with the lower index at equal distance, so the
        // result does not vary.
        if (!best || d < bestDist) {
            best = u;
            bestDist = d;
        }
    }
    return best;
}

// Works like GetClosestUnit, except that the house itself measures its distance to the point.
TVynHouse* TVynPlayersCollection::GetClosestHouse(TVynPoint P, int32_t Index, bool FinishedOnly,
                                                  TAlliance Alliance) const {
    TVynHouse* best = nullptr;
    float bestDist = 0;
    for (int32_t j = 0; j < Count(); j++) {
        if (j == Index || CheckAlliance(Index, j) != Alliance) continue;
        TVynHouse* h = GetPlayer(j).Houses.FindHouse(hk_Any, P.X, P.Y, FinishedOnly);
        if (!h) continue;
        const float d = h->GetDistance(P);
        if (!best || d < bestDist) {
            best = h;
            bestDist = d;
        }
    }
    return best;
}

int32_t TVynPlayersCollection::GetUnitCount() const {
    int32_t n = 0;
    for (const auto& p : FPlayers) n += p->Units.Count();
    return n;
}

void TVynPlayersCollection::GetUnitsInRect(const TVynRect& R, std::vector<TVynUnit*>& List) const {
    // Tested once before the loop, since the list is filled player by player and is no longer
    // empty at the second one.
    VYN_ASSERT(List.empty(), "GetUnitsInRect needs an empty list");
    for (const auto& p : FPlayers) p->Units.GetUnitsInRect(R, List);
}

// The owner of the tile is not known here, so every player is asked to remove what it has there.
void TVynPlayersCollection::RemoveAnyHouse(TVynPoint P) {
    for (auto& p : FPlayers) p->RemoveHouse(P, true, true);
}

void TVynPlayersCollection::RemoveAnyUnit(TVynPoint P) {
    for (auto& p : FPlayers) p->RemUnit(P);
    FAnimals->RemUnit(P);
}

void TVynPlayersCollection::SetLocalPlayer(int32_t Index) {
    gLocalPlayer = Index < 0 ? nullptr : &GetPlayer(Index);
}

TVynUnit* TVynPlayersCollection::GetUnitByID(int32_t ID) const {
    // 0 stands for no unit in saved references, so it must not be searched for.
    if (ID == 0) return nullptr;
    for (const auto& p : FPlayers)
        if (TVynUnit* u = p->Units.GetUnitByID(ID)) return u;
    return FAnimals->Units.GetUnitByID(ID);
}

TVynHouse* TVynPlayersCollection::GetHouseByID(int32_t ID) const {
    if (ID == 0) return nullptr;
    for (const auto& p : FPlayers)
        if (TVynHouse* h = p->Houses.GetHouseByID(ID)) return h;
    return nullptr;
}

TAlliance TVynPlayersCollection::CheckAlliance(int32_t A, int32_t B) const {
    // An owner kept as an unsigned byte arrives as the converted value, so both forms count as
    // animals. This test must come before the range check, which would throw for them.
    const int32_t animals = uint8_t(OWNER_ANIMALS);
    if (A == OWNER_ANIMALS || B == OWNER_ANIMALS || A == animals || B == animals || A == B) return at_Ally;
    if (A < 0 || A >= Count() || B < 0 || B >= Count())
        throw ERangeError("CheckAlliance with players " + std::to_string(A) + " and " + std::to_string(B));
    // The relation is read from A's row and need not be mutual, so swapping the arguments can
    // change the answer.
    return GetPlayer(A).Alliances[B];
}

// Reveals for the player and for those it counts as allies; a player that merely counts this one
// as its ally gets nothing. Mind that RevealRadius takes the radius before the amount, the reverse
// of the order here.
void TVynPlayersCollection::RevealForTeam(int32_t Player, TVynPoint P, uint16_t Amount, uint16_t Radius) {
    TVynPlayer* p = Owned(Player);
    if (!p) return;
    p->FogOfWar.RevealRadius(P, Radius, Amount);
    for (int32_t j = 0; j < Count(); j++)
        if (j != Player && p->Alliances[j] == at_Ally) GetPlayer(j).FogOfWar.RevealRadius(P, Radius, Amount);
}

uint8_t TVynPlayersCollection::LocalTileVisibility(int32_t X, int32_t Y) const {
    // Without a local player the answer is 0, so code that asks for full visibility, such as the
    // fight sounds, stays quiet.
    return gLocalPlayer ? gLocalPlayer->FogOfWar.TileVisibility(X, Y, true) : 0;
}

uint8_t TVynPlayersCollection::LocalPointVisibility(TVynPointF P) const {
    return gLocalPlayer ? gLocalPlayer->FogOfWar.PointVisibility(P, true) : 0;
}

uint8_t TVynPlayersCollection::PlayerTileVisibility(int32_t Player, int32_t X, int32_t Y) const {
    const TVynPlayer* p = Owned(Player);
    return p ? p->FogOfWar.TileVisibility(X, Y, true) : 0;
}

TVynPlayerStats* TVynPlayersCollection::PlayerStats(int32_t Owner) const {
    TVynPlayer* p = Owned(Owner);
    return p ? &p->Stats : nullptr;
}

// The animals' owner counts as existing although Owned finds no player for it, so a true answer
// does not allow GetPlayer.
bool TVynPlayersCollection::PlayerExists(int32_t Owner) const {
    return Owned(Owner) != nullptr || Owner == OWNER_ANIMALS;
}

bool TVynPlayersCollection::IsLocalPlayer(int32_t Owner) const {
    // Testing gLocalPlayer first matters: without it, an unknown owner and a missing local player
    // would both be null and compare equal.
    return gLocalPlayer && Owned(Owner) == gLocalPlayer;
}

bool TVynPlayersCollection::IsComputerPlayer(int32_t Owner) const {
    const TVynPlayer* p = Owned(Owner);
    return p && p->PlayerType == pct_Computer;
}

bool TVynPlayersCollection::IsHumanPlayer(int32_t Owner) const {
    const TVynPlayer* p = Owned(Owner);
    return p && p->PlayerType == pct_Human;
}

TVynPlayerAI* TVynPlayersCollection::PlayerAI(int32_t Owner) const {
    const TVynPlayer* p = Owned(Owner);
    return p ? p->AI.get() : nullptr;
}

bool TVynPlayersCollection::IsBuildAllowed(int32_t Owner) const {
    const TVynPlayer* p = Owned(Owner);
    // An owner that is no player is not restricted and gets true.
    return !p || p->AI->IsBuildAllowed();
}

void TVynPlayersCollection::RemoveHouse(int32_t Owner, TVynPoint P, bool Silent, bool MapEditor) {
    if (TVynPlayer* p = Owned(Owner)) p->RemoveHouse(P, Silent, MapEditor);
}

// With no local player the base class decides.
bool TVynPlayersCollection::CanAddHousePlan(TVynPoint E, THouseKind Kind) const {
    return gLocalPlayer ? gLocalPlayer->CanAddHousePlan(E, Kind)
                        : TVynPlayersContext::CanAddHousePlan(E, Kind);
}

uint32_t TVynPlayersCollection::FlagColor(int32_t Owner) const {
    const TVynPlayer* p = Owned(Owner);
    return p ? p->FlagColor : TVynPlayersContext::FlagColor(Owner);
}

// From here down to AddHouseRepair the calls are handed to the owner's delivery queue or repair
// list, and are dropped without an error when the owner is no player.
void TVynPlayersCollection::AddOffer(int32_t Owner, TVynHouse* House, TWareKind Ware, int32_t Count) {
    if (TVynPlayer* p = Owned(Owner)) p->Deliveries.Queue.AddOffer(House, Ware, Count);
}

void TVynPlayersCollection::RemAllOffers(int32_t Owner, TVynHouse* House) {
    if (TVynPlayer* p = Owned(Owner)) p->Deliveries.Queue.RemAllOffers(House);
}

void TVynPlayersCollection::AddDemand(int32_t Owner, TVynHouse* House, TVynUnit* Unit, TWareKind Ware,
                                      int32_t Count, TDemandType Type, TDemandImportance Importance) {
    if (TVynPlayer* p = Owned(Owner))
        p->Deliveries.Queue.AddDemand(House, Unit, Ware, Count, Type, Importance);
}

int32_t TVynPlayersCollection::TryRemoveDemand(int32_t Owner, TVynHouse* House, TWareKind Ware,
                                               int32_t Count) {
    TVynPlayer* p = Owned(Owner);
    return p ? p->Deliveries.Queue.TryRemoveDemand(House, Ware, Count) : 0;
}

void TVynPlayersCollection::RemDemand(int32_t Owner, TVynHouse* House) {
    if (TVynPlayer* p = Owned(Owner)) p->Deliveries.Queue.RemDemand(House);
}

void TVynPlayersCollection::AddHouseRepair(int32_t Owner, TVynHouse* House) {
    if (TVynPlayer* p = Owned(Owner)) p->BuildList.RepairList.AddHouseRepair(House);
}

bool TVynPlayersCollection::HouseInReach(const TVynHouse* House, TVynPoint P, float Distance) const {
    return House && House->InReach(P, Distance);
}

uint8_t TVynPlayersCollection::FieldPlanAt(int32_t Owner, TVynPoint P) const {
    const TVynPlayer* p = Owned(Owner);
    return p ? p->BuildList.FieldworksList.HasField(P) : 0;
}

bool TVynPlayersCollection::HousePlanAt(int32_t Owner, TVynPoint P) const {
    const TVynPlayer* p = Owned(Owner);
    return p && p->BuildList.HousePlanList.HasPlan(P);
}
