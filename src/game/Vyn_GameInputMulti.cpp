/*
 * Runs a multiplayer game in lockstep: each computer sends its player's commands for a tick some
 * steps ahead, and a tick is ready once the packs of the awaited slots have come. AcceptCommand
 * files a local command in a ring of tick slots, UpdateStep sends the coming packs, ReceivePacket
 * files those of the others, and PlayStep runs a tick's packs and frees its slot. PlayStep also
 * draws and sends one random number per tick, which shows when two games have drifted apart. Ring
 * slots are reused, so the flags beside each slot tell what its contents are good for.
 */
#include "Vyn_GameInputMulti.h"

#include <algorithm>

#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_Log.h"
#include "Vyn_Random.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

constexpr uint16_t MIN_DELAY = 2;
constexpr uint16_t MAX_DELAY = 32;
// PlayStep takes a new delay from the pings at each tick that is a multiple of this.
constexpr uint32_t DELAY_UPDATE_TICKS = 40;
constexpr int32_t PACK_GROW = 8;

uint32_t CurrentTick() {
    return gGame ? gGame->GameTick : 0;
}

// Looked up afresh for each message, because the session's callbacks can outlive the game they
// were bound for. Without a game, or with an input process that is no multiplayer queue, the
// result is null and the message is ignored.
TVynMultiplayerQueue* RunningQueue() {
    return gGame ? dynamic_cast<TVynMultiplayerQueue*>(gGame->GameInputProcess.get()) : nullptr;
}

void Drop(const std::string& Why) {
    LogLine("Commands message dropped: " + Why);
}

} // namespace

// Commands are numbered from 1 and index 0 stays unused, so the vector must always be larger than
// the count. With 9 entries the ninth command finds no room, and the vector grows to 17.
void TCommandsPack::Add(const TGameInputCommand& C) {
    fCount++;
    if (size_t(fCount) >= fItems.size()) fItems.resize(fItems.size() + PACK_GROW);
    fItems[size_t(fCount)] = C;
}

TGameInputCommand TCommandsPack::GetItem(int32_t I) const {
    VYN_ASSERT(I >= 1 && I <= fCount, "Assertion failure");
    return fItems[size_t(I)];
}

void TCommandsPack::Save(TVynMemoryStream& S) const {
    S.WriteInteger(fCount);
    for (int32_t i = 1; i <= fCount; i++) SaveCommandToStream(fItems[size_t(i)], S);
}

void TCommandsPack::Load(TVynMemoryStream& S) {
    const int32_t n = S.ReadCount(COMMAND_STREAM_MIN_SIZE);
    // The commands are read into a separate vector, with one extra entry for the unused index 0. A
    // read that throws leaves the pack as it was.
    std::vector<TGameInputCommand> items(size_t(n) + 1);
    for (int32_t i = 1; i <= n; i++) LoadCommandFromStream(items[size_t(i)], S);
    fItems = std::move(items);
    fCount = n;
}

// Turns the summed pings in ms into a number of ticks. A sum of 160 gives 599 / 200 = 2 ticks, 161
// gives 600 / 200 = 3, and the largest sum gives 329, which is cut to 32.
uint16_t CommandDelayForPings(uint32_t L) {
    // Ceil((L + 240) / 200) in whole numbers: a float sum could push an exact tick count up by one.
    const uint32_t ticks = (std::min<uint32_t>(L, 65535) + 240 + 199) / 200;
    return uint16_t(std::clamp<uint32_t>(ticks, MIN_DELAY, MAX_DELAY));
}

void BindCommandEvents(TVynNetworking& Net) {
    Net.OnCommands = [](int32_t SenderSlot, const std::string& Text) {
        if (TVynMultiplayerQueue* q = RunningQueue()) q->ReceivePacket(SenderSlot, Text);
    };
    Net.OnResyncFromTick = [](int32_t PlayerIndex, uint32_t FirstTick) {
        if (TVynMultiplayerQueue* q = RunningQueue()) q->ResendCommands(PlayerIndex, FirstTick);
    };
}

TGameInputProcess_Multi::TGameInputProcess_Multi(TVynNetworking* Networking)
    : TGameInputProcess(rs_Recording), fNetworking(Networking) {
    VYN_ASSERT(fNetworking != nullptr, "A multiplayer game needs its network session");
    // Messages reach this queue only once gGame holds it as its GameInputProcess, since the
    // callbacks look for it there.
    BindCommandEvents(*fNetworking);
    UpdateDelay();
}

