/*
 * Keeps one player's running counts of houses, units and wares, and works out quantities from
 * them. The counting methods raise counters that do not go down again; how many houses stand or
 * units live is not stored but computed as a difference on each request. UpdateState turns those
 * results into one chart sample per call. Building permissions and ware shares sit beside the
 * counters, and creating a house also releases the kinds it unlocks. Save and Load walk the same
 * fields in the same order, so a change to one needs the matching change in the other.
 */
#include "Vyn_PlayerStats.h"

#include <string>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_ResourceHouseTable.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_Stream.h"

namespace {

// The three ratio tables run in parallel: row r belongs to RATIO_WARES[r], and
// RATIO_DEFAULTS[r][c] is the starting share of RATIO_HOUSES[r][c]. Coal is row 1 and
// hk_GoldSmelter its column 1, so that pair starts at 3. FRatios is saved by position, so
// reordering a table would give saved values to other pairs.
constexpr TWareKind RATIO_WARES[4] = {wk_Steel, wk_Coal, wk_Timber, wk_Corn};
// hk_None fills up the rows of wares that go to fewer than four houses.
constexpr THouseKind RATIO_HOUSES[4][4] = {{hk_WeaponSmithy, hk_ArmorSmithy, hk_None, hk_None},
                                           {hk_IronSmelter, hk_GoldSmelter, hk_WeaponSmithy, hk_ArmorSmithy},
                                           {hk_ArmorWorkshop, hk_WeaponWorkshop, hk_None, hk_None},
                                           {hk_Mill, hk_SwineStable, hk_HorseStable, hk_None}};
constexpr uint8_t RATIO_DEFAULTS[4][4] = {{5, 5, 0, 0}, {5, 3, 4, 4}, {3, 4, 0, 0}, {4, 5, 3, 0}};
constexpr uint8_t RATIO_OTHER = 5;

int RatioRow(TWareKind Ware) {
    for (int r = 0; r < 4; r++)
        if (RATIO_WARES[r] == Ware) return r;
    return -1;
}

// The test against hk_None keeps the padding from matching: without it, hk_None in the steel row
// would be found in column 2 and pass for a real pair.
int RatioColumn(int Row, THouseKind House) {
    for (int c = 0; c < 4; c++)
        if (RATIO_HOUSES[Row][c] != hk_None && RATIO_HOUSES[Row][c] == House) return c;
    return -1;
}

// The 16-bit counters stop at their top instead of failing in the middle of a game.
void Inc(uint16_t& Counter) {
    if (Counter < UINT16_MAX) Counter++;
}

// Ware and GetWareGraph index with W - WARE_MIN after this test alone, so it must hold for nothing
// outside the 28 wares.
bool IsRealWare(TWareKind W) {
    return TVynResourceDat(W).IsValid();
}

// Ware counters do not stop at their top as those raised by Inc do; the conversion and the sum
// both use the checked helpers. A plain cast would turn an Amount of -1 into 4294967295.
void AddAmount(uint32_t& Counter, int32_t Amount) {
    Counter = CheckedAdd(Counter, CheckedCast<uint32_t>(Amount));
}

uint32_t ChartValue(int32_t Qty) {
    return Qty > 0 ? uint32_t(Qty) : 0;
}

// No count is written ahead of the flags, so the array sizes are part of the save format.
void WriteFlags(TVynMemoryStream& S, const bool* Flags, size_t Count) {
    for (size_t i = 0; i < Count; i++) S.WriteBoolean(Flags[i]);
}
void ReadFlags(TVynMemoryStream& S, bool* Flags, size_t Count) {
    for (size_t i = 0; i < Count; i++) Flags[i] = S.ReadBoolean();
}

} // namespace

TVynPlayerStats::TVynPlayerStats() {
    AllowToTrade.fill(true);
    // The store needs no unlocking house. Other kinds are released as houses are created, through
    // ReleaseHousesAfter.
    HouseReleased[hk_Store] = true;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) FRatios[r][c] = RATIO_DEFAULTS[r][c];
}

THouseStats& TVynPlayerStats::House(THouseKind Kind) {
    // Must come before the access, because operator[] of std::array does not check its index.
    VYN_ASSERT(Kind < STATS_HOUSE_KINDS, "House kind out of range: " + std::to_string(int(Kind)));
    return FHouses[Kind];
}

