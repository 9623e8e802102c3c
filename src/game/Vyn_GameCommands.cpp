/*
 * Turns player actions into command records, checks them, carries them out and keeps the list that
 * replay files are made from. The Issue methods pack IDs, tiles and settings into a
 * TGameInputCommand and pass it to the virtual AcceptCommand, where the queue in use takes over.
 * ExecuteCommand looks the IDs up anew, applies ownership and game-state checks, and only then
 * acts through the player, the house, the order hooks or the lobby. StoreCommand appends to
 * fQueue, which counts from 1 and is also what the replay reading and writing work on. A
 * parameter's position must agree in its Issue method, in ParamsValid and in its case of
 * ExecuteCommand.
 */
#include "Vyn_GameCommands.h"

#include <cmath>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_Log.h"
#include "Vyn_OrderHooks.h"
#include "Vyn_Paths.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"

namespace {

// Both the starting size of fQueue and the spare room added each time it fills up.
constexpr int32_t QUEUE_STEP = 128;
constexpr int32_t MAX_ORDER_CHANGE = 999; // the order count stays in 0..999
constexpr int32_t MAX_UNIT_COUNT = 255;
constexpr int32_t SCHOOL_QUEUE_LAST = 5; // place 0 is the unit in training
constexpr int32_t MAX_TEAM = 4;
constexpr int32_t MAX_SLOT = 8;

// Falls back to player 0 when there is no local player, so a command can still be built then.
int8_t LocalPlayerIndex() {
    return gLocalPlayer ? gLocalPlayer->PlayerIndex : 0;
}

bool InRange(int32_t V, int32_t Lo, int32_t Hi) {
    return V >= Lo && V <= Hi;
}

// Reads two neighbouring parameters as a tile. The 16-bit range matters because ExecuteCommand
// later narrows both to uint16_t: 65537 would turn into column 1. Without a terrain no tile is
// valid.
bool TileParams(const TGameInputCommand& C, int First) {
    const int32_t x = C.Param(First), y = C.Param(First + 1);
    return InRange(x, 0, UINT16_MAX) && InRange(y, 0, UINT16_MAX) && gTerrain &&
           gTerrain->TileInsideMap(x, y);
}

bool IsWare(int32_t V) {
    return InRange(V, WARE_MIN, WARE_MAX);
}

bool IsHouseKind(int32_t V) {
    return InRange(V, HOUSE_MIN, HOUSE_MAX);
}

bool IsFieldKind(int32_t V) {
    return V == 1 || V == 2 || V == 4 || V == 5;
}

// The kind's parameters against their tables.
bool ParamsValid(const TGameInputCommand& C) {
    // Tests only that an ID is positive. An unused parameter passes too, so whether the object
    // exists is settled by the lookups in ExecuteCommand.
    const auto id = [&](int I) { return C.Param(I) > 0; };
    switch (C.Kind) {
    case pc_ArmyFeed:
    case pc_ArmySplit:
    case pc_ArmyStorm:
    case pc_HouseRepairToggle:
    case pc_HouseDeliveryToggle:
        return id(1);
    case pc_ArmyLink:
    case pc_ArmyAttackUnit:
    case pc_ArmyAttackHouse:
        return id(1) && id(2);
    case pc_ArmyHalt:
        // The last parameter is held to the int8_t range because ExecuteCommand casts it to that
        // type; a wider value would change on the way.
        return id(1) && InRange(C.Param(2), 0, 2) && InRange(C.Param(3), INT8_MIN, INT8_MAX);
    case pc_ArmyWalk:
        return id(1) && TileParams(C, 2) && InRange(C.Param(4), dir_NA, dir_NW);
    case pc_ToggleFieldPlan:
        return TileParams(C, 1) && IsFieldKind(C.Param(3));
    case pc_RemoveFieldPlan:
    case pc_RemoveHouse:
    case pc_RemoveHousePlan:
    case pc_DebugAddUnit:
        return TileParams(C, 1);
    case pc_AddHousePlan:
        return IsHouseKind(C.Param(1)) && TileParams(C, 2);
    case pc_HouseOrderChange:
        return id(1) && InRange(C.Param(2), 1, HOUSE_SLOTS) &&
               InRange(C.Param(3), -MAX_ORDER_CHANGE, MAX_ORDER_CHANGE);
    case pc_MarketFrom:
    case pc_MarketTo:
    case pc_StoreAcceptToggle:
        return id(1) && IsWare(C.Param(2));
    case pc_WoodcutterMode:
        return id(1) && InRange(C.Param(2), 0, 1);
    case pc_SchoolTrain:
        // The school takes the kinds below WARRIOR_MIN and the barracks those from it upwards, so
        // no unit kind is valid for both.
        return id(1) && InRange(C.Param(2), UNIT_MIN, WARRIOR_MIN - 1) &&
               InRange(C.Param(3), 1, MAX_UNIT_COUNT);
    case pc_BarracksEquip:
        return id(1) && InRange(C.Param(2), WARRIOR_MIN, uk_HeavyCavalry) &&
               InRange(C.Param(3), 1, MAX_UNIT_COUNT);
    case pc_SchoolDequeue:
        return id(1) && InRange(C.Param(2), 0, SCHOOL_QUEUE_LAST);
    case pc_WareDistribution:
        // The two range checks come first, so IsRatioPair is asked only about values that are real
        // ware and house kinds.
        return IsWare(C.Param(1)) && IsHouseKind(C.Param(2)) &&
               TVynPlayerStats::IsRatioPair(TWareKind(C.Param(1)), THouseKind(C.Param(2))) &&
               InRange(C.Param(3), 0, UINT8_MAX);
    case pc_MapBeacon:
        // Beacon positions are in tenths, as IssueBeacon makes them: a MapX of 64 accepts 0 to
        // 640. The third parameter is not looked at, since ExecuteCommand does not use it.
        return gTerrain && InRange(C.Param(1), 0, int32_t(gTerrain->MapX) * 10) &&
               InRange(C.Param(2), 0, int32_t(gTerrain->MapY) * 10);
    case pc_SaveGame:
        // IssueSaveGame tests the name as well, but a command read from a stream never passed
        // through there.
        return IsSafeName(C.Text);
    case pc_SetTeam:
        return InRange(C.Param(1), 1, MAX_SLOT) && InRange(C.Param(2), 0, MAX_TEAM);
    default:
        return true; // pc_Reserved, the debug commands and the random check take no parameters
    }
}

// Returns null both for an unknown ID and for a unit that is dying, so callers need a single test.
TVynUnit* LivingUnit(int32_t ID) {
    TVynUnit* u = gPlayers->GetUnitByID(ID);
    return u && !u->IsDeadOrDying() ? u : nullptr;
}

TVynHouse* StandingHouse(int32_t ID) {
    TVynHouse* h = gPlayers->GetHouseByID(ID);
    return h && !h->IsDestroyed ? h : nullptr;
}

// The house class a house-specific kind acts on; hk_None where any house serves.
THouseKind HouseClassOf(uint8_t Kind) {
    switch (Kind) {
    case pc_MarketFrom:
    case pc_MarketTo:
        return hk_Market;
    case pc_WoodcutterMode:
        return hk_Woodcutters;
    case pc_StoreAcceptToggle:
        return hk_Store;
    case pc_SchoolTrain:
    case pc_SchoolDequeue:
        return hk_School;
    case pc_BarracksEquip:
        return hk_Barracks;
    default:
        return hk_None;
    }
}

int32_t ToInt(uint16_t V) {
    return V;
}

} // namespace

