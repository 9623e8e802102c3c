/*
 * Joins one player's units, houses, building plans, deliveries, fog, goals, statistics and AI, and
 * routes each request to the parts that must know of it. New serfs and workers are registered with
 * the delivery and build lists, which UpdateState then lets hand out work every tenth tick.
 * Placement checks combine terrain, fog and the plans of this player and its allies. Roads
 * collected during mission set-up wait in RoadsList until AfterMissionInit lays them, after which
 * that list is gone. A loaded player needs ResolveReferences after Load.
 */
#include "Vyn_Player.h"
#include "units/Vyn_Units_Warrior.h"

#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"
#include "units/Vyn_Units_Warrior.h"

const uint32_t DefaultTeamColors[MAX_PLAYERS] = {0xFF0707FF, 0xFFE3BB5B, 0xFF27A700, 0xFFFF67FF,
                                                 0xFF07FFFF, 0xFF577B7B, 0xFF000000, 0xFF000000};

namespace {

// The tile a footprint cell (row R, column C, both 1..4) covers for a house entering at E.
TVynPointI FootprintTile(TVynPoint E, THouseKind Kind, int R, int C) {
    // Row 4, column 3 is the tile DoorOffsetX left of the entrance. With E at (20,30) and an
    // offset of 1, cell (4,3) is (19,30) and cell (1,1) is (17,27). The result is signed because
    // near the map edge it can fall below 0.
    const int32_t d = HouseDatOf(Kind).Dat.DoorOffsetX;
    return {int32_t(E.X) - d + C - 3, int32_t(E.Y) + R - 4};
}

bool ValidPlanField(uint8_t K) {
    return K == 1 || K == 2 || K == 4 || K == 5;
}

// Puts N in place of the text's first number placeholder ("%d", "%u", "%i" or "%s"); the text is
// never used as a format, so any other '%' in it stays as it is.
std::string FillNumber(const std::string& Text, int32_t N) {
    // Writing the bound as i + 1 keeps Text[i + 1] inside the text and also copes with an empty
    // one. "100% of %d" with 3 gives "100% of 3": the first '%' is followed by a space and is
    // passed over.
    for (size_t i = 0; i + 1 < Text.size(); i++)
        if (Text[i] == '%' && std::string("dusi").find(Text[i + 1]) != std::string::npos)
            return Text.substr(0, i) + std::to_string(N) + Text.substr(i + 2);
    return Text;
}

TVynPoint ToPoint(TVynPointI P) {
    // The narrowing wraps, so -1 would become 65535; the coordinates must already be known to lie
    // on the map.
    return MakePoint(uint16_t(P.X), uint16_t(P.Y));
}

} // namespace

// --- Common base ---

void TVynPlayerCommon::Save(TVynMemoryStream& S) const {
    S.WriteString("PlayerCommon");
    Units.Save(S);
}

void TVynPlayerCommon::Load(TVynMemoryStream& S) {
    S.ReadAssert("PlayerCommon");
    Units.Load(S);
}

void TVynPlayerCommon::ResolveReferences() {
    Units.ResolveReferences();
}

void TVynPlayerCommon::UpdateState(uint32_t) {
    Units.UpdateState();
}

void TVynPlayerCommon::Paint(const TVynRect& VisibleTiles) const {
    Units.Paint(VisibleTiles);
}

TVynUnit* TVynPlayerCommon::AddUnit(TUnitKind Kind, TVynPoint P, bool AutoPlace) {
    return Units.AddUnit(PlayerIndex, Kind, P.X, P.Y, AutoPlace);
}

void TVynPlayerCommon::RemUnit(TVynPoint P) {
    if (TVynUnit* u = Units.HitTest(P.X, P.Y)) Units.RemoveUnit(u);
}

