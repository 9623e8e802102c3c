/*
 * Carries a house from placement through construction, work, damage and demolition, and saves and
 * restores it. Materials raise BuildProgress until the house completes and Activate creates its
 * THouseAction, whose SubAction bits then drive animation, fire and sound. Stock lives in
 * fResourceIn and ResourceOut, while Requested mirrors the demands registered with the players
 * context, so stock and demand code must change them together. UpdateState is the tick for
 * finished houses. Destruction passes through DemolishHouse to CloseHouse, which marks the object
 * IsDestroyed but does not delete it. Terrain, statistics, offers and demands live outside the
 * house and are updated at each of these steps.
 */
#include "Vyn_Houses.h"

#include <algorithm>
#include <cmath>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"

namespace {

constexpr int32_t MAX_WARE_ORDER = 999;
constexpr int32_t HOUSE_MESSAGE = 1;
constexpr int32_t TEXT_HOUSE_UNOCCUPIED = 220;
// Eight consecutive bits starting at ha_Fire1, so UpdateFireLevel can clear the whole set before
// adding back the ones it needs.
constexpr uint32_t FIRE_BITS = 0xFFu << ha_Fire1; // activities 11..18

TTerrain& Terrain() {
    VYN_ASSERT(gTerrain != nullptr, "Houses need a terrain");
    return *gTerrain;
}

TVynPlayerStats* StatsOf(int8_t Owner) {
    return PlayersContext().PlayerStats(Owner);
}

// Used where a slot's ware indexes statistics or is requested by quota, so slot values outside
// WARE_MIN to WARE_MAX are skipped there.
bool IsRealWare(TWareKind W) {
    return W >= WARE_MIN && W <= WARE_MAX;
}

// Slots count from 1 and each takes one byte, lowest byte first: for 0x0B07, slot 1 gives 0x07 and
// slot 2 shifts by 8 and gives 0x0B.
TWareKind SlotWare(uint32_t Wares, int Slot) {
    return TWareKind((Wares >> (8 * (Slot - 1))) & 0xFF);
}

// Falls back to the kind's number when no house data is loaded, so an error text can still be
// built where HouseDatOf would assert.
std::string HouseKindName(THouseKind Kind) {
    const TVynHouseDatCollection* dat = GameContext().HouseDat();
    return dat ? dat->GetHouseDat(Kind).DisplayName() : "house kind " + std::to_string(int(Kind));
}

// One kind may have several rows, and must where the same phase needs a different sound or volume
// at another step, as with the coal mine's steps 5 and 24 in phase 0. MakeSound plays the first
// row that matches and stops there.
struct TSoundRow {
    THouseKind Kind;
    uint8_t PhaseMask; // bit p: phase p
    int8_t Steps[4];   // alternatives, -1 ends
    TSoundFX Sound;
    float Volume;
};

// clang-format off
const TSoundRow HouseSounds[] = {
    {hk_ArmorSmithy,    0b00110, {13, 28, -1, -1},  sfx_BlacksmithBang,  1},
    {hk_ArmorSmithy,    0b11000, {8, 22, -1, -1},   sfx_BlacksmithFire,  1},
    {hk_ArmorWorkshop,  0b00010, {3, 13, 23, -1},   sfx_saw,             1},
    {hk_ArmorWorkshop,  0b00100, {17, 28, -1, -1},  sfx_CarpenterHammer, 1},
    {hk_ArmorWorkshop,  0b01000, {10, 20, -1, -1},  sfx_CarpenterHammer, 1},
    {hk_Bakery,         0b00100, {6, 25, -1, -1},   sfx_BakerSlap,       1},
    {hk_Butchery,       0b00010, {8, 16, 24, -1},   sfx_ButcherCut,      1},
    {hk_Butchery,       0b00100, {9, 21, -1, -1},   sfx_SausageString,   1},
    {hk_CoalMine,       0b00001, {5, -1, -1, -1},   sfx_coalDown,        1},
    {hk_CoalMine,       0b00001, {24, -1, -1, -1},  sfx_CoalMineThud,    0.8f},
    {hk_CoalMine,       0b00010, {7, -1, -1, -1},   sfx_Mine,            1},
    {hk_CoalMine,       0b10000, {1, -1, -1, -1},   sfx_coalDown,        1},
    {hk_GoldMine,       0b00010, {5, -1, -1, -1},   sfx_Mine,            1},
    {hk_IronMine,       0b00010, {7, -1, -1, -1},   sfx_Mine,            1},
    {hk_IronSmelter,    0b00010, {1, 16, -1, -1},   sfx_metallurgists,   1},
    {hk_IronSmelter,    0b00100, {1, -1, -1, -1},   sfx_metallurgists,   1},
    {hk_IronSmelter,    0b00100, {13, -1, -1, -1},  sfx_wineDrain,       1},
    {hk_GoldSmelter,    0b00100, {6, -1, -1, -1},   sfx_metallurgists,   1},
    {hk_GoldSmelter,    0b01000, {16, 20, -1, -1},  sfx_wineDrain,       1},
    {hk_Mill,           0b00010, {0, -1, -1, -1},   sfx_mill,            1},
    {hk_Quarry,         0b00010, {4, 13, -1, -1},   sfx_QuarryClink,     1},
    {hk_Quarry,         0b10000, {4, 13, 22, -1},   sfx_QuarryClink,     1},
    {hk_Sawmill,        0b00010, {1, -1, -1, -1},   sfx_saw,             1},
    {hk_School,         0b10000, {28, -1, -1, -1},  sfx_SchoolDing,      1},
    {hk_SwineStable,    0b00010, {10, 20, -1, -1},  sfx_ButcherCut,      1},
    {hk_SwineStable,    0b00100, {1, -1, -1, -1},   sfx_ButcherCut,      1},
    {hk_Tannery,        0b00010, {5, -1, -1, -1},   sfx_Leather,         0.8f},
    {hk_WeaponSmithy,   0b00001, {17, 22, -1, -1},  sfx_BlacksmithFire,  1},
    {hk_WeaponSmithy,   0b00110, {10, 25, -1, -1},  sfx_BlacksmithBang,  1},
    {hk_WeaponSmithy,   0b01000, {8, 22, -1, -1},   sfx_BlacksmithFire,  1},
    {hk_WeaponSmithy,   0b10000, {12, -1, -1, -1},  sfx_BlacksmithBang,  1},
    {hk_WeaponWorkshop, 0b00010, {1, 10, 19, -1},   sfx_saw,             1},
    {hk_WeaponWorkshop, 0b00100, {10, 21, -1, -1},  sfx_CarpenterHammer, 1},
    {hk_WeaponWorkshop, 0b01000, {2, 13, -1, -1},   sfx_CarpenterHammer, 1},
    {hk_Vineyard,       0b00010, {1, 7, 13, 19},    sfx_wineStep,        1},
    {hk_Vineyard,       0b10000, {14, -1, -1, -1},  sfx_wineDrain,       1.5f},
    {hk_Vineyard,       0b00001, {10, -1, -1, -1},  sfx_wineDrain,       1.5f},
};
// clang-format on

} // namespace

