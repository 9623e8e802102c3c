/*
 * Runs a mission's rules, each pairing a trigger with an action that is carried out once. Rules
 * come from a text file through ParseLine or from a save through Load, and both check a whole rule
 * before storing it. The game reports what happens through the Handle methods, which build a
 * trigger and offer it to the events in HandleTrigger. An event that matches acts on the game
 * session and is then removed. A delayed message works by adding a new time event to the same
 * manager.
 */
#include "Vyn_Events.h"

#include <fstream>
#include <limits>

#include "Vyn_Errors.h"
#include "Vyn_GameSession.h"
#include "Vyn_Log.h"
#include "Vyn_MissionScript.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

TVynEventsManager* gEvents = nullptr;

namespace {
// ParseKeyword turns a position in these tables into the enum value, so their order, and that of
// the parameter counts below, must follow the enums.
const char* const TRIGGER_KEYWORDS[EVENT_TRIGGER_KINDS] = {"DEFEATED", "TIME", "HOUSE_BUILT"};
const char* const ACTION_KEYWORDS[EVENT_ACTION_KINDS] = {"DELAYED_MESSAGE", "SHOW_MESSAGE", "VICTORY"};
// How many parameters each kind takes.
const int TRIGGER_PARAMS[EVENT_TRIGGER_KINDS] = {0, 1, 1};
// A delayed message takes the delay in ticks and the text number, a plain message just the text
// number.
const int ACTION_PARAMS[EVENT_ACTION_KINDS] = {2, 1, 0};
// The longest valid rule has seven tokens: trigger, player, one parameter, action, player and two
// parameters. The eighth place catches anything extra, which ParseLine then refuses.
constexpr size_t MAX_RULE_TOKENS = 8;

// Kind, player and both parameters, little-endian, no padding.
void WriteRecord(TVynMemoryStream& S, uint8_t Kind, int32_t Player, const int32_t (&Params)[2]) {
    S.WriteByte(Kind);
    S.WriteInteger(Player);
    S.WriteInteger(Params[0]);
    S.WriteInteger(Params[1]);
}

uint8_t ReadRecord(TVynMemoryStream& S, uint8_t KindCount, const char* What, int32_t& Player,
                   int32_t (&Params)[2]) {
    const uint8_t kind = S.ReadByte();
    // The kind later serves as an index into the parameter tables, so a number outside them must
    // not get through.
    if (kind >= KindCount)
        throw EStreamError(std::string("Events: bad ") + What + " kind " + std::to_string(kind));
    Player = S.ReadInteger();
    Params[0] = S.ReadInteger();
    Params[1] = S.ReadInteger();
    return kind;
}

// The tokens of a rule line: split at every single space, the eighth token takes the rest.
std::vector<std::string> SplitRule(const std::string& Line) {
    // At least one token comes back, even for an empty line, so ParseLine can read the first one
    // untested. Two spaces in a row give an empty token between them.
    std::vector<std::string> tokens;
    size_t start = 0;
    while (true) {
        if (tokens.size() + 1 == MAX_RULE_TOKENS) {
            tokens.push_back(Line.substr(start));
            break;
        }
        const size_t space = Line.find(' ', start);
        if (space == std::string::npos) {
            tokens.push_back(Line.substr(start));
            break;
        }
        tokens.push_back(Line.substr(start, space - start));
        start = space + 1;
    }
    return tokens;
}
} // namespace

namespace {
// Triggers and actions are the same record: a kind, a player and two parameters.
template <typename TRecord, typename TKind>
TRecord MakeRecord(TKind Kind, int32_t Player, int32_t P0, int32_t P1) {
    TRecord r;
    r.Kind = Kind;
    r.Player = Player;
    r.Params[0] = P0;
    r.Params[1] = P1;
    return r;
}

template <typename TKind, int Count>
bool ParseKeyword(const std::string& Keyword, const char* const (&Keywords)[Count], TKind& Kind) {
    // The match is exact, including case, and Kind stays untouched when no keyword fits.
    for (int k = 0; k < Count; k++)
        if (Keyword == Keywords[k]) {
            Kind = TKind(k);
            return true;
        }
    return false;
}
} // namespace

TEventTrigger MakeEventTrigger(TEventTriggerKind Kind, int32_t Player, int32_t P0, int32_t P1) {
    return MakeRecord<TEventTrigger>(Kind, Player, P0, P1);
}