TVynUnit* TVynPlayerCommon::UnitsHitTest(int32_t X, int32_t Y, TUnitKind Kind) const {
    // Returns the first match in roster order. Dead units can still be in the roster and are
    // passed over, so a living unit on the same tile is found.
    for (int32_t i = 0; i < Units.Count(); i++) {
        TVynUnit* u = Units.GetUnit(i);
        if (u->HitTest(X, Y, Kind) && !u->IsDead) return u;
    }
    return nullptr;
}

// --- Player ---

TVynPlayer::TVynPlayer(int8_t AIndex)
    : TVynPlayerCommon(AIndex), AI(CreatePlayerAI(AIndex)),
      FogOfWar(gTerrain ? gTerrain->MapX : 1, gTerrain ? gTerrain->MapY : 1),
      RoadsList(std::make_unique<TVynPointList>()) {
    // An index outside the table falls back to opaque black instead of reading past the array.
    FlagColor = AIndex >= 0 && AIndex < MAX_PLAYERS ? DefaultTeamColors[AIndex] : 0xFF000000;
}

namespace {
// A count and not a flag, so that when scopes nest, the end of the inner one leaves Active() true
// for the outer.
int32_t gPlayersFreeing = 0;
} // namespace

TPlayersFreeing::TPlayersFreeing() {
    gPlayersFreeing++;
}

TPlayersFreeing::~TPlayersFreeing() {
    gPlayersFreeing--;
}

bool TPlayersFreeing::Active() {
    return gPlayersFreeing > 0;
}

TVynPlayer::~TVynPlayer() {
    // Makes Active() true during the clears below, so code they reach can tell a tear-down from
    // normal play.
    const TPlayersFreeing freeing;
    // The lists give their references back while units and houses exist; then the units, whose
    // tasks give back references to houses still here.
    Deliveries.Clear();
    BuildList.Clear();
    Units.Clear();
}

template <typename F> void TVynPlayer::ForSelfAndAllies(F Fn) const {
    // The player itself comes first and needs no gPlayers, so checks also work without a
    // collection. There is no early exit: a callback that has its answer must return at once by
    // itself, as the one in FreeOfPlans does.
    Fn(*this);
    if (!gPlayers) return;
    for (int32_t j = 0; j < gPlayers->Count(); j++)
        if (j != PlayerIndex && gPlayers->CheckAlliance(PlayerIndex, j) == at_Ally)
            Fn(gPlayers->GetPlayer(j));
}

bool TVynPlayer::LocalAudible() const {
    return gLocalPlayer == this && !GameContext().IsReplay();
}

void TVynPlayer::Save(TVynMemoryStream& S) const {
    // Load reads the parts in exactly this order, so a field added here needs its counterpart at
    // the same place there. RoadsList is not stored.
    TVynPlayerCommon::Save(S);
    AI->Save(S);
    BuildList.Save(S);
    Deliveries.Save(S);
    FogOfWar.Save(S);
    Goals.Save(S);
    Houses.Save(S);
    Stats.Save(S);
    S.WriteSignedByte(PlayerIndex);
    S.WriteString(PlayerName);
    S.WriteByte(PlayerType);
    for (TAlliance a : Alliances) S.WriteByte(a);
    S.WritePoint(CenterScreen);
    S.WriteCardinal(FlagColor);
}