// Written first by ReplayBytes and compared whole by LoadReplayBytes, so a change to this text
// makes files saved under the former text unreadable.
const char* const REPLAY_VERSION = "Brenlow r4001";

// The names are indexed by the enum value, so their order must follow TCommandOutcome. An outcome
// added after co_Defeated needs a new name and a new upper bound here, or it reads as "unknown".
const char* CommandOutcomeName(TCommandOutcome O) {
    static const char* const Names[] = {"done",     "bad command",     "no unit",   "no target unit",
                                        "no house", "no target house", "peacetime", "player defeated"};
    return O <= co_Defeated ? Names[O] : "unknown";
}

// The field order is the format that LoadCommandFromStream reads back, so the two change together,
// along with COMMAND_STREAM_MIN_SIZE and REPLAY_VERSION.
void SaveCommandToStream(const TGameInputCommand& C, TVynMemoryStream& S) {
    S.WriteByte(C.Kind);
    for (int32_t p : C.Params) S.WriteInteger(p);
    S.WriteString(C.Text);
    S.WriteSignedByte(C.PlayerIndex);
}

// Reads into a local record and moves it to C at the end, so a stream that runs out halfway leaves
// C as it was.
void LoadCommandFromStream(TGameInputCommand& C, TVynMemoryStream& S) {
    TGameInputCommand c;
    c.Kind = S.ReadByte();
    for (int32_t& p : c.Params) p = S.ReadInteger();
    S.ReadString(c.Text);
    c.PlayerIndex = S.ReadSignedByte();
    C = std::move(c);
}