// Returns null for a kind without counters, which lets the counting methods skip it while
// UnitStats asserts. Kinds start at UNIT_MIN, so kind 2 uses slot 0 and kind 29 the last slot, 27.
TUnitStats* TVynPlayerStats::Unit(TUnitKind Kind) {
    if (Kind < UNIT_MIN || Kind > WARRIOR_MAX) return nullptr;
    return &FUnits[Kind - UNIT_MIN];
}

TWareStats* TVynPlayerStats::Ware(TWareKind W) {
    return IsRealWare(W) ? &FWares[W - WARE_MIN] : nullptr;
}

const THouseStats& TVynPlayerStats::HouseStats(THouseKind Kind) const {
    // House only looks the record up, so casting const away changes nothing, and the caller gets a
    // const reference again.
    return const_cast<TVynPlayerStats*>(this)->House(Kind);
}

const TUnitStats& TVynPlayerStats::UnitStats(TUnitKind Kind) const {
    const TUnitStats* u = const_cast<TVynPlayerStats*>(this)->Unit(Kind);
    VYN_ASSERT(u, "Unit kind without statistics: " + std::to_string(int(Kind)));
    return *u;
}

const TWareStats& TVynPlayerStats::WareStats(TWareKind W) const {
    const TWareStats* w = const_cast<TVynPlayerStats*>(this)->Ware(W);
    VYN_ASSERT(w, "Ware without statistics: " + std::to_string(int(W)));
    return *w;
}

void TVynPlayerStats::CountHousePlanned(THouseKind Kind) {
    Inc(House(Kind).Planned);
}
void TVynPlayerStats::CountHousePlanRemoved(THouseKind Kind) {
    Inc(House(Kind).PlanRemoved);
}
void TVynPlayerStats::CountHouseStarted(THouseKind Kind) {
    Inc(House(Kind).Started);
}
void TVynPlayerStats::CountHouseEnded(THouseKind Kind) {
    Inc(House(Kind).Ended);
}
void TVynPlayerStats::CountHouseCreated(THouseKind Kind, bool WasBuilt) {
    // Both branches name a member, so Inc raises the counter itself and not a copy. The release
    // below happens in either case: a house present from the start unlocks its followers just as a
    // built one does.
    Inc(WasBuilt ? House(Kind).Built : House(Kind).Initial);
    ReleaseHousesAfter(Kind);
}
void TVynPlayerStats::CountHouseSelfDestruct(THouseKind Kind) {
    Inc(House(Kind).SelfDestruct);
}
void TVynPlayerStats::CountHouseLost(THouseKind Kind) {
    Inc(House(Kind).Lost);
}
void TVynPlayerStats::CountHouseDestroyed(THouseKind Kind) {
    Inc(House(Kind).Destroyed);
}

void TVynPlayerStats::CountUnitCreated(TUnitKind Kind, bool WasTrained) {
    if (TUnitStats* u = Unit(Kind)) Inc(WasTrained ? u->Trained : u->Initial);
}
void TVynPlayerStats::CountUnitLost(TUnitKind Kind) {
    if (TUnitStats* u = Unit(Kind)) Inc(u->Lost);
}
void TVynPlayerStats::CountUnitKilled(TUnitKind Kind) {
    if (TUnitStats* u = Unit(Kind)) Inc(u->Killed);
}

void TVynPlayerStats::AddWareInitial(TWareKind W, int32_t Amount) {
    if (!SW_STATISTICS_CHARTS || W == wk_None) return;
    TWareStats* w = Ware(W);
    VYN_ASSERT(w, "Cant't add initial good " + std::to_string(int(W)));
    AddAmount(w->Initial, Amount);
}

// Counts even with SW_STATISTICS_CHARTS off, unlike the initial and consumed amounts, so the
// produced totals do not depend on that switch.
void TVynPlayerStats::AddWareProduced(TWareKind W, int32_t Amount) {
    if (W == wk_None) return;
    // Adds the full Amount to each ware rather than sharing it out: 10 of wk_All raises the 28
    // counters by 280 together.
    if (W == wk_All) {
        for (auto& w : FWares) AddAmount(w.Produced, Amount);
        return;
    }
    TWareStats* w = Ware(W);
    VYN_ASSERT(w, "Cant't add produced good " + TVynResourceDat(W).DisplayName());
    AddAmount(w->Produced, Amount);
}