// Equal results carry meaning: A and B both wk_Timber, as for an axe, mean two units of timber,
// while a wooden shield gives wk_Timber and wk_None, meaning one. Both wk_None means the ware has
// no cost listed here. PickOrderedSlot depends on this reading.
void WarfareCosts(TWareKind W, TWareKind& A, TWareKind& B) {
    A = B = wk_None;
    switch (W) {
    case wk_WoodenShield:
        A = wk_Timber;
        break;
    case wk_LeatherArmor:
        A = wk_Leather;
        break;
    case wk_Axe:
    case wk_Lance:
    case wk_Bow:
        A = B = wk_Timber;
        break;
    case wk_IronShield:
    case wk_IronArmor:
    case wk_Sword:
    case wk_Pike:
    case wk_Crossbow:
        A = wk_Coal;
        B = wk_Steel;
        break;
    default:
        break;
    }
}

const TVynHouseDatClass& HouseDatOf(THouseKind Kind) {
    const TVynHouseDatCollection* dat = GameContext().HouseDat();
    VYN_ASSERT(dat != nullptr, "House kind data is not loaded");
    return dat->GetHouseDat(Kind);
}

// ---- the house action

THouseAction::THouseAction(TVynHouse* AHouse, THouseState AState) : House(AHouse), State(hst_Empty) {
    SetState(AState);
}

// Entering idle clears the low six bits before setting ha_Idle, so no work phase keeps playing.
// Leaving idle drops only the idle bit; a work phase has to be set separately through
// SetWorkPhase.
void THouseAction::SetState(THouseState AState) {
    State = AState;
    if (State == hst_Idle) {
        RemoveActivity(0x3F); // work phases and smoke
        AddActivity(HouseActivityBit(ha_Idle));
    } else
        RemoveActivity(HouseActivityBit(ha_Idle));
}

// Clears the five low phase bits first, so one phase replaces another instead of joining it;
// MakeSound would otherwise take the lowest one set.
void THouseAction::SetWorkPhase(THouseActivity Phase) {
    RemoveActivity(0x1F);
    AddActivity(HouseActivityBit(Phase));
    // Restarting the counter makes the new phase begin at its first frame and keeps the step
    // numbers in HouseSounds aligned with it. The mill keeps counting across phases, so its
    // animation does not jump.
    if (House && House->HouseKind != hk_Mill) House->AnimStep = 0;
}

// ---- life

TVynHouse::TVynHouse(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner,
                     THouseBuildState State) {
    VYN_ASSERT(X != 0 && Y != 0, "Assertion failure");
    ID = AID;
    HouseKind = Kind;
    Position = MakePoint(CheckedCast<uint16_t>(X), CheckedCast<uint16_t>(Y));
    BuildState = State;
    Owner = AOwner;
}

// Puts a newly constructed house on the map. A house created as hbs_Done skips IncBuildProgress,
// so it is activated here and given full progress; any other state is laid out as a fenced site.
void TVynHouse::Place() {
    TTerrain& t = Terrain();
    const TVynPoint e = GetEntrance();
    // Read before SetHouse changes the map, because it must record whether the entrance lacked a
    // road beforehand. CloseHouse uses it to avoid removing a road that was there before the
    // house.
    LaidEntranceRoad = t.TileInsideMap(e) && t.Land(e).TileOverlay != to_Road;
    if (BuildState == hbs_Done) {
        Activate(false);
        BuildProgress = GetMaxHealth();
        // Flattening is asked for only in a running game, not in the map editor and not when no
        // game exists.
        const bool flatten = GameContext().HasGame() && !GameContext().IsMapEditor();
        t.SetHouse(Position, HouseKind, flatten, Owner, hs_Built);
    } else
        t.SetHouse(Position, HouseKind, false, Owner, hs_Fence);
}