// Checks the kind, then the player, then the parameters, and stops at the first failure. Why is
// written only on failure and may be null.
bool CommandIsValid(const TGameInputCommand& C, std::string* Why) {
    const auto fail = [&](const std::string& Text) {
        if (Why) *Why = Text;
        return false;
    };
    if (C.Kind == pc_None || C.Kind > COMMAND_KIND_MAX)
        return fail("unknown command kind " + std::to_string(C.Kind));
    // PlayerIndex is signed and may come from a stream, so negative values are refused too.
    // ExecuteCommand relies on this check before it calls GetPlayer.
    if (!gPlayers || C.PlayerIndex < 0 || C.PlayerIndex >= gPlayers->Count())
        return fail("command " + std::to_string(C.Kind) + " of unknown player " +
                    std::to_string(C.PlayerIndex));
    if (!ParamsValid(C))
        return fail("command " + std::to_string(C.Kind) + " with parameters outside their range");
    return true;
}

bool IsPeacetimeCommand(uint8_t Kind) {
    switch (Kind) {
    case pc_ArmySplit:
    case pc_ArmyLink:
    case pc_ArmyAttackUnit:
    case pc_ArmyAttackHouse:
    case pc_ArmyHalt:
    case pc_ArmyWalk:
    case pc_ArmyStorm:
    case pc_BarracksEquip:
        return true;
    default:
        return false;
    }
}

// ExecuteCommand asks this only in multiplayer games.
bool IsDefeatedPlayerCommand(uint8_t Kind) {
    return Kind == pc_MapBeacon || Kind == pc_SaveGame;
}

// The queue starts with 128 blank entries while fCount stays 0, so the size of fQueue never tells
// how many commands are stored.
TGameInputProcess::TGameInputProcess(TReplayState State) : fReplayState(State), fQueue(QUEUE_STEP) {
    VYN_ASSERT(State == rs_Recording || State == rs_Replaying, "Assertion failure");
}

// Fills the parameters from the first onwards and leaves the rest at COMMAND_PARAM_UNUSED: {7, 12}
// gives 7, 12, unused, unused. The assertion guards the loop below, which would write past Params
// with a fifth value. The sender is the local player.
TGameInputCommand TGameInputProcess::MakeCommand(TPlayerCommandKind Kind,
                                                 std::initializer_list<int32_t> Values) {
    VYN_ASSERT(Values.size() <= 4, "Assertion failure");
    TGameInputCommand c;
    c.Kind = Kind;
    c.PlayerIndex = LocalPlayerIndex();
    int i = 0;
    for (int32_t v : Values) c.Params[i++] = v;
    return c;
}

TGameInputCommand TGameInputProcess::MakeTextCommand(TPlayerCommandKind Kind, const std::string& Text) {
    TGameInputCommand c;
    c.Kind = Kind;
    c.PlayerIndex = LocalPlayerIndex();
    c.Text = Text;
    return c;
}

// Sends the warrior's ID and not its pointer, because the unit may be gone by the time the command
// runs; ExecuteCommand finds it again by that ID. The other Issue methods that take a unit or a
// house do the same.
void TGameInputProcess::IssueGroupOrder(TPlayerCommandKind Kind, const TVynUnit* Warrior) {
    VYN_ASSERT(Kind == pc_ArmyFeed || Kind == pc_ArmySplit || Kind == pc_ArmyStorm, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {Warrior->ID}));
}

void TGameInputProcess::IssueGroupOnUnit(TPlayerCommandKind Kind, const TVynUnit* Warrior,
                                         const TVynUnit* Other) {
    VYN_ASSERT(Kind == pc_ArmyLink || Kind == pc_ArmyAttackUnit, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {Warrior->ID, Other->ID}));
}

void TGameInputProcess::IssueGroupOnHouse(TPlayerCommandKind Kind, const TVynUnit* Warrior,
                                          const TVynHouse* House) {
    VYN_ASSERT(Kind == pc_ArmyAttackHouse, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {Warrior->ID, House->ID}));
}