void TVynPlayer::Load(TVynMemoryStream& S) {
    TVynPlayerCommon::Load(S);
    AI->Load(S);
    BuildList.Load(S);
    Deliveries.Load(S);
    FogOfWar.Load(S);
    Goals.Load(S);
    Houses.Load(S);
    Stats.Load(S);
    // From here on the values go into locals and are assigned only after the last check, so a bad
    // index, type or alliance throws before any of these fields changes. The parts above are
    // already loaded by then.
    const int8_t index = S.ReadSignedByte();
    if (index < 0 || index >= MAX_PLAYERS)
        throw EStreamError("Player: bad player index " + std::to_string(index));
    std::string name = S.ReadString();
    const uint8_t type = S.ReadByte();
    if (type > pct_Computer) throw EStreamError("Player: bad player type " + std::to_string(type));
    uint8_t alliances[MAX_PLAYERS];
    for (uint8_t& a : alliances) {
        a = S.ReadByte();
        if (a > at_Ally) throw EStreamError("Player: bad alliance " + std::to_string(a));
    }
    const TVynPoint center = S.ReadPoint();
    const uint32_t color = S.ReadCardinal();
    PlayerIndex = index;
    PlayerName = std::move(name);
    PlayerType = TPlayerControl(type);
    for (int i = 0; i < MAX_PLAYERS; i++) Alliances[i] = TAlliance(alliances[i]);
    CenterScreen = center;
    FlagColor = color;
    // A saved game is past its mission set-up: without the list, AfterMissionInit skips its road
    // step and AddRoadToList asserts.
    RoadsList.reset();
}

void TVynPlayer::ResolveReferences() {
    TVynPlayerCommon::ResolveReferences();
    Houses.ResolveReferences();
    Deliveries.ResolveReferences();
    BuildList.ResolveReferences();
    AI->ResolveSavedRefs();
}

void TVynPlayer::UpdateState(uint32_t Tick) {
    TVynPlayerCommon::UpdateState(Tick);
    Houses.UpdateState();
    FogOfWar.UpdateState();
    // Adding the index spreads the work of the players over different ticks: player 0 runs at 10,
    // 20, 30 and player 3 at 7, 17, 27. The AI below uses the same shift with 20, so its tick
    // always falls on one of these and comes after the jobs were handed out.
    if ((Tick + uint32_t(PlayerIndex)) % 10 == 0) {
        BuildList.AssignWorkerJobs();
        Deliveries.MatchSerfsToDeliveries();
    }
    if ((Tick + uint32_t(PlayerIndex)) % 20 == 0) AI->RunAITick();
    // Statistics are not shifted by the index, so all players are sampled on the same tick and
    // their figures can be compared. Tick 1 adds a first sample in any mode.
    const TMissionMode mode = GameContext().MissionMode();
    if ((mode == mm_Normal && Tick % 450 == 0) || (mode == mm_Tactic && Tick % 50 == 0) || Tick == 1)
        Stats.UpdateState();
}

void TVynPlayer::Paint(const TVynRect& VisibleTiles) const {
    TVynPlayerCommon::Paint(VisibleTiles);
    Houses.Paint(VisibleTiles);
}

void TVynPlayer::IncAnimStep() {
    Houses.IncAnimStep();
}

void TVynPlayer::SetPlayerIndex(int8_t Index) {
    // Units, houses and the AI are told of the owner separately, so all of them must follow here.
    // Name, colour and alliances stay as they are.
    PlayerIndex = Index;
    Units.OwnerUpdate(Index);
    Houses.SetOwner(Index);
    AI->SetPlayerIndex(Index);
}

TVynUnit* TVynPlayer::AddUnit(TUnitKind Kind, TVynPoint P, bool AutoPlace, bool WasTrained) {
    TVynUnit* u = TVynPlayerCommon::AddUnit(Kind, P, AutoPlace);
    // A failed placement must stop here, before anything is registered or counted.
    if (!u) return nullptr;
    // Without this registration the unit would exist on the map but get no work, as jobs are
    // handed out from these two lists.
    if (Kind == uk_Worker) BuildList.AddWorker(u);
    if (Kind == uk_Serf) Deliveries.AddSerf(u);
    Stats.CountUnitCreated(Kind, WasTrained);
    return u;
}

TVynUnit* TVynPlayer::AddUnitAndLink(TUnitKind Kind, TVynPoint P) {
    TVynUnit* u = AddUnit(Kind, P, true, false);
    // dynamic_cast yields null both for a unit that is no warrior and for a failed placement, so
    // neither needs a test of its own.
    if (auto* w = dynamic_cast<TVynUnitWarrior*>(u)) w->LinkToGroupNearby();
    return u;
}

