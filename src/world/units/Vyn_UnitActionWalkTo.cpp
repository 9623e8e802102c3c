/*
 * Takes a unit along a planned list of tiles and settles with whoever stands on the next one. The
 * constructor fixes the target and plans the route; Execute then runs per tick, moving the unit
 * between tiles and, on a tile, releasing the crossed vertex, taking a new destination, testing
 * for arrival and starting the next step. The interaction methods don't move the unit: they edit
 * NodeList or set flags on both walks, and a later tick acts on that. NodePos is the node stood on
 * or walked to, so changes go in at NodePos + 1. Several calls give the unit another action, after
 * which this walk's members must not be touched.
 */
#include "Vyn_UnitActionWalkTo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_PathFinding.h"
#include "Vyn_Paths.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitMovement.h"
#include "houses/Vyn_Houses.h"

namespace {

// Borrowed, not owned: whoever installs a finder has to set this back to null before destroying
// it.
TPathFinding* gWalkPathFinding = nullptr;

// 0:0 stands for "no point" in NewWalkTo, VertexOccupied and forced exchange positions.
bool IsZero(TVynPoint P) {
    return P.X == 0 && P.Y == 0;
}

// Null for a missing unit, a unit without an action and any other kind of action. The Kind test is
// what makes the static_cast valid.
TUnitActionWalkTo* WalkOf(const TVynUnit* U) {
    return U && U->UnitAction && U->UnitAction->Kind() == uak_WalkTo
               ? static_cast<TUnitActionWalkTo*>(U->UnitAction)
               : nullptr;
}

// The walk log of one unit, in the logs folder.
std::string WalkLogFile(int32_t UnitID) {
    return ExePath("Logs\\ExpLog" + std::to_string(UnitID) + ".txt");
}

} // namespace

TPathFinding& WalkPathFinding() {
    static TPathFinding fallback;
    return gWalkPathFinding ? *gWalkPathFinding : fallback;
}

void SetWalkPathFinding(TPathFinding* Finder) {
    gWalkPathFinding = Finder;
}

// ---- creation and the record

TUnitActionWalkTo::TUnitActionWalkTo(TVynUnit* AUnit, TVynPoint ALocB, TAnimKind AActionType, float ADistance,
                                     bool AUseExactTarget, TVynUnit* ATargetUnit, TVynHouse* ATargetHouse,
                                     bool AWasPushed)
    : TUnitAction(AUnit, AActionType, false), Distance(ADistance), UseExactTarget(AUseExactTarget) {
    const TTerrain& t = *gTerrain;
    // Every throw down to the 0:0 test comes before the target pointers are taken, so a rejected
    // walk leaves no counted reference behind.
    if (!t.TileInsideMap(ALocB))
        throw ELocError("Invalid Walk To for " + UnitKindName(AUnit->UnitType), ALocB);
    VYN_ASSERT(!IsAnimalKind(AUnit->UnitType), "Animals do not walk");
    if (SW_LOG_WALK_TO) {
        std::ifstream in(WalkLogFile(AUnit->ID));
        for (std::string line; std::getline(in, line);) FLog.push_back(line);
    }
    WalkFrom = AUnit->CurrPosition;
    Pass = AUnit->GetDesiredPassability();
    // An inexact target is moved to the closest tile for this passability, so WalkTo may differ
    // from ALocB.
    WalkTo = UseExactTarget ? ALocB : t.GetClosestTile(ALocB, AUnit->CurrPosition, Pass, false);
    // A target without a road network can't be reached by road alone, so the whole walk is planned
    // as a free one.
    if (Pass == CanWalkRoad && t.GetRoadConnectID(WalkTo) == 0) Pass = CanWalk;
    if (WalkTo.X == 0 || WalkTo.Y == 0) throw ELocError("WalkTo 0:0", WalkTo);
    TargetUnit = ATargetUnit ? ATargetUnit->GetUnitPointer() : nullptr;
    TargetHouse = ATargetHouse ? ATargetHouse->GetHousePointer() : nullptr;
    // Must come before the pushed branch, because it sets InteractionStatus back to wi_None.
    ResetWalkState();
    SetExplanation("Walk action created");
    // NodeList stays empty here. Execute compares WalkFrom with WalkTo before it looks at the
    // list, so this ends as finished and not as aborted.
    if (SamePoint(WalkFrom, WalkTo)) return;
    if (AWasPushed) {
        InteractionStatus = wi_Pushed;
        SetExplanation("We were asked to get out of the way");
        // A pushed unit may leave the road to make room, so road-only becomes free walking.
        Pass = GetEffectivePassability();
    }
    // A failed plan doesn't throw: the list is empty and the first Execute answers ao_Aborted.
    if (!PlanRoute())
        LogLine("Unable to make a route for " + UnitKindName(AUnit->UnitType) + " from " +
                PointToStr(WalkFrom) + " to " + PointToStr(WalkTo) + " with pass " + PassabilityName(Pass));
}

