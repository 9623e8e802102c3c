#pragma once
// Player commands: every in-game action of a player is one command record, handed to the running
// game's command queue, which runs it (at once, on an agreed tick, or from a replay) through the one
// routine ExecuteCommand, and records it with a draw of the game random generator.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TVynHouse;
class TVynMemoryStream;
class TVynUnit;

enum TPlayerCommandKind : uint8_t {
    pc_None,
    pc_ArmyFeed,
    pc_ArmySplit,
    pc_ArmyLink,
    pc_ArmyAttackUnit,
    pc_ArmyAttackHouse,
    pc_ArmyHalt,
    pc_ArmyWalk,
    pc_ArmyStorm,
    pc_ToggleFieldPlan,
    pc_RemoveFieldPlan,
    pc_RemoveHouse,
    pc_RemoveHousePlan,
    pc_AddHousePlan,
    pc_HouseRepairToggle,
    pc_HouseDeliveryToggle,
    pc_HouseOrderChange,
    pc_MarketFrom,
    pc_MarketTo,
    pc_WoodcutterMode,
    pc_StoreAcceptToggle,
    pc_SchoolTrain,
    pc_BarracksEquip,
    pc_SchoolDequeue,
    pc_WareDistribution,
    pc_MapBeacon,
    pc_Reserved,
    pc_SaveGame,
    pc_SetTeam,
    pc_DebugAddUnit,
    pc_DebugRevealMap,
    pc_RandomCheck
};
constexpr uint8_t COMMAND_KIND_MAX = pc_RandomCheck;

// An unused parameter.
constexpr int32_t COMMAND_PARAM_UNUSED = 2147483647;

struct TGameInputCommand {
    uint8_t Kind = pc_None;
    int32_t Params[4] = {COMMAND_PARAM_UNUSED, COMMAND_PARAM_UNUSED, COMMAND_PARAM_UNUSED,
                         COMMAND_PARAM_UNUSED};
    std::string Text;
    int8_t PlayerIndex = 0;
    // Parameter 1..4.
    int32_t Param(int I) const { return Params[I - 1]; }
    bool operator==(const TGameInputCommand&) const = default;
};

struct TStoredCommand {
    uint32_t Tick = 0;
    TGameInputCommand Command;
    uint32_t RandomCheck = 0;
    bool operator==(const TStoredCommand&) const = default;
};

enum TReplayState : uint8_t {
    rs_Recording,
    rs_Replaying
};

// Why ExecuteCommand carried a command out or dropped it, in the order of its checks.
enum TCommandOutcome : uint8_t {
    co_Done,
    co_BadCommand,   // a kind or parameter outside its table, an unknown player, an unsafe name
    co_NoUnit,       // the unit of parameter 1 is gone, dead, another player's or not a warrior
    co_NoTargetUnit, // the unit of parameter 2
    co_NoHouse,      // the house of parameter 1 is gone, destroyed, another player's or of another class
    co_NoTargetHouse,
    co_Peacetime,
    co_Defeated
};
const char* CommandOutcomeName(TCommandOutcome O);

// The stream form: kind, four parameters, text, player index.
void SaveCommandToStream(const TGameInputCommand& C, TVynMemoryStream& S);
// A short stream raises EStreamError; the values are checked when the command runs.
void LoadCommandFromStream(TGameInputCommand& C, TVynMemoryStream& S);
// The bytes of one command with an empty text.
constexpr int64_t COMMAND_STREAM_MIN_SIZE = 20;

// The command's kind and parameters fit their tables and its player exists; Why tells what not.
// Needs no world object, so a bad command is dropped before it is stored or draws.
bool CommandIsValid(const TGameInputCommand& C, std::string* Why = nullptr);

// The peacetime set (army orders but feeding, and equipping) and what a defeated player may still do.
bool IsPeacetimeCommand(uint8_t Kind);
bool IsDefeatedPlayerCommand(uint8_t Kind);

class TGameInputProcess {
public:
    explicit TGameInputProcess(TReplayState State);
    virtual ~TGameInputProcess() = default;
    TGameInputProcess(const TGameInputProcess&) = delete;
    TGameInputProcess& operator=(const TGameInputProcess&) = delete;

