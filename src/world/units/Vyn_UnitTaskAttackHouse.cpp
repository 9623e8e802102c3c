/*
 * Makes a warrior attack one house until it is destroyed. Each Execute call sets one action and
 * moves Phase on: approach, take position, make ready, then strike or shoot. A melee warrior then
 * repeats phases 2 and 3 on the spot, while a shooter goes back to phase 1 and aims anew. The
 * house is held by a counted pointer that Retire lets go; a saved task stores its ID, which
 * ResolveReferences turns back into the pointer.
 */
#include "Vyn_UnitTaskAttackHouse.h"

#include "Vyn_Errors.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Projectiles.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Units_Warrior.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayerAI.h"

namespace {

const TSoundFX HouseHitSounds[13] = {sfx_Melee37, sfx_Melee38, sfx_Melee39, sfx_Melee40, sfx_Melee41,
                                     sfx_Melee42, sfx_Melee43, sfx_Melee47, sfx_Melee51, sfx_Melee52,
                                     sfx_Melee53, sfx_Melee54, sfx_Melee57};

constexpr float SHOT_MIN_LENGTH = 4;
constexpr float SHOT_MAX_LENGTH = 10.99f;

// Anything below 255 keeps the attack silent for the local player.
bool SeenFully(const TVynUnit* U) {
    return PlayersContext().LocalTileVisibility(U->CurrPosition.X, U->CurrPosition.Y) == 255;
}

void Face(TVynUnit* U, TVynPoint To) {
    const TVynDirection d = DirectionBetween(U->CurrPosition, To);
    if (d != dir_NA) U->SetDirection(d);
}

} // namespace

TTaskAttackHouse::TTaskAttackHouse(TVynUnit* AWarrior, TVynHouse* AHouse)
    : TUnitTask(AWarrior, utk_AttackHouse) {
    VYN_ASSERT(AHouse != nullptr, "Assertion failure");
    TargetHouse = AHouse->GetHousePointer();
}

TTaskAttackHouse::TTaskAttackHouse(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {
    FLoadedHouseID = S.ReadInteger();
    DestroyingHouse = S.ReadBoolean();
    const uint8_t zero = S.ReadByte();
    // The last byte must be the 0 that Save writes.
    if (FLoadedHouseID < 0 || zero != 0) throw EStreamError("Attack-house task: bad record");
}

void TTaskAttackHouse::ResolveReferences() {
    // ID 0 means no house; Execute then ends the task at its next call.
    TargetHouse = FLoadedHouseID ? PlayersContext().GetHouseByID(FLoadedHouseID) : nullptr;
    FLoadedHouseID = 0;
}

void TTaskAttackHouse::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    S.WriteInteger(TargetHouse ? TargetHouse->ID : 0);
    S.WriteBoolean(DestroyingHouse);
    S.WriteByte(0);
}

void TTaskAttackHouse::Retire() {
    CleanUpHousePointer(TargetHouse);
    TUnitTask::Retire();
}

bool TTaskAttackHouse::WalkShouldAbandon() {
    return !TargetHouse || TargetHouse->IsDestroyed;
}

TTaskOutcome TTaskAttackHouse::Execute() {
    auto& w = static_cast<TVynUnitWarrior&>(*Unit);
    // Tested at every call, as others can destroy the house between two phases.
    if (!TargetHouse || TargetHouse->IsDestroyed) {
        if (w.IsCommander()) w.OrderWalkTo(w.CurrPosition, dir_NA);
        return tr_Finished;
    }
    const bool ranged = w.IsRanged();
    const TUnitKind kind = w.UnitType;
    auto shotKind = [&] {
        switch (kind) {
        case uk_Bowman:
            return pt_Arrow;
        case uk_Crossbowman:
            return pt_Bolt;
        case uk_Rogue:
            return pt_SlingStone;
        default:
            VynAssertFail("Unknown shooter", __FILE__, __LINE__);
        }
    };
    switch (Phase) {
    case 0:
        if (!ranged)
            w.SetActionWalkToHouse(TargetHouse, ua_Walk, 1);
        else if (TargetHouse->GetDistance(w.CurrPosition) < w.GetFightMinRange())
            return tr_Finished;
        else
            w.SetActionWalkToHouse(TargetHouse, ua_Walk, w.GetFightMaxRange());
        break;
    case 1: {
        // The commander's ordered place moves to where it now fights; the direction stays.
        if (w.IsCommander()) w.OrderLoc = MakePointDir(w.CurrPosition, w.OrderLoc.Dir);
        const TVynPoint cell = TargetHouse->GetClosestCell(w.CurrPosition);
        const bool onCell = SamePoint(cell, w.CurrPosition);
        if (!ranged) {
            if (!onCell) Face(&w, cell);
            w.SetActionLockedStay(0, ua_Work);
        } else {
            if (!onCell) Face(&w, TargetHouse->GetEntrance());
            const TSoundFX fx = kind == uk_Bowman        ? sfx_BowDraw
                                : kind == uk_Crossbowman ? sfx_CrossbowDraw
                                : kind == uk_Rogue       ? sfx_SlingerShoot
                                                         : sfx_None;
            if (fx == sfx_None) VynAssertFail("Unknown shooter", __FILE__, __LINE__);
            // Aiming: the first frame of the work animation, held.
            w.SetActionLockedStay(8 + SeededRandom(8), ua_Work, true, 0, 0);
            if (SeenFully(&w)) gSoundLib->PlayEffectAt(fx, w.PositionF, 1, true);
        }
        break;
    }
    case 2:
        // Phase 2 comes before each blow and shot, so the AI is told again each time.
        if (TVynPlayerAI* ai = PlayersContext().PlayerAI(TargetHouse->Owner))
            ai->NotifyHouseAttacked(TargetHouse, &w);
        DestroyingHouse = true;
        w.SetActionLockedStay(ranged ? 0 : 6, ua_Work);
        break;
    case 3:
        if (!ranged) {
            // The swing is split in two stays of 6 ticks, the second going on from step 6, so the
            // damage falls halfway through.
            w.SetActionLockedStay(6, ua_Work, false, 0, 6);
            // Read before the blow, as AddDamage may destroy the house and the count needs its
            // kind.
            const THouseKind houseKind = TargetHouse->HouseKind;
            if (TargetHouse->AddDamage(2))
                if (TVynPlayerStats* s = PlayersContext().PlayerStats(w.Owner))
                    s->CountHouseDestroyed(houseKind);
            if (SeenFully(&w))
                gSoundLib->PlayEffectAt(HouseHitSounds[GeneralRandom::Random(13)], w.PositionF, 1, true);
            // The step at the end makes this 2; the shooter's 0 below becomes 1.
            Phase = 1;
        } else {
            VYN_ASSERT(gProjectiles != nullptr, "No projectiles to shoot with");
            const TProjectileKind pk = shotKind();
            gProjectiles->ShootAtHouse(w.PositionF, TargetHouse, SHOT_MIN_LENGTH, SHOT_MAX_LENGTH, w.Owner,
                                       pk);
            // One tick less than the animation has frames, as aiming already showed the first: 30
            // frames give 29 ticks.
            w.SetActionLockedStay(UnitDatOf(kind).ActionAnimation(ua_Work, w.Direction).Count - 1, ua_Work);
            Phase = 0;
        }
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