TVynUnit* TVynPlayer::TrainUnit(TUnitKind Kind, TVynPoint P) {
    // Goes to the roster directly and not through AddUnit: a pupil must not yet be given jobs or
    // counted. TrainingDone makes up for both.
    TVynUnit* u = Units.AddUnit(PlayerIndex, Kind, P.X, P.Y, false);
    // The pupil stays inside the school.
    if (u) gTerrain->UnitRem(P);
    return u;
}

void TVynPlayer::TrainingDone(TVynUnit* Unit) {
    // Completes what TrainUnit left out. Call it once for each pupil, or the unit is counted
    // again.
    if (Unit->UnitType == uk_Worker) BuildList.AddWorker(Unit);
    if (Unit->UnitType == uk_Serf) Deliveries.AddSerf(Unit);
    Stats.CountUnitCreated(Unit->UnitType, true);
}

TVynUnit* TVynPlayer::AddUnitGroup(TUnitKind Kind, TVynPoint P, TVynDirection Dir, int32_t UnitsPerRow,
                                   int32_t Count, bool MapEditor) {
    return Units.AddGroup(PlayerIndex, Kind, P.X, P.Y, Dir, UnitsPerRow, Count, MapEditor);
}

TVynHouse* TVynPlayer::AddHouse(THouseKind Kind, int32_t X, int32_t Y, bool RelativeEntrance) {
    return Houses.AddHouse(Kind, X, Y, PlayerIndex, RelativeEntrance);
}

TVynHouse* TVynPlayer::AddHouseWIP(THouseKind Kind, TVynPoint P) {
    TVynHouse* h = Houses.AddHouseWIP(Kind, P.X, P.Y, PlayerIndex);
    Stats.CountHouseStarted(Kind);
    return h;
}

void TVynPlayer::AddHousePlan(THouseKind Kind, TVynPoint Entrance) {
    // The plan is stored at the entrance shifted by the door offset: (20,30) with an offset of 1
    // is kept as (19,30), the same tile FootprintTile gives for row 4, column 3.
    BuildList.HousePlanList.AddPlan(
        Kind, MakePoint(uint16_t(Entrance.X - HouseDatOf(Kind).Dat.DoorOffsetX), Entrance.Y));
    Stats.CountHousePlanned(Kind);
    if (LocalAudible()) gSoundLib->PlayEffect(sfx_placemarker, 1);
}

void TVynPlayer::RemoveHouse(TVynPoint P, bool Silent, bool MapEditor) {
    TVynHouse* h = Houses.HitTest(P.X, P.Y);
    if (!h) return;
    // Has to be read before DemolishHouse, which may change the state that decides between the two
    // statistics.
    const bool complete = h->IsComplete();
    h->DemolishHouse(Silent, MapEditor);
    if (complete)
        Stats.CountHouseSelfDestruct(h->HouseKind);
    else
        Stats.CountHouseEnded(h->HouseKind);
}

void TVynPlayer::RemoveHousePlan(TVynPoint P) {
    const THouseKind k = BuildList.HousePlanList.GetPlan(P);
    // A kind outside the house range means there is no plan at P, so nothing is removed, counted
    // or played. The kind is fetched first because the statistics need it after the plan has gone.
    if (k < HOUSE_MIN || k > HOUSE_MAX) return;
    BuildList.HousePlanList.RemPlan(P);
    Stats.CountHousePlanRemoved(k);
    if (LocalAudible()) gSoundLib->PlayEffect(sfx_Click, 1);
}

TVynHouse* TVynPlayer::FindHouse(THouseKind Kind, int32_t N) const {
    return Houses.FindHouse(Kind, 0, 0, true, N);
}

TVynHouse* TVynPlayer::HousesHitTest(int32_t X, int32_t Y) const {
    return Houses.HitTest(X, Y);
}