int32_t TGameInputProcess_Multi::OwnIndex() const {
    return gLocalPlayer ? gLocalPlayer->PlayerIndex : 0;
}

bool TGameInputProcess_Multi::PlayerInPlay(int32_t PlayerIndex) const {
    // A session without a lobby (tools, tests) plays the local player alone.
    if (fNetworking->SlotCount() == 0) return PlayerIndex == OwnIndex();
    // A player bound to no slot gets 0 here and counts as out of play, as does one whose slot was
    // dropped. PlayStep then skips that player's pack and random check.
    const int32_t slot = fNetworking->SlotOfPlayer(PlayerIndex);
    return slot >= 1 && slot <= fNetworking->SlotCount() && !fNetworking->GetSlot(slot).Dropped;
}

const TCommandsPack& TGameInputProcess_Multi::Pack(uint32_t Tick, int32_t PlayerIndex) const {
    return fSchedule[SlotOf(Tick)].at(size_t(PlayerIndex));
}

// The flag is set when a pack arrives, or when the own one is sent, and cleared once PlayStep has
// run the tick. It does not record which tick it belongs to, so ask only about ticks still to be
// played.
bool TGameInputProcess_Multi::Received(uint32_t Tick, int32_t PlayerIndex) const {
    return fReceived[SlotOf(Tick)].at(size_t(PlayerIndex));
}

// The delay is how many ticks ahead UpdateStep sends. Lowering it takes back no pack already sent,
// and raising it makes one UpdateStep send several.
void TGameInputProcess_Multi::SetDelay(int32_t Value) {
    fDelay = uint16_t(std::clamp<int32_t>(Value, MIN_DELAY, MAX_DELAY));
}

// Computers need not agree on the delay, because each pack names the tick it is for.
void TGameInputProcess_Multi::UpdateDelay() {
    SetDelay(CommandDelayForPings(fNetworking->SumTwoHighestPings()));
}

// Refuses what may not be played now, then adds the command to the pack of the first suitable tick
// that has not been sent. Nothing goes out here; UpdateStep sends the pack when its tick comes
// within the delay.
void TGameInputProcess_Multi::AcceptCommand(const TGameInputCommand& C) {
    VYN_ASSERT(fDelay < MAX_SCHEDULE, "Error, fDelay >= MAX_SCHEDULE");
    std::string why;
    // What would not run anywhere is not sent: the others would only skip it.
    if (!CommandIsValid(C, &why)) {
        LogLine("Command dropped: " + why);
        return;
    }
    if (gGame && gGame->IsPeacetime() && IsPeacetimeCommand(C.Kind)) {
        fNetworking->PostLocalMessage(GameContext().GetText(1876), false);
        gSoundLib->PlayEffect(sfx_CantPlace, 1.0f);
        return;
    }
    // Once WonOrLost is 2, only the kinds that IsDefeatedPlayerCommand lets through are still
    // queued.
    if (gLocalPlayer && gLocalPlayer->AI && gLocalPlayer->AI->WonOrLost == 2 &&
        !IsDefeatedPlayerCommand(C.Kind)) {
        gSoundLib->PlayEffect(sfx_CantPlace, 1.0f);
        return;
    }
    const uint32_t now = CurrentTick();
    uint32_t tick = 0;
    // At tick 100 with a delay of 3, tick 103 is tried first; if its pack has gone out, the
    // command moves to 104. A command added to a sent pack would run here and nowhere else. The
    // search ends one short of a full ring, where the slot of the current tick would come round
    // again.
    for (uint32_t t = now + fDelay; t <= now + MAX_SCHEDULE - 1; t++)
        if (!fSent[SlotOf(t)]) {
            tick = t;
            break;
        }
    // Zero can stand for "none found" because the delay is at least 2, so no tick tried is 0.
    VYN_ASSERT(tick != 0, "Could not find place for new commands");
    const uint32_t s = SlotOf(tick);
    if (!fCommandIssued[s]) {
        // It still holds the pack of the tick 100 earlier, kept for resending.
        fSchedule[s][size_t(C.PlayerIndex)].Clear();
        fCommandIssued[s] = true;
    }
    // Only the local player's pack is ever sent, so the command has to carry that player's index.
    fSchedule[s][size_t(C.PlayerIndex)].Add(C);
}

