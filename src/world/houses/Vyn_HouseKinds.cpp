/*
 * Implements the houses that keep state of their own on top of the base house record. Wares come
 * in through AddWareToInput, move between per-ware counters and leave through TakeWareFromOutput,
 * while the Book helpers report gains and losses to the owner's statistics. Stream constructors
 * read fields in the order Save writes them, so the two must change together. The school and the
 * barracks load only unit IDs, and ResolveReferences must run before their unit pointers can be
 * used.
 */
#include "Vyn_HouseKinds.h"

#include <algorithm>
#include <cmath>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_OwnerPlayer.h"
#include "units/Vyn_UnitActionGoInOut.h"
#include "units/Vyn_UnitCitizen.h"
#include "units/Vyn_Units_Warrior.h"

namespace {

// The result may be null, so callers test it before use.
TVynPlayerStats* StatsOf(int8_t Owner) {
    return PlayersContext().PlayerStats(Owner);
}

// Zero and negative counts are dropped here, which lets the demolish code pass a counter for every
// ware without checking it first.
void BookConsumed(int8_t Owner, TWareKind Ware, int32_t Count) {
    if (Count <= 0) return;
    if (TVynPlayerStats* s = StatsOf(Owner)) s->AddWareConsumed(Ware, Count);
}

void BookProduced(int8_t Owner, TWareKind Ware, int32_t Count) {
    if (Count <= 0) return;
    if (TVynPlayerStats* s = StatsOf(Owner)) s->AddWareProduced(Ware, Count);
}

// Guards the per-ware arrays, which are indexed by ware - 1: wk_None or wk_All would index outside
// them.
bool IsRealWare(TWareKind W) {
    return W >= WARE_MIN && W <= WARE_MAX;
}

// The sum is formed in 64 bits and then clamped, so a counter stops at its limit instead of
// wrapping: 65530 + 10 gives 65535, and 3 + -5 gives 0.
uint16_t AddCapped(uint16_t A, int32_t B) {
    return uint16_t(EnsureRange<int64_t>(int64_t(A) + B, 0, UINT16_MAX));
}

// The table is built on the first call and shared by later ones, so asking for a ratio does not
// construct it again.
const TVynResourceCollection& WareCosts() {
    static const TVynResourceCollection costs;
    return costs;
}

bool IsFood(uint8_t W) {
    return W == wk_Wine || W == wk_Bread || W == wk_Sausages || W == wk_Fish;
}

// Works on the raw byte, so a loaded value can be rejected before it is cast to TUnitKind.
bool IsUnitKindOrNone(uint8_t K) {
    return K == uk_None || (K >= UNIT_MIN && K <= UNIT_MAX);
}

} // namespace

// ---- breeding stables

TVynHouseSwineStable::TVynHouseSwineStable(TVynMemoryStream& S) : TVynHouse(S) {
    for (uint8_t& a : BeastAge) a = S.ReadByte();
}

void TVynHouseSwineStable::Save(TVynMemoryStream& S) const {
    TVynHouse::Save(S);
    for (uint8_t a : BeastAge) S.WriteByte(a);
}

// The beast returned need not be the one just fed, because the scan covers all five from the top
// down. With ages 4,0,3,0,0, feeding index 2 makes it 4 and returns beast 3; feeding index 1
// instead returns beast 1, which was ready before.
uint8_t TVynHouseSwineStable::FeedBeasts() {
    const int32_t b = SeededRandom(STABLE_BEASTS);
    // A beast nobody takes stays at the oldest age a byte holds.
    if (BeastAge[b] < UINT8_MAX) BeastAge[b]++;
    for (int i = STABLE_BEASTS - 1; i >= 0; i--)
        if (BeastAge[i] >= 4) return uint8_t(i + 1);
    return 0;
}

// Taking a beast resets its age to 0, which leaves the place empty until a later feeding draws it
// again. Number 0, the "none ready" answer of FeedBeasts, is ignored, as is a beast below age 4.
void TVynHouseSwineStable::TakeBeast(uint8_t Beast) {
    if (Beast < 1 || Beast > STABLE_BEASTS) return;
    if (BeastAge[Beast - 1] >= 4) BeastAge[Beast - 1] = 0;
}

void TVynHouseSwineStable::MakeSound() const {
    TVynHouse::MakeSound();
    // Beasts are heard only when the local player's visibility of the house tile is exactly 255.
    if (PlayersContext().LocalTileVisibility(Position.X, Position.Y) != 255) return;
    for (int b = 0; b < STABLE_BEASTS; b++) {
        // The 20 * b term staggers the beasts, so no two match on the same tick: index 0 matches
        // when Tick % 100 is 0, index 1 when it is 80, index 2 when it is 60.
        if (BeastAge[b] == 0 || (20 * uint32_t(b) + Tick) % 100 != 0) continue;
        // The random offset is added to the first effect of the kind, so the horse and the pig
        // variants must each stay consecutive in TSoundFX.
        const TSoundFX first = HouseKind == hk_HorseStable ? sfx_Horse1 : sfx_Pig1;
        gSoundLib->PlayEffectAtTile(TSoundFX(first + GeneralRandom::Random(4)), Position, 1, true);
    }
}

