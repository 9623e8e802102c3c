/*
 * Runs warriors and the groups they form. A group is a commander with a list of members, each
 * pointing back to it through FCommander, and a commander has no commander itself. The order
 * methods mostly just store an order, its place and its target; UpdateState turns it into an
 * action once the current one allows that, and then sets Order back to go_None. State follows the
 * progress from walking through settling to idle, with engaging for a warrior drawn into its
 * group's fight. Order targets are counted references, so setting and dropping them goes through
 * helpers.
 */
#include "Vyn_Units_Warrior.h"

#include <algorithm>
#include <cmath>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitActionFight.h"
#include "Vyn_UnitActionWalkTo.h"
#include "Vyn_UnitTaskAttackHouse.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_DeliverQueue.h"
#include "players/Vyn_PlayerAI.h"

namespace {

// Indexed by the kind minus WARRIOR_MIN, so the entries must keep the order of the enum. If
// WARRIOR_MAX grows without a new entry here, the compiler fills the gap with the zero value and
// does not complain.
const TWarriorGroupType GroupTypeOfKind[WARRIOR_MAX - WARRIOR_MIN + 1] = {
    TWarriorGroupType::Melee,     TWarriorGroupType::Melee,     TWarriorGroupType::Melee,
    TWarriorGroupType::Ranged,    TWarriorGroupType::Ranged,    TWarriorGroupType::AntiHorse,
    TWarriorGroupType::AntiHorse, TWarriorGroupType::Mounted,   TWarriorGroupType::Mounted,
    TWarriorGroupType::Melee,     TWarriorGroupType::AntiHorse, TWarriorGroupType::Ranged,
    TWarriorGroupType::Melee,     TWarriorGroupType::Mounted};

// Food is asked for below this value, while the hunger message waits for the much lower limit on
// the next line. A warrior at 10000 gets food when ordered but is not yet reported as hungry.
constexpr int32_t SATIETY_ASKS_FOOD = 20250;
constexpr int32_t SATIETY_GROUP_HUNGRY = 3599;
// Counted in updates: the check runs on each 10th update and takes off 10, so 2400 means 240
// checks between two reminders.
constexpr int32_t HUNGRY_REMINDER_PAUSE = 2400;
constexpr int32_t TEXT_GROUP_HUNGRY = 221;
// The limit itself is outside: an offset of 3, 4 has distance 5 and is skipped, while 2, 4 with
// about 4.47 is searched.
constexpr float LINK_RADIUS = 5;

TTerrain& Terrain() {
    VYN_ASSERT(gTerrain != nullptr, "Warriors need a terrain");
    return *gTerrain;
}

// The fight ranges go by this list, whereas IsRanged asks the unit's data. A new ranged kind has
// to be added here too, or it would get the melee ranges.
bool IsRangedKind(TUnitKind K) {
    return K == uk_Bowman || K == uk_Crossbowman || K == uk_Rogue;
}

// The point 0, 0 stands for "no place given" in orders.
bool IsNoPoint(TVynPoint P) {
    return P.X == 0 && P.Y == 0;
}

// Null for a missing action as well as for one of another kind, so callers need a single test. The
// kind is compared first because the cast itself checks nothing.
TUnitActionWalkTo* AsWalk(TUnitAction* A) {
    return A && A->Kind() == uak_WalkTo ? static_cast<TUnitActionWalkTo*>(A) : nullptr;
}

TVynPlayerAI* AIOf(int8_t Owner) {
    return PlayersContext().PlayerAI(Owner);
}

} // namespace

TWarriorGroupType KindToGroupType(TUnitKind Kind) {
    VYN_ASSERT(IsWarriorKind(Kind), "Assertion failure");
    return GroupTypeOfKind[Kind - WARRIOR_MIN];
}

TVynUnitWarrior::TVynUnitWarrior(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind)
    : TVynUnit(AID, AOwner, X, Y, Kind) {
    VYN_ASSERT(IsWarriorKind(Kind), "Assertion failure");
    // Starting on its own tile gives a halt a real place before the first order comes. The
    // direction dir_NA means that none was ordered, and the current one is then used.
    OrderLoc = MakePointDir(CurrPosition, dir_NA);
}

// Reads the fields in the order in which Save writes them, so the two must change together.
// References arrive as IDs and wait in the FLoaded fields until ResolveReferences can look them
// up.
TVynUnitWarrior::TVynUnitWarrior(TVynMemoryStream& S) : TVynUnit(S) {
    const std::string at = "Warrior " + std::to_string(ID) + ": ";
    if (!IsWarriorKind(UnitType)) throw EStreamError(at + "not a warrior kind");
    FLoadedCommanderID = S.ReadInteger();
    FLoadedTargetUnitID = S.ReadInteger();
    FLoadedTargetHouseID = S.ReadInteger();
    FlagAnim = S.ReadCardinal();
    RequestedFood = S.ReadBoolean();
    HungryReminderTimer = S.ReadInteger();
    // Order and state are kept as plain bytes until their range is checked, so no invalid value
    // gets into the enum fields.
    const uint8_t order = S.ReadByte();
    const uint8_t state = S.ReadByte();
    OrderLoc = S.ReadPointDir();
    UseExactTarget = S.ReadBoolean();
    UnitsPerRow = S.ReadInteger();
    const int32_t n = S.ReadCount(4);
    FLoadedMemberIDs.resize(size_t(n));
    for (int32_t& m : FLoadedMemberIDs) m = S.ReadInteger();
    if (order > GROUP_ORDER_MAX) throw EStreamError(at + "bad order " + std::to_string(order));
    if (state > WARRIOR_PHASE_MAX) throw EStreamError(at + "bad state " + std::to_string(state));
    if (OrderLoc.Dir > dir_NW) throw EStreamError(at + "bad order direction");
    if (OrderLoc.Loc.X > MAX_MAP_SIZE || OrderLoc.Loc.Y > MAX_MAP_SIZE)
        throw EStreamError(at + "bad order location");
    if (UnitsPerRow < 1) throw EStreamError(at + "bad units per row " + std::to_string(UnitsPerRow));
    // An ID of 0 means no reference and is valid; just negative ones are refused.
    if (FLoadedCommanderID < 0 || FLoadedTargetUnitID < 0 || FLoadedTargetHouseID < 0)
        throw EStreamError(at + "bad reference");
    // Groups have two levels and no more: a warrior with a commander may not lead others.
    // UpdateState throws when that is broken.
    if (FLoadedCommanderID != 0 && n > 0) throw EStreamError(at + "a member with members");
    for (int32_t m : FLoadedMemberIDs)
        if (m <= 0 || m == ID) throw EStreamError(at + "bad member ID " + std::to_string(m));
    Order = TGroupOrder(order);
    State = TWarriorPhase(state);
}

