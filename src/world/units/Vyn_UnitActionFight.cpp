/*
 * Fights one opponent, with the animation frame deciding what happens in a tick. Execute first
 * checks or replaces the opponent, then for melee claims the vertex of a diagonal, and then lets
 * the melee or ranged routine act on the frame; when that routine returns true, the frame is held
 * for another tick. The opponent reference and the vertex are held for as long as needed, and
 * Retire gives both back. After loading, the opponent is only an ID until ResolveReferences runs.
 */
#include "Vyn_UnitActionFight.h"

#include <algorithm>

#include "Vyn_Errors.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Projectiles.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_Units_Warrior.h"
#include "players/Vyn_PlayerAI.h"

namespace {

constexpr float SHOT_MIN_LENGTH = 4;
constexpr float SHOT_MAX_LENGTH = 10.99f;

const TSoundFX MeleeHitSounds[15] = {sfx_Melee34, sfx_Melee35, sfx_Melee36, sfx_Melee41, sfx_Melee42,
                                     sfx_Melee44, sfx_Melee45, sfx_Melee46, sfx_Melee47, sfx_Melee48,
                                     sfx_Melee49, sfx_Melee50, sfx_Melee55, sfx_Melee56, sfx_Melee57};
const TSoundFX MeleeMissSounds[9] = {sfx_Melee37, sfx_Melee38, sfx_Melee39, sfx_Melee40, sfx_Melee43,
                                     sfx_Melee51, sfx_Melee52, sfx_Melee53, sfx_Melee54};

TVynUnitWarrior& Warrior(TVynUnit* U) {
    auto* w = dynamic_cast<TVynUnitWarrior*>(U);
    VYN_ASSERT(w != nullptr, "Only warriors fight");
    return *w;
}

bool IsNoPoint(TVynPoint P) {
    return P.X == 0 && P.Y == 0;
}

void FaceTowards(TVynUnit* U, const TVynUnit* Target) {
    const TVynDirection d = DirectionBetweenF(U->PositionF, Target->PositionF);
    // When no direction can be told, the unit keeps the one it has.
    if (d != dir_NA) U->SetDirection(d);
}

// Owner is the unit whose player's AI is told; an owner without an AI is passed over.
void Notify(const TVynUnit* Owner, TVynUnit* Attacked, TVynUnit* Attacker) {
    if (TVynPlayerAI* ai = PlayersContext().PlayerAI(Owner->Owner))
        ai->NotifyUnitAttacked(Attacked, Attacker);
}

} // namespace

TUnitActionFight::TUnitActionFight(TVynUnit* AWarrior, TVynUnit* AOpponent, TAnimKind AActionType)
    : TUnitAction(AWarrior, AActionType, true) {
    VYN_ASSERT(AOpponent != nullptr, "Fight no one?");
    Opponent = AOpponent->GetUnitPointer();
    FaceTowards(Unit, Opponent);
    // A diagonal already crossed the other way round is left to the first tick, which ends the fight.
    if (!IsRanged() && IsDiagonalStep(Unit->CurrPosition, Opponent->CurrPosition) &&
        Unit->VertexUsageCompatible(Unit->CurrPosition, Opponent->CurrPosition))
        IncVertex(Unit->CurrPosition, Opponent->CurrPosition);
}

TUnitActionFight::TUnitActionFight(TVynMemoryStream& S, TVynUnit* Owner) : TUnitAction(S, Owner) {
    FLoadedOpponentID = S.ReadInteger();
    FightDelay = S.ReadInteger();
    VertexOccupied = S.ReadPoint();
    // A delay of -1 is valid and means that none has been drawn yet.
    if (FLoadedOpponentID < 0 || FightDelay < -1) throw EStreamError("Fight action: bad opponent or delay");
    if (VertexOccupied.X > MAX_MAP_SIZE || VertexOccupied.Y > MAX_MAP_SIZE)
        throw EStreamError("Fight action: bad vertex");
    CheckLoadedPoint(VertexOccupied, "Fight action: vertex");
}

void TUnitActionFight::Save(TVynMemoryStream& S) const {
    TUnitAction::Save(S);
    S.WriteInteger(Opponent ? Opponent->ID : 0);
    S.WriteInteger(FightDelay);
    S.WritePoint(VertexOccupied);
}

void TUnitActionFight::ResolveReferences() {
    // An unknown ID leaves the fight without an opponent; ValidateOpponent then looks for another
    // enemy on the next tick.
    Opponent = FLoadedOpponentID ? PlayersContext().GetUnitByID(FLoadedOpponentID) : nullptr;
    FLoadedOpponentID = 0;
}