// Reads in exactly the order Save writes. Values are checked once the record is read, and the two
// enums are cast only after their bytes are known to be in range.
TUnitActionWalkTo::TUnitActionWalkTo(TVynMemoryStream& S, TVynUnit* Owner) : TUnitAction(S, Owner) {
    WalkFrom = S.ReadPoint();
    WalkTo = S.ReadPoint();
    NewWalkTo = S.ReadPoint();
    Distance = S.ReadSingle();
    UseExactTarget = S.ReadBoolean();
    FLoadedTargetUnitID = S.ReadInteger();
    FLoadedTargetHouseID = S.ReadInteger();
    const uint8_t pass = S.ReadByte();
    DoesWalking = S.ReadBoolean();
    WaitingOnStep = S.ReadBoolean();
    DestBlocked = S.ReadBoolean();
    DoExchange = S.ReadBoolean();
    InteractionCount = S.ReadInteger();
    LastSideStepNodePos = S.ReadInteger();
    const uint8_t status = S.ReadByte();
    VertexOccupied = S.ReadPoint();
    NodeList.LoadFromStream(S);
    NodePos = S.ReadInteger();
    if (pass > CanFactor) throw EStreamError("Walk: bad passability " + std::to_string(pass));
    if (status > wi_Waiting) throw EStreamError("Walk: bad interaction " + std::to_string(status));
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(Distance >= 0 && Distance < 1e6f)) throw EStreamError("Walk: bad distance");
    if (FLoadedTargetUnitID < 0 || FLoadedTargetHouseID < 0) throw EStreamError("Walk: bad ID");
    // NodePos equal to Count is accepted, since Execute treats a position past the last node as a
    // finished walk.
    if (NodePos < 0 || NodePos > NodeList.Count)
        throw EStreamError("Walk: bad node " + std::to_string(NodePos));
    auto bad = [](TVynPoint p) { return p.X > MAX_MAP_SIZE || p.Y > MAX_MAP_SIZE; };
    bool badPoint = bad(WalkFrom) || bad(WalkTo) || bad(NewWalkTo) || bad(VertexOccupied);
    for (int32_t i = 0; i < NodeList.Count; i++) badPoint = badPoint || bad(NodeList.GetItem(i));
    if (badPoint) throw EStreamError("Walk: bad point");
    for (TVynPoint p : {WalkFrom, WalkTo, NewWalkTo}) CheckLoadedPoint(p, "Walk: point");
    CheckLoadedPoint(VertexOccupied, "Walk: vertex");
    for (int32_t i = 0; i < NodeList.Count; i++) CheckLoadedPoint(NodeList.GetItem(i), "Walk: node");
    Pass = TPassability(pass);
    InteractionStatus = TWalkInteraction(status);
}

void TUnitActionWalkTo::Save(TVynMemoryStream& S) const {
    TUnitAction::Save(S);
    S.WritePoint(WalkFrom);
    S.WritePoint(WalkTo);
    S.WritePoint(NewWalkTo);
    S.WriteSingle(Distance);
    S.WriteBoolean(UseExactTarget);
    // Targets are stored by ID, with 0 for none; ResolveReferences turns them back into pointers.
    S.WriteInteger(TargetUnit ? TargetUnit->ID : 0);
    S.WriteInteger(TargetHouse ? TargetHouse->ID : 0);
    S.WriteByte(Pass);
    S.WriteBoolean(DoesWalking);
    S.WriteBoolean(WaitingOnStep);
    S.WriteBoolean(DestBlocked);
    S.WriteBoolean(DoExchange);
    S.WriteInteger(InteractionCount);
    S.WriteInteger(LastSideStepNodePos);
    S.WriteByte(InteractionStatus);
    S.WritePoint(VertexOccupied);
    NodeList.SaveToStream(S);
    S.WriteInteger(NodePos);
}

// Second stage of loading, for when units and houses can be looked up by ID. The stored IDs are
// cleared afterwards, so they serve once.
void TUnitActionWalkTo::ResolveReferences() {
    const TVynPlayersContext& players = PlayersContext();
    TargetUnit = FLoadedTargetUnitID ? players.GetUnitByID(FLoadedTargetUnitID) : nullptr;
    TargetHouse = FLoadedTargetHouseID ? players.GetHouseByID(FLoadedTargetHouseID) : nullptr;
    FLoadedTargetUnitID = FLoadedTargetHouseID = 0;
}

void TUnitActionWalkTo::Retire() {
    // Remembered now and asserted last, so that the references and the vertex are given back
    // first. A walk ending between the agreement and the swap would leave its partner stepping
    // onto a tile that nobody vacates; leaving the game is the one exemption.
    const bool exchanging = DoExchange && !GameContext().IsExiting();
    NodeList.Clear();
    Unit->IsExchanging = false;
    CleanUpUnitPointer(TargetUnit);
    CleanUpHousePointer(TargetHouse);
    if (SW_LOG_WALK_TO) WriteLog();
    // Last of what can fail, so the references above are given back whatever happens to it.
    if (!IsZero(VertexOccupied)) DecVertex();
    VYN_ASSERT(!exchanging, "Oops, thats a very bad situation");
}