// A warrior is freed alive only with its whole world (a teardown or a load), when its targets
// may be freed already: nothing is given back. Dying and closing release the targets.
TVynUnitWarrior::~TVynUnitWarrior() {
    OrderTargetUnit = nullptr;
    OrderTargetHouse = nullptr;
}

void TVynUnitWarrior::ResolveReferences() {
    TVynUnit::ResolveReferences();
    const TVynPlayersContext& players = PlayersContext();
    // The saved reference counts already hold these.
    FCommander = dynamic_cast<TVynUnitWarrior*>(players.GetUnitByID(FLoadedCommanderID));
    OrderTargetUnit = FLoadedTargetUnitID ? players.GetUnitByID(FLoadedTargetUnitID) : nullptr;
    OrderTargetHouse = FLoadedTargetHouseID ? players.GetHouseByID(FLoadedTargetHouseID) : nullptr;
    Members.clear();
    // An ID that finds no warrior is left out. The others keep their order, which decides their
    // places in the formation.
    for (int32_t id : FLoadedMemberIDs)
        if (auto* m = dynamic_cast<TVynUnitWarrior*>(players.GetUnitByID(id))) Members.push_back(m);
    FLoadedCommanderID = FLoadedTargetUnitID = FLoadedTargetHouseID = 0;
    FLoadedMemberIDs.clear();
}

void TVynUnitWarrior::Save(TVynMemoryStream& S) const {
    TVynUnit::Save(S);
    S.WriteInteger(FCommander ? FCommander->ID : 0);
    S.WriteInteger(OrderTargetUnit ? OrderTargetUnit->ID : 0);
    S.WriteInteger(OrderTargetHouse ? OrderTargetHouse->ID : 0);
    S.WriteCardinal(FlagAnim);
    S.WriteBoolean(RequestedFood);
    S.WriteInteger(HungryReminderTimer);
    S.WriteByte(Order);
    S.WriteByte(State);
    S.WritePointDir(OrderLoc);
    S.WriteBoolean(UseExactTarget);
    S.WriteInteger(UnitsPerRow);
    S.WriteInteger(int32_t(Members.size()));
    for (const TVynUnitWarrior* m : Members) S.WriteInteger(m->ID);
}

// ---- ranges and state

bool TVynUnitWarrior::IsRanged() const {
    return UnitDatOf(UnitType).FightType() == ft_Ranged;
}

float TVynUnitWarrior::GetFightMaxRange(bool TileBased) const {
    if (IsRangedKind(UnitType)) return 10.99f / float(SW_RANGE_DIVISOR + 1);
    return TileBased && !IsStorming() ? 1.0f : 1.42f;
}

// Ranged kinds cannot fight closer than 4 tiles. The 0.5 of the others just rules out distance 0.
float TVynUnitWarrior::GetFightMinRange() const {
    return IsRangedKind(UnitType) ? 4.0f : 0.5f;
}

// Both ends count as in range. From is a parameter so that a walking warrior can be judged from
// the tile it is stepping to.
bool TVynUnitWarrior::InFightRange(TVynPoint From, const TVynUnit* Target) const {
    const float d = PointDistance(From, Target->CurrPosition);
    return GetFightMinRange() <= d && d <= GetFightMaxRange();
}

TVynUnit* TVynUnitWarrior::FightOpponent() const {
    return IsFighting() ? static_cast<const TUnitActionFight*>(UnitAction)->Opponent : nullptr;
}

// Sets both sides of the link but does not take Unit out of an earlier group's list; the caller
// has to do that, or two commanders would list the same warrior.
void TVynUnitWarrior::AddMember(TVynUnitWarrior* Unit) {
    VYN_ASSERT(IsCommander(), "Assertion failure");
    Members.push_back(Unit);
    Unit->FCommander = this;
}

// Touches the list alone: the member's FCommander still points here until the caller changes it. A
// warrior that is not in the list is ignored.
void TVynUnitWarrior::RemoveMember(TVynUnitWarrior* Member) {
    auto it = std::find(Members.begin(), Members.end(), Member);
    if (it != Members.end()) Members.erase(it);
}

// The limit is the group's size with its commander: with 4 members a value of 9 becomes 5 and 0
// becomes 1. In the editor the planned member count takes the place of the list. A lone commander
// keeps its old value.
void TVynUnitWarrior::SetUnitsPerRow(int32_t Value) {
    if (!IsCommander()) return;
    if (!Members.empty())
        UnitsPerRow = std::clamp(Value, 1, int32_t(Members.size()) + 1);
    else if (EditorMemberCount > 0)
        UnitsPerRow = std::clamp(Value, 1, EditorMemberCount + 1);
}

// The commander holds the first place of row 1, so members count from 1 behind it. With 4 per row,
// members 1 to 3 are in row 1 and member 4 is in row 2, as 4 / 4 + 1. UnitsPerRow must be at least
// 1 for the division.
int32_t TVynUnitWarrior::GetRow() const {
    if (IsCommander()) return 1;
    const auto& list = FCommander->Members;
    const int32_t place = int32_t(std::find(list.begin(), list.end(), this) - list.begin()) + 1;
    return place / FCommander->UnitsPerRow + 1;
}

void TVynUnitWarrior::ClearOrderTarget() {
    CleanUpUnitPointer(OrderTargetUnit);
    CleanUpHousePointer(OrderTargetHouse);
}

