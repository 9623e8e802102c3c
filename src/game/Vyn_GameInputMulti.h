#pragma once
// The command queue of a live multiplayer game, played in lock-step: a command of the local player
// is scheduled a few ticks ahead, sent to every other computer in the pack of its tick, and a tick
// runs only when the packs of every awaited player for it are present; all computers then run the
// packs of the tick in player order. After each tick a draw of the game random generator is
// exchanged and compared, so drifting worlds are found at the tick they part.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_GameCommands.h"
#include "Vyn_GameHost.h"

// Tick slots of the schedule: tick T uses slot T mod MAX_SCHEDULE.
constexpr uint32_t MAX_SCHEDULE = 100;
constexpr int32_t SCHEDULE_PLAYERS = 8;

// The kinds of the queue's messages.
constexpr uint8_t MP_MSG_COMMANDS = 0;
constexpr uint8_t MP_MSG_RANDOM_CHECK = 1;

// One player's commands for one tick, in issue order.
class TCommandsPack {
public:
    TCommandsPack() : fItems(1) {}
    void Clear() { fCount = 0; }
    void Add(const TGameInputCommand& C);
    int32_t Count() const { return fCount; }
    // Item 1..Count, a copy.
    TGameInputCommand GetItem(int32_t I) const;
    // The count, then the commands.
    void Save(TVynMemoryStream& S) const;
    // A count beyond the bytes or a short stream raises EStreamError and leaves the pack as it was.
    void Load(TVynMemoryStream& S);

private:
    int32_t fCount = 0;
    std::vector<TGameInputCommand> fItems; // 1..fCount; 0 unused
};

// The command delay for the summed peak pings L: the smallest whole number of ticks not below
// L / 200 + 1.2, kept to 2..32.
uint16_t CommandDelayForPings(uint32_t L);

// Binds the session's command events to the running game's multiplayer queue (through gGame, as
// the session may outlive the game).
void BindCommandEvents(TVynNetworking& Net);

class TGameInputProcess_Multi : public TGameInputProcess, public TVynMultiplayerQueue {
public:
    explicit TGameInputProcess_Multi(TVynNetworking* Networking);

    void AcceptCommand(const TGameInputCommand& C) override;
    bool TickCommandsReady(uint32_t Tick) override;
    void WaitStep(uint32_t Tick) override;
    void PlayStep(uint32_t Tick) override;
    void UpdateStep(uint32_t Tick) override;
    int32_t WaitCount() const override { return fWaitCount; }

    uint16_t GetCommandDelay() const { return fDelay; }
    void SetDelay(int32_t Value);
    void UpdateDelay();

    void SendCommands(uint32_t Tick, int8_t Recipient);
    void SendRandomCheck(uint32_t Tick);
    // A message from the lobby slot; whatever does not fit is logged and changes nothing.
    void ReceivePacket(int32_t SenderSlot, const std::string& Text) override;
    void ResendCommands(int32_t PlayerIndex, uint32_t FirstTick) override;
    // A different value is a broken invariant: the worlds have drifted apart.
    void DoRandomCheck(uint32_t Tick, int32_t PlayerIndex);
    std::vector<std::string> GetWaitedPlayers(uint32_t Tick) const override;

    uint32_t LastSentTick() const { return fLastSentTick; }
    // The pack of the slot of the tick for the player (what is there now).
    const TCommandsPack& Pack(uint32_t Tick, int32_t PlayerIndex) const;
    bool Received(uint32_t Tick, int32_t PlayerIndex) const;

private:
    struct TRandomCheck {
        uint32_t OurCheck = 0;
        uint32_t OurTick = 0; // the tick OurCheck was drawn at; 0 none
        std::array<uint32_t, SCHEDULE_PLAYERS> PlayerCheck{};
        std::array<uint32_t, SCHEDULE_PLAYERS> PlayerCheckTick{};
        std::array<bool, SCHEDULE_PLAYERS> PlayerCheckPending{};
    };

    TVynNetworking* fNetworking;
    uint16_t fDelay = 2;
    uint32_t fLastSentTick = 0;
    uint16_t fWaitCount = 0;
    std::array<std::array<TCommandsPack, SCHEDULE_PLAYERS>, MAX_SCHEDULE> fSchedule;
    std::array<std::array<bool, SCHEDULE_PLAYERS>, MAX_SCHEDULE> fReceived{};
    std::array<bool, MAX_SCHEDULE> fSent{};
    std::array<bool, MAX_SCHEDULE> fCommandIssued{};
    std::array<TRandomCheck, MAX_SCHEDULE> fRandomCheck{};

    static uint32_t SlotOf(uint32_t Tick) { return Tick % MAX_SCHEDULE; }
    int32_t OwnIndex() const;
    // The slot's player is awaited: a human who was not dropped.
    bool SlotAwaited(const TVynNetSlot& Slot) const { return Slot.IsHuman() && !Slot.Dropped; }
    // The player is bound to a lobby slot that was not dropped.
    bool PlayerInPlay(int32_t PlayerIndex) const;
    void ReceivePack(int32_t Sender, uint32_t Tick, TVynMemoryStream& S);
    void ReceiveRandomCheck(int32_t Sender, uint32_t Tick, TVynMemoryStream& S);
};