void TVynPlayerStats::AddWareConsumed(TWareKind W, int32_t Amount) {
    if (!SW_STATISTICS_CHARTS || W == wk_None) return;
    TWareStats* w = Ware(W);
    VYN_ASSERT(w, "Cant't add consumed good " + std::to_string(int(W)));
    AddAmount(w->Consumed, Amount);
}

// Houses standing now. With Initial 1, Built 5, SelfDestruct 1 and Lost 2 the answer is 3.
// Destroyed stays out, since it counts houses this player brought down. hk_Any adds up the kinds
// HOUSE_MIN to HOUSE_MAX by calling back once for each.
int32_t TVynPlayerStats::GetHouseQty(THouseKind Kind) const {
    if (Kind == hk_None) return 0;
    if (Kind == hk_Any) {
        int32_t sum = 0;
        for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++) sum += GetHouseQty(THouseKind(k));
        return sum;
    }
    const THouseStats& h = HouseStats(Kind);
    return int32_t(h.Initial) + h.Built - h.SelfDestruct - h.Lost;
}

// Open plans plus sites under work: Planned 4, PlanRemoved 1, Started 2 and Ended 1 give 4. A plan
// that becomes a site has to be counted in PlanRemoved as well as in Started, or it would appear
// twice here.
int32_t TVynPlayerStats::GetHouseWip(THouseKind Kind) const {
    if (Kind == hk_None) return 0;
    if (Kind == hk_Any) {
        int32_t sum = 0;
        for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++) sum += GetHouseWip(THouseKind(k));
        return sum;
    }
    const THouseStats& h = HouseStats(Kind);
    return int32_t(h.Planned) - h.PlanRemoved + h.Started - h.Ended;
}

int32_t TVynPlayerStats::GetUnitQty(TUnitKind Kind) const {
    const TUnitStats& u = UnitStats(Kind);
    int32_t qty = int32_t(u.Initial) + u.Trained - u.Lost;
    // Soldiers are trained from recruits, who leave the count then.
    if (Kind == uk_Recruit)
        for (int k = uk_Militia; k <= uk_Barbarian; k++) qty -= FUnits[k - UNIT_MIN].Trained;
    return qty;
}

int32_t TVynPlayerStats::GetArmyCount() const {
    int32_t sum = 0;
    for (int k = WARRIOR_MIN; k <= WARRIOR_MAX; k++) sum += GetUnitQty(TUnitKind(k));
    return sum;
}

// Recruits count as citizens until they are trained, so training a militia lowers this number by
// one and raises the army by one.
int32_t TVynPlayerStats::GetCitizensCount() const {
    int32_t sum = 0;
    for (int k = uk_Serf; k <= uk_Recruit; k++) sum += GetUnitQty(TUnitKind(k));
    return sum;
}

namespace {
// Field is a pointer to a member, so one loop serves every unit counter. From and To are unit
// kinds, both included; the offset to the slot is applied inside.
template <typename F>
int32_t SumUnits(const std::array<TUnitStats, STATS_UNIT_KINDS>& Units, int From, int To, F Field) {
    int32_t sum = 0;
    for (int k = From; k <= To; k++) sum += Units[k - UNIT_MIN].*Field;
    return sum;
}
// Same scheme as SumUnits, but house kinds index their array directly, without an offset.
template <typename F>
int32_t SumHouses(const std::array<THouseStats, STATS_HOUSE_KINDS>& Houses, int From, int To, F Field) {
    int32_t sum = 0;
    for (int k = From; k <= To; k++) sum += Houses[k].*Field;
    return sum;
}
} // namespace

int32_t TVynPlayerStats::GetCitizensTrained() const {
    return SumUnits(FUnits, uk_Serf, uk_Recruit, &TUnitStats::Trained);
}
int32_t TVynPlayerStats::GetCitizensLost() const {
    return SumUnits(FUnits, uk_Serf, uk_Recruit, &TUnitStats::Lost);
}
// Kills are entered under the victim's kind in the killer's statistics, so this is the number of
// citizens this player killed and not a part of GetCitizensLost.
int32_t TVynPlayerStats::GetCitizensKilled() const {
    return SumUnits(FUnits, uk_Serf, uk_Recruit, &TUnitStats::Killed);
}
int32_t TVynPlayerStats::GetWarriorsTrained() const {
    return SumUnits(FUnits, WARRIOR_MIN, WARRIOR_MAX, &TUnitStats::Trained);
}
int32_t TVynPlayerStats::GetWarriorsLost() const {
    return SumUnits(FUnits, WARRIOR_MIN, WARRIOR_MAX, &TUnitStats::Lost);
}
int32_t TVynPlayerStats::GetWarriorsKilled() const {
    return SumUnits(FUnits, WARRIOR_MIN, WARRIOR_MAX, &TUnitStats::Killed);
}
int32_t TVynPlayerStats::GetHousesBuilt() const {
    return SumHouses(FHouses, 0, HOUSE_MAX, &THouseStats::Built);
}
int32_t TVynPlayerStats::GetHousesLost() const {
    return SumHouses(FHouses, 0, HOUSE_MAX, &THouseStats::Lost);
}
int32_t TVynPlayerStats::GetHousesDestroyed() const {
    return SumHouses(FHouses, HOUSE_MIN, HOUSE_MAX, &THouseStats::Destroyed);
}