void TUnitActionWalkTo::WriteLog() const {
    std::string text;
    for (const std::string& line : FLog) text += line + "\n";
    char at[64];
    std::snprintf(at, sizeof at, "WalkTo destroyed at%g:%g", double(Unit->PositionF.X),
                  double(Unit->PositionF.Y));
    text += std::string(at) + "\n";
    // Retire calls this before it releases the vertex, so a failed write is logged and not passed
    // on.
    try {
        WriteFileAtomicInFolder(WalkLogFile(Unit->ID), text.data(), text.size());
    } catch (const EGameError& e) {
        LogLine("Walk log: " + e.Message());
    }
}

void TUnitActionWalkTo::SetExplanation(const std::string& Text) {
    Explanation = Text;
    if (!SW_LOG_WALK_TO) return;
    // The log line shows previous > current > next tile. On the last node GetNextPosition gives
    // 0:0, which is then printed as the next tile.
    TVynPoint next{};
    GetNextPosition(next);
    char head[96];
    std::snprintf(head, sizeof head, "%d\t%d:%d > %d:%d > %d:%d\t", int(gTerrain ? gTerrain->AnimStep : 0),
                  Unit->PrevPosition.X, Unit->PrevPosition.Y, Unit->CurrPosition.X, Unit->CurrPosition.Y,
                  next.X, next.Y);
    FLog.push_back(head + Text);
}

std::string TUnitActionWalkTo::GetExplanation() const {
    return std::string(WalkInteractionStateNames[InteractionStatus]) + ": " + Explanation;
}

// Forgets the vertex without releasing it, so call it only while none is held: at creation, or on
// a tile after the arrival code has run.
void TUnitActionWalkTo::ResetWalkState() {
    NodePos = 0;
    DoExchange = false;
    DoesWalking = false;
    WaitingOnStep = false;
    DestBlocked = false;
    // With NodePos 0 the difference is 3, which is not below 2, so the first side step never
    // counts as following a recent one.
    LastSideStepNodePos = -3;
    VertexOccupied = MakePoint(0, 0);
    InteractionCount = 0;
    InteractionStatus = wi_None;
}

// Another action may take over only with the unit exactly on its tile and no exchange promised to
// a partner.
bool TUnitActionWalkTo::CanAbandonExternal() const {
    return !DoExchange && SamePointF(Unit->PositionF, PointToPointF(Unit->CurrPosition));
}

float TUnitActionWalkTo::MovementSpeed() const {
    return DoesWalking ? UnitDatOf(Unit->UnitType).WalkSpeed() : 0;
}

// ---- targets and routes

bool TUnitActionWalkTo::CanWalkToTarget(TVynPoint From, TPassability APass) const {
    if (!TargetHouse) return gTerrain->Route_CanBeMade(From, WalkTo, Distance, APass);
    TVynPointList cells;
    // For a house it is enough that one of its cells can be reached within Distance.
    TargetHouse->GetCellsWithin(cells);
    for (int32_t i = 0; i < cells.Count; i++)
        if (gTerrain->Route_CanBeMade(From, cells.GetItem(i), Distance, APass)) return true;
    return false;
}

// Plans in one leg, or in two for a road walker starting off the target's network: freely to that
// network, then on with Pass. False means that NodeList is empty.
bool TUnitActionWalkTo::PlanRoute() {
    const TTerrain& t = *gTerrain;
    TPathFinding& finder = WalkPathFinding();
    const uint16_t roadTo = t.GetRoadConnectID(WalkTo);
    // A serf off the roads first walks freely to the target's road network.
    if (Pass == CanWalkRoad && Distance == 0 && t.GetRoadConnectID(WalkFrom) != roadTo && roadTo != 0 &&
        CanWalkToTarget(WalkFrom, CanWalk))
        finder.MakeRouteToArea(WalkFrom, WalkTo, wc_Road, roadTo, PassBit(CanWalk), NodeList);
    if (NodeList.Count > 0) {
        const TVynPoint last = NodeList.GetItem(NodeList.Count - 1);
        if (CanWalkToTarget(last, Pass)) {
            TVynPointList rest;
            finder.MakeRoute(last, WalkTo, PassBit(Pass), Distance, TargetHouse, rest, true);
            // Without a second leg the first is dropped too, so the caller sees a failure and not
            // a walk that stops at the roadside.
            if (rest.Count == 0)
                NodeList.Clear();
            else
                for (int32_t i = 1; i < rest.Count; i++) NodeList.AddEntry(rest.GetItem(i));
        }
    } else if (CanWalkToTarget(WalkFrom, Pass))
        finder.MakeRoute(WalkFrom, WalkTo, PassBit(Pass), Distance, TargetHouse, NodeList, true);
    return NodeList.Count > 0;
}

