#pragma once
// A mission's one-shot rules: when a player is defeated, a house is finished or a tick passes,
// show a mission text, show one later, or let a player win. Read from the mission's ".evt" file,
// saved with the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVynMemoryStream;

enum TEventTriggerKind : uint8_t {
    et_Defeated,
    et_Time,
    et_HouseBuilt
};
constexpr int EVENT_TRIGGER_KINDS = 3;

enum TEventActionKind : uint8_t {
    ea_DelayedMessage,
    ea_ShowMessage,
    ea_Victory
};
constexpr int EVENT_ACTION_KINDS = 3;

// A trigger or an action; stored as 13 bytes in this field order.
struct TEventTrigger {
    TEventTriggerKind Kind = et_Defeated;
    int32_t Player = -1;
    int32_t Params[2] = {-1, -1};
};
struct TEventAction {
    TEventActionKind Kind = ea_DelayedMessage;
    int32_t Player = -1;
    int32_t Params[2] = {-1, -1};
};
constexpr int64_t EVENT_RECORD_BYTES = 13;

TEventTrigger MakeEventTrigger(TEventTriggerKind Kind, int32_t Player, int32_t P0 = -1, int32_t P1 = -1);
TEventAction MakeEventAction(TEventActionKind Kind, int32_t Player, int32_t P0 = -1, int32_t P1 = -1);
bool ParseTriggerKind(const std::string& Keyword, TEventTriggerKind& Kind);
bool ParseActionKind(const std::string& Keyword, TEventActionKind& Kind);

class TVynEventsManager;

class TVynEvent {
public:
    explicit TVynEvent(TVynEventsManager* AOwner) : FOwner(AOwner) {}

    TEventTrigger Trigger;
    TEventAction Action;

    void SetRecords(const TEventTrigger& ATrigger, const TEventAction& AAction);
    // A rule line of an events file; false (and the reason in Fault) for a line that is no rule.
    bool ParseLine(const std::string& Line, std::string* Fault = nullptr);
    // Runs the action when the trigger matches; true when it did.
    bool Execute(const TEventTrigger& ATrigger);
    void Save(TVynMemoryStream& S) const;
    // A damaged record raises EStreamError.
    void Load(TVynMemoryStream& S);

private:
    TVynEventsManager* FOwner;
};

class TVynEventsManager {
public:
    int32_t Count() const { return int32_t(FEvents.size()); }
    TVynEvent& GetEvent(int32_t Index) const;

    void LoadFromFile(const std::string& Path);
    void AddEvent(const TEventTrigger& Trigger, const TEventAction& Action);
    void HandleTrigger(TEventTriggerKind Kind, int32_t Player, int32_t P0 = -1, int32_t P1 = -1);
    void HandleDefeated(int32_t Player);
    void HandleHouseBuilt(int32_t HouseKind, int32_t Owner);
    void HandleTime(uint32_t Tick);

    void Save(TVynMemoryStream& S) const;
    // Replaces the list; a damaged section raises EStreamError and leaves the list as it was.
    void Load(TVynMemoryStream& S);

private:
    std::vector<std::unique_ptr<TVynEvent>> FEvents; // in the order added
};

// The events of the running game; null while none is.
extern TVynEventsManager* gEvents;