void TUnitActionFight::Retire() {
    CleanUpUnitPointer(Opponent);
    if (!IsNoPoint(VertexOccupied)) DecVertex();
}

bool TUnitActionFight::IsRanged() const {
    return UnitDatOf(Unit->UnitType).FightType() == ft_Ranged;
}

void TUnitActionFight::IncVertex(TVynPoint From, TVynPoint To) {
    // Only one vertex can be held at a time, so the old one has to be given back first.
    VYN_ASSERT(IsNoPoint(VertexOccupied), "Fight vertex in use");
    Unit->VertexAdd(From, To);
    VertexOccupied = DiagonalStepVertex(From, To);
}

void TUnitActionFight::DecVertex() {
    Unit->VertexRem(VertexOccupied);
    VertexOccupied = MakePoint(0, 0);
}

// Brings the held vertex in line with where both units stand now. False means that the diagonal is
// already crossed the other way, and Execute then ends the fight.
bool TUnitActionFight::UpdateVertexUsage(TVynPoint From, TVynPoint To) {
    if (!IsDiagonalStep(From, To)) {
        if (!IsNoPoint(VertexOccupied)) DecVertex();
        return true;
    }
    if (SamePoint(VertexOccupied, DiagonalStepVertex(From, To))) return true;
    if (!IsNoPoint(VertexOccupied)) DecVertex();
    if (!Unit->VertexUsageCompatible(From, To)) return false;
    IncVertex(From, To);
    return true;
}

// Returns true when the fight is over. An opponent that is dead, hidden, out of range or no longer
// reachable across the diagonal is replaced by the next enemy found; both range limits are
// inclusive.
bool TUnitActionFight::ValidateOpponent(int32_t Frame) {
    TVynUnitWarrior& w = Warrior(Unit);
    if (Opponent && !Opponent->IsDeadOrDying() && Opponent->Visible) {
        const float d = PointDistance(Unit->CurrPosition, Opponent->CurrPosition);
        if (w.GetFightMinRange() <= d && d <= w.GetFightMaxRange() &&
            gTerrain->CanWalkDiagonally(Unit->CurrPosition, Opponent->CurrPosition))
            return false;
    }
    Locked = false;
    CleanUpUnitPointer(Opponent);
    if (TVynUnit* e = w.FindEnemy()) {
        Opponent = e->GetUnitPointer();
        Locked = true;
        // Drops what is left of the delay drawn against the former opponent.
        FightDelay = -1;
        // The blow lands at frame 5, so a melee warrior that has not got past it starts its strike
        // anew against the new opponent; a later frame plays on to the end.
        if (IsRanged())
            FaceTowards(Unit, Opponent);
        else if (Frame <= 5)
            Unit->AnimStep = 0;
        return false;
    }
    if (w.IsCommander() && !w.IsGroupFighting() && w.Order == go_None && !w.UnitTask)
        w.OrderWalkTo(Unit->CurrPosition, dir_NA);
    return true;
}

TActionOutcome TUnitActionFight::Execute() {
    const TVynUnitDatClass& dat = UnitDatOf(Unit->UnitType);
    auto frameNow = [&] {
        // The lower limit of 1 keeps the remainder below from dividing by zero. AnimStep itself
        // runs on past the cycle: with a cycle of 12, step 25 is frame 1.
        const int32_t cycle = std::max<int32_t>(1, dat.ActionAnimation(ActionType, Unit->Direction).Count);
        return Unit->AnimStep % cycle;
    };
    int32_t frame = frameNow();
    if (ValidateOpponent(frame)) return ao_Finished;
    // Taken again because ValidateOpponent may have reset AnimStep or turned the unit, which
    // selects another animation.
    frame = frameNow();
    if (frame == 0) FaceTowards(Unit, Opponent);
    const bool ranged = IsRanged();
    if (!ranged && !UpdateVertexUsage(Unit->CurrPosition, Opponent->CurrPosition)) return ao_Finished;
    // No delay holds frame 1, so the AI is told at most once per animation cycle.
    if (frame == 1) {
        Notify(Opponent, Opponent, Unit);
        if (IsWarriorKind(Opponent->UnitType) && !ranged) Notify(Unit, Unit, Opponent);
    }
    // While a delay runs, neither AnimStep nor StepDone changes.
    if (ranged ? ExecuteProcessRanged(frame) : ExecuteProcessMelee(frame)) return ao_Running;
    StepDone = frame == 0 || ranged;
    Unit->AnimStep++;
    return ao_Running;
}