    // The queue's steps, called from the tick loop.
    virtual void AcceptCommand(const TGameInputCommand& C) = 0;
    virtual bool TickCommandsReady(uint32_t Tick) { return true; }
    virtual void WaitStep(uint32_t Tick) {}
    virtual void ReplayStep(uint32_t Tick) {}
    virtual void PlayStep(uint32_t Tick) {}
    virtual void UpdateStep(uint32_t Tick) {}
    // The multiplayer queue's count of consecutive waits; 0 in the others.
    virtual int32_t WaitCount() const { return 0; }

    // Issuing: each routine serves the kinds of its row and asserts the kind.
    void IssueGroupOrder(TPlayerCommandKind Kind, const TVynUnit* Warrior);
    void IssueGroupOnUnit(TPlayerCommandKind Kind, const TVynUnit* Warrior, const TVynUnit* Other);
    void IssueGroupOnHouse(TPlayerCommandKind Kind, const TVynUnit* Warrior, const TVynHouse* House);
    void IssueGroupHalt(TPlayerCommandKind Kind, const TVynUnit* Warrior, uint8_t Turn, int8_t LineChange);
    void IssueGroupWalk(TPlayerCommandKind Kind, const TVynUnit* Warrior, TVynPoint P, TVynDirection Facing);
    void IssueRemoveAt(TPlayerCommandKind Kind, TVynPoint P);
    void IssueFieldPlan(TPlayerCommandKind Kind, TVynPoint P, uint8_t FieldKind);
    void IssueHousePlan(TPlayerCommandKind Kind, THouseKind House, TVynPoint P);
    void IssueHouseToggle(TPlayerCommandKind Kind, const TVynHouse* House);
    void IssueHouseOrder(TPlayerCommandKind Kind, const TVynHouse* House, int32_t Slot, int32_t Change);
    void IssueHouseWare(TPlayerCommandKind Kind, const TVynHouse* House, TWareKind Ware);
    void IssueHouseMode(TPlayerCommandKind Kind, const TVynHouse* House, uint8_t Mode);
    void IssueHouseUnits(TPlayerCommandKind Kind, const TVynHouse* House, TUnitKind Unit, int32_t Count);
    void IssueSchoolDequeue(TPlayerCommandKind Kind, const TVynHouse* House, int32_t Position);
    void IssueWareRatio(TPlayerCommandKind Kind, TWareKind Ware, THouseKind House, uint8_t Share);
    // False (nothing issued) for a name that may not become a file name.
    bool IssueSaveGame(TPlayerCommandKind Kind, const std::string& Name);
    void IssueSetTeam(TPlayerCommandKind Kind, int32_t Slot, int32_t Team);
    void IssueBeacon(TPlayerCommandKind Kind, TVynPointF P);
    // The cheats are decided here, not when they run: false when the switches do not allow them.
    bool IssueDebugUnit(TPlayerCommandKind Kind, TVynPoint P);
    bool IssueDebugCommand(TPlayerCommandKind Kind);

    static TGameInputCommand MakeCommand(TPlayerCommandKind Kind, std::initializer_list<int32_t> Values);
    static TGameInputCommand MakeTextCommand(TPlayerCommandKind Kind, const std::string& Text);

    // Carries the command out, or drops it; the outcome says which check dropped it.
    TCommandOutcome ExecuteCommand(const TGameInputCommand& C);
    // Records the command with the tick and one draw of the game random generator.
    void StoreCommand(const TGameInputCommand& C);

    // The replay file.
    void SaveToFile(const std::string& Path) const;
    // Nothing for a missing file. A damaged file or another version raises EStreamError and
    // leaves the queue as it was.
    void LoadFromFile(const std::string& Path);
    bool ReplayEnded() const;
    uint32_t LastStoredTick() const;

    TReplayState ReplayState() const { return fReplayState; }
    int32_t Count() const { return fCount; }
    int32_t ReplayCursor() const { return fReplayCursor; }
    // Entry 1..Count.
    const TStoredCommand& Stored(int32_t I) const;
    // The stored list's length (entry 0 unused).
    size_t Capacity() const { return fQueue.size(); }
    // The replay file's bytes, as SaveToFile writes them.
    std::vector<uint8_t> ReplayBytes() const;
    // Reads replay file bytes; raises as LoadFromFile does.
    void LoadReplayBytes(TVynMemoryStream& S);

protected:
    int32_t fCount = 0;
    TReplayState fReplayState;
    int32_t fReplayCursor = 1;
    std::vector<TStoredCommand> fQueue;
};

// The version text of replay files.
extern const char* const REPLAY_VERSION;