// Only notes the new goal; the old route stays in use until CheckForNewDestination takes NewWalkTo
// on a tile. A unit under way therefore finishes its current step first.
void TUnitActionWalkTo::ChangeWalkTo(TVynPoint Loc, float ADistance, bool AUseExactTarget) {
    if (!gTerrain->TileInsideMap(Loc))
        throw ELocError("Invalid Change Walk To for " + UnitKindName(Unit->UnitType), Loc);
    // While wi_Pushed is set CanAbandonInternal is false, and Execute would not look at the new
    // destination.
    if (InteractionStatus == wi_Pushed) InteractionStatus = wi_None;
    Distance = ADistance;
    UseExactTarget = AUseExactTarget;
    NewWalkTo = UseExactTarget ? Loc : gTerrain->GetClosestTile(Loc, Unit->CurrPosition, Pass, false);
    CleanUpUnitPointer(TargetUnit);
    CleanUpHousePointer(TargetHouse);
}

void TUnitActionWalkTo::ChangeWalkToUnit(TVynUnit* AUnit, float ADistance) {
    if (InteractionStatus == wi_Pushed) InteractionStatus = wi_None;
    Distance = ADistance;
    UseExactTarget = true;
    NewWalkTo = AUnit->CurrPosition;
    // The new reference is taken before the old one is released, because Execute passes TargetUnit
    // itself here and its count must not drop in between.
    TVynUnit* next = AUnit->GetUnitPointer();
    CleanUpUnitPointer(TargetUnit);
    CleanUpHousePointer(TargetHouse);
    TargetUnit = next;
}

bool TUnitActionWalkTo::GetNextPosition(TVynPoint& Next) const {
    if (NodePos >= 0 && NodePos < NodeList.Count - 1) {
        Next = NodeList.GetItem(NodePos + 1);
        return true;
    }
    Next = MakePoint(0, 0);
    return false;
}

// The last node always counts as arrival, which is what lets Execute read NodePos + 1 afterwards.
bool TUnitActionWalkTo::ReachedDestination() const {
    const TVynPoint at = Unit->CurrPosition;
    if (NodePos >= NodeList.Count - 1) return true;
    // Rounded for a point, not for a unit: a diagonal neighbour at 1.41 rounds to 1 and is within
    // Distance 1 of a point, but not of a followed unit.
    if (!TargetHouse && Round(OctileDistance(at, WalkTo)) <= Distance) return true;
    if (TargetHouse && TargetHouse->GetDistance(at) <= Distance) return true;
    if (TargetUnit && OctileDistance(at, TargetUnit->CurrPosition) <= Distance) return true;
    return Unit->UnitTask && Unit->UnitTask->WalkShouldAbandon();
}

bool TUnitActionWalkTo::CheckTargetHasDied() {
    // Warriors following a fallen enemy take on its group's commander; the warrior classes add that.
    return !TargetUnit || !TargetUnit->IsDeadOrDying();
}

// True also when nothing new is asked; false only when no route to the new goal was found.
bool TUnitActionWalkTo::CheckForNewDestination() {
    if (IsZero(NewWalkTo)) return true;
    WalkTo = NewWalkTo;
    // Read before the list is cleared, as the new route starts from the node the unit stands on.
    WalkFrom = NodeList.GetItem(NodePos);
    NewWalkTo = MakePoint(0, 0);
    NodeList.Clear();
    NodePos = 0;
    return PlanRoute();
}

TUnitActionWalkTo::TObstacleAnswer TUnitActionWalkTo::CheckForObstacle() {
    const TVynPoint next = NodeList.GetItem(NodePos + 1);
    if (gTerrain->CheckPassability(next, GetEffectivePassability()) &&
        gTerrain->CanWalkDiagonally(Unit->CurrPosition, next))
        return oa_Fine;
    // The fixed 10 passes both the minimum and the frequency test of the side step, so it is tried
    // at once without any waiting. On success the next node is already the side tile.
    if (IntSolutionSideStep(next, 10)) return oa_Fine;
    if (!CanWalkToTarget(WalkTo, GetEffectivePassability())) return oa_Abort;
    // Gives the unit a fresh walk in place of this one. Execute has to return right away on
    // oa_Replaced.
    Unit->SetActionWalk(WalkTo, ActionType, Distance, TargetHouse, TargetUnit);
    return oa_Replaced;
}

// ---- interactions

bool TUnitActionWalkTo::CheckInteractionFreq(int32_t Count, int32_t Start, int32_t Freq) {
    // Spreads out costly attempts: with Start 10 and Freq 15 it is true at counts 10, 25, 40 and
    // so on.
    return Count >= Start && (Count - Start) % Freq == 0;
}