void TVynHouseSwineStable::Paint() const {
    TVynHouse::Paint();
    if (!IsComplete()) return;
    // Age 0 draws nothing, and ages above 3 share the look of age 3, so a beast ready to be taken
    // looks the same as one a feeding short of it.
    for (int b = 0; b < STABLE_BEASTS; b++)
        if (BeastAge[b] > 0)
            gRenderPool->QueueStableAnimal(HouseKind, Position, b + 1, std::min<int32_t>(BeastAge[b], 3),
                                           AnimStep);
    // The work animations again, over the beasts.
    if (Action)
        gRenderPool->QueueHouseAnimations(HouseKind, Position, PlayersContext().FlagColor(Owner), AnimStep,
                                          Action->SubAction & 0x1F);
}

// ---- inn

TVynHouseInn::TVynHouseInn(TVynMemoryStream& S) : TVynHouse(S) {
    for (int i = 0; i < INN_PLACES; i++) {
        TInnEater& e = Eaters[i];
        e.UnitType = S.ReadByte();
        e.FoodKind = S.ReadByte();
        // This word is not kept, but it must be read to stay in step with the zero word that Save
        // writes between the food and the start tick.
        S.ReadWord();
        e.EatStart = S.ReadInteger();
        // Checked place by place while loading. Food 0 is valid: it marks a guest who is seated
        // but not yet served.
        if (!IsUnitKindOrNone(e.UnitType) || (e.FoodKind != 0 && !IsFood(e.FoodKind)))
            throw EStreamError("Inn " + std::to_string(ID) + ": bad place " + std::to_string(i + 1));
    }
}

void TVynHouseInn::Save(TVynMemoryStream& S) const {
    TVynHouse::Save(S);
    for (const TInnEater& e : Eaters) {
        S.WriteByte(e.UnitType);
        S.WriteByte(e.FoodKind);
        S.WriteWord(0);
        S.WriteInteger(e.EatStart);
    }
}

// Takes the lowest free place. The guest starts without food, and Paint leaves it out until
// UpdateEater names a dish. The returned number is 1-based and is what UpdateEater and
// EaterGoesOut expect back.
uint8_t TVynHouseInn::EaterGetsInside(TUnitKind Kind) {
    for (int i = 0; i < INN_PLACES; i++)
        if (Eaters[i].UnitType == 0) {
            Eaters[i].UnitType = Kind;
            Eaters[i].FoodKind = 0;
            Eaters[i].EatStart = int32_t(Tick);
            return uint8_t(i + 1);
        }
    return 0;
}

void TVynHouseInn::UpdateEater(uint8_t Place, TWareKind Food) {
    // Place 0 is what EaterGetsInside gives when the inn is full, so a unit without a seat can
    // pass its number on with no effect.
    if (Place == 0) return;
    VYN_ASSERT(Place <= INN_PLACES, "Assertion failure");
    VYN_ASSERT(IsFood(Food), "Wrong food kind");
    Eaters[Place - 1].FoodKind = Food;
    // Restarting the clock with each dish makes the eating animation begin again from its first
    // step, since Paint draws from the ticks elapsed since EatStart.
    Eaters[Place - 1].EatStart = int32_t(Tick);
}

void TVynHouseInn::EaterGoesOut(uint8_t Place) {
    if (Place == 0) return;
    VYN_ASSERT(Place <= INN_PLACES, "Assertion failure");
    // Assigning a fresh TInnEater sets UnitType to 0, the mark that EaterGetsInside and HasSpace
    // look for.
    Eaters[Place - 1] = TInnEater();
}

bool TVynHouseInn::HasFood() const {
    return GetInputCount(wk_Wine) + GetInputCount(wk_Bread) + GetInputCount(wk_Sausages) +
               GetInputCount(wk_Fish) >
           0;
}

bool TVynHouseInn::HasSpace() const {
    for (const TInnEater& e : Eaters)
        if (e.UnitType == 0) return true;
    return false;
}

void TVynHouseInn::Paint() const {
    TVynHouse::Paint();
    if (!IsComplete()) return;
    static const float OffX[3] = {-0.5f, 0, 0.5f}, OffY[3] = {-0.05f, 0, 0.05f};
    // The six places form two rows of three: i % 3 picks the offset and i / 3 the row.
    for (int i = 0; i < INN_PLACES; i++) {
        const TInnEater& e = Eaters[i];
        if (e.UnitType == 0 || e.FoodKind == 0) continue;
        // Row and food are packed into one direction number from 1 to 8: the row gives 1 or 2, and
        // the food adds 0, 2, 4 or 6, wine being the default that adds nothing. Place index 4 with
        // sausages gives 4 / 3 + 1 = 2, then 2 + 4 = 6.
        int32_t dir = i / 3 + 1;
        switch (e.FoodKind) {
        case wk_Bread:
            dir += 2;
            break;
        case wk_Sausages:
            dir += 4;
            break;
        case wk_Fish:
            dir += 6;
            break;
        default:
            break;
        }
        const int c = i % 3;
        gRenderPool->QueueInnGuest(Position, TUnitKind(e.UnitType), PlayersContext().FlagColor(Owner),
                                   OffX[c], OffY[c], Tick - uint32_t(e.EatStart), dir, ua_Eat);
    }
}

// ---- market