// Goes by lobby slots, so a slot with no game player bound holds nothing up, and a session without
// a lobby is ready at once.
bool TGameInputProcess_Multi::TickCommandsReady(uint32_t Tick) {
    const uint32_t s = SlotOf(Tick);
    for (int32_t i = 1; i <= fNetworking->SlotCount(); i++) {
        if (!SlotAwaited(fNetworking->GetSlot(i))) continue;
        const int32_t p = fNetworking->PlayerOfSlot(i);
        if (p >= 0 && p < SCHEDULE_PLAYERS && !fReceived[s][size_t(p)]) return false;
    }
    return true;
}

void TGameInputProcess_Multi::WaitStep(uint32_t Tick) {
    // Stops at the top instead of wrapping to 0, which would look like no wait at all. PlayStep
    // resets it.
    if (fWaitCount < UINT16_MAX) fWaitCount++;
}

// Sends the own packs for the next fDelay ticks, empty ones included, since the others wait for a
// pack even when nothing was ordered. It has to run before a tick is played: PlayStep skips the
// own pack until it is marked as received here.
void TGameInputProcess_Multi::UpdateStep(uint32_t Tick) {
    const size_t own = size_t(OwnIndex());
    const bool alone = fNetworking->SlotCount() == 0;
    for (uint32_t t = Tick + 1; t <= Tick + fDelay; t++) {
        const uint32_t s = SlotOf(t);
        // While the connection is down the tick stays unsent, so a later step can still send it. A
        // session without a lobby has no one to reach but must still mark its packs.
        if (fSent[s] || (!fNetworking->IsConnected() && !alone)) continue;
        // Without this the slot's old pack, from a tick already played, would be sent and run
        // again.
        if (!fCommandIssued[s]) fSchedule[s][own].Clear(); // nothing was issued for this tick
        // From here on the slot holds a finished pack, which ResendCommands may send again.
        fCommandIssued[s] = false;
        fLastSentTick = t;
        SendCommands(t, -1);
        fSent[s] = true;
        // The own pack never comes back over the network, so it is marked as received here.
        fReceived[s][own] = true;
    }
}

void TGameInputProcess_Multi::PlayStep(uint32_t Tick) {
    fWaitCount = 0;
    const uint32_t s = SlotOf(Tick);
    TRandomCheck& check = fRandomCheck[s];
    // The draw comes before the tick's commands, so a difference those commands cause can show in
    // the next tick's check at the earliest. It also advances the random sequence, so it has to be
    // made on every computer, even with no one to compare with.
    check.OurCheck = uint32_t(SeededRandom(2147483647));
    check.OurTick = Tick;

    const int32_t players = std::min(gPlayers ? gPlayers->Count() : 0, SCHEDULE_PLAYERS);
    // Packs run in the order of the player index, which gives every computer the same order
    // whatever the order of arrival.
    for (int32_t p = 0; p < players; p++) {
        // A pack that is not this tick's (a dropped player's, one never sent) never runs.
        if (!PlayerInPlay(p) || !fReceived[s][size_t(p)]) continue;
        const TCommandsPack& pack = fSchedule[s][size_t(p)];
        for (int32_t i = 1; i <= pack.Count(); i++) {
            const TGameInputCommand c = pack.GetItem(i);
            std::string why;
            // Dropped before it is stored, so that its replay makes the same draws.
            if (c.PlayerIndex != p) {
                LogLine("Command of player " + std::to_string(c.PlayerIndex) + " in the pack of player " +
                        std::to_string(p) + " dropped");
                continue;
            }
            // Tested again at the moment of running, since ticks have passed since the command was
            // queued.
            if (!CommandIsValid(c, &why)) {
                LogLine("Command dropped: " + why);
                continue;
            }
            StoreCommand(c);
            ExecuteCommand(c);
        }
    }

    if (fNetworking->IsConnected()) SendRandomCheck(Tick);
    // Checks that came in before this tick was played have waited for the draw above. The tick is
    // compared as well, because the slot may hold a player's check for another tick.
    for (int32_t p = 0; p < players; p++)
        if (PlayerInPlay(p) && check.PlayerCheckPending[size_t(p)] && check.PlayerCheckTick[size_t(p)] == Tick)
            DoRandomCheck(Tick, p);

    // Frees the slot for the tick one ring length later. The packs and the draw stay, for
    // ResendCommands and for checks that arrive late.
    fReceived[s].fill(false);
    fSent[s] = false;
    if (Tick % DELAY_UPDATE_TICKS == 0) UpdateDelay();
}