// Gives a chance in percent, which may exceed 100. With attack 35 and defence 2, units facing each
// other give 35 * 1 / 2 = 17, and four steps away from that 35 * 5 / 2 = 87. The horse bonus is
// added before the direction multiplies it.
int32_t TUnitActionFight::MeleeDamage(const TVynUnit& Attacker, const TVynUnit& Opponent) {
    const TUnitDatStats& me = UnitDatOf(Attacker.UnitType).Stats;
    int32_t attack = me.Attack;
    if (IsWarriorKind(Opponent.UnitType) && KindToGroupType(Opponent.UnitType) == TWarriorGroupType::Mounted)
        attack += me.AttackHorse;
    return attack * (StepsFromFacingEachOther(Attacker.Direction, Opponent.Direction) + 1) /
           std::max<int32_t>(UnitDatOf(Opponent.UnitType).Stats.Defence, 1);
}

bool TUnitActionFight::ExecuteProcessMelee(int32_t Frame) {
    if (Frame == 5) {
        // The roll is 0 to 100, so a chance of 17 hits on 18 of the 101 values and 100 or more
        // hits every time.
        const bool hit = MeleeDamage(*Unit, *Opponent) >= SeededRandom(101);
        if (hit) {
            // Read before the blow, which may kill the opponent.
            const TUnitKind kind = Opponent->UnitType;
            if (Opponent->HitPointsDecrease(1))
                if (TVynPlayerStats* s = PlayersContext().PlayerStats(Unit->Owner)) s->CountUnitKilled(kind);
        }
        MakeSound(hit);
    }
    if (Frame == 0 || Frame == 3 || Frame == 6) {
        // Draws 0 or 1. A 1 drops to 0 and holds the frame for one tick; the next tick finds 0,
        // resets to -1 and lets the frame advance. Frame 5 is not among the held ones, so a blow
        // is not repeated.
        if (FightDelay == -1) FightDelay = SeededRandom(2);
        if (FightDelay > 0) {
            FightDelay--;
            return true;
        }
        FightDelay = -1;
    }
    return false;
}

void TUnitActionFight::Shoot(uint8_t Kind) {
    VYN_ASSERT(gProjectiles != nullptr, "No projectiles to shoot with");
    gProjectiles->ShootAtUnit(Unit->PositionF, Opponent, SHOT_MIN_LENGTH, SHOT_MAX_LENGTH, Unit->Owner,
                              TProjectileKind(Kind));
}

bool TUnitActionFight::ExecuteProcessRanged(int32_t Frame) {
    const TUnitKind kind = Unit->UnitType;
    if (Frame == 0) {
        if (FightDelay == -1) {
            if (kind == uk_Bowman || kind == uk_Crossbowman) MakeSound(false);
            // Gives 8 to 15 ticks of aiming; with 8, the frame is held eight times and the shot
            // falls on the ninth tick.
            FightDelay = 8 + SeededRandom(8);
        }
        if (FightDelay > 0) {
            FightDelay--;
            return true;
        }
        // The rogue only makes its sound at this frame; its stone leaves later, at frame 12.
        if (kind == uk_Rogue)
            MakeSound(false);
        else if (kind == uk_Bowman)
            Shoot(pt_Arrow);
        else if (kind == uk_Crossbowman)
            Shoot(pt_Bolt);
        else
            VynAssertFail("Unknown shooter", __FILE__, __LINE__);
        FightDelay = -1;
    } else if (Frame == 12 && kind == uk_Rogue)
        Shoot(pt_SlingStone);
    return false;
}

void TUnitActionFight::MakeSound(bool Hit) const {
    // Drawn before the visibility test, because every computer must take the same number of values
    // from the seeded generator, whatever its local player sees.
    const int32_t r = SeededRandom(20);
    if (PlayersContext().LocalTileVisibility(Unit->CurrPosition.X, Unit->CurrPosition.Y) != 255) return;
    if (r == 0) gSoundLib->PlayWarriorSpeechAt(Unit->UnitType, sp_Battle, Unit->PositionF);
    TSoundFX fx;
    switch (Unit->UnitType) {
    case uk_Bowman:
        fx = sfx_BowDraw;
        break;
    case uk_Crossbowman:
        fx = sfx_CrossbowDraw;
        break;
    case uk_Rogue:
        fx = sfx_SlingerShoot;
        break;
    default:
        // Not the game's generator: sounds must not change the simulation.
        fx = Hit ? MeleeHitSounds[GeneralRandom::Random(15)] : MeleeMissSounds[GeneralRandom::Random(9)];
    }
    gSoundLib->PlayEffectAt(fx, Unit->PositionF, 1, true);
}