// Reads the fields in exactly the order and widths that Save writes; a change to one needs the
// same change to the other. Values are gathered first and checked afterwards, so the error texts
// can name the house ID, which comes late in the stream.
TVynHouse::TVynHouse(TVynMemoryStream& S) {
    const uint8_t kind = S.ReadByte();
    // Checked at once, before the byte is turned into a THouseKind that later lookups use.
    if (kind < HOUSE_MIN || kind > HOUSE_MAX)
        throw EStreamError("Houses: unknown house kind " + std::to_string(kind));
    HouseKind = THouseKind(kind);
    Position = S.ReadPoint();
    const uint8_t state = S.ReadByte();
    Owner = S.ReadSignedByte();
    WoodDelivered = S.ReadByte();
    StoneDelivered = S.ReadByte();
    BuildPoints = S.ReadByte();
    BuildProgress = S.ReadWord();
    Damage = S.ReadWord();
    HasWorker = S.ReadBoolean();
    RepairOn = S.ReadBoolean();
    WareDeliveryOn = S.ReadBoolean();
    for (uint8_t& v : fResourceIn) v = S.ReadByte();
    for (uint16_t& v : Requested) v = S.ReadWord();
    for (uint8_t& v : ResourceOut) v = S.ReadByte();
    for (uint16_t& v : OrderCount) v = S.ReadWord();
    LastOrderSlot = S.ReadByte();
    Tick = S.ReadCardinal();
    AnimStep = S.ReadCardinal();
    IsDestroyed = S.ReadBoolean();
    LaidEntranceRoad = S.ReadBoolean();
    ReferenceCount = S.ReadInteger();
    UnoccupiedTimer = S.ReadInteger();
    ID = S.ReadInteger();
    const bool hasAction = S.ReadBoolean();
    int32_t actionHouse = 0;
    uint8_t actionState = 0;
    uint32_t activities = 0;
    if (hasAction) {
        actionHouse = S.ReadInteger();
        actionState = S.ReadByte();
        activities = S.ReadCardinal();
    }
    DepletedNoticeShown = S.ReadBoolean();
    S.ReadByte(); // reserved

    const std::string at = "House " + std::to_string(ID) + ": ";
    if (state > hbs_Done) throw EStreamError(at + "bad build state " + std::to_string(state));
    if (Owner < 0 || Owner > 7) throw EStreamError(at + "bad owner " + std::to_string(Owner));
    if (Position.X == 0 || Position.Y == 0 || Position.X > MAX_MAP_SIZE || Position.Y > MAX_MAP_SIZE)
        throw EStreamError(at + "bad position " + PointToStr(Position));
    if (ID <= 0 || ReferenceCount < 0) throw EStreamError(at + "bad ID or reference count");
    if (LastOrderSlot > HOUSE_SLOTS) throw EStreamError(at + "bad order slot");
    for (uint16_t o : OrderCount)
        if (o > MAX_WARE_ORDER) throw EStreamError(at + "order above " + std::to_string(MAX_WARE_ORDER));
    // Bits above ha_Fire8 have no activity, and the action must name this house or 0, the value
    // Save writes when the action has no house.
    if (hasAction && (actionState > hst_Work || (activities >> (ha_Fire8 + 1)) != 0 ||
                      (actionHouse != ID && actionHouse != 0)))
        throw EStreamError(at + "bad house action");
    // The upper limit comes from the kind data, so this check is possible only when that data is
    // loaded; without this condition GetMaxHealth would assert.
    if (GameContext().HouseDat()) {
        if (BuildProgress > GetMaxHealth() || Damage > GetMaxHealth())
            throw EStreamError(at + "progress or damage above the kind's " + std::to_string(GetMaxHealth()));
    }
    BuildState = THouseBuildState(state);
    if (hasAction) {
        Action = new THouseAction(this, THouseState(actionState));
        // Overwrites what the constructor's SetState did to the bits, so the saved set of
        // activities is restored exactly.
        Action->SubAction = activities;
        Action->LoadedHouseID = actionHouse;
    }
}

TVynHouse::~TVynHouse() {
    delete Action;
}

void TVynHouse::Save(TVynMemoryStream& S) const {
    S.WriteByte(HouseKind);
    S.WritePoint(Position);
    S.WriteByte(BuildState);
    S.WriteSignedByte(Owner);
    S.WriteByte(WoodDelivered);
    S.WriteByte(StoneDelivered);
    S.WriteByte(BuildPoints);
    S.WriteWord(BuildProgress);
    S.WriteWord(Damage);
    S.WriteBoolean(HasWorker);
    S.WriteBoolean(RepairOn);
    S.WriteBoolean(WareDeliveryOn);
    for (uint8_t v : fResourceIn) S.WriteByte(v);
    for (uint16_t v : Requested) S.WriteWord(v);
    for (uint8_t v : ResourceOut) S.WriteByte(v);
    for (uint16_t v : OrderCount) S.WriteWord(v);
    S.WriteByte(LastOrderSlot);
    S.WriteCardinal(Tick);
    S.WriteCardinal(AnimStep);
    S.WriteBoolean(IsDestroyed);
    S.WriteBoolean(LaidEntranceRoad);
    S.WriteInteger(ReferenceCount);
    S.WriteInteger(UnoccupiedTimer);
    S.WriteInteger(ID);
    // This flag tells the reader whether the three action fields follow. An unfinished or closed
    // house has no action, so they are left out.
    S.WriteBoolean(Action != nullptr);
    if (Action) {
        S.WriteInteger(Action->House ? Action->House->ID : 0);
        S.WriteByte(Action->State);
        S.WriteCardinal(Action->SubAction);
    }
    S.WriteBoolean(DepletedNoticeShown);
    S.WriteByte(0);
}

// Counts a holder of this pointer; each call needs a matching ReleaseHousePointer. Since closing a
// house does not delete it, a holder can still see IsDestroyed.
TVynHouse* TVynHouse::GetHousePointer() {
    ReferenceCount = CheckedAdd(ReferenceCount, 1);
    return this;
}

void TVynHouse::ReleaseHousePointer() {
    // A release without a matching GetHousePointer is reported with the kind and position instead
    // of letting the count go negative.
    if (ReferenceCount < 1) throw ELocError("House remove pointer for " + HouseKindName(HouseKind), Position);
    ReferenceCount--;
}

// The entrance lies in the anchor's row, shifted by the kind's door offset: an anchor at X 10 with
// offset -1 has its entrance at X 9. SetPosition applies the reverse.
TVynPoint TVynHouse::GetEntrance() const {
    const TVynPoint p =
        MakePoint(CheckedCast<uint16_t>(Position.X + HouseDatOf(HouseKind).Dat.DoorOffsetX), Position.Y);
    VYN_ASSERT(p.X != 0 && p.Y != 0, "Assertion failure");
    return p;
}