TVynHouse* TVynPlayer::FindInn(TVynPoint P, const TVynUnit*, bool AtHome) const {
    // For a unit inside its house the search starts one tile below, in front of the door, since
    // the route is tested from P.
    if (AtHome) P.Y++;
    TVynHouse* best = nullptr;
    // Also the limit of the search: an inn this far away or farther is never chosen. The strict
    // comparison below keeps the earlier inn when two are equally near.
    float bestDist = 9999;
    // Asks for the first inn, the second and so on until FindHouse has no more; the result stays
    // null when none of them qualifies.
    for (int32_t n = 1;; n++) {
        TVynHouse* inn = FindHouse(hk_Inn, n);
        if (!inn) break;
        const bool food = inn->GetInputCount(wk_Bread) + inn->GetInputCount(wk_Sausages) +
                              inn->GetInputCount(wk_Wine) + inn->GetInputCount(wk_Fish) >
                          0;
        // The route is tested to the tile below the entrance, so an inn qualifies only if the unit
        // can walk up to its door. Food and a free seat are checked first, which spares the route
        // test for inns that are no use.
        const TVynPoint e = inn->GetEntrance();
        if (!food || !inn->HasFreeSeat() ||
            !gTerrain->Route_CanBeMade(P, MakePoint(e.X, uint16_t(e.Y + 1)), 0, CanWalk))
            continue;
        const float d = PointDistance(inn->Position, P);
        if (d < bestDist) {
            best = inn;
            bestDist = d;
        }
    }
    return best;
}

bool TVynPlayer::FreeOfPlans(TVynPoint P, bool Around, bool FakeOwn) const {
    // Doubles as the stop signal: once false, the callback returns at once for the remaining
    // allies and both loops end.
    bool free = true;
    ForSelfAndAllies([&](const TVynPlayer& Pl) {
        if (!free) return;
        // Fake plans count only for this player; allies are always judged by their real ones.
        const uint8_t field = FakeOwn && &Pl == this ? Pl.BuildList.FieldworksList.GetFakeFieldType(P)
                                                     : Pl.BuildList.FieldworksList.HasField(P);
        if (field != 0) free = false;
        // Around widens the search for house plans to the 3x3 tiles about P; field plans are
        // looked up on P alone.
        const int r = Around ? 1 : 0;
        for (int dx = -r; dx <= r && free; dx++)
            for (int dy = -r; dy <= r && free; dy++)
                if (Pl.BuildList.HousePlanList.HasPlan(MakePoint(uint16_t(P.X + dx), uint16_t(P.Y + dy))))
                    free = false;
    });
    return free;
}

bool TVynPlayer::CanAddHousePlan(TVynPoint Entrance, THouseKind Kind) const {
    if (!gTerrain->CanPlaceHouse(Entrance, Kind)) return false;
    const THouseArea& a = HouseDatOf(Kind).BuildArea();
    for (int r = 1; r <= 4; r++)
        for (int c = 1; c <= 4; c++) {
            if (a[r - 1][c - 1] == 0) continue;
            const TVynPointI t = FootprintTile(Entrance, Kind, r, c);
            // Must come before the fog look-up and before ToPoint, which would wrap a negative
            // coordinate.
            if (!gTerrain->TileInsideMap(t.X, t.Y, 1)) return false;
            // A tile with visibility 0 blocks the plan. CanAddHousePlanAI has no such test, so the
            // AI may plan where this check would refuse.
            if (FogOfWar.TileVisibility(t.X, t.Y, false) == 0) return false;
            if (!FreeOfPlans(ToPoint(t), true, false)) return false;
        }
    return true;
}