void TGameInputProcess::IssueGroupHalt(TPlayerCommandKind Kind, const TVynUnit* Warrior, uint8_t Turn,
                                       int8_t LineChange) {
    VYN_ASSERT(Kind == pc_ArmyHalt, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {Warrior->ID, Turn, LineChange}));
}

void TGameInputProcess::IssueGroupWalk(TPlayerCommandKind Kind, const TVynUnit* Warrior, TVynPoint P,
                                       TVynDirection Facing) {
    VYN_ASSERT(Kind == pc_ArmyWalk, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {Warrior->ID, ToInt(P.X), ToInt(P.Y), int32_t(Facing)}));
}

void TGameInputProcess::IssueRemoveAt(TPlayerCommandKind Kind, TVynPoint P) {
    VYN_ASSERT(Kind == pc_RemoveFieldPlan || Kind == pc_RemoveHouse || Kind == pc_RemoveHousePlan,
               "Assertion failure");
    // In multiplayer the command may run only on a later agreed tick, so the local player's fake
    // plan is changed right away. The real plan changes when ExecuteCommand handles the command.
    if (Kind == pc_RemoveFieldPlan && gGame && gGame->IsMultiplayer() && gLocalPlayer)
        gLocalPlayer->RemoveFakeFieldPlan(P);
    AcceptCommand(MakeCommand(Kind, {ToInt(P.X), ToInt(P.Y)}));
}

void TGameInputProcess::IssueFieldPlan(TPlayerCommandKind Kind, TVynPoint P, uint8_t FieldKind) {
    VYN_ASSERT(Kind == pc_ToggleFieldPlan, "Assertion failure");
    // The same immediate local change as in IssueRemoveAt, here toggling the fake plan with its
    // field kind.
    if (gGame && gGame->IsMultiplayer() && gLocalPlayer) gLocalPlayer->ToggleFakeFieldPlan(P, FieldKind);
    AcceptCommand(MakeCommand(Kind, {ToInt(P.X), ToInt(P.Y), FieldKind}));
}

// The house kind goes first and the tile takes parameters 2 and 3, unlike the field and removal
// commands, whose tile starts at parameter 1.
void TGameInputProcess::IssueHousePlan(TPlayerCommandKind Kind, THouseKind House, TVynPoint P) {
    VYN_ASSERT(Kind == pc_AddHousePlan, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {House, ToInt(P.X), ToInt(P.Y)}));
}

void TGameInputProcess::IssueHouseToggle(TPlayerCommandKind Kind, const TVynHouse* House) {
    VYN_ASSERT(Kind == pc_HouseRepairToggle || Kind == pc_HouseDeliveryToggle, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {House->ID}));
}

void TGameInputProcess::IssueHouseOrder(TPlayerCommandKind Kind, const TVynHouse* House, int32_t Slot,
                                        int32_t Change) {
    VYN_ASSERT(Kind == pc_HouseOrderChange, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {House->ID, Slot, Change}));
}

void TGameInputProcess::IssueHouseWare(TPlayerCommandKind Kind, const TVynHouse* House, TWareKind Ware) {
    VYN_ASSERT(Kind == pc_MarketFrom || Kind == pc_MarketTo || Kind == pc_StoreAcceptToggle,
               "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {House->ID, Ware}));
}

void TGameInputProcess::IssueHouseMode(TPlayerCommandKind Kind, const TVynHouse* House, uint8_t Mode) {
    VYN_ASSERT(Kind == pc_WoodcutterMode, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {House->ID, Mode}));
}

// Does not test the house's class; a school command aimed at another house is dropped by
// ExecuteCommand through HouseClassOf.
void TGameInputProcess::IssueHouseUnits(TPlayerCommandKind Kind, const TVynHouse* House, TUnitKind Unit,
                                        int32_t Count) {
    VYN_ASSERT(Kind == pc_SchoolTrain || Kind == pc_BarracksEquip, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {House->ID, Unit, Count}));
}

// Position counts from 0, the unit in training, up to SCHOOL_QUEUE_LAST.
void TGameInputProcess::IssueSchoolDequeue(TPlayerCommandKind Kind, const TVynHouse* House,
                                           int32_t Position) {
    VYN_ASSERT(Kind == pc_SchoolDequeue, "Assertion failure");
    VYN_ASSERT(House->HouseKind == hk_School, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {House->ID, Position}));
}