// Health is what has been built less the damage. Damage is limited by the maximum, not by the
// progress, so on an unfinished house it can exceed BuildProgress, and the result then stops at 0.
uint16_t TVynHouse::GetHealth() const {
    return uint16_t(std::max(int32_t(BuildProgress) - int32_t(Damage), 0));
}

uint16_t TVynHouse::GetMaxHealth() const {
    return CheckedCast<uint16_t>(HouseDatOf(HouseKind).TotalBuildProgress());
}

uint16_t TVynHouse::SightRadius() const {
    const int16_t r = HouseDatOf(HouseKind).Dat.SightRadius; // a packed field: copied, not bound
    return uint16_t(std::max<int16_t>(r, 0));
}

TWareKind TVynHouse::InputWare(int Slot) const {
    return SlotWare(HouseDatOf(HouseKind).InputWares(), Slot);
}

TWareKind TVynHouse::OutputWare(int Slot) const {
    return SlotWare(HouseDatOf(HouseKind).OutputWares(), Slot);
}

// ---- activation and construction

void TVynHouse::Activate(bool Built) {
    TVynPlayersContext& players = PlayersContext();
    if (TVynPlayerStats* stats = StatsOf(Owner)) stats->CountHouseCreated(HouseKind, Built);
    players.RevealForTeam(Owner, Position, 255, SightRadius());
    // The previous action is dropped first, so activating again does not leak it. The new one
    // starts in hst_Empty with its flags up.
    delete Action;
    Action = new THouseAction(this, hst_Empty);
    Action->AddActivity(HouseActivityBit(ha_FlagShtok) | HouseActivityBit(ha_Flag1) |
                        HouseActivityBit(ha_Flag2) | HouseActivityBit(ha_Flag3));
    // Damage taken during construction is kept, so the fire it implies has to appear as soon as
    // the house has an action.
    UpdateFireLevel();
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++) {
        const TWareKind w = InputWare(slot);
        if (w == wk_None) continue;
        // These inputs take a group of wares, so a single standing demand covers them and
        // Requested stays untouched. Ordinary inputs ask for their quota as one-time demands and
        // record it in Requested.
        if (w == wk_All || w == wk_Warfare)
            players.AddDemand(Owner, this, nullptr, w, 1, dt_Always, di_Normal);
        else {
            const uint8_t quota = GetInputQuota(slot);
            players.AddDemand(Owner, this, nullptr, w, quota, dt_Once, di_Normal);
            Requested[slot - 1] = uint16_t(Requested[slot - 1] + quota);
        }
    }
}

// One builder's stroke. Each delivered unit is turned into 50 points and each call spends 5, so a
// unit lasts ten calls. Call it only when HasBuildMaterial is true, or the assertions below fail
// for want of a ware.
void TVynHouse::IncBuildProgress() {
    if (IsComplete()) return;
    const TVynHouseDatClass& dat = HouseDatOf(HouseKind);
    if (BuildState == hbs_Wood && BuildPoints == 0) {
        VYN_ASSERT(WoodDelivered > 0, "Assertion failure");
        WoodDelivered--;
        BuildPoints = uint8_t(BuildPoints + 50);
    } else if (BuildState == hbs_Stone && BuildPoints == 0) {
        VYN_ASSERT(StoneDelivered > 0, "Assertion failure");
        StoneDelivered--;
        BuildPoints = uint8_t(BuildPoints + 50);
    }
    BuildProgress = uint16_t(BuildProgress + 5);
    BuildPoints = uint8_t(std::max(0, BuildPoints - 5));
    // Equality works because progress moves in steps of 5 towards a multiple of 50: with a wood
    // cost of 3 the walls start at exactly 150, and with a stone cost of 2 the house is done at
    // 250.
    if (BuildState == hbs_Wood && BuildProgress == 50 * dat.Dat.WoodCost)
        BuildState = hbs_Stone;
    else if (BuildState == hbs_Stone && BuildProgress - 50 * dat.Dat.WoodCost == 50 * dat.Dat.StoneCost) {
        BuildState = hbs_Done;
        if (TVynPlayerStats* stats = StatsOf(Owner)) stats->CountHouseEnded(HouseKind);
        // Runs after BuildState has become hbs_Done, so the house registers its demands and gains
        // its action as a finished one.
        Activate(true);
        GameContext().HandleHouseBuilt(HouseKind, Owner);
        // Damage from the building period has not been queued for repair, since AddDamage does
        // that only for complete houses; it is handed over here.
        if (Damage > 0 && RepairOn) PlayersContext().AddHouseRepair(Owner, this);
    }
}

// Points left from a unit already opened count as material, so a builder can go on while the
// delivered stock is 0.
bool TVynHouse::HasBuildMaterial() const {
    if (BuildState == hbs_Wood) return WoodDelivered > 0 || BuildPoints > 0;
    if (BuildState == hbs_Stone) return StoneDelivered > 0 || BuildPoints > 0;
    return false;
}

void TVynHouse::AddBuildMaterial(TWareKind Ware) {
    if (Ware == wk_Timber)
        WoodDelivered = CheckedAdd<uint8_t>(WoodDelivered, 1);
    else if (Ware == wk_Stone)
        StoneDelivered = CheckedAdd<uint8_t>(StoneDelivered, 1);
    else
        throw ELocError("WIP house is not supposed to recieve " + TVynResourceDat(Ware).DisplayName() +
                            ", right?",
                        Position);
}

// ---- damage, fire and repair

