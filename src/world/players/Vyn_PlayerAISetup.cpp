/*
 * Holds the scripted attacks and defence posts of a computer player, answers whether an attack may
 * start and which post a unit commands, and saves and loads both lists. Each list is read into a
 * temporary and swapped in only when complete. A post refers to its commander by counted pointer
 * during play and by ID in a save. Loading therefore takes two steps: Load keeps the ID, and
 * ResolveReferences turns it into a pointer once the units exist.
 */
#include "Vyn_PlayerAISetup.h"

#include "Vyn_Errors.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Stream.h"
#include "units/Vyn_Units_Warrior.h"

// The four listed kinds get the iron rate; any other value, even one that is no warrior, falls
// through to the leather rate.
uint16_t TVynPlayerAISetup::GetEquipRate(uint8_t WarriorKind) const {
    const bool iron = WarriorKind == uk_Swordman || WarriorKind == uk_Crossbowman || WarriorKind == uk_Pikeman ||
                      WarriorKind == uk_HeavyCavalry;
    return iron ? EquipRateIron : EquipRateLeather;
}

// --- Scripted attacks ---

TAIAttackRec TAIAttacks::GetAttackAt(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    return FAttacks[size_t(Index)];
}

// Only tests; the caller records the start with SetOccurred. Example: an attack with Delay 600,
// TotalMen 20 and GroupAmounts 2, 0, 1, 0 is refused at tick 599. At tick 600 with 20 men it may
// start if Groups is 2, 0, 1, 0, but not if it is 2, 0, 0, 0, as the third type is one group
// short.
bool TAIAttacks::CanOccur(int32_t Index, int32_t Men, uint32_t Tick, const int32_t Groups[GROUP_TYPE_COUNT]) const {
    const TAIAttackRec a = GetAttackAt(Index);
    const bool eligible = (a.AttackKind == aak_Repeating || !a.HasOccurred) && a.Delay <= Tick;
    if (!eligible || a.TotalMen > Men) return false;
    // With TakeAll the group amounts are ignored, but the delay and the total of men above still
    // apply.
    if (a.TakeAll) return true;
    for (int g = 0; g < GROUP_TYPE_COUNT; g++)
        if (int32_t(a.GroupAmounts[g]) > Groups[g]) return false;
    return true;
}

// Bars a one-time attack from CanOccur for good. A repeating one ignores the flag, so spacing its
// starts is up to the caller.
void TAIAttacks::SetOccurred(int32_t Index) {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    FAttacks[size_t(Index)].HasOccurred = true;
}

// The order and widths are the save format: a record must stay at AI_ATTACK_REC_SIZE bytes and
// match Load field by field.
void TAIAttacks::Save(TVynMemoryStream& S) const {
    S.WriteString("AIAttacks");
    S.WriteInteger(Count());
    for (const TAIAttackRec& a : FAttacks) {
        S.WriteByte(a.AttackKind);
        S.WriteBoolean(a.HasOccurred);
        S.WriteCardinal(a.Delay);
        S.WriteInteger(a.TotalMen);
        for (uint8_t g : a.GroupAmounts) S.WriteByte(g);
        S.WriteBoolean(a.TakeAll);
        S.WriteByte(a.Target);
        S.WriteInteger(a.Range);
        S.WritePoint(a.CustomPosition);
    }
}

void TAIAttacks::Load(TVynMemoryStream& S) {
    S.ReadAssert("AIAttacks");
    const int32_t n = S.ReadCount(AI_ATTACK_REC_SIZE);
    std::vector<TAIAttackRec> list(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++) {
        TAIAttackRec& a = list[size_t(i)];
        const uint8_t kind = S.ReadByte();
        // Checked as a raw byte before the cast, so no value outside the enum gets into the list.
        if (kind > aak_Repeating) throw EStreamError("AIAttacks: bad attack kind " + std::to_string(kind));
        a.AttackKind = TAIAttackKind(kind);
        a.HasOccurred = S.ReadBoolean();
        a.Delay = S.ReadCardinal();
        a.TotalMen = S.ReadInteger();
        for (uint8_t& g : a.GroupAmounts) g = S.ReadByte();
        a.TakeAll = S.ReadBoolean();
        const uint8_t target = S.ReadByte();
        if (target >= AI_ATTACK_GOAL_COUNT)
            throw EStreamError("AIAttacks: bad attack target " + std::to_string(target));
        a.Target = TAIAttackGoal(target);
        a.Range = S.ReadInteger();
        a.CustomPosition = S.ReadPoint();
    }
    // The old list is given up only here, after every record has passed its checks.
    FAttacks = std::move(list);
}