TVynHouseMarket::TVynHouseMarket(TVynMemoryStream& S) : TVynHouse(S) {
    TradeAmount = S.ReadWord();
    // The ware bytes stay raw until the checks below have passed, and only then become TWareKind
    // values.
    const uint8_t from = S.ReadByte(), to = S.ReadByte();
    for (uint16_t& v : TradeIn) v = S.ReadWord();
    for (uint16_t& v : TradeOut) v = S.ReadWord();
    for (uint16_t& v : TradeRequested) v = S.ReadWord();
    const std::string at = "Market " + std::to_string(ID) + ": ";
    if (TradeAmount > MARKET_MAX_AMOUNT) throw EStreamError(at + "bad trade amount");
    // Two empty sides are accepted, as is one empty side, because a player may have chosen only
    // part of the trade. The same real ware on both sides is not.
    if (from > WARE_MAX || to > WARE_MAX || (from != 0 && from == to))
        throw EStreamError(at + "bad trade wares");
    // An order in progress needs both wares, since the exchange code indexes the stock arrays with
    // them.
    if (TradeAmount > 0 && (from == 0 || to == 0)) throw EStreamError(at + "a trade without its wares");
    for (uint16_t r : TradeRequested)
        if (r > MARKET_MAX_REQUESTED) throw EStreamError(at + "bad requested count");
    TradeFrom = TWareKind(from);
    TradeTo = TWareKind(to);
}

void TVynHouseMarket::Save(TVynMemoryStream& S) const {
    TVynHouse::Save(S);
    S.WriteWord(TradeAmount);
    S.WriteByte(TradeFrom);
    S.WriteByte(TradeTo);
    for (uint16_t v : TradeIn) S.WriteWord(v);
    for (uint16_t v : TradeOut) S.WriteWord(v);
    for (uint16_t v : TradeRequested) S.WriteWord(v);
}

bool TVynHouseMarket::TradeSet() const {
    return TradeFrom != wk_None && TradeTo != wk_None && TradeFrom != TradeTo;
}

// Adds up wares waiting to be traded and wares waiting to be carried away. Requested wares are not
// counted, as they have not arrived.
uint16_t TVynHouseMarket::GetHeldWareCount(TWareKind Ware) const {
    VYN_ASSERT(IsRealWare(Ware), "Assertion failure");
    return AddCapped(TradeIn[Ware - 1], TradeOut[Ware - 1]);
}

// The received ware is valued at 2.5 times its cost, and the smaller of the two values becomes the
// unit, so one side of the ratio is 1. With costs 2 for TradeFrom and 4 for TradeTo, f is 2 and t
// is 10, so five are given for one.
int32_t TVynHouseMarket::GetRatioFrom() const {
    if (TradeFrom == wk_None || TradeTo == wk_None) return 1;
    const float f = WareCosts().GetResourceDat(TradeFrom).Cost;
    const float t = 2.5f * WareCosts().GetResourceDat(TradeTo).Cost;
    return Round(t / std::min(f, t));
}

// The counterpart of GetRatioFrom and built on the same two values, so a change to the formula
// must be made in both. With costs 10 for TradeFrom and 2 for TradeTo, f is 10 and t is 5: one is
// given for two.
int32_t TVynHouseMarket::GetRatioTo() const {
    if (TradeFrom == wk_None || TradeTo == wk_None) return 1;
    const float f = WareCosts().GetResourceDat(TradeFrom).Cost;
    const float t = 2.5f * WareCosts().GetResourceDat(TradeTo).Cost;
    return Round(f / std::min(f, t));
}

// An owner without statistics has no restriction list, so every ware counts as tradable.
bool TVynHouseMarket::CanTradeWare(TWareKind Ware) const {
    VYN_ASSERT(IsRealWare(Ware), "Assertion failure");
    const TVynPlayerStats* s = StatsOf(Owner);
    return !s || s->AllowToTrade[Ware - 1];
}

void TVynHouseMarket::SetWareFrom(TWareKind Ware) {
    // The wares are locked while an order is open, because stock and requests already counted for
    // it belong to the old pair.
    if (!CanTradeWare(Ware) || TradeAmount != 0) return;
    TradeFrom = Ware;
    // Choosing the ware that stands on the other side clears that side, which keeps the two from
    // being equal.
    if (TradeTo == Ware) TradeTo = wk_None;
}

void TVynHouseMarket::SetWareTo(TWareKind Ware) {
    if (!CanTradeWare(Ware) || TradeAmount != 0) return;
    TradeTo = Ware;
    if (TradeFrom == Ware) TradeFrom = wk_None;
}

// Posts the demand and counts it in TradeRequested in one step, so later calculations of what is
// still needed include wares on order.
void TVynHouseMarket::Demand(TWareKind Ware, int32_t Count) {
    PlayersContext().AddDemand(Owner, this, nullptr, Ware, Count, dt_Once, di_Normal);
    TradeRequested[Ware - 1] = AddCapped(TradeRequested[Ware - 1], Count);
}