TEventAction MakeEventAction(TEventActionKind Kind, int32_t Player, int32_t P0, int32_t P1) {
    return MakeRecord<TEventAction>(Kind, Player, P0, P1);
}

bool ParseTriggerKind(const std::string& Keyword, TEventTriggerKind& Kind) {
    return ParseKeyword(Keyword, TRIGGER_KEYWORDS, Kind);
}

bool ParseActionKind(const std::string& Keyword, TEventActionKind& Kind) {
    return ParseKeyword(Keyword, ACTION_KEYWORDS, Kind);
}

// --- Event ---

void TVynEvent::SetRecords(const TEventTrigger& ATrigger, const TEventAction& AAction) {
    Trigger = ATrigger;
    Action = AAction;
}

bool TVynEvent::ParseLine(const std::string& Line, std::string* Fault) {
    auto fail = [&](const std::string& Why) {
        if (Fault) *Fault = Why;
        return false;
    };
    // An empty reason marks a line to pass over in silence, such as a comment or a blank line;
    // LoadFromFile logs only the others.
    if (Line.size() <= 2 || Line.compare(0, 2, "//") == 0) return fail("");
    // Spaces at the end of a line are no token.
    std::string line = Line;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.pop_back();
    const std::vector<std::string> tokens = SplitRule(line);
    size_t i = 0;
    auto number = [&](int32_t& V) {
        if (i >= tokens.size()) return false;
        return ScriptTokenToInt(tokens[i++], V);
    };
    // Filled aside and stored only at the end, so a bad line leaves the event unchanged. "TIME -1
    // 100 SHOW_MESSAGE 0 5" becomes a time trigger for tick 100 that shows text 5 to player 0.
    TEventTrigger t;
    TEventAction a;
    if (!ParseTriggerKind(tokens[i++], t.Kind)) return fail("unknown trigger " + tokens[0]);
    if (!number(t.Player)) return fail("bad number or too few values");
    for (int p = 0; p < TRIGGER_PARAMS[t.Kind]; p++)
        if (!number(t.Params[p])) return fail("bad number or too few values");
    if (i >= tokens.size() || !ParseActionKind(tokens[i++], a.Kind)) return fail("unknown or missing action");
    if (!number(a.Player)) return fail("bad number or too few values");
    for (int p = 0; p < ACTION_PARAMS[a.Kind]; p++)
        if (!number(a.Params[p])) return fail("bad number or too few values");
    // Leftover tokens mean the rule has more values than its kinds take, so it is refused rather
    // than cut short.
    if (i != tokens.size()) return fail("too many values");
    SetRecords(t, a);
    return true;
}

bool TVynEvent::Execute(const TEventTrigger& ATrigger) {
    if (ATrigger.Kind != Trigger.Kind || ATrigger.Player != Trigger.Player) return false;
    // Only the parameters this trigger kind uses are compared; a defeat is matched by player
    // alone.
    for (int p = 0; p < TRIGGER_PARAMS[Trigger.Kind]; p++)
        if (ATrigger.Params[p] != Trigger.Params[p]) return false;
    TVynGameSession& game = GameSession();
    switch (Action.Kind) {
    case ea_DelayedMessage: {
        // Added in 64 bits so that a long delay cannot wrap. At tick 1000 a delay of 50 adds a
        // time event for tick 1050 that shows the text.
        const int64_t at = int64_t(game.GameTick()) + Action.Params[0];
        // A time no tick reaches would wait forever.
        if (at >= 0 && at <= std::numeric_limits<int32_t>::max())
            FOwner->AddEvent(MakeEventTrigger(et_Time, -1, int32_t(at)),
                             MakeEventAction(ea_ShowMessage, Action.Player, Action.Params[1]));
        break;
    }
    case ea_ShowMessage:
        // The test for 0 or more keeps a negative player in the rule from matching a negative
        // local index.
        if (Action.Player >= 0 && Action.Player == game.LocalPlayerIndex())
            game.AddMessage(gmk_Text, game.MissionText(Action.Params[0]), TVynPoint{});
        break;
    case ea_Victory:
        // Only the named player wins: outside multiplayer a rule for another player must not end
        // the local player's game.
        if (game.IsMultiplayer() || (Action.Player >= 0 && Action.Player == game.LocalPlayerIndex()))
            game.PlayerWon(Action.Player);
        break;
    }
    // True means the trigger matched, even if the action had nothing to do here, such as a message
    // for another player. The event is used up either way.
    return true;
}