// CheckForEnemy can start a fight that replaces U's action, so it comes last and runs for hostile
// warriors only.
bool TUnitActionWalkTo::IsEnemyBusyWarrior(TVynUnit* U) const {
    return IsWarriorKind(U->UnitType) && PlayersContext().CheckAlliance(Unit->Owner, U->Owner) == at_Enemy &&
           U->CheckForEnemy();
}

// True means the step may start now. Every other path returns false, even after a solution was
// found, and the unit stands for this tick while the changed route or flags wait for the next one.
bool TUnitActionWalkTo::CheckInteraction() {
    if (!SW_UNIT_TILE_OCCUPANCY) return true;
    const TTerrain& t = *gTerrain;
    const TVynPoint at = Unit->CurrPosition;
    const TVynPoint next = NodeList.GetItem(NodePos + 1);
    if (IsDiagonalStep(at, next) && t.HasVertexUnit(DiagonalStepVertex(at, next))) {
        SetExplanation("Diagonal vertex is being used, we must wait");
        return false;
    }
    if (!t.HasUnit(next)) return true;
    TVynUnit* u = t.FindUnitAt(next);
    if (!u) {
        SetExplanation("Can't walk. No Unit in the way but tile is occupied");
        return false;
    }
    const TUnitActionWalkTo* uw = WalkOf(u);
    // Two walkers share the longer wait: with 2 here and 5 there n is 5, so a dodge is tried three
    // ticks sooner. A walker with a blocked destination counts for itself.
    const int32_t n =
        uw && !DestBlocked ? std::max(InteractionCount, uw->InteractionCount) : InteractionCount;
    // Returns without raising InteractionCount, so waiting at a door doesn't lead to pushing or
    // detours.
    if (u->UnitAction && u->UnitAction->Kind() == uak_GoInOut) {
        SetExplanation("Unit is walking into house, we can wait");
        return false;
    }
    if (DestBlocked) InteractionStatus = wi_Waiting;
    // The first solution that works ends the chain. IntCheckIfPushed may even have replaced this
    // walk, so nothing may follow its true but the return.
    if (IntCheckIfPushing(u) || IntSolutionPush(u, n) || IntSolutionExchange(u) ||
        IntCheckIfPushed(InteractionCount))
        return false;
    if (!DestBlocked) InteractionStatus = wi_Trying;
    if (IntSolutionDodge(u, n) || IntSolutionAvoid(u) || IntSolutionSideStep(next, InteractionCount))
        return false;
    // From count 40 on the unit is wi_Waiting, which allows a walker that needs this tile to force
    // an exchange on it.
    if (InteractionCount > 39 || DestBlocked) InteractionStatus = wi_Waiting;
    InteractionCount++;
    return false;
}

// Keeps waiting while the unit ahead is still carrying out the push. If somebody else stands there
// now, the count starts again and the other solutions get their turn.
bool TUnitActionWalkTo::IntCheckIfPushing(TVynUnit* U) {
    if (InteractionStatus != wi_Pushing) return false;
    const TUnitActionWalkTo* uw = WalkOf(U);
    if (uw && uw->InteractionStatus == wi_Pushed) {
        SetExplanation("Unit is blocking the way and has been asked to move");
        return true;
    }
    InteractionCount = 0;
    InteractionStatus = wi_Trying;
    SetExplanation("Someone took the pushed unit's place");
    return false;
}

bool TUnitActionWalkTo::IntSolutionPush(TVynUnit* U, int32_t N) {
    // Needs at least one tick of waiting, and a blocker that is idle and not locked to its place.
    if (N <= 0 || !U->UnitAction || !U->UnitAction->IsStay() || U->UnitAction->Locked ||
        IsEnemyBusyWarrior(U))
        return false;
    if (!CanAbandonExternal()) throw ELocError("Unit walk IntSolutionPush", Unit->CurrPosition);
    InteractionStatus = wi_Pushing;
    TPassability pass = U->GetDesiredPassability();
    // A road-bound blocker may step off the road, otherwise it might find nowhere to go.
    if (pass == CanWalkRoad) pass = CanWalk;
    U->SetActionWalkPushed(gTerrain->GetOutOfTheWay(U->CurrPosition, Unit->CurrPosition, pass), ua_Walk);
    SetExplanation("Unit was blocking the way but it has been forced to go away now");
    return true;
}