// Performs as many whole trades as stock and order allow. At ratio 5 to 1 with 12 wares in and 3
// trades ordered, n is min(12 / 5, 3) = 2: 2 wares remain in, 1 trade remains ordered and 2 wares
// go out. Both wares must be set and tradable before the call, even if no trade results.
void TVynHouseMarket::AttemptExchange() {
    VYN_ASSERT(TradeSet() && CanTradeWare(TradeFrom) && CanTradeWare(TradeTo), "Assertion failure");
    const int32_t from = GetRatioFrom(), to = GetRatioTo();
    uint16_t& in = TradeIn[TradeFrom - 1];
    if (TradeAmount == 0 || in < from) return;
    const int32_t n = std::min<int32_t>(in / from, TradeAmount);
    in = uint16_t(in - n * from);
    // A trade counts as consumption of one ware and production of the other in the owner's
    // statistics.
    BookConsumed(Owner, TradeFrom, n * from);
    TradeAmount = uint16_t(TradeAmount - n);
    TradeOut[TradeTo - 1] = AddCapped(TradeOut[TradeTo - 1], n * to);
    BookProduced(Owner, TradeTo, n * to);
    // The goods are offered as they reach the output, so that they can be fetched from the market.
    PlayersContext().AddOffer(Owner, this, TradeTo, n * to);
    gSoundLib->PlayFileSoundAt(fs_Trade, GetEntrance(), false, 1, true);
}

// Changes the number of trades, then brings stock and requests into line with it. The exchange
// runs first, because wares already in stock may fill part of the new order and so change what has
// to be requested.
void TVynHouseMarket::ChangeWareOrder(int Slot, int32_t Delta) {
    if (!TradeSet()) return;
    TradeAmount = uint16_t(EnsureRange<int32_t>(TradeAmount + Delta, 0, MARKET_MAX_AMOUNT));
    AttemptExchange();
    const int f = TradeFrom - 1;
    // With no trades left, unused input has no purpose here. It moves to the output and is offered
    // under its own kind.
    if (TradeAmount == 0 && TradeIn[f] > 0) {
        TradeOut[f] = AddCapped(TradeOut[f], TradeIn[f]);
        PlayersContext().AddOffer(Owner, this, TradeFrom, TradeIn[f]);
        TradeIn[f] = 0;
    }
    VYN_ASSERT(TradeRequested[f] <= MARKET_MAX_REQUESTED, "Assertion failure");
    // Compares the wares the order needs with those in stock or on request. At ratio 5, an order
    // cut from 2 trades to 1 with 10 requested and none in stock gives 5 - 10 = -5, so five
    // requests are to be withdrawn.
    const int32_t need = GetRatioFrom() * TradeAmount - (TradeRequested[f] + TradeIn[f]);
    if (need > 0 && TradeRequested[f] < MARKET_MAX_REQUESTED)
        Demand(TradeFrom, std::min<int32_t>(need, MARKET_MAX_REQUESTED - TradeRequested[f]));
    else if (need < 0) {
        // Only the number actually removed is subtracted, because demands that could not be
        // withdrawn remain open and must stay counted.
        const int32_t removed = PlayersContext().TryRemoveDemand(Owner, this, TradeFrom, -need);
        TradeRequested[f] = uint16_t(std::max<int32_t>(0, TradeRequested[f] - removed));
    }
}

void TVynHouseMarket::AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript) {
    VYN_ASSERT(IsRealWare(Ware), "Assertion failure");
    const int w = Ware - 1;
    // Wares given by a script were not requested, so they leave the request count alone.
    if (!FromScript) TradeRequested[w] = uint16_t(std::max<int32_t>(0, TradeRequested[w] - Count));
    if (Ware == TradeFrom && TradeAmount > 0) {
        TradeIn[w] = AddCapped(TradeIn[w], Count);
        // Each arrival is replaced by a new request while the order needs more than the request
        // limit covers. At ratio 5 with 3 trades and 10 requested, one delivery leaves 9 requested
        // and 1 in stock: need is 15 - 10 = 5, and one more is ordered. Demanding before the
        // exchange is sound, because an exchange lowers the order's need and the stock by the same
        // number.
        const int32_t need = GetRatioFrom() * TradeAmount - (TradeIn[w] + TradeRequested[w]);
        if (need > 0) Demand(Ware, std::min(Count, need));
        AttemptExchange();
    } else {
        // A delivery that arrives after the trade changed goes straight back out.
        TradeOut[w] = AddCapped(TradeOut[w], Count);
        PlayersContext().AddOffer(Owner, this, Ware, Count);
    }
}

// Reports only wares waiting to be traded. GetHeldWareCount adds the output.
uint16_t TVynHouseMarket::GetInputCount(TWareKind Ware) const {
    VYN_ASSERT(IsRealWare(Ware), "Assertion failure");
    return TradeIn[Ware - 1];
}

uint16_t TVynHouseMarket::GetWareOrder(int) const {
    return TradeAmount;
}

void TVynHouseMarket::TakeWareFromOutput(TWareKind Ware, int32_t Count) {
    VYN_ASSERT(IsRealWare(Ware) && TradeOut[Ware - 1] >= Count, "Assertion failure");
    TradeOut[Ware - 1] = uint16_t(TradeOut[Ware - 1] - Count);
}

// Stock on both sides is lost with the house, so it is booked as consumed. Open requests are not,
// as those wares never arrived.
void TVynHouseMarket::DemolishHouse(bool Silent, bool MapEditor) {
    TVynHouse::DemolishHouse(Silent, MapEditor);
    for (int w = WARE_MIN; w <= WARE_MAX; w++)
        BookConsumed(Owner, TWareKind(w), TradeIn[w - 1] + TradeOut[w - 1]);
}

