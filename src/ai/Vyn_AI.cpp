/*
 * Plays the computer's side tick by tick and decides when a human player has won or lost.
 * RunAITick is the entry: for a computer player it lets the mayor work, then keeps groups at their
 * defence posts, sends attacks and equips new soldiers. The posts in DefencePositions link these
 * steps, since their commanders decide who may attack, who answers an assault and how many men are
 * missing. The Notify methods come in from outside the tick and give orders at once.
 * InstallComputerPlayers registers the factory through which these players are made.
 */
#include "Vyn_AI.h"

#include "Vyn_AIDefensePos.h"
#include "Vyn_AIFieldsFull.h"
#include "Vyn_AIGame.h"
#include "Vyn_AIGeneral.h"
#include "Vyn_AIMayor.h"
#include "Vyn_ArmyEvaluation.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_GameSession.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitActionWalkTo.h"
#include "Vyn_Stream.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

TVynPlayerAIFull::TVynPlayerAIFull(int8_t APlayerIndex) : TVynPlayerAI(APlayerIndex) {
    Mayor = std::make_unique<TVynMayor>(APlayerIndex, *this);
    General = std::make_unique<TVynGeneral>(APlayerIndex, Setup);
}

// Defined here, where the classes held by the unique pointers are complete, as their deletion
// requires.
TVynPlayerAIFull::~TVynPlayerAIFull() = default;

namespace {

// The kinds a barracks tries for a group type, best first; none ends the row.
const TUnitKind EquipKinds[GROUP_TYPE_COUNT][3] = {{uk_Swordman, uk_Axeman, uk_Militia},
                                                  {uk_Pikeman, uk_Lanceman, uk_None},
                                                  {uk_Crossbowman, uk_Bowman, uk_None},
                                                  {uk_HeavyCavalry, uk_Cavalry, uk_None}};

// Splits the kinds between the two equip timers: these wait for EquipRateIron, the others in
// EquipKinds for EquipRateLeather.
bool IsIronKind(TUnitKind K) {
    return K == uk_Swordman || K == uk_Crossbowman || K == uk_Pikeman || K == uk_HeavyCavalry;
}

// Gives null for a null unit and for one that is no warrior, so callers need a single test.
TVynUnitWarrior* AsWarrior(TVynUnit* U) {
    return U && IsWarriorKind(U->UnitType) ? dynamic_cast<TVynUnitWarrior*>(U) : nullptr;
}

// The sum is passed in 64 bits so that a huge rate cannot wrap. 4294967295 plus a last tick of 10
// would become 9 in 32 bits and count as reached almost at once.
bool TickReached(uint64_t Tick) {
    return GameSession().GameTick() >= Tick;
}

} // namespace

TVynPlayer& TVynPlayerAIFull::Player() const {
    VYN_ASSERT(gPlayers != nullptr, "The computer player needs the players");
    return gPlayers->GetPlayer(PlayerIndex);
}

// The control type is read after CheckDefeated, so a change made while handling a defeat already
// counts in this tick.
void TVynPlayerAIFull::RunAITick() {
    CheckDefeated();
    const TPlayerControl control = Player().PlayerType;
    if (control == pct_Human) CheckGoals();
    if (control == pct_Computer) {
        Mayor->UpdateState();
        CheckArmy();
        CheckAttacks();
        EquipSoldiers();
    }
}

// A player is defeated without an army and without any of the five listed house kinds; other
// houses and citizens do not count. No flag is kept here, so HandleDefeated is called again on
// each check while this holds.
void TVynPlayerAIFull::CheckDefeated() {
    const TVynPlayerStats& s = Player().Stats;
    if (s.GetHouseQty(hk_School) > 0 || s.GetArmyCount() > 0 || s.GetHouseQty(hk_Barracks) > 0 ||
        s.GetHouseQty(hk_Store) > 0 || s.GetHouseQty(hk_GoldDepot) > 0 || s.GetHouseQty(hk_IdleWorkshop) > 0)
        return;
    AIGame().HandleDefeated(PlayerIndex);
}