void TVynEvent::Save(TVynMemoryStream& S) const {
    WriteRecord(S, Trigger.Kind, Trigger.Player, Trigger.Params);
    WriteRecord(S, Action.Kind, Action.Player, Action.Params);
}

void TVynEvent::Load(TVynMemoryStream& S) {
    TEventTrigger t;
    TEventAction a;
    // The trigger is read before the action, as Save writes them. Both must be valid before
    // SetRecords replaces anything.
    t.Kind = TEventTriggerKind(ReadRecord(S, EVENT_TRIGGER_KINDS, "trigger", t.Player, t.Params));
    a.Kind = TEventActionKind(ReadRecord(S, EVENT_ACTION_KINDS, "action", a.Player, a.Params));
    SetRecords(t, a);
}

// --- Manager ---

TVynEvent& TVynEventsManager::GetEvent(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Event index out of range");
    return *FEvents[size_t(Index)];
}

void TVynEventsManager::LoadFromFile(const std::string& Path) {
    if (!FileExists(Path)) {
        LogLineNoTime(Path + " was not found. It is okay for mission to have no events.");
        return;
    }
    FEvents.clear();
    std::ifstream f(Path, std::ios::binary);
    std::string line;
    int32_t number = 0;
    while (std::getline(f, line)) {
        // Skipped lines are counted too, so the logged number is the line's place in the text
        // file.
        number++;
        // The file is opened in binary mode, which can leave the CR of a CR LF ending on the line.
        // It goes before ParseLine tests the length.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto e = std::make_unique<TVynEvent>(this);
        std::string fault;
        if (e->ParseLine(line, &fault))
            FEvents.push_back(std::move(e));
        else if (!fault.empty())
            LogLine("Events file " + Path + " line " + std::to_string(number) + " skipped: " + fault);
    }
}

void TVynEventsManager::AddEvent(const TEventTrigger& Trigger, const TEventAction& Action) {
    // The event gets this manager as its owner, which is where a delayed message adds its
    // follow-up.
    auto e = std::make_unique<TVynEvent>(this);
    e->SetRecords(Trigger, Action);
    FEvents.push_back(std::move(e));
}

void TVynEventsManager::HandleTrigger(TEventTriggerKind Kind, int32_t Player, int32_t P0, int32_t P1) {
    const TEventTrigger t = MakeEventTrigger(Kind, Player, P0, P1);
    // From the last to the first: events an action adds lie after the ones visited.
    for (size_t i = FEvents.size(); i-- > 0;)
        if (FEvents[i]->Execute(t)) FEvents.erase(FEvents.begin() + long(i));
}

void TVynEventsManager::HandleDefeated(int32_t Player) {
    HandleTrigger(et_Defeated, Player);
}

void TVynEventsManager::HandleHouseBuilt(int32_t HouseKind, int32_t Owner) {
    // The owner is compared as the player and the house kind as the first parameter, so
    // "HOUSE_BUILT 1 7" waits for player 1 to finish a house of kind 7.
    HandleTrigger(et_HouseBuilt, Owner, HouseKind);
}

void TVynEventsManager::HandleTime(uint32_t Tick) {
    // Time belongs to no player, so a TIME rule matches only with -1 as its player. Ticks are
    // compared for equality: a tick that is never reported here leaves its events waiting.
    HandleTrigger(et_Time, -1, int32_t(Tick));
}

void TVynEventsManager::Save(TVynMemoryStream& S) const {
    S.WriteInteger(Count());
    for (const auto& e : FEvents) e->Save(S);
}

void TVynEventsManager::Load(TVynMemoryStream& S) {
    const int32_t count = S.ReadInteger();
    // An event takes two records, so a count the remaining bytes cannot hold is refused before
    // memory is reserved. The product is made in 64 bits so that a huge count cannot wrap past the
    // test.
    if (count < 0 || int64_t(count) * 2 * EVENT_RECORD_BYTES > S.BytesLeft())
        throw EStreamError("Events: bad count " + std::to_string(count));
    std::vector<std::unique_ptr<TVynEvent>> loaded;
    loaded.reserve(size_t(count));
    for (int32_t i = 0; i < count; i++) {
        auto e = std::make_unique<TVynEvent>(this);
        e->Load(S);
        loaded.push_back(std::move(e));
    }
    // The present events are replaced only after the last one has loaded; an exception before this
    // keeps them.
    FEvents = std::move(loaded);
}