// Shows the input ware with the largest stock. The comparison is strict, so on a tie the lower
// ware number wins, and an empty input draws nothing.
void TVynHouseMarket::Paint() const {
    TVynHouse::Paint();
    if (!IsComplete()) return;
    int best = 0;
    for (int w = WARE_MIN; w <= WARE_MAX; w++)
        if (TradeIn[w - 1] > (best ? TradeIn[best - 1] : 0)) best = w;
    if (best) gRenderPool->QueueMarketWares(Position, TWareKind(best), Tick, TradeIn[best - 1]);
}

// ---- school

TVynHouseSchool::TVynHouseSchool(TVynMemoryStream& S) : TVynHouse(S) {
    // Only the ID is kept here. ResolveReferences turns it into a pointer once units can be looked
    // up.
    FLoadedUnitID = S.ReadInteger();
    GoldCommitted = S.ReadBoolean();
    S.ReadByte(); // reserved
    uint8_t q[SCHOOL_QUEUE];
    for (uint8_t& k : q) k = S.ReadByte();
    const std::string at = "School " + std::to_string(ID) + ": ";
    if (FLoadedUnitID < 0) throw EStreamError(at + "bad unit ID");
    // The whole queue is checked as bytes before any entry is stored as a TUnitKind.
    for (uint8_t k : q)
        if (!IsUnitKindOrNone(k)) throw EStreamError(at + "bad queued kind " + std::to_string(k));
    for (int i = 0; i < SCHOOL_QUEUE; i++) Queue[i] = TUnitKind(q[i]);
}

void TVynHouseSchool::Save(TVynMemoryStream& S) const {
    TVynHouse::Save(S);
    S.WriteInteger(UnitInTraining ? UnitInTraining->ID : 0);
    S.WriteBoolean(GoldCommitted);
    S.WriteByte(0);
    for (TUnitKind k : Queue) S.WriteByte(k);
}

void TVynHouseSchool::ResolveReferences() {
    TVynHouse::ResolveReferences();
    UnitInTraining = FLoadedUnitID ? PlayersContext().GetUnitByID(FLoadedUnitID) : nullptr;
    // The school holds its pupil: one that is not there is a damaged save.
    if (FLoadedUnitID && !UnitInTraining)
        throw EStreamError("School " + std::to_string(ID) + ": pupil " + std::to_string(FLoadedUnitID) +
                           " is missing");
    FLoadedUnitID = 0;
}

// New entries go to the first free waiting place, and whatever does not fit is dropped silently.
// In an empty school with gold, the first of seven enters place 1 and moves at once to 0 if its
// unit can be made, the next five fill 1 to 5, and the seventh is dropped.
void TVynHouseSchool::AddUnitToQueue(TUnitKind Kind, int32_t Count) {
    for (int32_t n = 0; n < Count; n++) {
        int place = 0;
        for (int i = 1; i < SCHOOL_QUEUE && !place; i++)
            if (Queue[i] == uk_None) place = i;
        if (!place) return;
        Queue[place] = Kind;
        if (place == 1) StartTrainingUnit();
    }
}

// Moves the queue up one place and creates the pupil for place 0. It does nothing while place 0 is
// taken, nobody waits or there is no gold, so callers may invoke it after any change that could
// let training begin.
void TVynHouseSchool::StartTrainingUnit() {
    if (Queue[0] != uk_None || Queue[1] == uk_None || GetInputCount(wk_Gold) == 0) return;
    TVynPlayer* owner = OwnerPlayer(Owner);
    if (!owner) return;
    // Keeps the queue as it was, since the shift happens before it is known whether a unit can be
    // made.
    TUnitKind q[SCHOOL_QUEUE];
    std::copy(std::begin(Queue), std::end(Queue), q);
    // The gold is only marked as committed here; it leaves the stock in UnitTrainingComplete. A
    // cancelled pupil therefore costs nothing.
    GoldCommitted = true;
    for (int i = 0; i < SCHOOL_QUEUE - 1; i++) Queue[i] = Queue[i + 1];
    Queue[SCHOOL_QUEUE - 1] = uk_None;
    TVynUnit* u = owner->TrainUnit(Queue[0], GetEntrance());
    if (!u) {
        // No unit could be made: the queue stays as it was.
        std::copy(std::begin(q), std::end(q), Queue);
        GoldCommitted = false;
        return;
    }
    UnitInTraining = u->GetUnitPointer();
    u->TrainInHouse(this);
    AnimStep = 0;
}

// Place 0 must be cleared and the used gold removed before the next start: StartTrainingUnit
// refuses an occupied place 0, and it must not count the coin this pupil has just used.
void TVynHouseSchool::UnitTrainingComplete(TVynUnit* Unit) {
    VYN_ASSERT(Unit == UnitInTraining, "Should be called only by Unit itself when it's trained");
    CleanUpUnitPointer(UnitInTraining);
    Queue[0] = uk_None;
    TakeWareFromInput(wk_Gold, 1);
    BookConsumed(Owner, wk_Gold, 1);
    GoldCommitted = false;
    StartTrainingUnit();
}

void TVynHouseSchool::RemoveUnitFromQueue(int Place) {
    VYN_ASSERT(Place >= 0 && Place < SCHOOL_QUEUE, "Assertion failure");
    if (Queue[Place] == uk_None) return;
    // Removing a waiting entry closes the gap, so waiting units stay contiguous. Place 0 is
    // different, because a real unit stands behind it and has to be closed as well.
    if (Place > 0) {
        for (int i = Place; i < SCHOOL_QUEUE - 1; i++) Queue[i] = Queue[i + 1];
        Queue[SCHOOL_QUEUE - 1] = uk_None;
        return;
    }
    SetActionState(hst_Idle);
    TVynUnit* u = UnitInTraining;
    GoldCommitted = false;
    Queue[0] = uk_None;
    // The pupil never stood on the map: its tile is not given back.
    if (u) u->CloseUnit(false);
    CleanUpUnitPointer(UnitInTraining);
    StartTrainingUnit();
}