bool TUnitActionWalkTo::IntSolutionExchange(TVynUnit* U) {
    if (DestBlocked || IsEnemyBusyWarrior(U)) return false;
    // Looked up after the enemy test, since that test can replace U's action and leave an earlier
    // pointer stale.
    TUnitActionWalkTo* uw = WalkOf(U);
    // A partner in the middle of a step, or already promised to someone else, can't swap.
    if (!uw || uw->DoExchange || uw->DoesWalking) return false;
    const TVynPoint at = Unit->CurrPosition;
    const TVynPoint next = NodeList.GetItem(NodePos + 1);
    if (IsDiagonalStep(at, next) && gTerrain->HasVertexUnit(DiagonalStepVertex(at, next))) return false;
    // The partner must be able to stand on our tile; its passability can differ from ours.
    if (!gTerrain->CheckPassability(at, uw->GetEffectivePassability())) return false;
    TVynPoint theirs;
    if (!uw->GetNextPosition(theirs)) return false;
    if (SamePoint(theirs, at)) {
        // Its route leads to our tile anyway, so 0:0 asks for the swap without changing that
        // route.
        uw->PerformExchange(MakePoint(0, 0));
        SetExplanation("Unit in the way is walking in the opposite direction. Performing an exchange");
    } else if (uw->InteractionStatus == wi_Waiting) {
        uw->PerformExchange(at);
        SetExplanation("Unit in the way is in waiting phase. Forcing an exchange");
    } else
        return false;
    // Both walks are now flagged, and each makes its own step through the exchange branch of
    // Execute.
    DoExchange = true;
    return true;
}

// A pushed unit stays patient for counts 0 to 9. At 10 it gets a new pushed walk, this time away
// from its own tile with no particular unit to clear the way for.
bool TUnitActionWalkTo::IntCheckIfPushed(int32_t Count) {
    if (InteractionStatus != wi_Pushed) return false;
    if (Count < 10) {
        InteractionCount++;
        SetExplanation("We were pushed and are now waiting for a space to clear for us");
        return true;
    }
    InteractionStatus = wi_None;
    if (!CanAbandonExternal()) throw ELocError("Unit walk IntCheckIfPushed", Unit->CurrPosition);
    // This walk is let go here; nothing of it is touched afterwards.
    Unit->SetActionWalkPushed(
        gTerrain->GetOutOfTheWay(Unit->CurrPosition, MakePoint(0, 0), GetEffectivePassability()), ua_Walk);
    return true;
}

// Tried at waits of 5, 13, 21 and so on. Looks at the tiles on both sides of the wanted direction
// for a walker whose next tile is ours, and swaps with it in place of the one ahead.
bool TUnitActionWalkTo::IntSolutionDodge(TVynUnit* U, int32_t N) {
    if (N < 5 || !CheckInteractionFreq(N, 5, 8)) return false;
    const TTerrain& t = *gTerrain;
    const TVynPoint at = Unit->CurrPosition;
    const TVynDirection dir = DirectionBetween(at, NodeList.GetItem(NodePos + 1));
    for (TVynDirection d : {TurnDirectionCCW(dir), TurnDirectionCW(dir)}) {
        // Signed sums, because at.X 0 with a step of -1 must be seen as outside the map; the
        // narrowing casts come only after that test.
        const int32_t x = at.X + DirStepX[d], y = at.Y + DirStepY[d];
        if (!t.TileInsideMap(x, y)) continue;
        const TVynPoint c = MakePoint(uint16_t(x), uint16_t(y));
        if (!t.CanWalkDiagonally(at, c) || !t.CheckPassability(c, GetEffectivePassability())) continue;
        TUnitActionWalkTo* w2 = WalkOf(t.Land(c).IsUnit);
        if (!w2 || w2->DoExchange || w2->DoesWalking) continue;
        if (IsDiagonalStep(at, c) && t.HasVertexUnit(DiagonalStepVertex(at, c))) continue;
        TVynPoint theirs;
        if (!w2->GetNextPosition(theirs) || !SamePoint(theirs, at)) continue;
        w2->PerformExchange(MakePoint(0, 0));
        SetExplanation("Unit on tile next to target tile wants to swap. Performing an exchange");
        DoExchange = true;
        ChangeStepTo(c);
        return true;
    }
    return false;
}

bool TUnitActionWalkTo::IntSolutionAvoid(TVynUnit* U) {
    if (!((InteractionCount >= 10 || DestBlocked) && CheckInteractionFreq(InteractionCount, 10, 50)))
        return false;
    // A detour can't help when the blocker stands on the goal tile itself. A house may still be
    // reached at another cell.
    if (SamePoint(U->CurrPosition, WalkTo) && !TargetHouse) return false;
    if (!DestBlocked && !(U->UnitAction && U->UnitAction->Locked)) return false;
    TVynPointList route;
    if (!WalkPathFinding().MakeRouteAroundLocked(
            Unit->CurrPosition, WalkTo, PassBit(GetEffectivePassability()), Distance, TargetHouse, route))
        return false;
    // The detour is taken only if its first step is not a locked tile; otherwise the busy units
    // close off the goal and the unit waits.
    if (route.Count < 2 || !gTerrain->TileIsLocked(route.GetItem(1))) {
        NodeList.Clear();
        for (int32_t i = 0; i < route.Count; i++) NodeList.AddEntry(route.GetItem(i));
        // NodePos has to return to 0 together with the list, as the new route begins at the
        // current tile.
        ResetWalkState();
        SetExplanation("Unit in the way is working so we will re-route around it");
        DestBlocked = false;
        return true;
    }
    // Switches off exchanges started by this unit and the sharing of the partner's count.
    DestBlocked = true;
    InteractionStatus = wi_Waiting;
    SetExplanation("Our destination is blocked by busy units");
    return false;
}