int64_t TVynPlayerStats::GetCivilProduced() const {
    // Needs 64 bits: the counters are 32 bits wide each, and two full ones already exceed what a
    // 32-bit sum can hold.
    int64_t sum = 0;
    for (int w = WARE_MIN; w <= WARE_MAX; w++)
        if (TVynResourceDat(TWareKind(w)).IsGoods()) sum += FWares[w - WARE_MIN].Produced;
    return sum;
}

int64_t TVynPlayerStats::GetWeaponsProduced() const {
    int64_t sum = 0;
    for (int w = WARE_MIN; w <= WARE_MAX; w++)
        if (TVynResourceDat(TWareKind(w)).IsWarEquipment()) sum += FWares[w - WARE_MIN].Produced;
    return sum;
}

// Goes through the whole table because several kinds may name the same unlocking house. It only
// sets flags, so losing that house later does not lock its followers again.
void TVynPlayerStats::ReleaseHousesAfter(THouseKind Kind) {
    for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++)
        if (GetHouseStaticRow(THouseKind(k)).UnlockedBy == Kind) HouseReleased[k] = true;
}

// A block wins over both other flags: a kind that is released, granted and blocked cannot be
// built, while a granted one needs no release.
bool TVynPlayerStats::CanBuildHouse(THouseKind Kind) const {
    VYN_ASSERT(Kind < STATS_HOUSE_KINDS, "House kind out of range: " + std::to_string(int(Kind)));
    return (HouseReleased[Kind] || HouseGranted[Kind]) && !HouseBlocked[Kind];
}

uint8_t TVynPlayerStats::GetRatio(TWareKind W, THouseKind House) const {
    const int row = RatioRow(W);
    // Without a row there is nothing to search, and RatioColumn would index the table with -1.
    const int col = row < 0 ? -1 : RatioColumn(row, House);
    return col < 0 ? RATIO_OTHER : FRatios[row][col];
}

bool TVynPlayerStats::IsRatioPair(TWareKind W, THouseKind House) {
    const int row = RatioRow(W);
    return row >= 0 && RatioColumn(row, House) >= 0;
}

// The ware must have a row, but a house outside that row is passed over without a change. Value is
// stored as given, with no range check.
void TVynPlayerStats::SetRatio(TWareKind W, THouseKind House, uint8_t Value) {
    const int row = RatioRow(W);
    VYN_ASSERT(row >= 0, "Unexpected resource at SetRatio");
    const int col = RatioColumn(row, House);
    if (col >= 0) FRatios[row][col] = Value;
}

// The reference is to the live array. UpdateState may resize it and move its elements, so pointers
// or iterators into it must not be kept across a sample.
const TCardinalArray& TVynPlayerStats::GetWareGraph(TWareKind W) const {
    VYN_ASSERT(IsRealWare(W), "Ware without a chart: " + std::to_string(int(W)));
    return ChartWares[W - WARE_MIN];
}

void TVynPlayerStats::UpdateState() {
    if (!SW_STATISTICS_CHARTS) return;
    // All chart arrays grow together, so one index fits them all. An empty set grows to 32
    // entries; after loading 40 samples capacity equals count, and the next sample makes it 72.
    if (ChartCount >= ChartCapacity) {
        ChartCapacity = ChartCount + STATS_CHART_STEP;
        ChartHouses.resize(size_t(ChartCapacity));
        ChartCitizens.resize(size_t(ChartCapacity));
        ChartArmy.resize(size_t(ChartCapacity));
        for (auto& c : ChartWares) c.resize(size_t(ChartCapacity));
    }
    const size_t i = size_t(ChartCount);
    // Quantities are differences of counters; a chart shows none rather than wrapping below 0.
    ChartHouses[i] = ChartValue(GetHouseQty(hk_Any));
    ChartArmy[i] = ChartValue(GetArmyCount());
    ChartCitizens[i] = ChartValue(GetCitizensCount());
    // Ware charts record the running total produced, not the stock, whereas the three charts above
    // show present quantities and can fall.
    for (int w = 0; w < STATS_WARES; w++) ChartWares[size_t(w)][i] = FWares[size_t(w)].Produced;
    ChartCount++;
}