// Training is measured in 150 steps. The current work activity gives the steps already completed
// and AnimStep adds those within it: ha_Work3 at step 15 gives 60 + 15 = 75, or 0.5.
float TVynHouseSchool::GetTrainingProgress() const {
    if (!UnitInTraining || !Action) return 0;
    const uint32_t a = Action->SubAction;
    int32_t n = 0;
    if (a & HouseActivityBit(ha_Work2)) n += 30;
    if (a & HouseActivityBit(ha_Work3)) n += 60;
    if (a & HouseActivityBit(ha_Work4)) n += 90;
    if (a & HouseActivityBit(ha_Work5)) n += 120;
    if (Action->State == hst_Work) n += int32_t(AnimStep);
    return float(n) / 150;
}

bool TVynHouseSchool::IsQueueEmpty() const {
    for (TUnitKind k : Queue)
        if (k != uk_None) return false;
    return true;
}

void TVynHouseSchool::AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript) {
    TVynHouse::AddWareToInput(Ware, Count, FromScript);
    // Gold that arrives while units are waiting can start training at once. With a pupil present
    // there is nothing to start.
    if (!UnitInTraining) StartTrainingUnit();
}

void TVynHouseSchool::CloseHouse(bool MapEditor) {
    // The waiting places are emptied first, because removing place 0 ends by calling
    // StartTrainingUnit, which would otherwise make a new pupil in a closing house.
    for (int i = 1; i < SCHOOL_QUEUE; i++) Queue[i] = uk_None;
    RemoveUnitFromQueue(0);
    TVynHouse::CloseHouse(MapEditor);
}

// ---- store

const bool StoreHiddenPattern[WARE_MAX] = {
    true, false, true,  true, false, false, true, false, true,  false, false, true, true, false,
    true, false, false, true, false, true,  true, false, false, true,  false, true, true, false};

TVynHouseStore::TVynHouseStore(TVynMemoryStream& S) : TVynHouse(S) {
    for (uint16_t& v : StoreCount) v = S.ReadWord();
    for (bool& v : NotAccept) v = S.ReadBoolean();
}

void TVynHouseStore::Save(TVynMemoryStream& S) const {
    TVynHouse::Save(S);
    for (uint16_t v : StoreCount) S.WriteWord(v);
    for (bool v : NotAccept) S.WriteBoolean(v);
}

// A new store takes over the accept flags of the store that FindHouse returns, so the player's
// choices carry over. If that is this store itself, its flags stay as they are.
void TVynHouseStore::Activate(bool Built) {
    TVynHouse::Activate(Built);
    if (TVynPlayer* owner = OwnerPlayer(Owner))
        if (TVynHouse* first = owner->FindHouse(hk_Store, 1))
            if (auto* store = dynamic_cast<TVynHouseStore*>(first); store && store != this)
                std::copy(std::begin(store->NotAccept), std::end(store->NotAccept), NotAccept);
}

// wk_All adds Count of each real ware, not Count in total. Each one is both stored and offered, so
// the counters and the deliveries agree.
void TVynHouseStore::AddWareToInput(TWareKind Ware, int32_t Count, bool) {
    auto add = [&](TWareKind W) {
        StoreCount[W - 1] = AddCapped(StoreCount[W - 1], Count);
        PlayersContext().AddOffer(Owner, this, W, Count);
    };
    if (IsRealWare(Ware))
        add(Ware);
    else if (Ware == wk_All)
        for (int w = WARE_MIN; w <= WARE_MAX; w++) add(TWareKind(w));
    else
        throw ELocError("Cant't add " + TVynResourceDat(Ware).DisplayName(), Position);
}

uint16_t TVynHouseStore::GetInputCount(TWareKind Ware) const {
    VYN_ASSERT(IsRealWare(Ware), "Assertion failure");
    return StoreCount[Ware - 1];
}

void TVynHouseStore::TakeWareFromOutput(TWareKind Ware, int32_t Count) {
    VYN_ASSERT(IsRealWare(Ware) && StoreCount[Ware - 1] >= Count, "Assertion failure");
    StoreCount[Ware - 1] = uint16_t(StoreCount[Ware - 1] - Count);
}

bool TVynHouseStore::NotAcceptWare(TWareKind Ware) const {
    // The range test comes first, so a kind that has no flag is reported as not refused instead of
    // being looked up.
    return IsRealWare(Ware) && NotAccept[Ware - 1];
}

// The whole stock is lost with the store and booked as consumed; empty counters are skipped by
// BookConsumed.
void TVynHouseStore::DemolishHouse(bool Silent, bool MapEditor) {
    TVynHouse::DemolishHouse(Silent, MapEditor);
    for (int w = WARE_MIN; w <= WARE_MAX; w++) BookConsumed(Owner, TWareKind(w), StoreCount[w - 1]);
}

bool TVynHouseStore::FlagsMatchHiddenPattern() const {
    return std::equal(std::begin(NotAccept), std::end(NotAccept), std::begin(StoreHiddenPattern));
}