bool TVynHouse::AddDamage(int32_t Amount, bool MapEditor) {
    if (IsDestroyed) return false;
    TVynPlayersContext& players = PlayersContext();
    if (BuildState == hbs_Site) {
        players.RemoveHouse(Owner, GetEntrance(), false, false);
        return false;
    }
    // Negative amounts count as 0 and the total stops at the maximum: with a maximum of 400, 380
    // damage plus 50 gives 400. Passing 0 still runs the steps below, which EnableRepair relies
    // on.
    Damage = uint16_t(std::min<int32_t>(int32_t(Damage) + std::max(Amount, 0), GetMaxHealth()));
    if (IsComplete() && RepairOn) players.AddHouseRepair(Owner, this);
    if (IsComplete()) UpdateFireLevel();
    // An unfinished house falls once damage reaches its progress, for example 100 damage at
    // progress 100. In the map editor it stays standing even at zero health.
    if (GetHealth() == 0 && !MapEditor) {
        DemolishHouse(false, false);
        if (!players.PlayerExists(Owner)) return true;
        if (TVynPlayerStats* stats = StatsOf(Owner)) {
            // Losing a finished house counts as a loss, while an unfinished one merely ends its
            // construction, the same count a completed build makes in IncBuildProgress.
            if (IsComplete())
                stats->CountHouseLost(HouseKind);
            else
                stats->CountHouseEnded(HouseKind);
        }
        return true;
    }
    return false;
}

void TVynHouse::AddRepair(int32_t Amount) {
    Damage = uint16_t(std::max<int32_t>(int32_t(Damage) - Amount, 0));
    UpdateFireLevel();
}

// Rebuilds the fire bits from Damage alone. Any damage lights the first; each further one needs
// more than another eighth of the maximum. With a maximum of 400 and damage 120, the limits 50 and
// 100 are passed but 150 is not, so three fires burn.
void TVynHouse::UpdateFireLevel() {
    if (!Action) return;
    Action->RemoveActivity(FIRE_BITS);
    if (Damage > 0) Action->AddActivity(HouseActivityBit(ha_Fire1));
    const int32_t s = GetMaxHealth() / 8;
    for (int k = 1; k <= 7; k++)
        if (k * s < Damage) Action->AddActivity(HouseActivityBit(THouseActivity(ha_Fire1 + k)));
}

void TVynHouse::EnableRepair() {
    RepairOn = true;
    // Zero damage changes no health but sends a complete house to the repair list. It also runs
    // the health check, so a house already at zero health is demolished here.
    AddDamage(0, false);
}

void TVynHouse::DisableRepair() {
    RepairOn = false;
    // Repairs nothing; it only refreshes the fire bits.
    AddRepair(0);
}

void TVynHouse::ToggleRepair() {
    if (RepairOn)
        DisableRepair();
    else
        EnableRepair();
}

// ---- wares

uint16_t TVynHouse::GetInputCount(TWareKind Ware) const {
    int32_t n = 0;
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++)
        if (Ware == wk_All || InputWare(slot) == Ware) n += fResourceIn[slot - 1];
    return uint16_t(n);
}

uint8_t TVynHouse::GetOutputCount(TWareKind Ware) const {
    int32_t n = 0;
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++)
        if (Ware == wk_All || OutputWare(slot) == Ware) n += ResourceOut[slot - 1];
    // The sum of several slots can exceed one byte, so it is capped at 255 rather than wrapping.
    return uint8_t(std::min(n, 255));
}

uint16_t TVynHouse::GetMaxInput() const {
    return HouseKind == hk_Barracks || HouseKind == hk_Market || HouseKind == hk_Store ? 65535 : 5;
}

// A normal delivery raises the stock only, since Requested already counted the ware while it was
// on its way. A script's gift was not requested, so it is also balanced against open demands.
void TVynHouse::AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript) {
    VYN_ASSERT(Ware != wk_None, "Assertion failure");
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++) {
        if (InputWare(slot) != Ware) continue;
        const int i = slot - 1;
        int32_t n = Count;
        // Limits a script to the free room: with room for 5 and 3 in stock, a gift of 4 becomes 2,
        // and a negative count becomes 0.
        if (FromScript) n = EnsureRange<int32_t>(n, 0, int32_t(GetMaxInput()) - fResourceIn[i]);
        fResourceIn[i] = CheckedCast<uint8_t>(fResourceIn[i] + n);
        if (FromScript) {
            Requested[i] = CheckedCast<uint16_t>(Requested[i] + n);
            // Requested covers stock plus wares still expected. The gift adds n to it, then each
            // open demand that could be withdrawn takes one off: Requested 5 with a gift of 2 goes
            // to 7, and back to 5 if both demands are removed.
            const int32_t removed = PlayersContext().TryRemoveDemand(Owner, this, Ware, n);
            Requested[i] = uint16_t(std::max(0, Requested[i] - removed));
        }
    }
}

// Uses up stock and asks for replacements up to the quota. With quota and Requested both 5, taking
// 2 leaves 3 and adds two demands; had the quota been lowered to 3, no demand would be added.
// Taking more than the slot holds fails the assertion.
void TVynHouse::TakeWareFromInput(TWareKind Ware, int32_t Count) {
    VYN_ASSERT(Ware != wk_None, "Assertion failure");
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++) {
        if (InputWare(slot) != Ware) continue;
        const int i = slot - 1;
        VYN_ASSERT(fResourceIn[i] >= Count, "fResourceIn[i]<0");
        fResourceIn[i] = uint8_t(fResourceIn[i] - Count);
        Requested[i] = uint16_t(std::max(0, Requested[i] - Count));
        for (int32_t k = 0; k < Count; k++)
            if (Requested[i] < GetInputQuota(slot)) {
                PlayersContext().AddDemand(Owner, this, nullptr, Ware, 1, dt_Once, di_Normal);
                Requested[i]++;
            }
        return;
    }
}