// Tells whether a goal is met now: v states the fact, and a status of gs_False asks for its
// opposite. Troops of a player with an army of 0 give v = false, so a gs_False goal on them is
// met.
bool GoalConditionHolds(const TGoalEntry& Goal) {
    VYN_ASSERT(Goal.GoalCondition == gc_Time || Goal.PlayerIndex != -1, "Only gc_Time can have nil Player");
    // Stays null for a goal without a player; gc_Time is the one condition that does not read it.
    const TVynPlayerStats* s = Goal.PlayerIndex == -1 ? nullptr : &gPlayers->GetPlayer(Goal.PlayerIndex).Stats;
    const auto houses = [&](std::initializer_list<THouseKind> Kinds) {
        for (THouseKind k : Kinds)
            if (s->GetHouseQty(k) > 0) return true;
        return false;
    };
    bool v = false;
    switch (Goal.GoalCondition) {
    // True while no tannery stands, the reverse of the other house conditions, so a gs_False goal
    // is met once one exists.
    case gc_BuildTannery: v = s->GetHouseQty(hk_Tannery) == 0; break;
    case gc_Time: v = true; break;
    case gc_StoreSchoolBarracks: v = houses({hk_Store, hk_School, hk_Barracks}); break;
    case gc_Troops: v = s->GetArmyCount() > 0; break;
    case gc_MilitaryAssets:
        v = s->GetArmyCount() > 0 || houses({hk_Barracks, hk_CoalMine, hk_WeaponWorkshop, hk_ArmorWorkshop,
                                             hk_HorseStable, hk_IronMine, hk_IronSmelter, hk_WeaponSmithy,
                                             hk_ArmorSmithy, hk_GoldDepot, hk_IdleWorkshop});
        break;
    case gc_SerfsAndSchools: v = houses({hk_School}) || s->GetUnitQty(uk_Serf) > 0; break;
    case gc_SchoolInnStore: v = houses({hk_Store, hk_School, hk_Inn}); break;
    default: VYN_ASSERT(false, "Unknown goal");
    }
    return Goal.GoalStatus == gs_False ? !v : v;
}

// One failed survival goal loses the game, even when the victory goals are met; winning needs both
// kinds to hold. The verdict is final, because later calls return at the first line.
void TVynPlayerAIFull::CheckGoals() {
    if (WonOrLost != wol_None) return;
    const TVynGoals& goals = Player().Goals;
    bool victory = true, survival = true;
    for (int32_t i = 0; i < goals.Count(); i++) {
        const TGoalEntry g = goals.GetGoal(i);
        if (GoalConditionHolds(g)) continue;
        if (g.GoalType == glt_Victory) victory = false;
        if (g.GoalType == glt_Survive) survival = false;
    }
    if (survival && !victory) return;
    // Stored before the return below, so the verdict is also known in a replay or for a player who
    // is not the local one, where no announcement follows.
    WonOrLost = survival ? wol_Won : wol_Lost;
    TVynGameSession& game = GameSession();
    if (game.IsReplay() || (!game.IsMultiplayer() && game.LocalPlayerIndex() != PlayerIndex)) return;
    if (WonOrLost == wol_Lost)
        game.PlayerLost(PlayerIndex);
    else
        game.PlayerWon(PlayerIndex);
}

// Frees posts with lost commanders, then goes through the warriors: feeds the hungry, releases
// groups that chase too far, and posts or moves the rest.
void TVynPlayerAIFull::CheckArmy() {
    // Done in a pass of its own, so that a post whose commander died or lost his rank is already
    // free when groups look for one below.
    for (int32_t i = 0; i < DefencePositions.Count(); i++) {
        TAIDefencePosition& p = DefencePositions.GetPositionAt(i);
        if (p.Commander() && (p.Commander()->IsDeadOrDying() || !p.Commander()->IsCommander())) p.SetCommander(nullptr);
    }
    const bool peacetime = AIGame().IsPeacetime();
    TVynUnitsCollection& units = Player().Units;
    for (int32_t i = 0; i < units.Count(); i++) {
        TVynUnitWarrior* w = AsWarrior(units.GetUnit(i));
        if (!w || w->IsDeadOrDying() || !w->Visible) continue;
        // Stands before the commander test, so a single hungry member is enough to make the
        // commander order food.
        if (w->Satiety < UNIT_SATIETY_HUNGRY) w->GetCommander()->OrderFood();
        if (!w->IsCommander()) continue;
        if (w->IsGroupFighting() || w->HasHouseAttackTask() || w->GetOrderTargetUnit()) {
            // A group that chases beyond its post's reach gives the post up.
            for (int32_t k = 0; k < DefencePositions.Count(); k++) {
                TAIDefencePosition& p = DefencePositions.GetPositionAt(k);
                if (p.Commander() == w && OctileDistance(w->CurrPosition, p.Position.Loc) > float(p.Radius))
                    p.SetCommander(nullptr);
            }
            // A group in a fight gets no post, formation or walk order that would pull it out.
            continue;
        }
        // In peacetime groups are still fed, but not posted or reshaped.
        if (peacetime) continue;
        const TAITroopFormation& f = DefencePositions.TroopFormations[uint8_t(w->GroupType())];
        // Rows are just widened: a group set to more men per row than the formation asks for keeps
        // its width.
        if (f.UnitsPerRow > w->UnitsPerRow) w->SetUnitsPerRow(f.UnitsPerRow);
        int32_t held = -1;
        for (int32_t k = 0; k < DefencePositions.Count() && held < 0; k++)
            if (DefencePositions.GetPositionAt(k).Commander() == w) held = k;
        if (held < 0) {
            AssignWarrior(DefencePositions, w, false, false);
            continue;
        }
        TAIDefencePosition& p = DefencePositions.GetPositionAt(held);
        // A walking group is left alone, so its order is not renewed on each tick, and a post it
        // cannot reach gives no order.
        if (!w->IsWalking() && w->CanWalkTo(p.Position.Loc, 0)) w->OrderWalk(p.Position, false, true);
        // An earlier free post of the type takes the group over.
        for (int32_t k = 0; k < held; k++) {
            // Earlier posts have priority. A group at post 5 moves to a free post 2 of the same
            // type, which leaves 5 for another group. The walk to the new post is ordered on a
            // later check.
            TAIDefencePosition& e = DefencePositions.GetPositionAt(k);
            if (!e.Commander() && e.GroupType == p.GroupType) {
                p.SetCommander(nullptr);
                e.SetCommander(w);
                break;
            }
        }
    }
}