// Tried at counts 10, 25, 40 and so on, but never to get round the goal tile itself.
bool TUnitActionWalkTo::IntSolutionSideStep(TVynPoint Tile, int32_t Count) {
    if (Count < 10 || DoExchange || SamePoint(Tile, WalkTo) || !CheckInteractionFreq(Count, 10, 15))
        return false;
    const TVynPoint next2 = NodePos + 2 < NodeList.Count ? NodeList.GetItem(NodePos + 2) : MakePoint(0, 0);
    TVynPoint side;
    // The third argument tells that the last side step was at this node or the one before: made at
    // node 4, it is true at 4 and 5 and false at 6.
    if (!gTerrain->FindSideStepPosition(Unit->CurrPosition, Tile, NodePos - LastSideStepNodePos < 2,
                                        GetEffectivePassability(), next2, side))
        return false;
    SetExplanation("Sidestepping to a tile next to target");
    ChangeStepTo(side);
    LastSideStepNodePos = NodePos;
    return true;
}

// ---- exchanges and vertices

void TUnitActionWalkTo::PerformExchange(TVynPoint ForcedExchangePos) {
    // Zero means the next node is already the partner's tile, so flagging the exchange is enough.
    if (IsZero(ForcedExchangePos)) {
        SetExplanation("We were asked to exchange places");
        DoExchange = true;
        return;
    }
    SetExplanation("We were forced to exchange places");
    DoExchange = true;
    const TVynPoint at = Unit->CurrPosition;
    if (SamePoint(ForcedExchangePos, at)) throw ELocError("Exchange to same place", at);
    TVynPoint next;
    // Stepping aside and back when the forced tile is off the way on.
    if (!GetNextPosition(next) || OctileDistance(ForcedExchangePos, next) >= 1.5f)
        NodeList.InsertEntry(NodePos + 1, at);
    // Inserted last so that it comes first: standing on A with N next, a forced F far from N gives
    // A, F, A, N.
    NodeList.InsertEntry(NodePos + 1, ForcedExchangePos);
    Unit->SetDirection(DirectionBetween(at, ForcedExchangePos));
    DoesWalking = true;
}

void TUnitActionWalkTo::ChangeStepTo(TVynPoint Tile) {
    // Tile replaces the next node if the node after it is one step away, and is put before it
    // otherwise. The limit 1.5 lets a diagonal of 1.41 pass and stops a gap of 2.
    if (NodePos + 2 >= NodeList.Count || OctileDistance(NodeList.GetItem(NodePos + 2), Tile) >= 1.5f)
        NodeList.InsertEntry(NodePos + 1, Tile);
    else
        NodeList.SetItem(NodePos + 1, Tile);
    Unit->SetDirection(DirectionBetween(Unit->CurrPosition, Tile));
}

void TUnitActionWalkTo::IncVertex() {
    // A walk holds one vertex at a time; overwriting one would lose it without release.
    // PrevPosition and NextPosition must already describe the new step.
    if (!IsZero(VertexOccupied)) throw ELocError("IncVertex", VertexOccupied);
    Unit->VertexAdd(Unit->PrevPosition, Unit->NextPosition);
    VertexOccupied = DiagonalStepVertex(Unit->PrevPosition, Unit->NextPosition);
}

void TUnitActionWalkTo::DecVertex() {
    if (IsZero(VertexOccupied)) throw ELocError("DecVertex 0:0", Unit->CurrPosition);
    Unit->VertexRem(VertexOccupied);
    VertexOccupied = MakePoint(0, 0);
}

// With the field at 0:0 Retire leaves the vertex alone, so the new holder is the one to release
// it.
TVynPoint TUnitActionWalkTo::TakeVertex() {
    const TVynPoint v = VertexOccupied;
    VertexOccupied = MakePoint(0, 0);
    return v;
}

// ---- the tick