// The quota is the owner's ratio for this ware at this kind of house, or 5 when the owner has no
// statistics.
uint8_t TVynHouse::GetInputQuota(int Slot) const {
    const TVynPlayerStats* stats = StatsOf(Owner);
    return stats ? stats->GetRatio(InputWare(Slot), HouseKind) : 5;
}

// Brings open demands in line after a quota changes. Raising it from 3 to 5 adds a demand for 2.
void TVynHouse::UpdateResRequest() {
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++) {
        const TWareKind w = InputWare(slot);
        if (!IsRealWare(w)) continue;
        const int i = slot - 1;
        const uint8_t quota = GetInputQuota(slot);
        if (Requested[i] < quota) {
            PlayersContext().AddDemand(Owner, this, nullptr, w, quota - Requested[i], dt_Once, di_Normal);
            Requested[i] = quota;
        } else if (Requested[i] > quota) {
            const int32_t removed = PlayersContext().TryRemoveDemand(Owner, this, w, Requested[i] - quota);
            // Some demands may not be withdrawn, so only the number actually removed is
            // subtracted. Going from 5 to 2 with one removed leaves Requested at 4, which still
            // matches what may arrive.
            Requested[i] = uint16_t(Requested[i] - removed);
        }
    }
}

// New stock is offered for collection at once, so calling this both stores and publishes the ware.
// TakeWareFromOutput lowers only the stock.
void TVynHouse::AddWareToOutput(TWareKind Ware, int32_t Count) {
    if (Ware == wk_None) return;
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++) {
        if (OutputWare(slot) != Ware) continue;
        ResourceOut[slot - 1] = CheckedCast<uint8_t>(ResourceOut[slot - 1] + Count);
        PlayersContext().AddOffer(Owner, this, Ware, Count);
    }
}

void TVynHouse::TakeWareFromOutput(TWareKind Ware, int32_t Count) {
    VYN_ASSERT(Ware != wk_None, "Assertion failure");
    VYN_ASSERT(HouseKind != hk_Barracks && HouseKind != hk_Store, "Assertion failure");
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++) {
        if (OutputWare(slot) != Ware) continue;
        VYN_ASSERT(ResourceOut[slot - 1] >= Count, "Assertion failure");
        ResourceOut[slot - 1] = uint8_t(ResourceOut[slot - 1] - Count);
        return;
    }
}

uint16_t TVynHouse::GetWareOrder(int Slot) const {
    VYN_ASSERT(Slot >= 1 && Slot <= HOUSE_SLOTS, "Assertion failure");
    // Computer players place no orders by hand, so a slot that yields a ware reads as one open
    // order and others as none; OrderCount is ignored for them.
    if (PlayersContext().IsComputerPlayer(Owner)) return OutputWare(Slot) != wk_None ? 1 : 0;
    return OrderCount[Slot - 1];
}

void TVynHouse::ChangeWareOrder(int Slot, int32_t Delta) {
    VYN_ASSERT(Slot >= 1 && Slot <= HOUSE_SLOTS, "Assertion failure");
    // Clamped at both ends: an order of 995 raised by 10 becomes 999, and one of 3 lowered by 10
    // becomes 0.
    OrderCount[Slot - 1] = uint16_t(EnsureRange<int32_t>(OrderCount[Slot - 1] + Delta, 0, MAX_WARE_ORDER));
}

// Finds the next slot that has an order and enough materials, or returns 0 when there is none. It
// takes nothing and leaves LastOrderSlot as it is; SetLastOrderedWare moves that on.
uint8_t TVynHouse::PickOrderedSlot() const {
    for (int i = 0; i < HOUSE_SLOTS; i++) {
        // Starts just after the last ordered slot and wraps round, trying that slot itself last,
        // so one large order cannot starve the others. A LastOrderSlot of 0 or HOUSE_SLOTS starts
        // at slot 1.
        const int slot = ((LastOrderSlot + i) % HOUSE_SLOTS) + 1;
        const TWareKind w = OutputWare(slot);
        if (GetWareOrder(slot) == 0) continue;
        TWareKind a, b;
        WarfareCosts(w, a, b);
        bool ok;
        // Equal costs mean either no material or two units of the same one, so a single timber is
        // not enough for an axe. Checking the two separately would let it pass.
        if (a == b)
            ok = a == wk_None || GetInputCount(a) >= 2;
        else
            ok = (a == wk_None || GetInputCount(a) >= 1) && (b == wk_None || GetInputCount(b) >= 1);
        if (ok) return uint8_t(slot);
    }
    return 0;
}

void TVynHouse::SetLastOrderedWare(TWareKind Ware) {
    if (Ware == wk_None) return;
    for (int slot = 1; slot <= HOUSE_SLOTS; slot++)
        if (OutputWare(slot) == Ware) LastOrderSlot = uint8_t(slot);
}

THouseState TVynHouse::GetActionState() const {
    return Action ? Action->State : hst_Empty;
}

void TVynHouse::SetActionState(THouseState State) {
    if (Action) Action->SetState(State);
}

// ---- the tick

void TVynHouse::UpdateState() {
    if (!IsComplete()) return;
    TVynPlayersContext& players = PlayersContext();
    // Computer players get no repair switch of their own; repair follows whether they are
    // currently allowed to build.
    if (players.IsComputerPlayer(Owner)) {
        const bool allowed = players.IsBuildAllowed(Owner);
        if (!RepairOn && allowed)
            EnableRepair();
        else if (RepairOn && !allowed)
            DisableRepair();
    }
    if (IsDestroyed) return; // the repair switch may have destroyed it
    // The countdown restarts while the house is staffed, needs no worker, or is a barracks.
    // Otherwise it runs to 0 and restarts, so the message repeats at that interval for as long as
    // the house stays empty.
    if (HasWorker || HouseDatOf(HouseKind).WorkerKind() == uk_None || HouseKind == hk_Barracks)
        UnoccupiedTimer = HOUSE_UNOCCUPIED_TIMER;
    else if (--UnoccupiedTimer <= 0) {
        UnoccupiedTimer = HOUSE_UNOCCUPIED_TIMER;
        if (players.IsLocalPlayer(Owner) && !GameContext().IsReplay())
            GameContext().AddMessage(HOUSE_MESSAGE, GameContext().GetText(TEXT_HOUSE_UNOCCUPIED),
                                     GetEntrance());
    }
    // Comes before IncAnimStep, so the sound is matched against the step this tick begins with.
    if (!IsDestroyed) MakeSound();
    IncAnimStep();
}