// Drops both kinds of target first, so a new unit target also ends a house target. The new one is
// held by a counted reference.
void TVynUnitWarrior::SetOrderTarget(TVynUnit* Target) {
    ClearOrderTarget();
    OrderTargetUnit = Target ? Target->GetUnitPointer() : nullptr;
}

void TVynUnitWarrior::SetOrderHouseTarget(TVynHouse* House) {
    ClearOrderTarget();
    OrderTargetHouse = House ? House->GetHousePointer() : nullptr;
}

// More than a getter: a target that is dead or dying is let go here, so its reference does not
// keep it in its list. After a non-null result the field can be used directly, as UpdateState
// does.
TVynUnit* TVynUnitWarrior::GetOrderTargetUnit() {
    if (OrderTargetUnit && OrderTargetUnit->IsDeadOrDying()) CleanUpUnitPointer(OrderTargetUnit);
    return OrderTargetUnit;
}

TVynHouse* TVynUnitWarrior::GetOrderHouseTarget() {
    if (OrderTargetHouse && OrderTargetHouse->IsDestroyed) CleanUpHousePointer(OrderTargetHouse);
    return OrderTargetHouse;
}

// Fights with non-warriors do not count, so they neither draw the group in nor block its orders. A
// storming commander counts as fighting even without an opponent.
bool TVynUnitWarrior::IsGroupFighting() const {
    VYN_ASSERT(IsCommander(), "Assertion failure");
    if (IsStorming()) return true;
    if (const TVynUnit* o = FightOpponent(); o && IsWarriorKind(o->UnitType)) return true;
    for (const TVynUnitWarrior* m : Members)
        if (const TVynUnit* o = m->FightOpponent(); o && IsWarriorKind(o->UnitType) && !o->IsDeadOrDying())
            return true;
    return false;
}

bool TVynUnitWarrior::CanTakeOrders() const {
    return IsRanged() || !GetCommander()->IsGroupFighting();
}

// Distance is measured from the commander, not from the warrior that needs an opponent, and the
// earlier one wins a tie with the commander's own opponent first.
TVynUnit* TVynUnitWarrior::FindGroupOpponent() const {
    VYN_ASSERT(IsCommander(), "Assertion failure");
    TVynUnit* best = nullptr;
    float bestD = 0;
    auto consider = [&](TVynUnit* U) {
        if (!U || !IsWarriorKind(U->UnitType)) return;
        const float d = PointDistance(CurrPosition, U->CurrPosition);
        if (!best || d < bestD) {
            best = U;
            bestD = d;
        }
    };
    consider(FightOpponent());
    for (const TVynUnitWarrior* m : Members) consider(m->FightOpponent());
    return best;
}

// Takes the first match of the scan, not the nearest. It may be a plain member or even one of this
// warrior's own group; OrderLinkTo goes on to the commander and does nothing if both are the same.
TVynUnitWarrior* TVynUnitWarrior::FindLinkUnit(TVynPoint Loc) const {
    const TTerrain& t = Terrain();
    for (int32_t dx = -5; dx <= 5; dx++)
        for (int32_t dy = -5; dy <= 5; dy++) {
            if (std::sqrt(float(dx * dx + dy * dy)) >= LINK_RADIUS) continue;
            // Worked out in 32 bits and checked before the cast, since a place near the edge minus
            // 5 can be negative.
            const int32_t x = Loc.X + dx, y = Loc.Y + dy;
            if (!t.TileInsideMap(x, y)) continue;
            auto* w = dynamic_cast<TVynUnitWarrior*>(t.Land(uint16_t(y), uint16_t(x)).IsUnit);
            if (w && w != this && !w->IsDeadOrDying() && w->Owner == Owner && w->GroupType() == GroupType())
                return w;
        }
    return nullptr;
}

// Tells whether UpdateState may replace the current action now. If not, the order stays stored and
// is tried again in the next update.
bool TVynUnitWarrior::CanInterruptAction() const {
    if (!UnitAction) return true;
    switch (UnitAction->Kind()) {
    case uak_WalkTo:
        return UnitAction->CanAbandonExternal() && UnitAction->StepDone;
    // The pauses inside a house attack can be broken off even when locked.
    case uak_Stay:
        return HasHouseAttackTask() || !UnitAction->Locked;
    case uak_GoInOut:
    case uak_StormAttack:
        return !UnitAction->Locked;
    case uak_AbandonWalk:
        return UnitAction->StepDone && !UnitAction->Locked;
    // A ranged warrior can leave its fight at any time, others when the fight is not locked.
    case uak_Fight:
        return IsRanged() || !UnitAction->Locked;
    default:
        return true;
    }
}

// ---- enemies

TVynUnit* TVynUnitWarrior::FindEnemy() const {
    if (!SW_WARRIOR_AUTO_ENGAGE || !CanInterruptAction()) return nullptr;
    const bool ranged = IsRanged();
    if (ranged) {
        if ((UnitAction && UnitAction->Locked) || HasHouseAttackTask()) return nullptr;
        // On a walk, a ranged warrior looks for enemies just when it follows a living target that
        // is in range from its next tile. On a plain walk order it goes on without shooting.
        if (const TUnitActionWalkTo* walk = AsWalk(UnitAction)) {
            const TVynUnit* target = walk->TargetUnit;
            if (!target || target->IsDeadOrDying() || !InFightRange(NextPosition, target)) return nullptr;
        }
    }
    // Ranged warriors pass their direction to the search, so they must be turned to an enemy
    // first; the others pass dir_NA. The tile-based range limits melee to straight neighbours
    // unless storming.
    TVynUnit* u =
        Terrain().UnitsHitTestWithinRad(CurrPosition, GetFightMinRange(), GetFightMaxRange(true), Owner,
                                        at_Enemy, ranged ? Direction : dir_NA, !SW_RANDOM_TARGET_CHOICE);
    if (u && HasHouseAttackTask() && UnitAction && UnitAction->IsStay() && !IsWarriorKind(u->UnitType))
        return nullptr;
    return u;
}