void TGameInputProcess::IssueWareRatio(TPlayerCommandKind Kind, TWareKind Ware, THouseKind House,
                                       uint8_t Share) {
    VYN_ASSERT(Kind == pc_WareDistribution, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {Ware, House, Share}));
}

// True means that the command was handed to the queue, not that a file has been written: saving
// happens when ExecuteCommand runs it, and is skipped in a replay.
bool TGameInputProcess::IssueSaveGame(TPlayerCommandKind Kind, const std::string& Name) {
    VYN_ASSERT(Kind == pc_SaveGame, "Assertion failure");
    if (!IsSafeName(Name)) {
        LogLine("Save name refused: \"" + Name + "\"");
        return false;
    }
    AcceptCommand(MakeTextCommand(Kind, Name));
    return true;
}

void TGameInputProcess::IssueSetTeam(TPlayerCommandKind Kind, int32_t Slot, int32_t Team) {
    VYN_ASSERT(Kind == pc_SetTeam, "Assertion failure");
    AcceptCommand(MakeCommand(Kind, {Slot, Team}));
}

// Commands carry integers only, so the position is rounded to tenths: 12.34 is sent as 123 and
// comes back as 12.3.
void TGameInputProcess::IssueBeacon(TPlayerCommandKind Kind, TVynPointF P) {
    VYN_ASSERT(Kind == pc_MapBeacon, "Assertion failure");
    AcceptCommand(MakeCommand(
        Kind, {int32_t(std::nearbyint(P.X * 10)), int32_t(std::nearbyint(P.Y * 10)), LocalPlayerIndex()}));
}

namespace {
// SW_DEBUG_CHEATS is needed in every case, and a multiplayer game needs SW_MULTIPLAYER_CHEATS as
// well. With no game running the multiplayer switch is not asked for.
bool CheatsAllowed() {
    return SW_DEBUG_CHEATS && (SW_MULTIPLAYER_CHEATS || !(gGame && gGame->IsMultiplayer()));
}
} // namespace

bool TGameInputProcess::IssueDebugUnit(TPlayerCommandKind Kind, TVynPoint P) {
    VYN_ASSERT(Kind == pc_DebugAddUnit, "Assertion failure");
    if (!CheatsAllowed()) return false;
    AcceptCommand(MakeCommand(Kind, {ToInt(P.X), ToInt(P.Y)}));
    return true;
}

// The random check is no cheat and is issued whatever the switches say.
bool TGameInputProcess::IssueDebugCommand(TPlayerCommandKind Kind) {
    VYN_ASSERT(Kind == pc_DebugRevealMap || Kind == pc_RandomCheck, "Assertion failure");
    if (Kind == pc_DebugRevealMap && !CheatsAllowed()) return false;
    AcceptCommand(MakeCommand(Kind, {}));
    return true;
}