void TVynHouse::IncAnimStep() {
    Tick++;
    AnimStep++;
    // Under dynamic fog the surroundings must be revealed repeatedly, so it is renewed every tenth
    // tick.
    if (SW_DYNAMIC_FOG && Tick % 10 == 0) PlayersContext().RevealForTeam(Owner, Position, 128, SightRadius());
}

// Plays at most one sound per tick, and only if the house's tile is fully visible to the local
// player.
void TVynHouse::MakeSound() const {
    if (!Action || PlayersContext().LocalTileVisibility(Position.X, Position.Y) != 255) return;
    int phase = -1;
    for (int p = 0; p <= 4 && phase < 0; p++)
        if (Action->SubAction & (1u << p)) phase = p;
    if (phase < 0 || HouseKind >= hk_Woodcutters) return;
    const int32_t n = HouseDatOf(HouseKind).Dat.Animations[phase].Count & 0xFF;
    if (n == 0) return;
    // AnimStep keeps growing, so it is folded into the phase's frame count. With 30 frames, step
    // 73 becomes 13, which strikes the armor smithy's bang in phases 1 and 2. The result is not
    // negative, so the -1 fillers in Steps cannot match.
    const int32_t s = int32_t(AnimStep % uint32_t(n));
    for (const TSoundRow& r : HouseSounds) {
        if (r.Kind != HouseKind || !(r.PhaseMask >> phase & 1)) continue;
        for (int8_t step : r.Steps)
            if (step == s) {
                gSoundLib->PlayEffectAtTile(r.Sound, Position, r.Volume, true);
                return;
            }
    }
}

// ---- demolition and closing

void TVynHouse::DemolishHouse(bool Silent, bool MapEditor) {
    TVynPlayersContext& players = PlayersContext();
    if (players.Selected() == this) players.ClearSelected();
    if (!Silent && !MapEditor) gSoundLib->PlayEffectAtTile(sfx_HouseDestroy, Position, 1, true);
    players.RemAllOffers(Owner, this);
    players.RemDemand(Owner, this);
    if (TVynPlayerStats* stats = StatsOf(Owner)) {
        // Everything still inside is lost with the house, so it is booked as consumed to keep the
        // owner's ware totals balanced.
        stats->AddWareConsumed(wk_Timber, WoodDelivered);
        stats->AddWareConsumed(wk_Stone, StoneDelivered);
        for (int slot = 1; slot <= HOUSE_SLOTS; slot++) {
            if (IsRealWare(InputWare(slot))) stats->AddWareConsumed(InputWare(slot), fResourceIn[slot - 1]);
            if (IsRealWare(OutputWare(slot))) stats->AddWareConsumed(OutputWare(slot), ResourceOut[slot - 1]);
        }
    }
    TTerrain& t = Terrain();
    t.SetHouse(Position, HouseKind, false, -1, hs_None);
    if (!MapEditor) t.AddHouseRemainder(Position, HouseKind, BuildState);
    CloseHouse(MapEditor);
}

void TVynHouse::CloseHouse(bool MapEditor) {
    IsDestroyed = true;
    RepairOn = false;
    TTerrain& t = Terrain();
    const TVynPoint e = GetEntrance();
    // The entrance road goes only if it was laid with this house and is still there, and only for
    // early construction or in the editor. A house at the stone stage or finished leaves its road
    // behind.
    if (LaidEntranceRoad && (MapEditor || BuildState == hbs_Site || BuildState == hbs_Wood) &&
        t.TileInsideMap(e) && t.Land(e).TileOverlay == to_Road) {
        t.RemoveRoad(e);
        if (!MapEditor) t.Land(e).TileOverlay = to_Dig3;
    }
    // Later calls see no action: GetActionState then returns hst_Empty, and SetActionState and
    // UpdateFireLevel do nothing.
    delete Action;
    Action = nullptr;
}

// ---- painting

void TVynHouse::Paint() const {
    const TVynHouseDatClass& dat = HouseDatOf(HouseKind);
    const float wood = dat.Dat.WoodCost, stone = dat.Dat.StoneCost;
    // Converts progress to units of material. With 4 wood and 3 stone, progress 100 is 2 units and
    // half the frame; progress 275 is 5.5 units, so (5.5 - 4) / 3 gives half the walls.
    const float progress = float(BuildProgress) / 50;
    auto woodStage = [&](float P) {
        gRenderPool->QueueHouseFrame(HouseKind, Position, P);
        gRenderPool->QueueBuildMaterials(HouseKind, Position, WoodDelivered, StoneDelivered);
    };
    auto stoneStage = [&](float P) {
        gRenderPool->QueueHouseWalls(HouseKind, Position, P);
        gRenderPool->QueueBuildMaterials(HouseKind, Position, WoodDelivered, StoneDelivered);
    };
    switch (BuildState) {
    case hbs_Site:
        break;
    case hbs_Wood:
        // A kind that costs no wood shows a complete frame instead of dividing by zero; the stone
        // stage does the same.
        woodStage(wood > 0 ? progress / wood : 1);
        break;
    case hbs_Stone:
        stoneStage(stone > 0 ? (progress - wood) / stone : 1);
        break;
    case hbs_Done:
        if (SW_HOUSE_BUILD_PREVIEW != 0) {
            // The preview setting replaces the finished look: the lower half of its range draws
            // the frame and the upper half the walls, so 0.25 is a half-built frame and 0.75
            // half-built walls.
            const float x = SW_HOUSE_BUILD_PREVIEW;
            if (x < 0.5f)
                woodStage(x * 2);
            else
                stoneStage((x - 0.5f) * 2);
        } else {
            gRenderPool->QueueHouseWalls(HouseKind, Position, 1);
            gRenderPool->QueueHouseWares(HouseKind, Position, fResourceIn, ResourceOut);
            if (Action)
                gRenderPool->QueueHouseAnimations(HouseKind, Position, PlayersContext().FlagColor(Owner),
                                                  AnimStep, Action->SubAction);
        }
        break;
    }
    if (SW_SHOW_REFERENCE_DOTS)
        gRenderAux->DrawRefCountDots(ReferenceCount, Position.X + 0.5f, Position.Y + 1.0f);
}