void TVynPlayerStats::Save(TVynMemoryStream& S) const {
    S.WriteString("PlayerStats");
    for (const THouseStats& h : FHouses)
        for (uint16_t v : {h.Planned, h.PlanRemoved, h.Started, h.Ended, h.Initial, h.Built, h.SelfDestruct,
                           h.Lost, h.Destroyed})
            S.WriteWord(v);
    for (const TUnitStats& u : FUnits)
        for (uint16_t v : {u.Initial, u.Trained, u.Lost, u.Killed}) S.WriteWord(v);
    for (const TWareStats& w : FWares)
        for (uint32_t v : {w.Initial, w.Produced, w.Consumed}) S.WriteCardinal(v);
    for (const auto& row : FRatios)
        for (uint8_t v : row) S.WriteByte(v);
    WriteFlags(S, HouseBlocked.data(), HouseBlocked.size());
    WriteFlags(S, HouseGranted.data(), HouseGranted.size());
    WriteFlags(S, AllowToTrade.data(), AllowToTrade.size());
    WriteFlags(S, HouseReleased.data(), HouseReleased.size());
    S.WriteInteger(ChartCount);
    // Writes the samples only, not the unused tail, and relies on every chart holding at least
    // ChartCount entries.
    auto writeChart = [&](const TCardinalArray& C) {
        for (int32_t i = 0; i < ChartCount; i++) S.WriteCardinal(C[size_t(i)]);
    };
    if (ChartCount > 0) {
        writeChart(ChartHouses);
        writeChart(ChartCitizens);
        writeChart(ChartArmy);
        for (const auto& c : ChartWares) writeChart(c);
    }
}

void TVynPlayerStats::Load(TVynMemoryStream& S) {
    // Everything is read into a fresh object that replaces this one in the last statement, so an
    // error on the way discards only t.
    TVynPlayerStats t;
    S.ReadAssert("PlayerStats");
    // The list holds addresses so that each value read lands in the record; their order must stay
    // that of the value list in Save.
    for (THouseStats& h : t.FHouses)
        for (uint16_t* v : {&h.Planned, &h.PlanRemoved, &h.Started, &h.Ended, &h.Initial, &h.Built,
                            &h.SelfDestruct, &h.Lost, &h.Destroyed})
            *v = S.ReadWord();
    for (TUnitStats& u : t.FUnits)
        for (uint16_t* v : {&u.Initial, &u.Trained, &u.Lost, &u.Killed}) *v = S.ReadWord();
    for (TWareStats& w : t.FWares)
        for (uint32_t* v : {&w.Initial, &w.Produced, &w.Consumed}) *v = S.ReadCardinal();
    for (auto& row : t.FRatios)
        for (uint8_t& v : row) v = S.ReadByte();
    ReadFlags(S, t.HouseBlocked.data(), t.HouseBlocked.size());
    ReadFlags(S, t.HouseGranted.data(), t.HouseGranted.size());
    ReadFlags(S, t.AllowToTrade.data(), t.AllowToTrade.size());
    ReadFlags(S, t.HouseReleased.data(), t.HouseReleased.size());
    // Every sample is 31 Cardinals: a count the bytes cannot hold is refused before anything is sized.
    t.ChartCount = S.ReadCount(int64_t(3 + STATS_WARES) * 4);
    if (t.ChartCount > 0) {
        t.ChartCapacity = t.ChartCount;
        auto readChart = [&](TCardinalArray& C) {
            C.resize(size_t(t.ChartCount));
            for (uint32_t& v : C) v = S.ReadCardinal();
        };
        readChart(t.ChartHouses);
        readChart(t.ChartCitizens);
        readChart(t.ChartArmy);
        for (auto& c : t.ChartWares) readChart(c);
    }
    *this = std::move(t);
}