// Labels and numbers run together: a one-time attack gives Once, Delay600, TotalMen20 and 2/0/1/0/
// on four lines. HasOccurred, TakeAll, Target, Range and CustomPosition do not appear in the text.
std::string TAIAttacks::FormatAsText() const {
    std::string s;
    for (const TAIAttackRec& a : FAttacks) {
        s += a.AttackKind == aak_Once ? "Once" : "Repeating";
        s += "\r\nDelay" + std::to_string(a.Delay) + "\r\nTotalMen" + std::to_string(a.TotalMen) + "\r\n";
        for (uint8_t g : a.GroupAmounts) s += std::to_string(g) + "/";
        s += "\r\n";
    }
    return s;
}

// --- Defence positions ---

TAIDefencePosition::~TAIDefencePosition() {
    // A destructor must not raise: a release that fails is logged.
    CleanUpLogged("Defence position commander", [this] { SetCommander(nullptr); });
}

// Gives back the reference on the previous commander and takes one on the new. Assigning
// FCommander directly would upset the units' reference counts; null frees the post.
void TAIDefencePosition::SetCommander(TVynUnitWarrior* Warrior) {
    TVynUnit* old = FCommander;
    CleanUpUnitPointer(old);
    FCommander = Warrior ? static_cast<TVynUnitWarrior*>(Warrior->GetUnitPointer()) : nullptr;
}

bool TAIDefencePosition::IsFull(int32_t Size) const {
    // The 1 stands for the commander: for Size 9, 8 members fill the post and 7 do not. A post
    // without a commander is not full, whatever Size is.
    return FCommander && FCommander->GetMemberCount() + 1 >= Size;
}

std::string TAIDefencePosition::GetGroupTypeName() const {
    static const char* const Names[GROUP_TYPE_COUNT] = {"Melee", "AntiHorse", "Ranged", "Mounted"};
    // The remainder keeps the index inside the table: a value of 5 would give the name at 1,
    // AntiHorse.
    return Names[uint8_t(GroupType) % GROUP_TYPE_COUNT];
}

void TAIDefencePosition::Save(TVynMemoryStream& S) const {
    S.WritePoint(Position.Loc);
    S.WriteDirection(Position.Dir);
    S.WriteByte(uint8_t(GroupType));
    S.WriteInteger(Radius);
    S.WriteByte(DefenceRole);
    // 0 marks a free post. Between Load and ResolveReferences FCommander is still null, so a save
    // made then would lose the commander.
    S.WriteInteger(FCommander ? FCommander->ID : 0);
}

std::unique_ptr<TAIDefencePosition> TAIDefencePosition::Load(TVynMemoryStream& S) {
    auto p = std::make_unique<TAIDefencePosition>();
    p->Position.Loc = S.ReadPoint();
    const uint8_t dir = S.ReadByte();
    if (dir > dir_NW) throw EStreamError("AI defence position: bad facing " + std::to_string(dir));
    p->Position.Dir = TVynDirection(dir);
    const uint8_t type = S.ReadByte();
    if (type >= GROUP_TYPE_COUNT) throw EStreamError("AI defence position: bad group type " + std::to_string(type));
    p->GroupType = TWarriorGroupType(type);
    p->Radius = S.ReadInteger();
    const uint8_t role = S.ReadByte();
    if (role > dr_Reserve) throw EStreamError("AI defence position: bad role " + std::to_string(role));
    p->DefenceRole = TDefenceRole(role);
    // Units may not be available yet, so only the ID is kept. 0 means the post was free, and a
    // negative one is refused.
    p->FLoadedCommanderID = S.ReadInteger();
    if (p->FLoadedCommanderID < 0)
        throw EStreamError("AI defence position: bad commander " + std::to_string(p->FLoadedCommanderID));
    return p;
}