// The kind, tick and player index form the head that ReceivePacket reads in this order; the pack
// follows.
void TGameInputProcess_Multi::SendCommands(uint32_t Tick, int8_t Recipient) {
    TVynMemoryStream s;
    s.WriteByte(MP_MSG_COMMANDS);
    s.WriteCardinal(Tick);
    s.WriteSignedByte(int8_t(OwnIndex()));
    fSchedule[SlotOf(Tick)][size_t(OwnIndex())].Save(s);
    fNetworking->SendCommands(s, Recipient);
}

void TGameInputProcess_Multi::SendRandomCheck(uint32_t Tick) {
    TVynMemoryStream s;
    s.WriteByte(MP_MSG_RANDOM_CHECK);
    s.WriteCardinal(Tick);
    s.WriteSignedByte(int8_t(OwnIndex()));
    s.WriteCardinal(fRandomCheck[SlotOf(Tick)].OurCheck);
    fNetworking->SendCommands(s, -1);
}

// Reads the head of a message and passes the rest on by kind. SenderSlot comes from the session
// and the player index from the message, so the two must match through SlotOfPlayer. A message too
// short to read ends in the catch below and is logged, and the game goes on.
void TGameInputProcess_Multi::ReceivePacket(int32_t SenderSlot, const std::string& Text) {
    try {
        TVynMemoryStream s;
        s.LoadFromBytes(Text.data(), Text.size());
        const uint8_t kind = s.ReadByte();
        const uint32_t tick = s.ReadCardinal();
        const int32_t sender = s.ReadSignedByte();
        const std::string from = "slot " + std::to_string(SenderSlot);
        // Only the computer that plays a player speaks for it.
        if (sender < 0 || sender >= SCHEDULE_PLAYERS || !gPlayers || sender >= gPlayers->Count())
            return Drop(from + " names the unknown player " + std::to_string(sender));
        if (SenderSlot < 1 || SenderSlot > fNetworking->SlotCount() || SenderSlot == fNetworking->MyIndex() ||
            fNetworking->SlotOfPlayer(sender) != SenderSlot)
            return Drop(from + " does not play player " + std::to_string(sender));
        if (fNetworking->GetSlot(SenderSlot).Dropped) return Drop(from + " was dropped");
        switch (kind) {
        case MP_MSG_COMMANDS:
            ReceivePack(sender, tick, s);
            break;
        case MP_MSG_RANDOM_CHECK:
            ReceiveRandomCheck(sender, tick, s);
            break;
        default:
            Drop(from + " sent the unknown kind " + std::to_string(kind));
        }
    } catch (const EStreamError& E) {
        Drop("slot " + std::to_string(SenderSlot) + ": " + E.Message());
    }
}

void TGameInputProcess_Multi::ReceivePack(int32_t Sender, uint32_t Tick, TVynMemoryStream& S) {
    const uint32_t now = CurrentTick();
    if (Tick <= now) return; // late, or resent after it ran
    // Further ahead it would land in the slot of a tick still to run.
    if (Tick >= now + MAX_SCHEDULE)
        return Drop("the pack of player " + std::to_string(Sender) + " for tick " + std::to_string(Tick) +
                    " is beyond the schedule at tick " + std::to_string(now));
    // Loaded into a local pack first, so a damaged one leaves the schedule untouched.
    TCommandsPack pack;
    pack.Load(S);
    if (S.BytesLeft() != 0)
        return Drop("the pack of player " + std::to_string(Sender) + " for tick " + std::to_string(Tick) +
                    " has " + std::to_string(S.BytesLeft()) + " bytes past its last command");
    // A bad command is skipped alone: the pack still stands for its tick, which would otherwise
    // wait for a pack that has already come.
    TCommandsPack kept;
    for (int32_t i = 1; i <= pack.Count(); i++) {
        const TGameInputCommand c = pack.GetItem(i);
        std::string why;
        if (c.PlayerIndex != Sender) why = "it is a command of player " + std::to_string(c.PlayerIndex);
        else
            CommandIsValid(c, &why);
        // An empty reason is what marks a command as good, so CommandIsValid must give a text
        // whenever it refuses one.
        if (why.empty()) {
            kept.Add(c);
            continue;
        }
        LogLine("Command " + std::to_string(i) + " in the pack of player " + std::to_string(Sender) +
                " for tick " + std::to_string(Tick) + " skipped: " + why);
    }
    const uint32_t s = SlotOf(Tick);
    // Replaces rather than appends, so a pack that arrives twice before its tick does not double
    // its commands.
    fSchedule[s][size_t(Sender)] = std::move(kept);
    fReceived[s][size_t(Sender)] = true;
}