bool TVynPlayer::CanAddHousePlanAI(int32_t X, int32_t Y, THouseKind Kind, bool IgnoreAvoid) const {
    const TVynPoint e = MakePoint(uint16_t(X), uint16_t(Y));
    if (!gTerrain->CanPlaceHouse(e, Kind)) return false;
    const THouseArea& a = HouseDatOf(Kind).BuildArea();
    for (int r = 1; r <= 4; r++)
        for (int c = 1; c <= 4; c++) {
            if (a[r - 1][c - 1] == 0) continue;
            const TVynPointI t = FootprintTile(e, Kind, r, c);
            const TVynPoint tp = ToPoint(t);
            // Footprint tiles that can be walked as road are refused, which keeps the AI from
            // building over a road.
            if (gTerrain->CheckPassability(tp, CanWalkRoad)) return false;
            // Below each bottom-row tile, three tiles must allow roads, so that the house can be
            // connected. For tile (19,30) these are (18,31), (19,31) and (20,31). The map test
            // stands first because the narrowed point is only valid once it has passed.
            if (r == 4)
                for (int dx = -1; dx <= 1; dx++)
                    if (!gTerrain->TileInsideMap(t.X + dx, t.Y + 1) ||
                        !gTerrain->CheckPassability(MakePoint(uint16_t(t.X + dx), uint16_t(t.Y + 1)),
                                                    CanMakeRoads))
                        return false;
            if (!FreeOfPlans(tp, true, false)) return false;
            // IgnoreAvoid lifts only this last test; the terrain, road and plan rules hold in
            // either case.
            if (!IgnoreAvoid && gTerrain->Land(tp).AvoidBuilding != 0) return false;
        }
    return true;
}

void TVynPlayer::GetHouseMarks(TVynPoint Entrance, THouseKind Kind, TVynPointTagList& Marks) const {
    gTerrain->GetHouseMarks(Entrance, Kind, Marks);
    auto mark = [&](TVynPoint T, uint32_t M) {
        // Removes every earlier entry on the tile, those from the terrain check included, so a
        // tile ends up with one mark and the latest wins.
        while (Marks.RemoveEntry(T) >= 0) {
        }
        Marks.AddEntry(T, M, 0);
    };
    const THouseArea& a = HouseDatOf(Kind).BuildArea();
    for (int r = 1; r <= 4; r++)
        for (int c = 1; c <= 4; c++) {
            if (a[r - 1][c - 1] == 0) continue;
            const TVynPointI t = FootprintTile(Entrance, Kind, r, c);
            if (!gTerrain->TileInsideMap(t.X, t.Y, 1)) continue;
            const TVynPoint tp = ToPoint(t);
            // Looks at this tile only, without its surroundings: neighbouring plans are searched
            // one by one below, because the plan's own tile is to be marked as well.
            bool free = FogOfWar.TileVisibility(t.X, t.Y, false) > 0 && FreeOfPlans(tp, false, false);
            for (int dx = -1; dx <= 1; dx++)
                for (int dy = -1; dy <= 1; dy++) {
                    if (dx == 0 && dy == 0) continue;
                    const TVynPoint n = MakePoint(uint16_t(t.X + dx), uint16_t(t.Y + dy));
                    ForSelfAndAllies([&](const TVynPlayer& Pl) {
                        if (Pl.BuildList.HousePlanList.HasPlan(n)) {
                            mark(n, 479);
                            free = false;
                        }
                    });
                }
            // A cell of value 2 gets mark 482 whatever the house; other cells get 480 for the two
            // mines and 479 otherwise. Free tiles keep what the terrain check gave them.
            if (!free)
                mark(tp, a[r - 1][c - 1] == 2 ? 482 : Kind == hk_GoldMine || Kind == hk_IronMine ? 480 : 479);
        }
}

void TVynPlayer::AddRoadToList(TVynPoint P) {
    VYN_ASSERT(RoadsList != nullptr, "No road list after the mission set-up");
    // Tiles off the map are dropped silently, so the later terrain calls only get valid ones.
    if (gTerrain->TileInsideMap(P)) RoadsList->AddEntry(P);
}