// Normally flips one flag. With the hidden pattern set in a single-player game, three wares
// trigger an action instead and return before the flip, so the pattern stays intact and the action
// can be repeated. Any other ware flips as usual, which breaks the pattern.
void TVynHouseStore::ToggleAcceptFlag(TWareKind Ware) {
    VYN_ASSERT(IsRealWare(Ware), "Assertion failure");
    // The trick changes results, so it never acts where peers must agree.
    TVynGameContext& game = GameContext();
    if (SW_STORE_FLAG_CHEAT && !game.IsMultiplayer() && FlagsMatchHiddenPattern()) {
        switch (Ware) {
        case wk_Crossbow:
            AddWareToInput(wk_All, 10, false);
            BookProduced(Owner, wk_All, 10);
            return;
        case wk_Horse:
            game.RequestHold(true);
            return;
        case wk_Fish:
            game.RequestHold(false);
            return;
        default:
            break;
        }
    }
    NotAccept[Ware - 1] = !NotAccept[Ware - 1];
}

// ---- barracks

namespace {
// clang-format off
const TTroopCost TroopCosts[9] = {
    {{wk_Axe,          wk_None,        wk_None,  wk_None}},  // militia
    {{wk_WoodenShield, wk_LeatherArmor, wk_Axe,   wk_None}},  // axeman
    {{wk_IronShield,   wk_IronArmor,   wk_Sword, wk_None}},  // swordman
    {{wk_LeatherArmor, wk_Bow,         wk_None,  wk_None}},  // bowman
    {{wk_IronArmor,    wk_Crossbow,    wk_None,  wk_None}},  // crossbowman
    {{wk_LeatherArmor, wk_Lance,       wk_None,  wk_None}},  // lanceman
    {{wk_IronArmor,    wk_Pike,        wk_None,  wk_None}},  // pikeman
    {{wk_WoodenShield, wk_LeatherArmor, wk_Axe,   wk_Horse}}, // cavalry
    {{wk_IronShield,   wk_IronArmor,   wk_Sword, wk_Horse}}, // heavy cavalry
};
// clang-format on
} // namespace

// The table is indexed by the distance from uk_Militia, so its rows must follow the order of the
// unit kinds.
const TTroopCost* TroopCostOf(TUnitKind Kind) {
    return Kind >= uk_Militia && Kind <= uk_HeavyCavalry ? &TroopCosts[Kind - uk_Militia] : nullptr;
}

TVynHouseBarracks::TVynHouseBarracks(TVynMemoryStream& S) : TVynHouse(S) {
    for (uint16_t& v : WarfareCount) v = S.ReadWord();
    const int32_t n = S.ReadCount(4);
    for (int32_t i = 0; i < n; i++) {
        const int32_t id = S.ReadInteger();
        // Rejects zero and negative IDs at load. Whether a unit with that ID exists is not known
        // until ResolveReferences.
        if (id <= 0) throw EStreamError("Barracks " + std::to_string(ID) + ": bad recruit ID");
        FLoadedRecruitIDs.push_back(id);
    }
}

void TVynHouseBarracks::Save(TVynMemoryStream& S) const {
    TVynHouse::Save(S);
    for (uint16_t v : WarfareCount) S.WriteWord(v);
    // Loaded but not yet resolved, the saved IDs are still the list.
    if (!FLoadedRecruitIDs.empty()) {
        S.WriteInteger(int32_t(FLoadedRecruitIDs.size()));
        for (int32_t id : FLoadedRecruitIDs) S.WriteInteger(id);
        return;
    }
    S.WriteInteger(int32_t(Recruits.size()));
    for (const TVynUnit* u : Recruits) S.WriteInteger(u->ID);
}

// Recruits keep their saved order. An ID without a unit is left out, whereas the school treats a
// missing pupil as an error. Clearing the ID list also switches Save over to the live recruits.
void TVynHouseBarracks::ResolveReferences() {
    TVynHouse::ResolveReferences();
    Recruits.clear();
    const TVynPlayersContext& players = PlayersContext();
    for (int32_t id : FLoadedRecruitIDs)
        if (TVynUnit* u = players.GetUnitByID(id)) Recruits.push_back(u);
    FLoadedRecruitIDs.clear();
}

void TVynHouseBarracks::RecruitsAdd(TVynUnit* Recruit) {
    // The search keeps a recruit from being listed twice, so one entry matches one counted
    // pointer, and RecruitsRem releases exactly that one.
    if (std::find(Recruits.begin(), Recruits.end(), Recruit) == Recruits.end())
        Recruits.push_back(Recruit->GetUnitPointer());
}

void TVynHouseBarracks::RecruitsRem(TVynUnit* Recruit) {
    auto it = std::find(Recruits.begin(), Recruits.end(), Recruit);
    if (it == Recruits.end()) return;
    // The pointer is copied out first, because erasing the entry invalidates the iterator.
    TVynUnit* u = *it;
    Recruits.erase(it);
    CleanUpUnitPointer(u);
}

void TVynHouseBarracks::ClearRecruits() {
    for (TVynUnit*& u : Recruits) CleanUpUnitPointer(u);
    Recruits.clear();
}