// Gathers the groups free to attack, sorted by type, and lets each attack that can occur take its
// share. Free means idle, without a target, and either without a post or at a reserve post.
void TVynPlayerAIFull::CheckAttacks() {
    if (AIGame().IsPeacetime()) return;
    std::vector<TVynUnitWarrior*> pool[GROUP_TYPE_COUNT];
    int32_t counts[GROUP_TYPE_COUNT] = {};
    int32_t men = 0;
    TVynUnitsCollection& units = Player().Units;
    for (int32_t i = 0; i < units.Count(); i++) {
        TVynUnitWarrior* w = AsWarrior(units.GetUnit(i));
        if (!w || w->IsDeadOrDying() || !w->Visible || !w->IsCommander() || w->IsGroupFighting() ||
            w->HasHouseAttackTask() || w->GetOrderTargetUnit() || !w->IsIdle())
            continue;
        const TAIDefencePosition* p = DefencePositions.FindPositionOf(w);
        if (p && p->DefenceRole != dr_Reserve) continue;
        const uint8_t t = uint8_t(w->GroupType());
        pool[t].push_back(w);
        counts[t]++;
        // GetMemberCount leaves out the commander, hence the 1: a commander with 8 members makes 9
        // men.
        men += w->GetMemberCount() + 1;
    }
    const uint32_t tick = GameSession().GameTick();
    for (int32_t i = 0; i < Attacks.Count(); i++) {
        if (!Attacks.CanOccur(i, men, tick, counts)) continue;
        const TAIAttackRec a = Attacks.GetAttackAt(i);
        for (int g = 0; g < GROUP_TYPE_COUNT; g++) {
            // The request is capped by what is there: an attack asking for 3 groups of a type with
            // 2 in the pool sends 2.
            const size_t n = a.TakeAll ? pool[g].size() : std::min<size_t>(a.GroupAmounts[g], pool[g].size());
            for (size_t k = 0; k < n; k++) OrderAttack(pool[g][k], a);
        }
        Attacks.SetOccurred(i);
    }
}

// Picks one target and gives one order. A house is preferred to a unit, and when neither is found
// just a custom position still makes the group march; the other target types then do nothing.
void TVynPlayerAIFull::OrderAttack(TVynUnitWarrior* Commander, const TAIAttackRec& Attack) {
    TVynHouse* house = nullptr;
    TVynUnit* unit = nullptr;
    switch (Attack.Target) {
    case aag_ClosestUnit: unit = gPlayers->GetClosestUnit(Commander->CurrPosition, PlayerIndex, at_Enemy); break;
    case aag_ClosestHouse:
        house = gPlayers->GetClosestHouse(Commander->CurrPosition, PlayerIndex, false, at_Enemy);
        break;
    case aag_HouseNearStart:
        // Measured from the player's start position, so the choice does not depend on where the
        // group stands.
        house = gPlayers->GetClosestHouse(Setup.StartPosition, PlayerIndex, false, at_Enemy);
        break;
    case aag_CustomPosition: {
        const TVynPoint p = Attack.CustomPosition;
        house = gPlayers->HousesHitTest(p.X, p.Y);
        // An ally's house or unit on the spot is dropped as a target, and the group walks there
        // instead if nothing else is found.
        if (house && gPlayers->CheckAlliance(PlayerIndex, house->Owner) == at_Ally) house = nullptr;
        unit = gTerrain && gTerrain->TileInsideMap(p) ? gTerrain->FindUnitAt(p) : nullptr;
        if (unit && gPlayers->CheckAlliance(PlayerIndex, unit->Owner) == at_Ally) unit = nullptr;
        break;
    }
    }
    if (house)
        Commander->OrderAttackHouse(house);
    else if (unit)
        Commander->OrderAttackUnit(unit, false);
    else if (Attack.Target == aag_CustomPosition)
        Commander->OrderWalkTo(Attack.CustomPosition, dir_NA);
}