void TVynPlayer::AfterMissionInit(bool FlattenRoads) {
    if (RoadsList) {
        // Roads are laid in one go and flattened only afterwards. Dropping the list then makes a
        // second call skip this step.
        gTerrain->SetRoads(*RoadsList, PlayerIndex, !FlattenRoads);
        if (FlattenRoads) gTerrain->FlattenTerrainList(*RoadsList);
        RoadsList.reset();
    }
    AI->MarkAvoidBuilding();
    // Every other player is registered, whatever the alliance.
    if (gPlayers)
        for (int32_t j = 0; j < gPlayers->Count(); j++)
            if (j != PlayerIndex) AI->RegisterEnemy(int8_t(j));
}

void TVynPlayer::AddField(TVynPoint P, TFieldKind Kind) {
    gTerrain->SetField(P, PlayerIndex, Kind);
}

bool TVynPlayer::CanAddFieldPlan(TVynPoint P, uint8_t Kind) const {
    return ValidPlanField(Kind) && gTerrain->CanAddField(P.X, P.Y, TFieldKind(Kind)) &&
           FreeOfPlans(P, false, false);
}

bool TVynPlayer::CanAddFakeFieldPlan(TVynPoint P, uint8_t Kind) const {
    // Differs from CanAddFieldPlan only in judging this player's own fields by the fake list, so
    // the preview follows clicks whose real plan is not there yet.
    return ValidPlanField(Kind) && gTerrain->CanAddField(P.X, P.Y, TFieldKind(Kind)) &&
           FreeOfPlans(P, false, true);
}

void TVynPlayer::ToggleFieldPlan(TVynPoint P, uint8_t Kind, bool Sound) {
    VYN_ASSERT(ValidPlanField(Kind), "Placing wrong FieldType");
    // With a real plan of kind 1 on the tile, Kind 1 removes it, while Kind 2 is refused because
    // FreeOfPlans finds the 1, and the plan stays.
    const uint8_t real = BuildList.FieldworksList.HasField(P);
    const bool audible = Sound && LocalAudible();
    if (real == Kind) {
        RemoveFieldPlan(P, Sound);
    } else if (CanAddFieldPlan(P, Kind)) {
        if (audible) gSoundLib->PlayEffect(sfx_placemarker, 1);
        BuildList.FieldworksList.AddField(P, Kind);
    } else {
        if (audible) gSoundLib->PlayEffect(sfx_CantPlace, 4);
        // Nothing real stands here and nothing was added, so a preview left by ToggleFakeFieldPlan
        // would otherwise keep showing a plan that does not exist.
        if (real == 0) {
            BuildList.FieldworksList.RemFakeField(P);
            BuildList.FieldworksList.RemFakeDeletedField(P);
        }
    }
}

void TVynPlayer::ToggleFakeFieldPlan(TVynPoint P, uint8_t Kind) {
    VYN_ASSERT(ValidPlanField(Kind), "Placing wrong fake FieldType");
    TVynFieldworksList& f = BuildList.FieldworksList;
    TSoundFX sound;
    float volume = 1;
    // Only the preview lists change here; the real plan waits for ToggleFieldPlan. The fake
    // deletion is recorded besides removing the fake field, as a real plan may still be on the
    // tile.
    if (f.GetFakeFieldType(P) == Kind) {
        f.RemFakeField(P);
        f.AddFakeDeletedField(P);
        sound = sfx_Click;
    } else if (CanAddFakeFieldPlan(P, Kind)) {
        f.AddFakeField(P, Kind);
        sound = sfx_placemarker;
    } else {
        sound = sfx_CantPlace;
        volume = 4;
    }
    if (gLocalPlayer == this) gSoundLib->PlayEffect(sound, volume);
}

void TVynPlayer::RemoveFieldPlan(TVynPoint P, bool Sound) {
    BuildList.FieldworksList.RemFieldPlan(P);
    if (Sound && LocalAudible()) gSoundLib->PlayEffect(sfx_Click, 1);
}