TVynUnitWarrior* TAIDefencePosition::FindSavedCommander(int8_t Owner) const {
    if (FLoadedCommanderID == 0) return nullptr;
    TVynUnit* u = PlayersContext().GetUnitByID(FLoadedCommanderID);
    // The cast gives null both for an ID that finds no unit and for a unit that is no warrior, so
    // one check covers both.
    auto* w = dynamic_cast<TVynUnitWarrior*>(u);
    if (!w)
        throw EStreamError("AI defence position: commander " + std::to_string(FLoadedCommanderID) +
                           " is no warrior of the game");
    // The computer player orders and feeds its posts' groups: never another player's.
    if (w->Owner != Owner)
        throw EStreamError("AI defence position: commander " + std::to_string(FLoadedCommanderID) +
                           " belongs to player " + std::to_string(w->Owner) + ", not " +
                           std::to_string(Owner));
    return w;
}

void TAIDefencePosition::ResolveReferences(int8_t Owner) {
    if (FLoadedCommanderID == 0) return;
    // Assigned directly, not through SetCommander: the saved count already includes this
    // reference, and taking another would leave one that is never given back.
    FCommander = FindSavedCommander(Owner);
    // Clearing the ID makes a second call do nothing.
    FLoadedCommanderID = 0;
}

TAIDefencePositions::~TAIDefencePositions() {
    // Must come before the posts are destroyed, since each post's destructor would otherwise
    // release a commander that is already gone.
    for (auto& p : FPositions) p->DropCommander();
}

void TAIDefencePositions::AppendPosition(TVynPointDir Position, TWarriorGroupType GroupType, int32_t Radius,
                                         TDefenceRole Role) {
    auto p = std::make_unique<TAIDefencePosition>();
    p->GroupType = GroupType;
    p->Position = Position;
    p->Radius = Radius;
    p->DefenceRole = Role;
    FPositions.push_back(std::move(p));
}

const TAIDefencePosition& TAIDefencePositions::GetPositionAt(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    return *FPositions[size_t(Index)];
}

TAIDefencePosition& TAIDefencePositions::GetPositionAt(int32_t Index) {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    return *FPositions[size_t(Index)];
}

TAIDefencePosition* TAIDefencePositions::FindPositionOf(const TVynUnit* Unit) const {
    // Free posts hold a null commander, so without this check a null unit would match the first
    // free post.
    if (!Unit) return nullptr;
    for (const auto& p : FPositions)
        if (p->Commander() == Unit) return p.get();
    return nullptr;
}

void TAIDefencePositions::ReplaceCommander(const TVynUnit* Old, TVynUnitWarrior* New) {
    // A unit that holds no post changes nothing; a null New leaves the post free for another
    // group.
    if (TAIDefencePosition* p = FindPositionOf(Old)) p->SetCommander(New);
}

void TAIDefencePositions::Save(TVynMemoryStream& S) const {
    // The tag is the same one that opens the enclosing AI section. Load expects it here too, so
    // the two must change together.
    S.WriteString("PlayerAI");
    for (const TAITroopFormation& f : TroopFormations) {
        S.WriteInteger(f.NumUnits);
        S.WriteInteger(f.UnitsPerRow);
    }
    S.WriteInteger(Count());
    for (const auto& p : FPositions) p->Save(S);
}

void TAIDefencePositions::Load(TVynMemoryStream& S) {
    S.ReadAssert("PlayerAI");
    TAITroopFormation formations[GROUP_TYPE_COUNT];
    for (TAITroopFormation& f : formations) {
        f.NumUnits = S.ReadInteger();
        f.UnitsPerRow = S.ReadInteger();
    }
    // 15 is the size of one saved post in bytes: 4 for the point, 1 each for facing, type and
    // role, 4 for the radius and 4 for the commander ID.
    const int32_t n = S.ReadCount(15);
    std::vector<std::unique_ptr<TAIDefencePosition>> list;
    for (int32_t i = 0; i < n; i++) list.push_back(TAIDefencePosition::Load(S));
    // The replaced posts give their commanders back here, after the whole new list was read, so a
    // damaged section costs no post its commander.
    for (auto& p : FPositions) p->SetCommander(nullptr);
    FPositions = std::move(list);
    for (int g = 0; g < GROUP_TYPE_COUNT; g++) TroopFormations[g] = formations[g];
}

void TAIDefencePositions::ResolveReferences(int8_t Owner) {
    // Every post is checked before any takes its commander.
    for (const auto& p : FPositions) p->FindSavedCommander(Owner);
    // Repeats the lookups that have just succeeded, this time storing the results.
    for (auto& p : FPositions) p->ResolveReferences(Owner);
}
