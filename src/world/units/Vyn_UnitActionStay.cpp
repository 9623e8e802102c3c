/*
 * Holds a unit in place for a count of ticks, either frozen on one frame or running through the
 * animation of its action and direction. Each Execute sets the frame, reports through StepDone
 * whether a cycle is at its start, and counts TimeToStay down; MakeSound ties work sounds to
 * single frames of the cycle.
 */
#include "Vyn_UnitActionStay.h"

#include <algorithm>

#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"

TUnitActionStay::TUnitActionStay(TVynUnit* AUnit, int32_t ATimeToStay, TAnimKind AActionType, bool AStayStill,
                                 uint8_t AStillFrame, bool ALocked)
    : TUnitAction(AUnit, AActionType, ALocked), StayStill(AStayStill), TimeToStay(ATimeToStay),
      StillFrame(AStillFrame) {}

TUnitActionStay::TUnitActionStay(TVynMemoryStream& S, TVynUnit* Owner) : TUnitAction(S, Owner) {
    StayStill = S.ReadBoolean();
    TimeToStay = S.ReadInteger();
    StillFrame = S.ReadByte();
}

void TUnitActionStay::Save(TVynMemoryStream& S) const {
    TUnitAction::Save(S);
    S.WriteBoolean(StayStill);
    S.WriteInteger(TimeToStay);
    S.WriteByte(StillFrame);
}

TActionOutcome TUnitActionStay::Execute() {
    if (StayStill) {
        Unit->AnimStep = StillFrame;
        StepDone = true;
    } else {
        // The lower bound of 1 keeps the modulo below from dividing by zero when an animation has
        // no frames. AnimStep itself is not wrapped: with 8 frames, an AnimStep of 11 gives step
        // 3.
        const int32_t cycle = std::max<int32_t>(
            1, UnitDatOf(Unit->UnitType).ActionAnimation(ActionType, Unit->Direction).Count);
        const int32_t step = Unit->AnimStep % cycle;
        StepDone = step == 0;
        if (TimeToStay > 0) MakeSound(cycle, step);
        Unit->AnimStep++;
    }
    // Counted down before the test, so a time of 3 gives two running ticks and finishes on the
    // third. A time of 0 or less still takes one tick.
    TimeToStay--;
    return TimeToStay < 1 ? ao_Finished : ao_Running;
}

// Silent unless the local player sees the tile fully (255). Step moves on by one a tick, so a
// matching frame sounds once per cycle; a cue on step 8 needs an animation of at least nine
// frames.
void TUnitActionStay::MakeSound(int32_t Cycle, int32_t Step) const {
    const TVynPoint p = Unit->CurrPosition;
    if (PlayersContext().LocalTileVisibility(p.X, p.Y) != 255) return;
    TSoundFX fx = sfx_None;
    float volume = 1;
    switch (Unit->UnitType) {
    case uk_Woodcutter:
        if (ActionType == ua_Work && Step == 3 && Unit->Direction != dir_N) fx = sfx_ChopTree;
        if (ActionType == ua_Work && Step == 0 && Unit->Direction == dir_N) fx = sfx_WoodcutterDig;
        break;
    case uk_Farmer:
        if (ActionType == ua_Work && Step == 8) fx = sfx_CornCut;
        if (ActionType == ua_Work1 && Step == 0) {
            fx = sfx_CornSow;
            volume = 0.6f;
        }
        break;
    case uk_Worker:
        if (ActionType == ua_Work && Step == 3) fx = sfx_housebuild;
        if (ActionType == ua_Work1 && Step == 0) fx = sfx_Dig;
        if (ActionType == ua_Work2 && Step == 8) fx = sfx_Pave;
        break;
    case uk_StoneCutter:
        if (ActionType == ua_Work && Step == 3) {
            fx = sfx_MineStone;
            volume = 1.4f;
        }
        break;
    default:
        break;
    }
    if (fx != sfx_None) gSoundLib->PlayEffectAt(fx, Unit->PositionF, volume, true);
}