// Lets each barracks equip men for one randomly drawn group type that is short of them, as long as
// the army is below MaxSoldiers and a waiting time has passed.
void TVynPlayerAIFull::EquipSoldiers() {
    if (AIGame().IsPeacetime()) return;
    TVynPlayer& pl = Player();
    const auto army = [&] { return pl.Stats.GetArmyCount(); };
    if (army() >= Setup.MaxSoldiers) return;
    // Both waits run from the same LastEquippedTick, so equipping a man of either sort restarts
    // both. The flags are fixed for this call, so an early success does not block later barracks.
    const bool ironDue = TickReached(uint64_t(Setup.EquipRateIron) + LastEquippedTick);
    const bool leatherDue = TickReached(uint64_t(Setup.EquipRateLeather) + LastEquippedTick);
    if (!ironDue && !leatherDue) return;
    // Men still wanted per group type. A post without a commander counts in full; a group above
    // size counts negative, so 12 men at a post for 9 give -3 against the needs of other posts.
    int32_t missing[GROUP_TYPE_COUNT] = {};
    for (int32_t i = 0; i < DefencePositions.Count(); i++) {
        const TAIDefencePosition& p = DefencePositions.GetPositionAt(i);
        const int32_t size = DefencePositions.TroopFormations[uint8_t(p.GroupType)].NumUnits;
        missing[uint8_t(p.GroupType)] += p.Commander() ? size - (p.Commander()->GetMemberCount() + 1) : size;
    }
    // Barracks are numbered from 1, and the first number without one ends the loop.
    for (int32_t n = 1;; n++) {
        auto* barracks = dynamic_cast<TVynHouseBarracks*>(pl.FindHouse(hk_Barracks, n));
        if (!barracks) break;
        int32_t t = SeededRandom(4);
        // At most ten draws look for a type with a shortage. If the last one has none either, the
        // loops below equip nobody here. The draws use the seeded generator, so changing their
        // number changes the course of a repeatable game.
        for (int draws = 1; missing[t] < 1 && draws < 10; draws++) t = SeededRandom(4);
        for (TUnitKind kind : EquipKinds[t]) {
            if (kind == uk_None) break;
            const bool allowed = IsIronKind(kind) ? ironDue : leatherDue;
            // A kind with a rate gives one man per barracks and call; a kind without one is
            // equipped until the stock, the shortage or the army limit ends it.
            const bool rated = Setup.GetEquipRate(kind) > 0;
            bool equipped = false;
            while (allowed && barracks->CanEquip(kind) && missing[t] > 0 && army() < Setup.MaxSoldiers) {
                // Leaves the loop when nobody was equipped; otherwise missing would not shrink and
                // the loop might not end.
                if (barracks->Equip(kind, 1) == 0) break;
                missing[t]--;
                LastEquippedTick = GameSession().GameTick();
                equipped = true;
                if (rated) break;
            }
            // After one man of a rated kind the lesser kinds in the row are not tried in this
            // call.
            if (equipped && rated) break;
        }
    }
}

// Sends the posted groups that have the attacker within their post's radius, the limit included.
// Groups already fighting or holding a target keep what they are doing, and a null attacker is
// ignored.
void TVynPlayerAIFull::DefendersRespond(TVynUnit* Attacker) {
    if (!Attacker || Player().PlayerType == pct_Human) return;
    for (int32_t i = 0; i < DefencePositions.Count(); i++) {
        const TAIDefencePosition& p = DefencePositions.GetPositionAt(i);
        TVynUnitWarrior* c = p.Commander();
        if (!c || c->IsDeadOrDying() || !c->IsCommander() || c->IsGroupFighting() || c->GetOrderTargetUnit()) continue;
        // Measured from where the group stands, so a group on its way to or from its post answers too.
        if (OctileDistance(c->CurrPosition, Attacker->CurrPosition) <= float(p.Radius))
            c->OrderAttackUnit(Attacker, false);
    }
}