TActionOutcome TUnitActionWalkTo::Execute() {
    StepDone = false;
    DoesWalking = false;
    if (SamePoint(WalkFrom, WalkTo)) return ao_Finished;
    if (NodeList.Count == 0) return ao_Aborted;
    if (NodePos > NodeList.Count - 1) {
        // The vertex of a last diagonal step is normally given back on arrival already.
        if (IsDiagonalStep(Unit->PrevPosition, Unit->NextPosition) && !IsZero(VertexOccupied)) DecVertex();
        Unit->IsExchanging = false;
        return ao_Finished;
    }

    if (UnitReachedTile(*Unit, NodeList.GetItem(NodePos))) {
        Unit->CurrPosition = NodeList.GetItem(NodePos);
        // WaitingOnStep is still false on the first tick at a tile and true while the unit waits
        // there, so the vertex is released once per diagonal step.
        if (NodePos >= 1 && !WaitingOnStep &&
            IsDiagonalStep(NodeList.GetItem(NodePos - 1), NodeList.GetItem(NodePos)))
            DecVertex();
        WaitingOnStep = true;
        StepDone = true;
        Unit->IsExchanging = false;

        if (CanAbandonInternal() && TargetUnit && !TargetUnit->IsDeadOrDying() &&
            !SamePoint(TargetUnit->CurrPosition, WalkTo)) {
            // The farther the target, the rarer the new plan: at 40 tiles m is 5 and the walk is
            // redirected at every fifth node, below 16 tiles at each one.
            const int32_t m =
                std::max(1, Round(OctileDistance(Unit->CurrPosition, TargetUnit->CurrPosition)) / 8);
            if (NodePos % m == 0) ChangeWalkToUnit(TargetUnit, Distance);
        }
        if (CanAbandonInternal() && !CheckForNewDestination()) return ao_Aborted;
        // A warrior that finds an enemy starts fighting it: the fight replaces this walk.
        if (CanAbandonInternal() && IsWarriorKind(Unit->UnitType) && Unit->CheckForEnemy()) return ao_Running;
        // A promised exchange is carried out first, even on a tile that would count as arrival.
        if (!DoExchange && ReachedDestination()) {
            // At distance 0 the unit has no point to turn to; with a larger one it ends the walk
            // facing WalkTo.
            if (Distance <= 0) return ao_Finished;
            if (!(Unit->UnitTask && Unit->UnitTask->WalkShouldAbandon()) &&
                !SamePoint(Unit->CurrPosition, WalkTo))
                Unit->SetDirection(DirectionBetween(Unit->CurrPosition, WalkTo));
            return ao_Finished;
        }
        if (CanAbandonInternal() && !CheckTargetHasDied()) return ao_Aborted;
        // Repeated nodes are passed over, since no direction can be worked out between equal
        // tiles.
        if (SamePoint(NodeList.GetItem(NodePos + 1), NodeList.GetItem(NodePos))) {
            NodePos++;
            return ao_Running;
        }
        Unit->SetDirection(DirectionBetween(Unit->CurrPosition, NodeList.GetItem(NodePos + 1)));
        if (CanAbandonInternal()) {
            const TObstacleAnswer a = CheckForObstacle();
            if (a == oa_Replaced) return ao_Running;
            if (a == oa_Abort) return ao_Aborted;
        }
        if (DoExchange) {
            const TVynPoint next = NodeList.GetItem(NodePos + 1);
            // If the vertex is in incompatible use, DoExchange stays set and the swap is tried
            // again next tick.
            if (IsDiagonalStep(Unit->CurrPosition, next) &&
                !Unit->VertexUsageCompatible(Unit->CurrPosition, next))
                return ao_Running;
            NodePos++;
            Unit->SetNextPosition(next);
            // Only a partner still registered on its old tile swaps the occupancy, so the swap
            // isn't done a second time for the same pair.
            if (gTerrain->Land(Unit->PrevPosition).IsUnit == Unit)
                gTerrain->UnitSwap(Unit->PrevPosition, Unit->NextPosition, Unit);
            InteractionStatus = wi_None;
            DoExchange = false;
            Unit->IsExchanging = true;
            InteractionCount = 0;
            if (IsDiagonalStep(Unit->PrevPosition, Unit->NextPosition)) IncVertex();
        } else {
            if (!CheckInteraction()) return ao_Running;
            // Reset on a successful step, so waiting is counted afresh for each tile.
            InteractionCount = 0;
            NodePos++;
            Unit->SetNextPosition(NodeList.GetItem(NodePos));
            // A diagonal step measures about 1.41; anything longer means that the route has a gap.
            if (PointDistance(Unit->PrevPosition, Unit->NextPosition) > 1.5f)
                throw ELocError("Unit walk length>1.5", Unit->PrevPosition);
            if (!gTerrain->HasUnit(Unit->PrevPosition))
                throw ELocError("Unit walk Prev position IsUnit = nil", Unit->PrevPosition);
            Unit->Walk(Unit->PrevPosition, Unit->NextPosition);
            if (IsDiagonalStep(Unit->PrevPosition, Unit->NextPosition)) IncVertex();
        }
    }

    // Marks a step under way, so that the next arrival releases its vertex. The first movement
    // happens in the same tick that starts the step.
    WaitingOnStep = false;
    if (NodePos > NodeList.Count - 1) throw ELocError("WalkTo overrun", Unit->CurrPosition);
    UnitMoveTowards(*Unit, NodeList.GetItem(NodePos));
    StepDone = false;
    DoesWalking = true;
    return ao_Running;
}