// Runs in three stages: validity, then the lookup of the objects the command names, then the
// peacetime and defeat rules. The switch comes last, so each case may use its unit, target or
// house without a null test. A command dropped by these checks has changed nothing in the game.
TCommandOutcome TGameInputProcess::ExecuteCommand(const TGameInputCommand& C) {
    std::string why;
    if (!CommandIsValid(C, &why)) {
        LogLine("Command dropped: " + why);
        return co_BadCommand;
    }
    TVynPlayer& p = gPlayers->GetPlayer(C.PlayerIndex);
    const bool notLocal = C.PlayerIndex != LocalPlayerIndex();
    const uint8_t k = C.Kind;

    // Targets that went since the command was made, and what is not the player's own.
    TVynUnit* unit = nullptr;
    TVynUnit* target = nullptr;
    TVynHouse* house = nullptr;
    TVynHouse* targetHouse = nullptr;
    // Relies on the enum order: the army kinds stand together from pc_ArmyFeed to pc_ArmyStorm. An
    // army kind added outside that span would reach the switch with a null unit.
    if (k >= pc_ArmyFeed && k <= pc_ArmyStorm) {
        unit = LivingUnit(C.Param(1));
        if (!unit || unit->Owner != C.PlayerIndex || !IsWarriorKind(unit->UnitType)) return co_NoUnit;
    }
    if (k == pc_ArmyLink || k == pc_ArmyAttackUnit) {
        target = LivingUnit(C.Param(2));
        if (!target) return co_NoTargetUnit;
        // Linking needs a second warrior of the same player, while an attack target only has to be
        // alive at this point.
        if (k == pc_ArmyLink && (target->Owner != C.PlayerIndex || !IsWarriorKind(target->UnitType)))
            return co_NoTargetUnit;
    }
    // Another span of the enum, holding the kinds whose first parameter is a house ID.
    // pc_WareDistribution comes right after it and names a house kind instead, so it must stay
    // outside.
    if (k >= pc_HouseRepairToggle && k <= pc_SchoolDequeue) {
        house = StandingHouse(C.Param(1));
        const THouseKind cls = HouseClassOf(k);
        // The class must match before the order hooks get the house, as they receive it as a plain
        // TVynHouse. With hk_None, as for repair or delivery, the player's own house of any class
        // will do.
        if (!house || house->Owner != C.PlayerIndex || (cls != hk_None && house->HouseKind != cls))
            return co_NoHouse;
    }
    if (k == pc_ArmyAttackHouse) {
        targetHouse = StandingHouse(C.Param(2));
        if (!targetHouse) return co_NoTargetHouse;
    }
    // Comes after the lookups, so an order for a dead unit reports co_NoUnit even in peacetime.
    if (gGame && gGame->IsPeacetime() && IsPeacetimeCommand(k)) return co_Peacetime;
    // Applies to multiplayer only; elsewhere a defeated player's commands still run.
    if (!IsDefeatedPlayerCommand(k) && gGame && gGame->IsMultiplayer() && p.AI->WonOrLost == 2)
        return co_Defeated;

    // The casts lose nothing, because TileParams has already held both values to 0..65535 for the
    // kinds that use this.
    const auto tile = [&](int First) {
        return MakePoint(uint16_t(C.Param(First)), uint16_t(C.Param(First + 1)));
    };
    const bool sound = !(gGame && gGame->IsMultiplayer());
    TVynOrderHooks& orders = OrderHooks();
    switch (k) {
    case pc_ArmyFeed:
        orders.OrderFood(unit);
        break;
    case pc_ArmySplit:
        orders.OrderSplit(unit);
        break;
    case pc_ArmyLink:
        orders.OrderLinkTo(unit, target);
        break;
    case pc_ArmyAttackUnit:
        // Attack and walk orders go to the commander that the hooks return for the unit, while the
        // other army orders pass the unit itself.
        orders.OrderAttackUnit(orders.GetCommander(unit), target);
        break;
    case pc_ArmyAttackHouse:
        orders.OrderAttackHouse(orders.GetCommander(unit), targetHouse);
        break;
    case pc_ArmyHalt:
        orders.OrderHalt(unit, uint8_t(C.Param(2)), int8_t(C.Param(3)));
        break;
    case pc_ArmyWalk:
        orders.OrderWalkTo(orders.GetCommander(unit), tile(2), TVynDirection(C.Param(4)));
        break;
    case pc_ArmyStorm:
        orders.OrderStorm(unit);
        break;
    case pc_ToggleFieldPlan:
        p.ToggleFieldPlan(tile(1), uint8_t(C.Param(3)), sound);
        break;
    case pc_RemoveFieldPlan:
        p.RemoveFieldPlan(tile(1), sound);
        break;
    case pc_RemoveHouse:
        p.RemoveHouse(tile(1), notLocal, false);
        break;
    case pc_RemoveHousePlan:
        p.RemoveHousePlan(tile(1));
        break;
    case pc_AddHousePlan:
        // The site is tested when the command runs, since it may have changed after the player
        // chose it. A refused plan is skipped without a message and still counts as co_Done.
        if (p.CanAddHousePlan(tile(2), THouseKind(C.Param(1))))
            p.AddHousePlan(THouseKind(C.Param(1)), tile(2));
        break;
    case pc_HouseRepairToggle:
        house->ToggleRepair();
        break;
    case pc_HouseDeliveryToggle:
        // Flips the state found at this moment, so two such commands in a row cancel each other
        // out.
        house->SetWareDelivery(!house->WareDeliveryOn);
        break;
    case pc_HouseOrderChange:
        house->ChangeWareOrder(C.Param(2), C.Param(3));
        break;
    case pc_MarketFrom:
        orders.MarketSetWareFrom(house, TWareKind(C.Param(2)));
        break;
    case pc_MarketTo:
        orders.MarketSetWareTo(house, TWareKind(C.Param(2)));
        break;
    case pc_WoodcutterMode:
        orders.WoodcutterSetMode(house, uint8_t(C.Param(2)));
        break;
    case pc_StoreAcceptToggle:
        orders.StoreToggleAcceptFlag(house, TWareKind(C.Param(2)));
        break;
    case pc_SchoolTrain:
        orders.SchoolAddUnitToQueue(house, TUnitKind(C.Param(2)), C.Param(3));
        break;
    case pc_BarracksEquip:
        orders.BarracksEquip(house, TUnitKind(C.Param(2)), C.Param(3));
        break;
    case pc_SchoolDequeue:
        orders.SchoolRemoveUnitFromQueue(house, C.Param(2));
        break;
    case pc_WareDistribution:
        p.Stats.SetRatio(TWareKind(C.Param(1)), THouseKind(C.Param(2)), uint8_t(C.Param(3)));
        // Must follow SetRatio, so that the houses update their requests with the new share in
        // place.
        p.Houses.UpdateResRequest();
        break;
    // Shown only if the sender is allied with the local player, and never in a replay; otherwise
    // the command is still co_Done. Dividing by 10 undoes the scaling of IssueBeacon, so 123
    // becomes 12.3.
    case pc_MapBeacon:
        // The owner is the sender, whatever the third parameter says.
        if (gGame && !gGame->IsReplayMode() && gLocalPlayer &&
            gPlayers->CheckAlliance(C.PlayerIndex, gLocalPlayer->PlayerIndex) == at_Ally)
            GameHost().AddBeacon({float(C.Param(1)) / 10, float(C.Param(2)) / 10}, C.PlayerIndex);
        break;
    case pc_Reserved:
        break;
    case pc_SaveGame:
        // Skipped in a replay, which would otherwise write the save again each time it is watched.
        if (gGame && !gGame->IsReplayMode()) {
            GameHost().SaveGame(C.Text);
            if (gGame->IsMultiplayer() && gGame->Networking)
                gGame->Networking->PostLocalMessage(GameContext().GetText(1848), true);
        }
        break;
    case pc_SetTeam:
        // A player sets the team of its own lobby slot only.
        if (gGame && gGame->Networking) {
            TVynNetworking& net = *gGame->Networking;
            // The slot comes from the command and the player index from its sender, so the two are
            // matched before anything is changed.
            if (net.SlotOfPlayer(C.PlayerIndex) != C.Param(1)) {
                LogLine("Team change of another player's slot dropped");
                return co_BadCommand;
            }
            // Teams is indexed by player, the lobby by slot, and both must get the new team. The
            // alliances are derived from the teams, so they come after the two assignments, and
            // the fog of war is synchronised once they are set. Only the host sends the list out.
            gGame->Teams[size_t(C.PlayerIndex)] = uint8_t(C.Param(2));
            net.SetSlotTeam(C.Param(1), uint8_t(C.Param(2)));
            net.SetAlliancesFromTeams();
            gPlayers->SyncFogOfWar();
            if (net.IsHost()) net.SendPlayersList();
        } else if (gGame && gGame->IsReplayMode())
            // No lobby in a replay: the sender's team gives the alliances the lobby gave.
            gGame->SetTeamInReplay(C.PlayerIndex, uint8_t(C.Param(2)));
        break;
    case pc_DebugAddUnit:
        // Allowed or not when it was issued; a recorded one always runs, so its replay does too.
        if (TVynUnit* u = p.AddUnit(uk_Cavalry, tile(1), true, false)) orders.LinkNewWarrior(u);
        break;
    case pc_DebugRevealMap:
        p.FogOfWar.RevealWholeMap();
        break;
    // Changes nothing in the game; what this command leaves behind is the random draw that
    // StoreCommand records with it.
    case pc_RandomCheck:
        break;
    }
    return co_Done;
}