void TVynUnitWarrior::FightEnemy(TVynUnit* Enemy) {
    VYN_ASSERT(Enemy != nullptr, "Fight no one?");
    const bool enemyIsWarrior = IsWarriorKind(Enemy->UnitType);
    if (UnitTask) {
        // A house attack goes on after a fight with a non-warrior.
        if (UnitTask->TaskName != utk_AttackHouse || enemyIsWarrior)
            FreeUnitTask();
        else
            UnitTask->Phase = 0;
    }
    // The walk is about to be replaced by the fight. Storing the order again lets the commander go
    // on to its place or target afterwards.
    if (IsCommander() && State == wp_Walking && !enemyIsWarrior)
        Order = GetOrderTargetUnit() ? go_AttackUnit : go_Walk;
    SetActionFight(ua_Work, Enemy);
    if (enemyIsWarrior) Enemy->CheckForEnemy();
    // Moves the group's place to the fight, so a later halt gathers the group there and not at the
    // old goal.
    if (IsCommander()) OrderLoc = MakePointDir(CurrPosition, OrderLoc.Dir);
}

bool TVynUnitWarrior::CheckForEnemy() {
    TVynUnit* e = FindEnemy();
    if (!e) return false;
    FightEnemy(e);
    return true;
}

// ---- orders

void TVynUnitWarrior::OrderWalk(TVynPointDir Loc, bool MembersOnly, bool Exact) {
    // A missing direction falls back to the last ordered one, then to the one the warrior faces.
    if (Loc.Dir == dir_NA) Loc.Dir = OrderLoc.Dir != dir_NA ? OrderLoc.Dir : Direction;
    if (IsNoPoint(Loc.Loc)) return;
    // MembersOnly spares the commander's own order and target; a member ignores the flag.
    if (!IsCommander() || !MembersOnly) {
        Order = go_Walk;
        State = wp_Idle;
        OrderLoc = Loc;
        UseExactTarget = Exact;
        ClearOrderTarget();
    }
    if (!IsCommander()) return;
    const TTerrain& t = Terrain();
    // The commander is place 1 of the formation, so Members[0] walks to place 2.
    for (size_t i = 0; i < Members.size(); i++) {
        bool inside = false;
        const TVynPoint p = PositionInFormation(Loc.Loc.X, Loc.Loc.Y, Loc.Dir, int32_t(i) + 2, UnitsPerRow,
                                                t.MapX, t.MapY, inside);
        // A spot off the map or on ground that cannot be walked is marked as not exact, and
        // CheckMemberPosition then accepts the member wherever it has come to rest.
        const bool exact = inside && t.CheckPassability(p, CanWalk);
        Members[i]->OrderWalk(MakePointDir(p, Loc.Dir), false, exact);
    }
}

void TVynUnitWarrior::OrderWalkTo(TVynPoint Loc, TVynDirection Dir) {
    OrderWalk(MakePointDir(Loc, Dir), false, true);
}

void TVynUnitWarrior::OrderHalt(uint8_t Turn, int32_t RowChange) {
    if (IsDeadOrDying()) return;
    if (!IsCommander()) {
        FCommander->OrderHalt(Turn, RowChange);
        return;
    }
    TVynPointDir base;
    // While walking, the halt is at the tile being entered, because the warrior is already on its
    // way there. When not walking, the ordered place stays, so warriors that strayed from the
    // formation return to it.
    if (IsNoPoint(OrderLoc.Loc))
        base = MakePointDir(NextPosition, Direction);
    else if (State == wp_Walking)
        base = MakePointDir(NextPosition, OrderLoc.Dir);
    else
        base = OrderLoc;
    if (base.Dir == dir_NA) base.Dir = Direction;
    if (Turn == 1) base.Dir = TurnDirectionCW(base.Dir);
    if (Turn == 2) base.Dir = TurnDirectionCCW(base.Dir);
    VYN_ASSERT(base.Dir != dir_NA, "Assertion failure");
    // Stored before the order is repeated, since ReissueOrder builds the new places from OrderLoc
    // and would otherwise use the old direction.
    OrderLoc.Dir = base.Dir;
    if (!Members.empty()) SetUnitsPerRow(UnitsPerRow + RowChange);
    // A turn or a new row width keeps a running walk or attack and just reshapes it. A plain halt
    // replaces it with a walk to the base place, which also ends the calls between OrderHalt and
    // ReissueOrder.
    if (Turn != 0 || RowChange != 0)
        ReissueOrder();
    else
        OrderWalk(base, false, true);
}

void TVynUnitWarrior::ReissueOrder() {
    VYN_ASSERT(IsCommander(), "Assertion failure");
    // The target travels as a copy of the pointer, so the order method can clear the field first
    // and still set the same target again.
    if (HasHouseAttackTask() && GetOrderHouseTarget())
        OrderAttackHouse(OrderTargetHouse);
    else if (GetOrderTargetUnit() && IsWalking())
        OrderAttackUnit(OrderTargetUnit, false);
    else if (IsWalking())
        OrderWalk(OrderLoc, false, true);
    else
        OrderHalt(0, 0);
}

void TVynUnitWarrior::OrderLinkTo(TVynUnitWarrior* Other) {
    TVynUnitWarrior* me = GetCommander();
    Other = Other->GetCommander();
    VYN_ASSERT(!Other->IsDeadOrDying(), "Can't link to a dying unit");
    VYN_ASSERT(!me->IsDeadOrDying(), "Can't link while dying");
    if (me == Other || me->GroupType() != Other->GroupType()) return;
    // The linking commander takes the middle of the first row of its old members.
    const size_t half = size_t(me->UnitsPerRow / 2);
    bool placed = false;
    std::vector<TVynUnitWarrior*> moving;
    // The list is emptied before this commander joins the other group, because a member may not
    // have members.
    moving.swap(me->Members);
    for (size_t i = 0; i < moving.size(); i++) {
        if (i == half) {
            Other->AddMember(me);
            placed = true;
        }
        Other->AddMember(moving[i]);
    }
    // Reached when the list is too short for the middle place: one member in a row of 2 gives half
    // 1, and the loop ends before it. The commander then comes last.
    if (!placed) Other->AddMember(me);
    Other->ReissueOrder();
}