// ---- footprint

bool TVynHouse::HitTest(int32_t X, int32_t Y) const {
    const int32_t dx = X - Position.X, dy = Y - Position.Y;
    if (dx < -2 || dx > 1 || dy < -3 || dy > 0) return false;
    return HouseDatOf(HouseKind).BuildArea()[dy + 3][dx + 2] != 0;
}

// Empties the list, then adds the covered tiles that lie on the map. Indices count from 1 here, so
// row 4, column 3 is the anchor itself.
void TVynHouse::GetCellsWithin(TVynPointList& Cells) const {
    Cells.Clear();
    const THouseArea& area = HouseDatOf(HouseKind).BuildArea();
    const int32_t mapX = gTerrain ? gTerrain->MapX : MAX_MAP_SIZE;
    for (int i = 1; i <= 4; i++)
        for (int j = 1; j <= 4; j++) {
            const int32_t x = Position.X + j - 3, y = Position.Y + i - 4;
            if (area[i - 1][j - 1] != 0 && y >= 1 && x >= 1 && x <= mapX)
                Cells.AddEntry(MakePoint(uint16_t(x), uint16_t(y)));
        }
}

TVynPoint TVynHouse::GetClosestCell(TVynPoint P) const {
    TVynPointList cells;
    GetCellsWithin(cells);
    TVynPoint r;
    VYN_ASSERT(cells.GetClosest(P, r), "Could not find closest house cell");
    return r;
}

TVynPoint TVynHouse::GetRandomCellWithin() const {
    TVynPointList cells;
    GetCellsWithin(cells);
    TVynPoint r;
    VYN_ASSERT(cells.GetRandom(r), "Assertion failure");
    return r;
}

// Measures to the nearest covered tile rather than the anchor, and returns -1 when no tile is
// listed.
float TVynHouse::GetDistance(TVynPoint P) const {
    TVynPointList cells;
    GetCellsWithin(cells);
    float best = -1;
    for (int32_t i = 0; i < cells.Count; i++) {
        const float d = PointDistance(cells.Items[size_t(i)], P);
        if (best < 0 || d < best) best = d;
    }
    return best;
}

bool TVynHouse::InReach(TVynPoint P, float Distance) const {
    // The cheap test against the anchor rejects distant points before a tile list is built. The
    // spare 6 exceeds the footprint's reach of 2 columns and 3 rows, so a point near a far corner
    // is not turned away too soon.
    return OctileDistance(P, Position) < Distance + 6 && GetDistance(P) <= Distance;
}

// Lists the passable tiles bordering the footprint by edges, not corners, each with the direction
// that faces the house. A tile touching two covered tiles, as in a notch, is entered once for each
// side.
void TVynHouse::GetCellsAround(TVynPointDirList& Cells, TPassability Pass) const {
    Cells.Clear();
    const THouseArea& area = HouseDatOf(HouseKind).BuildArea();
    auto covered = [&](int I, int J) {
        return I >= 1 && I <= 4 && J >= 1 && J <= 4 && area[I - 1][J - 1] != 0;
    };
    const TTerrain& t = Terrain();
    for (int i = 1; i <= 4; i++)
        for (int j = 1; j <= 4; j++) {
            if (!covered(i, j)) continue;
            // Rows grow southwards, so the neighbour one row up looks south to the house, and the
            // one to the right looks west.
            const struct {
                int DI, DJ;
                TVynDirection Dir;
            } sides[4] = {{-1, 0, dir_S}, {1, 0, dir_N}, {0, 1, dir_W}, {0, -1, dir_E}};
            for (const auto& sd : sides) {
                if (covered(i + sd.DI, j + sd.DJ)) continue;
                const int32_t x = Position.X + j + sd.DJ - 3, y = Position.Y + i + sd.DI - 4;
                if (x < 1 || y < 1 || x > MAX_MAP_SIZE || y > MAX_MAP_SIZE) continue;
                const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
                if (t.CheckPassability(p, Pass)) Cells.AddItem(MakePointDir(p, sd.Dir));
            }
        }
}

void TVynHouse::SetPosition(TVynPoint Entrance) {
    VYN_ASSERT(GameContext().IsMapEditor(), "Assertion failure");
    TTerrain& t = Terrain();
    // The house is lifted off the map first, so its own tiles do not block a move that overlaps
    // its old place. If the new place is refused, Position stays and the steps below put the house
    // back with its entrance road.
    t.SetHouse(Position, HouseKind, false, -1, hs_None);
    t.RemoveRoad(GetEntrance());
    if (PlayersContext().CanAddHousePlan(Entrance, HouseKind))
        Position =
            MakePoint(CheckedCast<uint16_t>(Entrance.X - HouseDatOf(HouseKind).Dat.DoorOffsetX), Entrance.Y);
    t.SetHouse(Position, HouseKind, false, Owner, hs_Built);
    t.SetField(GetEntrance(), Owner, ft_Road);
}