// Does nothing while replaying: no entry is added and no random number is drawn. Recording uses up
// one draw for each command, so a replay keeps the generator in step only if its own side draws
// once per command too.
void TGameInputProcess::StoreCommand(const TGameInputCommand& C) {
    VYN_ASSERT(fReplayState == rs_Recording || fReplayState == rs_Replaying, "Assertion failure");
    if (fReplayState == rs_Replaying) return;
    // Counting up before writing puts the first command at index 1 and leaves entry 0 unused.
    fCount++;
    // The index must stay below the size. With 128 entries, command 127 still fits, and command
    // 128 grows the list to 256 before it is written.
    if (size_t(fCount) >= fQueue.size()) fQueue.resize(size_t(fCount) + QUEUE_STEP);
    TStoredCommand& e = fQueue[size_t(fCount)];
    e.Tick = gGame ? gGame->GameTick : 0;
    e.Command = C;
    // The draw advances the game generator, so its place and number matter: exactly one for each
    // recorded command.
    e.RandomCheck = uint32_t(SeededRandom(2147483647));
}

// The bound is fCount and not the size of fQueue, as the entries past fCount are blank spares.
const TStoredCommand& TGameInputProcess::Stored(int32_t I) const {
    VYN_ASSERT(I >= 1 && I <= fCount, "Assertion failure");
    return fQueue[size_t(I)];
}