void TVynUnitWarrior::OrderSplit() {
    if (!IsCommander() || Members.empty()) return;
    TVynUnitWarrior* nc = nullptr;
    // In a mixed group the first member of another kind leads, and it takes along all members
    // whose kind differs from the commander's.
    for (TVynUnitWarrior* m : Members)
        if (m->UnitType != UnitType) {
            nc = m;
            break;
        }
    const bool mixed = nc != nullptr;
    if (!mixed) {
        // For 9 warriors in rows of 3 there are 8 members: n is 4, a is 1, and Members[4] becomes
        // the new commander, about the middle of a row in the second half.
        const int32_t n = (int32_t(Members.size()) + 1) / 2;
        const int32_t a = std::min(UnitsPerRow, n) / 2;
        nc = Members[size_t(n + a - 1)];
    }
    RemoveMember(nc);
    nc->FCommander = nullptr;
    nc->UnitsPerRow = UnitsPerRow;
    nc->HungryReminderTimer = HungryReminderTimer;
    nc->OrderLoc = MakePointDir(nc->CurrPosition, OrderLoc.Dir);
    size_t i = 0;
    while (i < Members.size()) {
        // The half is worked out again as the list shrinks, so once one member moves, all behind
        // it move too. With 7 left, the first 3 stay and 4 go, which makes groups of 4 and 5 with
        // their commanders.
        const bool moves = mixed ? Members[i]->UnitType != UnitType : i >= Members.size() / 2;
        if (moves) {
            nc->AddMember(Members[i]);
            Members.erase(Members.begin() + long(i));
        } else
            i++;
    }
    UnitsPerRow = std::min(UnitsPerRow, int32_t(Members.size()) + 1);
    nc->UnitsPerRow = std::min(UnitsPerRow, int32_t(nc->Members.size()) + 1);
    OrderHalt(0, 0);
    nc->OrderHalt(0, 0);
}

// Takes Count members from the end of the list, so the rear of the formation leaves and arrives in
// reverse order. Other must be a commander, as AddMember asserts.
void TVynUnitWarrior::OrderSplitLinkTo(TVynUnitWarrior* Other, int32_t Count) {
    VYN_ASSERT(IsCommander() && Count >= 0 && Count <= int32_t(Members.size()), "Assertion failure");
    for (int32_t k = 0; k < Count; k++) {
        TVynUnitWarrior* m = Members.back();
        Members.pop_back();
        Other->AddMember(m);
    }
    UnitsPerRow = std::min(UnitsPerRow, int32_t(Members.size()) + 1);
    OrderHalt(0, 0);
    Other->OrderHalt(0, 0);
}

// Food is taken only while a request is open. Clearing the flag allows the next request.
bool TVynUnitWarrior::TakeDeliveredWare(TWareKind Ware) {
    if (!RequestedFood || !WareFitsDemand(Ware, wk_Food)) return false;
    Feed(UNIT_SATIETY_FULL);
    RequestedFood = false;
    return true;
}

void TVynUnitWarrior::OrderFood() {
    // The flag keeps a second demand from being placed while one is still open.
    if (Satiety < SATIETY_ASKS_FOOD && !RequestedFood) {
        PlayersContext().AddDemand(Owner, nullptr, this, wk_Food, 1, dt_Once, di_High);
        RequestedFood = true;
    }
    if (IsCommander())
        for (size_t i = 0; i < Members.size(); i++) Members[i]->OrderFood();
    OrderHalt(0, 0);
}

void TVynUnitWarrior::OrderStorm() {
    if (IsStorming()) return;
    Order = go_Storm;
    State = wp_Idle;
    ClearOrderTarget();
    if (IsCommander())
        for (TVynUnitWarrior* m : Members) m->OrderStorm();
}

// Members get no target of their own, just a walk order. UpdateState draws them in once the group
// is fighting.
void TVynUnitWarrior::OrderAttackUnit(TVynUnit* Target, bool MembersOnly) {
    VYN_ASSERT(Target != nullptr, "Assertion failure");
    const TVynPoint at = Target->CurrPosition;
    if (!IsCommander() || !MembersOnly) {
        Order = go_AttackUnit;
        State = wp_Idle;
        OrderLoc = MakePointDir(at, OrderLoc.Dir);
        SetOrderTarget(Target);
    }
    // The commander keeps its attack order; its members walk to their spots round the target.
    if (IsCommander()) OrderWalk(MakePointDir(at, OrderLoc.Dir), true, true);
}

// Here each member stores the house as its own target with its own reference, unlike in an attack
// on a unit.
void TVynUnitWarrior::OrderAttackHouse(TVynHouse* House) {
    VYN_ASSERT(House != nullptr, "Assertion failure");
    Order = go_AttackHouse;
    State = wp_Idle;
    SetOrderHouseTarget(House);
    if (IsCommander())
        for (TVynUnitWarrior* m : Members) m->OrderAttackHouse(House);
}

void TVynUnitWarrior::FeedGroup() {
    TVynUnitWarrior* c = GetCommander();
    c->Feed(UNIT_SATIETY_FULL);
    for (TVynUnitWarrior* m : c->Members) m->Feed(UNIT_SATIETY_FULL);
}

// ---- the group in formation

bool TVynUnitWarrior::CheckMemberPosition(TVynUnitWarrior* M) {
    // A fighting member counts as in position, so it does not hold up the others.
    if (M->IsFighting()) return true;
    // Facing the wrong way, an idle member goes back to settling, and its own update then turns
    // it.
    if (M->State == wp_Idle && M->OrderLoc.Dir != dir_NA && M->Direction != M->OrderLoc.Dir)
        M->State = wp_Settling;
    if (IsNoPoint(M->OrderLoc.Loc)) return true;
    // Being idle is enough when the spot is reached, when it was not exact, or when the tile
    // closest to it is another one, as it cannot be reached then. Without the last test the member
    // would be sent off again and again.
    if (M->State == wp_Idle &&
        (SamePoint(M->CurrPosition, M->OrderLoc.Loc) || !M->UseExactTarget ||
         !SamePoint(Terrain().GetClosestTile(M->OrderLoc.Loc, M->CurrPosition, CanWalk, false),
                    M->OrderLoc.Loc)))
        return true;
    if (M->State == wp_Idle && !M->IsWalking() && M->CanInterruptAction()) {
        M->SetActionWalkToSpot(M->OrderLoc.Loc, ua_Walk, true);
        M->State = wp_Walking;
    }
    return false;
}