// A check for a tick already played is compared at once; one for a later tick is stored until
// PlayStep has made the own draw.
void TGameInputProcess_Multi::ReceiveRandomCheck(int32_t Sender, uint32_t Tick, TVynMemoryStream& S) {
    const uint32_t value = S.ReadCardinal();
    if (S.BytesLeft() != 0) return Drop("a random check with bytes past its value");
    const uint32_t now = CurrentTick();
    TRandomCheck& check = fRandomCheck[SlotOf(Tick)];
    if (Tick == 0) return Drop("a random check for tick 0, which never runs");
    if (Tick <= now) {
        // Only a tick whose own draw is still in its slot can be compared.
        if (check.OurTick != Tick)
            return Drop("the random check of player " + std::to_string(Sender) + " for tick " +
                        std::to_string(Tick) + " is too old at tick " + std::to_string(now));
    } else if (Tick >= now + MAX_SCHEDULE)
        return Drop("the random check of player " + std::to_string(Sender) + " for tick " + std::to_string(Tick) +
                    " is beyond the schedule at tick " + std::to_string(now));
    check.PlayerCheck[size_t(Sender)] = value;
    check.PlayerCheckTick[size_t(Sender)] = Tick;
    check.PlayerCheckPending[size_t(Sender)] = true;
    if (Tick <= now) DoRandomCheck(Tick, Sender);
}

// Compares a player's draw with the own one for the same tick. A difference means the games no
// longer match, so it is logged and then raised as an assertion. A matching check is no longer
// pending and is not compared again.
void TGameInputProcess_Multi::DoRandomCheck(uint32_t Tick, int32_t PlayerIndex) {
    TRandomCheck& check = fRandomCheck[SlotOf(Tick)];
    if (check.PlayerCheck.at(size_t(PlayerIndex)) != check.OurCheck) {
        const std::string text = "Random check mismatch for tick " + std::to_string(Tick) + " from player " +
                                 std::to_string(PlayerIndex) + " processed at tick " +
                                 std::to_string(CurrentTick());
        LogLine(text);
        VYN_ASSERT(false, text);
    }
    check.PlayerCheckPending[size_t(PlayerIndex)] = false;
}

// Sends the own packs again from FirstTick to the last one sent, to that player only. With tick
// 250 sent last and a ring of 100, the oldest pack left is 250 - 100 + 1 = 151, so a request from
// 120 starts there.
void TGameInputProcess_Multi::ResendCommands(int32_t PlayerIndex, uint32_t FirstTick) {
    if (PlayerIndex < 0 || PlayerIndex >= SCHEDULE_PLAYERS) return;
    // Older ticks' slots hold later packs: only the ring's last ticks can be sent again.
    const uint32_t oldest = fLastSentTick >= MAX_SCHEDULE ? fLastSentTick - MAX_SCHEDULE + 1 : 1;
    for (uint32_t t = std::max(FirstTick, oldest); t <= fLastSentTick; t++) {
        // That slot already gathers the commands of its next tick.
        if (fCommandIssued[SlotOf(t)]) continue;
        SendCommands(t, int8_t(PlayerIndex));
    }
}

// Applies the same test as TickCommandsReady, so the list is empty exactly when that returns true.
// A change to one belongs in the other, or the game could wait without naming anyone.
std::vector<std::string> TGameInputProcess_Multi::GetWaitedPlayers(uint32_t Tick) const {
    std::vector<std::string> waited;
    const uint32_t s = SlotOf(Tick);
    for (int32_t i = 1; i <= fNetworking->SlotCount(); i++) {
        const TVynNetSlot slot = fNetworking->GetSlot(i);
        if (!SlotAwaited(slot)) continue;
        const int32_t p = fNetworking->PlayerOfSlot(i);
        if (p >= 0 && p < SCHEDULE_PLAYERS && !fReceived[s][size_t(p)]) waited.push_back(slot.Nickname);
    }
    return waited;
}