// The cursor starts at 1, so a replay without entries has ended at once: 1 > 0.
bool TGameInputProcess::ReplayEnded() const {
    return fReplayState == rs_Replaying && fReplayCursor > fCount;
}

// An empty list gives 0, the same as a last command stored on tick 0.
uint32_t TGameInputProcess::LastStoredTick() const {
    return fCount > 0 ? fQueue[size_t(fCount)].Tick : 0;
}

// Writes the version, the count and entries 1 to fCount; entry 0 and the spare entries are left
// out. LoadReplayBytes reads the same order, so both must change together.
std::vector<uint8_t> TGameInputProcess::ReplayBytes() const {
    TVynMemoryStream s;
    s.WriteString(REPLAY_VERSION);
    s.WriteInteger(fCount);
    for (int32_t i = 1; i <= fCount; i++) {
        const TStoredCommand& e = fQueue[size_t(i)];
        s.WriteCardinal(e.Tick);
        SaveCommandToStream(e.Command, s);
        s.WriteCardinal(e.RandomCheck);
    }
    return s.Bytes();
}

void TGameInputProcess::SaveToFile(const std::string& Path) const {
    const std::vector<uint8_t> bytes = ReplayBytes();
    TVynMemoryStream s;
    s.Write(bytes.data(), bytes.size());
    s.SaveToFile(Path);
}

// Builds the new list aside and takes it over only after the last check. An exception on the way
// therefore leaves the queue, the count and the cursor untouched. The replay state is not changed
// here; it stays as given to the constructor.
void TGameInputProcess::LoadReplayBytes(TVynMemoryStream& S) {
    if (S.ReadString() != REPLAY_VERSION)
        throw EStreamError(std::string("Old or unexpected replay file. ") + REPLAY_VERSION + " is required.");
    // Every entry takes at least its tick, a command without text and its check.
    const int32_t n = S.ReadCount(4 + COMMAND_STREAM_MIN_SIZE + 4);
    // One entry more than the count, as entry 0 stays unused. Three commands give a size of 4, so
    // a further StoreCommand would grow the list before writing entry 4.
    std::vector<TStoredCommand> q(size_t(n) + 1);
    for (int32_t i = 1; i <= n; i++) {
        TStoredCommand& e = q[size_t(i)];
        e.Tick = S.ReadCardinal();
        LoadCommandFromStream(e.Command, S);
        e.RandomCheck = S.ReadCardinal();
    }
    // Bytes left over mean that the count and the contents disagree, so the whole file is refused
    // rather than loaded in part.
    if (S.BytesLeft() != 0)
        throw EStreamError("Replay file has " + std::to_string(S.BytesLeft()) + " bytes past its last entry");
    // From here on nothing throws, so the list, its count and the cursor change together. The
    // cursor goes back to the first entry.
    fQueue = std::move(q);
    fCount = n;
    fReplayCursor = 1;
}

void TGameInputProcess::LoadFromFile(const std::string& Path) {
    if (!FileExists(Path)) return;
    TVynMemoryStream s;
    s.LoadFromFile(Path);
    // Catches stream errors only to put the file's path in front of the message. Errors from
    // reading the file itself arise above this block and pass through unchanged.
    try {
        LoadReplayBytes(s);
    } catch (const EStreamError& E) {
        throw EStreamError("Replay file \"" + Path + "\": " + E.Message());
    }
}