void TVynPlayer::RemoveFakeFieldPlan(TVynPoint P) {
    BuildList.FieldworksList.RemFakeField(P);
    BuildList.FieldworksList.AddFakeDeletedField(P);
    if (gLocalPlayer == this) gSoundLib->PlayEffect(sfx_Click, 1);
}

namespace {
// This player first, then the others shown with it: allies, or everyone.
template <typename F> void ForShown(const TVynPlayer& Self, bool AllPlayers, F Fn) {
    // Like ForSelfAndAllies, but AllPlayers lets everyone in. The getters below pass one list
    // through all calls, so the results of the players add up in it.
    Fn(Self);
    if (!gPlayers) return;
    for (int32_t j = 0; j < gPlayers->Count(); j++)
        if (j != Self.PlayerIndex && (AllPlayers || gPlayers->CheckAlliance(Self.PlayerIndex, j) == at_Ally))
            Fn(gPlayers->GetPlayer(j));
}
} // namespace

void TVynPlayer::GetFieldPlans(TVynPointTagList& List, const TVynRect& R, bool AllPlayers,
                               bool Preview) const {
    ForShown(*this, AllPlayers,
             [&](const TVynPlayer& P) { P.BuildList.FieldworksList.GetFields(List, R, Preview); });
}

void TVynPlayer::GetHousePlanOutlines(TVynPointDirList& List, const TVynRect& R, bool AllPlayers) const {
    ForShown(*this, AllPlayers, [&](const TVynPlayer& P) { P.BuildList.HousePlanList.GetOutlines(List, R); });
}

void TVynPlayer::GetHousePlanTablets(TVynPointTagList& List, const TVynRect& R, bool AllPlayers) const {
    ForShown(*this, AllPlayers, [&](const TVynPlayer& P) { P.BuildList.HousePlanList.GetTablets(List, R); });
}

TAlliance TVynPlayer::GetAlliance(int32_t Index) const {
    // Checked by hand, as the plain array would read past its end.
    if (Index < 0 || Index >= MAX_PLAYERS) throw ERangeError("Alliance index " + std::to_string(Index));
    return Alliances[Index];
}

void TVynPlayer::SetAlliance(int32_t Index, TAlliance Value) {
    if (Index < 0 || Index >= MAX_PLAYERS) throw ERangeError("Alliance index " + std::to_string(Index));
    Alliances[Index] = Value;
}

std::string TVynPlayer::GetPlayerName() const {
    if (!PlayerName.empty()) return PlayerName;
    if (PlayerType == pct_Human) return GameContext().GetText(2748);
    // The index counts from 0 and the shown number from 1, so player 0 without a name is shown as
    // 1.
    return FillNumber(GameContext().GetText(2749), PlayerIndex + 1);
}

uint8_t TVynPlayer::GetFlagColorIndex() const {
    const TVynPalettes* pal = gResource ? gResource->Palettes() : nullptr;
    return pal ? GetFlagColorIndex(pal->DefaultPalette()) : 3;
}

uint8_t TVynPlayer::GetFlagColorIndex(const TVynPalData& Palette) const {
    // Searches from the top, so if the colour occurs at 20 and at 200 the answer is 200. The
    // counter is an int because a uint8_t could never drop below 0 to end the loop.
    for (int i = 255; i >= 0; i--)
        if (Palette.Color32(uint8_t(i)) == FlagColor) return uint8_t(i);
    return 3;
}

int32_t TVynPlayer::CountOwnedTiles() const {
    int32_t n = 0;
    // Tiles count from 1, and the last row and column are left out: a 192 by 192 map has 191 * 191
    // = 36481 tiles looked at. Each call scans them all, so it is not meant for every tick.
    for (int32_t y = 1; y < gTerrain->MapY; y++)
        for (int32_t x = 1; x < gTerrain->MapX; x++)
            if (gTerrain->Land(MakePoint(uint16_t(x), uint16_t(y))).TileOwner == PlayerIndex) n++;
    return n;
}