void TVynUnitWarrior::CheckForHunger() {
    // A warrior whose food is already requested does not count, so the reminder stops once food is
    // ordered.
    bool hungry = Satiety <= SATIETY_GROUP_HUNGRY && !RequestedFood;
    for (const TVynUnitWarrior* m : Members)
        if (m->Satiety <= SATIETY_GROUP_HUNGRY && !m->RequestedFood) hungry = true;
    if (!hungry) {
        HungryReminderTimer = 0;
        return;
    }
    HungryReminderTimer -= 10;
    if (HungryReminderTimer >= 1) return;
    // The timer starts again whether or not a message is shown, so the warrior's state is the same
    // for each player and in a replay.
    if (PlayersContext().IsLocalPlayer(Owner) && !GameContext().IsReplay())
        GameContext().AddMessage(2, GameContext().GetText(TEXT_GROUP_HUNGRY), CurrPosition);
    HungryReminderTimer = HUNGRY_REMINDER_PAUSE;
}

// Works in a fixed order: join the group's fight, carry out the stored order, look for enemies,
// run the current action in the base class, then settle into formation. It must leave the warrior
// with an action, since the next update throws without one.
bool TVynUnitWarrior::UpdateState() {
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at start of TVynUnitWarrior.UpdateState",
                        CurrPosition);
    if (IsDeadOrDying()) {
        TVynUnit::UpdateState();
        return true;
    }
    if (FCommander) {
        if (FCommander->IsDeadOrDying()) throw ELocError("fCommander.IsDeadOrDying", CurrPosition);
        if (FCommander->FCommander) throw ELocError("fCommander.fCommander <> nil", CurrPosition);
    }
    TVynUnitWarrior* cmd = GetCommander();
    if (cmd->FCommander) throw ELocError("GetCommander.fCommander <> nil", CurrPosition);

    FlagAnim++;
    if (Satiety < UNIT_SATIETY_HUNGRY) Thought = tb_Hungry;
    if (FlagAnim % 10 == 0 && IsCommander()) CheckForHunger();

    TVynUnit* opponent = nullptr;
    // For a warrior that stands by while its group fights. One already engaging is passed over, so
    // it does not change its target in each update.
    if (cmd->IsGroupFighting() && !IsFighting() && !IsStorming() && State != wp_Engaging)
        opponent = cmd->FindGroupOpponent();

    // The approach is over when the fight has ended or the walk has. The opponent above is null in
    // this case, so a warrior still needed picks a new one in the next update.
    if (State == wp_Engaging && (!cmd->IsGroupFighting() || !IsWalking())) {
        State = wp_Idle;
        if (IsCommander() && !IsGroupFighting()) OrderWalkTo(CurrPosition, dir_NA);
    }

    if (opponent && State != wp_Engaging) {
        if (IsRanged()) {
            if (InFightRange(NextPosition, opponent))
                if (TUnitActionWalkTo* walk = AsWalk(UnitAction); walk && !walk->DoExchange) {
                    if (walk->CanAbandonExternal())
                        SetActionStay(0, ua_Walk, true);
                    else
                        AbandonWalk();
                }
            if (InFightRange(CurrPosition, opponent) && UnitAction->IsStay()) {
                const TVynDirection d = DirectionBetweenF(PositionF, opponent->PositionF);
                // Must come before CheckForEnemy, since a ranged search uses the direction.
                if (d != dir_NA) SetDirection(d);
                AnimStep = StillFrameByDirection[Direction];
                CheckForEnemy();
            }
        } else {
            // Set directly and not through OrderAttackUnit, which would make a commander order its
            // members about. The attack branch below carries it out in the same update.
            Order = go_AttackUnit;
            State = wp_Engaging;
            SetOrderTarget(opponent);
        }
    }

    // A walk order always names its place; one without (a damaged save) is dropped.
    if (Order == go_Walk && IsNoPoint(OrderLoc.Loc)) Order = go_None;
    if (Order == go_Walk) {
        TUnitActionWalkTo* walk = AsWalk(UnitAction);
        bool done = false;
        // A running walk is redirected and not started anew. If the walk is in an exchange and
        // cannot be interrupted, the order stays for a later update.
        if (walk && !walk->DoExchange) {
            walk->ChangeWalkTo(OrderLoc.Loc, 0, UseExactTarget);
            FreeUnitTask();
            done = true;
        } else if (CanInterruptAction()) {
            FreeUnitTask();
            SetActionWalkToSpot(OrderLoc.Loc, ua_Walk, IsCommander() || UseExactTarget);
            done = true;
        }
        if (done) {
            Order = go_None;
            State = wp_Walking;
        }
    }

    if (Order == go_AttackUnit && !GetOrderTargetUnit()) Order = go_None;
    if (Order == go_AttackHouse && !GetOrderHouseTarget()) Order = go_None;

    // With the target in range already and no walk to redirect, nothing happens here: the order
    // stays stored and CheckForEnemy below can open the fight.
    if (Order == go_AttackUnit) {
        TVynUnit* target = OrderTargetUnit;
        TUnitActionWalkTo* walk = AsWalk(UnitAction);
        bool done = false;
        if (walk && !walk->DoExchange) {
            walk->ChangeWalkToUnit(target, GetFightMaxRange());
            FreeUnitTask();
            done = true;
        } else if (CanInterruptAction() && !InFightRange(NextPosition, target)) {
            FreeUnitTask();
            SetActionWalkToUnit(target, ua_Walk, GetFightMaxRange());
            done = true;
        }
        if (done) {
            Order = go_None;
            if (State != wp_Engaging) State = wp_Walking;
        }
    }

    // These two orders cannot redirect a walk, so it is abandoned first, and the branches below
    // start once the action can be interrupted.
    if (Order == go_AttackHouse || Order == go_Storm)
        if (TUnitActionWalkTo* walk = AsWalk(UnitAction); walk && !walk->DoExchange) AbandonWalk();

    if (Order == go_AttackHouse && CanInterruptAction()) {
        FreeUnitTask();
        SetUnitTask(new TTaskAttackHouse(this, OrderTargetHouse));
        // The ordered place becomes the current tile, so a later halt does not lead back to a goal
        // from before the attack.
        OrderLoc = MakePointDir(CurrPosition, OrderLoc.Dir);
        Order = go_None;
    }

    if (Order == go_Storm && CanInterruptAction()) {
        FreeUnitTask();
        SetActionStorm(GetRow());
        Order = go_None;
        State = wp_Idle;
    }

    // Looking on each 5th update saves searches. A settling warrior is left out, as it looks for
    // enemies after turning.
    if (FlagAnim % 5 == 0 && State != wp_Settling) CheckForEnemy();

    if (TVynUnit::UpdateState()) return true;
    // The base update can end in death, and the formation steps must not give a dead warrior a new
    // action.
    if (IsDead) return true;

    bool allInPosition = true;
    if (IsCommander() && (State == wp_Walking || State == wp_Settling)) {
        // A commander that ended up off its place tries again if a way exists, since the members'
        // spots are laid out from that place.
        if (!HasHouseAttackTask() && !IsWalking() &&
            !(UnitAction && UnitAction->Kind() == uak_AbandonWalk) &&
            !SamePoint(CurrPosition, OrderLoc.Loc) && CanWalkTo(OrderLoc.Loc, 0)) {
            SetActionWalkToSpot(OrderLoc.Loc, ua_Walk, true);
            State = wp_Walking;
        }
        // The call stands on the left of the && on purpose: the other way round, the first member
        // out of place would keep the rest from being checked and sent on.
        for (TVynUnitWarrior* m : Members) allInPosition = CheckMemberPosition(m) && allInPosition;
    }
    if (!UnitAction) {
        // The end of a walk brings a short stay, and the end of that stay brings the turn to the
        // ordered direction. The warrior becomes idle when allInPosition holds, which for a member
        // is always so.
        if (State == wp_Walking) {
            State = wp_Settling;
            SetActionStay(4 + SeededRandom(2), ua_Walk, true);
        } else if (State == wp_Settling) {
            if (OrderLoc.Dir != dir_NA) SetDirection(OrderLoc.Dir);
            CheckForEnemy();
            if (allInPosition) State = wp_Idle;
        }
    }
    // Tested again because CheckForEnemy may have started a fight. The stay is 5 instead of 50
    // while members are still missing, so their positions are looked at again sooner.
    if (!UnitAction) SetActionStay(allInPosition ? 50 : 5, ua_Walk, true);
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at end of TVynUnitWarrior.UpdateState",
                        CurrPosition);
    return true;
}