void TVynHouseBarracks::AddWareToInput(TWareKind Ware, int32_t Count, bool) {
    VYN_ASSERT(Ware >= BARRACKS_WARE_MIN && Ware <= BARRACKS_WARE_MAX, "Invalid resource added to barracks");
    uint16_t& n = WarfareCount[Ware - BARRACKS_WARE_MIN];
    n = AddCapped(n, Count);
}

// Other wares give 0 here, while adding or taking them is an assertion failure.
uint16_t TVynHouseBarracks::GetInputCount(TWareKind Ware) const {
    return Ware >= BARRACKS_WARE_MIN && Ware <= BARRACKS_WARE_MAX ? WarfareCount[Ware - BARRACKS_WARE_MIN]
                                                                  : 0;
}

void TVynHouseBarracks::TakeWareFromOutput(TWareKind Ware, int32_t Count) {
    VYN_ASSERT(Ware >= BARRACKS_WARE_MIN && Ware <= BARRACKS_WARE_MAX, "Invalid resource added to barracks");
    uint16_t& n = WarfareCount[Ware - BARRACKS_WARE_MIN];
    VYN_ASSERT(n >= Count, "Assertion failure");
    n = uint16_t(n - Count);
}

void TVynHouseBarracks::DemolishHouse(bool Silent, bool MapEditor) {
    TVynHouse::DemolishHouse(Silent, MapEditor);
    ClearRecruits();
    for (int w = BARRACKS_WARE_MIN; w <= BARRACKS_WARE_MAX; w++)
        BookConsumed(Owner, TWareKind(w), WarfareCount[w - BARRACKS_WARE_MIN]);
}

// Needs one recruit and at least one of each listed ware. Testing for zero is enough because no
// row of the table names a ware twice.
bool TVynHouseBarracks::CanEquip(TUnitKind Kind) const {
    const TTroopCost* cost = TroopCostOf(Kind);
    if (!cost || Recruits.empty()) return false;
    for (TWareKind w : cost->Wares)
        if (w != wk_None && GetInputCount(w) == 0) return false;
    return true;
}

// CanEquip is asked again for every warrior, so the loop ends as soon as wares or recruits run
// out: with three axes and two recruits, an order for five militia stops after two rounds.
int32_t TVynHouseBarracks::Equip(TUnitKind Kind, int32_t Count) {
    const TTroopCost* cost = TroopCostOf(Kind);
    VYN_ASSERT(cost != nullptr, "Assertion failure");
    TVynPlayer* owner = OwnerPlayer(Owner);
    int32_t made = 0;
    for (int32_t i = 0; i < Count && owner && CanEquip(Kind); i++) {
        for (TWareKind w : cost->Wares)
            if (w != wk_None) {
                TakeWareFromOutput(w, 1);
                BookConsumed(Owner, w, 1);
            }
        // The recruit who has waited longest goes first. He leaves the list before being
        // destroyed, so the list does not hold him while he is closed.
        TVynUnit* recruit = Recruits.front();
        Recruits.erase(Recruits.begin());
        if (auto* r = dynamic_cast<TVynUnitRecruit*>(recruit))
            r->DestroyInBarracks();
        else
            recruit->CloseUnit(false);
        CleanUpUnitPointer(recruit);

        const TVynPoint door = GetEntrance();
        TVynUnit* soldier = owner->AddUnit(Kind, door, false, true);
        if (!soldier) continue;
        // The soldier starts inside the house and walks out, so he must not occupy the door tile
        // yet.
        gTerrain->UnitRem(door);
        soldier->SetInHouse(this);
        soldier->Visible = false;
        soldier->Satiety = UNIT_SATIETY_EDITOR;
        // His order location is the tile below the door, facing north, which gives him a place to
        // stand outside the entrance.
        if (auto* w = dynamic_cast<TVynUnitWarrior*>(soldier))
            w->OrderLoc = MakePointDir(PointBelow(door), dir_N);
        soldier->SetActionGoInOut(ua_Walk, GO_OUTSIDE, this);
        made++;
    }
    return made;
}

// ---- woodcutters

TVynHouseWoodcutters::TVynHouseWoodcutters(TVynMemoryStream& S) : TVynHouse(S) {
    const uint8_t mode = S.ReadByte();
    // Checked before the cast, so WoodcutterMode holds one of its two named values.
    if (mode > wcm_ChopAndPlant)
        throw EStreamError("Woodcutters " + std::to_string(ID) + ": bad mode " + std::to_string(mode));
    WoodcutterMode = TWoodcutterMode(mode);
}

void TVynHouseWoodcutters::Save(TVynMemoryStream& S) const {
    TVynHouse::Save(S);
    S.WriteByte(WoodcutterMode);
}

// ---- tower

void TVynHouseTower::Paint() const {
    TVynHouse::Paint();
    if (!SW_SHOW_ATTACK_RANGES || !gTerrain) return;
    for (int dy = -8; dy <= 7; dy++)
        for (int dx = -8; dx <= 7; dx++) {
            const int32_t x = Position.X + dx, y = Position.Y + dy;
            // The loop covers a square slightly larger than the range, and the distance test cuts
            // a circle from it. Offset (4, 5) lies at about 6.4 and is filled, while (7, 0) at 7.0
            // is just outside 6.99. Tiles beyond the map edge are skipped.
            if (std::sqrt(float(dx * dx + dy * dy)) <= TOWER_RANGE && gTerrain->TileInsideMap(x, y))
                gRenderAux->FillTile(x, y, 0x40FFFFFF);
        }
}