// The mayor was given the index when it was made, so it has to be told of the change as well.
void TVynPlayerAIFull::SetPlayerIndex(int8_t Index) {
    TVynPlayerAI::SetPlayerIndex(Index);
    Mayor->SetPlayerIndex(Index);
}

void TVynPlayerAIFull::MarkAvoidBuilding() {
    Mayor->MarkAvoidBuilding();
}

// The evaluation is created with the first enemy, as it needs this player's entry in gPlayers.
// Without the players the call has no effect.
void TVynPlayerAIFull::RegisterEnemy(int8_t Index) {
    if (!gPlayers) return;
    if (!FArmyEvaluation) FArmyEvaluation = std::make_unique<TVynArmyEvaluation>(&gPlayers->GetPlayer(PlayerIndex));
    FArmyEvaluation->RegisterEnemy(&gPlayers->GetPlayer(Index));
}

void TVynPlayerAIFull::ReplaceCommander(TVynUnit* Old, TVynUnit* New) {
    DefencePositions.ReplaceCommander(Old, dynamic_cast<TVynUnitWarrior*>(New));
}

// A human player gets an alert and no automatic defence, and that just on the machine where he is
// the local player and outside a replay. For others the posted groups respond.
void TVynPlayerAIFull::NotifyHouseAttacked(TVynHouse* House, TVynUnit* Attacker) {
    if (Player().PlayerType == pct_Human) {
        if (!GameSession().IsReplay() && GameSession().LocalPlayerIndex() == PlayerIndex)
            AIGame().AddAttackedAlert(PointToPointF(House->Position), PlayerIndex, an_Town);
        return;
    }
    DefendersRespond(Attacker);
}

void TVynPlayerAIFull::NotifyUnitAttacked(TVynUnit* Unit, TVynUnit* Attacker) {
    TVynUnitWarrior* w = AsWarrior(Unit);
    if (Player().PlayerType == pct_Human) {
        if (!GameSession().IsReplay() && GameSession().LocalPlayerIndex() == PlayerIndex)
            AIGame().AddAttackedAlert(Unit->PositionF, PlayerIndex, w ? an_Troops : an_Citizens);
        return;
    }
    // The victim's own group strikes back first, whether it has a post or not, unless it is
    // fighting or already walking after a unit.
    if (w && Attacker) {
        TVynUnitWarrior* c = w->GetCommander();
        // The static cast relies on IsWalking meaning that the current action is a
        // TUnitActionWalkTo, so the test must stay in front of it.
        const auto* walk = c->IsWalking() ? static_cast<const TUnitActionWalkTo*>(c->UnitAction) : nullptr;
        if (!c->IsGroupFighting() && (!walk || !walk->HasTargetUnit())) c->OrderAttackUnit(Attacker, false);
    }
    DefendersRespond(Attacker);
}

// The warrior must already lead a group, if only of himself; a null or ordinary member fails the
// assertion. The result tells whether a post took him.
bool TVynPlayerAIFull::PlaceEquippedWarrior(TVynUnit* Warrior) {
    auto* w = dynamic_cast<TVynUnitWarrior*>(Warrior);
    VYN_ASSERT(w != nullptr && w->IsCommander(), "Assertion failure");
    return AssignWarrior(DefencePositions, w, true, false);
}

void TVynPlayerAIFull::SaveMayor(TVynMemoryStream& S) const {
    Mayor->Save(S);
}

// Must read from the point in the stream where SaveMayor wrote, since the mayor's data is handled
// apart from the rest of the player.
void TVynPlayerAIFull::LoadMayor(TVynMemoryStream& S) {
    Mayor->Load(S);
}

namespace {
class TFullAIFactory : public TVynPlayerAIFactory {
public:
    std::unique_ptr<TVynPlayerAI> CreatePlayerAI(int8_t PlayerIndex) override {
        // A game makes its players first thing, player 0 first: the table follows the game's kinds.
        if (PlayerIndex == 0 && GameContext().UnitDat()) BuildWarriorStrengthTable();
        return std::make_unique<TVynPlayerAIFull>(PlayerIndex);
    }
};
// Registered by address, so it has static storage and stays valid for as long as the factory is
// installed.
TFullAIFactory gFullAIFactory;
} // namespace

// Call this before a game makes its players, as they are created through the factory set here.
void InstallComputerPlayers() {
    SetPlayerAIFactory(&gFullAIFactory);
    InstallAIFields();
}

// Undoes both registrations, so the two functions have to be kept in step.
void UninstallComputerPlayers() {
    SetPlayerAIFactory(nullptr);
    UninstallAIFields();
}