// ---- dying and closing

void TVynUnitWarrior::HandOverGroup() {
    // The member nearest to the commander leads on, the first on equal distance.
    TVynUnitWarrior* nc = nullptr;
    // KillUnit calls this with at least one member, and the search depends on that, since nc is
    // used without a test afterwards.
    float bestD = 0;
    for (TVynUnitWarrior* m : Members) {
        const float d = PointDistance(CurrPosition, m->CurrPosition);
        if (!nc || d < bestD) {
            nc = m;
            bestD = d;
        }
    }
    // These three are read while the group is whole, because IsGroupFighting goes through Members,
    // which is emptied below.
    const bool walking = IsWalking();
    const bool fighting = IsGroupFighting();
    const bool houseAttack = HasHouseAttackTask();
    // Must be cleared before the others join, as AddMember accepts members for a commander alone.
    nc->FCommander = nullptr;
    nc->Members.clear();
    for (TVynUnitWarrior* m : Members)
        if (m != nc) nc->AddMember(m);
    Members.clear();
    nc->UnitsPerRow = std::min(UnitsPerRow, int32_t(nc->Members.size()) + 1);
    nc->OrderLoc = OrderLoc;
    nc->ClearOrderTarget();
    // The new commander takes references of its own; KillUnit gives back those of the old one.
    if (OrderTargetUnit) nc->OrderTargetUnit = OrderTargetUnit->GetUnitPointer();
    if (OrderTargetHouse) nc->OrderTargetHouse = OrderTargetHouse->GetHousePointer();
    // Repeats what the group was doing. A group in a fight gets no order and fights on; an idle
    // one gathers at its new commander.
    if (walking)
        nc->Order = nc->GetOrderTargetUnit() ? go_AttackUnit : go_Walk;
    else if (houseAttack)
        nc->Order = go_AttackHouse;
    else if (!fighting)
        nc->OrderWalk(MakePointDir(nc->CurrPosition, OrderLoc.Dir), false, true);
    // Leaves the successor where KillUnit reads it.
    FCommander = nc;
}

void TVynUnitWarrior::KillUnit() {
    if (IsDead || (UnitTask && UnitTask->TaskName == utk_Die)) return;
    // A kill during an exchange of places is repeated when the exchange is done; the group is
    // handed over at the first call, so no member follows a dying commander meanwhile.
    if (KillASAP) {
        TVynUnit::KillUnit();
        return;
    }
    TVynUnitWarrior* newCommander = nullptr;
    if (FCommander) {
        TVynUnitWarrior* c = FCommander;
        c->RemoveMember(this);
        // Looks idle but fits the width to the smaller group: 4 members in a row of 5 that lose
        // one become a row of 4.
        c->SetUnitsPerRow(c->UnitsPerRow);
        // The halt closes the gap in the formation and is skipped when it would break off a walk,
        // a house attack or a fight.
        if (!c->IsWalking() && !c->HasHouseAttackTask() && !c->IsGroupFighting()) c->OrderHalt(0, 0);
        newCommander = c;
    } else {
        if (!Members.empty()) {
            HandOverGroup();
            newCommander = FCommander;
        }
        // The AI is told even when no member is left; the new commander is null then.
        if (TVynPlayerAI* ai = AIOf(Owner)) ai->ReplaceCommander(this, newCommander);
    }
    if (newCommander) GameContext().ReplaceSelectionGroupId(ID, newCommander->ID);
    // The targets are given back before dying, since a reference held by a dead warrior would keep
    // them from being deleted.
    ClearOrderTarget();
    TVynUnit::KillUnit();
}

// Cuts the warrior's own links and orders without naming a successor, which is KillUnit's work.
void TVynUnitWarrior::CloseUnit(bool RemoveTileUsage) {
    ClearOrderTarget();
    Members.clear();
    State = wp_Idle;
    Order = go_None;
    FCommander = nullptr;
    TVynUnit::CloseUnit(RemoveTileUsage);
}

void TVynUnitWarrior::SetActionGoInOut(TAnimKind Action, int8_t GoDirection, TVynHouse* House) {
    VYN_ASSERT(GoDirection == -1, "Walking inside is not implemented yet");
    VYN_ASSERT(House && House->HouseKind == hk_Barracks, "Only Barracks so far");
    TVynUnit::SetActionGoInOut(Action, GoDirection, House);
    Order = go_WalkOut;
}

void TVynUnitWarrior::LinkToGroupNearby() {
    if (TVynUnitWarrior* link = FindLinkUnit(CurrPosition)) OrderLinkTo(link);
}

void TVynUnitWarrior::WalkedOutOfBarracks(TVynPoint Loc) {
    const TVynPlayersContext& players = PlayersContext();
    if (players.IsHumanPlayer(Owner)) {
        // The search starts at Loc, which the caller gives, and not at the warrior's current tile.
        // Without a matching neighbour the warrior stays a group of its own.
        if (TVynUnitWarrior* link = FindLinkUnit(Loc)) OrderLinkTo(link);
    } else if (players.IsComputerPlayer(Owner)) {
        VYN_ASSERT(IsCommander(), "Assertion failure");
        if (TVynPlayerAI* ai = AIOf(Owner)) ai->PlaceEquippedWarrior(this);
    }
}

std::string TVynUnitWarrior::GetActivityText() const {
    int32_t id = 2771;
    const TUnitActionWalkTo* walk = AsWalk(UnitAction);
    const TVynUnitWarrior* c = GetCommander();
    const TUnitActionWalkTo* cwalk = AsWalk(c->UnitAction);
    // The first match wins, so a fight is named before a storm or a walk. The commander's walk is
    // asked too, because members on an attack have a plain walk without a target.
    if (IsFighting())
        id = IsRanged() ? 2767 : 2766;
    else if (IsStorming())
        id = 2773;
    else if ((walk && walk->HasTargetUnit()) || (cwalk && cwalk->HasTargetUnit()))
        id = 2779;
    else if (walk || (UnitAction && UnitAction->Kind() == uak_AbandonWalk))
        id = 2772;
    else if (HasHouseAttackTask())
        id = 2768;
    return GameContext().GetText(id);
}

void TVynUnitWarrior::Paint() const {
    if (!Visible) return;
    const TVynPlayersContext& players = PlayersContext();
    const float x = PositionF.X + GetSlide(0) - 0.5f;
    const float y = PositionF.Y + GetSlide(1) - 0.4f;
    const uint32_t color = players.FlagColor(Owner);
    const uint8_t anim = UnitAction ? UnitAction->ActionType : ua_Walk;
    if (!IsCommander() || IsDeadOrDying())
        gRenderPool->QueueUnitSprite(UnitType, anim, Direction, AnimStep, color, x, y, true);
    else {
        const void* sel = players.Selected();
        bool selected = sel == this;
        // Selecting a member marks the flag of its commander, as the flag stands for the whole
        // group.
        for (const TVynUnitWarrior* m : Members) selected = selected || sel == m;
        const bool editor = GameContext().IsMapEditor();
        // FlagAnim moves on in UpdateState; the editor takes the terrain's step for the flag
        // instead.
        const uint32_t flagStep = editor && gTerrain ? gTerrain->AnimStep : FlagAnim;
        gRenderPool->QueueWarriorWithFlag(UnitType, anim, color, selected ? -1 : int64_t(color), x, y,
                                          flagStep, AnimStep, Direction);
        // The planned members of an editor group are not real units, so they are drawn here at
        // formation places 2 onward, and those off the map are left out.
        if (editor && gTerrain)
            for (int32_t i = 0; i < EditorMemberCount; i++) {
                bool inside = false;
                const TVynPoint p = PositionInFormation(CurrPosition.X, CurrPosition.Y, Direction, i + 2,
                                                        UnitsPerRow, gTerrain->MapX, gTerrain->MapY, inside);
                if (inside)
                    gRenderPool->QueueUnitSprite(UnitType, ua_Walk, Direction,
                                                 StillFrameByDirection[Direction], color, float(p.X) - 0.5f,
                                                 float(p.Y) - 0.4f, true);
            }
    }
    if (Thought != tb_None) gRenderPool->QueueThoughtBubble(Thought, x, y);
    if (SW_SHOW_ATTACK_RANGES && IsRanged()) {
        const float lo = GetFightMinRange(), hi = GetFightMaxRange();
        // Rounded up so that the square holds the whole range: 10.99 gives 11, a square of 23 by
        // 23 tiles, from which the distance test cuts the ring between both ranges.
        const int32_t r = int32_t(std::ceil(hi));
        for (int32_t dy = -r; dy <= r; dy++)
            for (int32_t dx = -r; dx <= r; dx++) {
                const float d = std::sqrt(float(dx * dx + dy * dy));
                if (d >= lo && d <= hi)
                    gRenderAux->FillTile(CurrPosition.X + dx, CurrPosition.Y + dy, 0x40FFFFFF);
            }
    }
    TVynUnit::Paint();
}
