/*
 * Keeps animals alive tick by tick: the current action runs, and when it ends the animal goes on
 * with its death task, is killed where it can't live, or gets a new steering action. A fish unit
 * also stands for a small shoal, whose count is saved, drawn and reduced. The terrain reaches that
 * count through static hooks set by the constructors.
 */
#include "Vyn_UnitAnimal.h"

#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitsCollection.h"
#include "players/Vyn_PlayersCollection.h"

namespace {
constexpr char METHOD[] = "TVynUnitAnimal.UpdateState";

// The terrain's fish searches reach the animals' fish through these.
void InstallFishHooks() {
    // Set once: later animals find the hook filled and leave it.
    if (!TTerrain::FishInWaterBody)
        TTerrain::FishInWaterBody = [](uint16_t Area, bool MostFish) -> TVynUnit* {
            // gPlayers is read at the time of the call, so a search without players finds nothing.
            return gPlayers ? GetFishInWaterBody(gPlayers->PlayerAnimals().Units, Area, MostFish) : nullptr;
        };
    if (!TTerrain::ReduceFish)
        TTerrain::ReduceFish = [](TVynUnit* Fish) {
            if (auto* a = dynamic_cast<TVynUnitAnimal*>(Fish)) a->ReduceFish();
        };
}
} // namespace

TVynUnit* GetFishInWaterBody(const TVynUnitsCollection& Animals, uint16_t Area, bool MostFish) {
    if (Area == 0 || !gTerrain) return nullptr;
    TVynUnit* best = nullptr;
    uint8_t bestCount = 0;
    for (int32_t i = 0; i < Animals.Count(); i++) {
        auto* a = dynamic_cast<TVynUnitAnimal*>(Animals.GetUnit(i));
        // Starting from 0, this skips empty shoals, and on a tie the earlier one stays: counts 2,
        // 5, 5 give the first 5.
        if (!a || a->UnitType != uk_Fish || a->IsDeadOrDying() ||
            gTerrain->GetConnectID(wc_Fish, a->CurrPosition) != Area || a->FishCount <= bestCount)
            continue;
        if (!MostFish) return a;
        best = a;
        bestCount = a->FishCount;
    }
    return best;
}

TVynUnitAnimal::TVynUnitAnimal(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind)
    : TVynUnit(AID, AOwner, X, Y, Kind) {
    if (Kind == uk_Fish) FishCount = FISH_AT_START;
    InstallFishHooks();
}

TVynUnitAnimal::TVynUnitAnimal(TVynMemoryStream& S) : TVynUnit(S) {
    FishCount = S.ReadByte();
    // Animals other than fish must have stored 0.
    if (FishCount > (UnitType == uk_Fish ? FISH_AT_START : 0))
        throw EStreamError("Unit " + std::to_string(ID) + ": bad fish count " + std::to_string(FishCount));
    InstallFishHooks();
}

void TVynUnitAnimal::Save(TVynMemoryStream& S) const {
    TVynUnit::Save(S);
    S.WriteByte(FishCount);
}

// A count of 3 goes to 2, then 1, and the next call kills the unit. False means that it is no
// fish.
bool TVynUnitAnimal::ReduceFish() {
    if (UnitType != uk_Fish) return false;
    if (FishCount < 2)
        KillUnit();
    else
        FishCount--;
    return true;
}

bool TVynUnitAnimal::UpdateState() {
    TUnitUpdateScope scope(*this);
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at start of " + METHOD, CurrPosition);
    CurrPosition = RoundPointF(PositionF);
    TUnitAction* ran = UnitAction;
    const TActionOutcome outcome = ran->Execute();
    if (outcome == ao_Running) {
        CurrPosition = RoundPointF(PositionF);
        return true;
    }
    // Execute may itself have given the animal a new action; only the one that just ended is
    // cleared.
    if (UnitAction == ran) SetAction(nullptr, AnimStep);
    CurrPosition = RoundPointF(PositionF);

    if (UnitTask) {
        VYN_ASSERT(UnitTask->TaskName == utk_Die, "Animals can only die");
        const TTaskOutcome t = UnitTask->Execute();
        VYN_ASSERT(t == tr_Running, "The death task closes the animal");
        return true;
    }

    const TTerrain& t = *gTerrain;
    const TPassability pass = GetDesiredPassability();
    // An animal on unsuitable ground or hemmed in on all sides dies, as steering would have
    // nowhere to take it.
    if (!t.CheckPassability(CurrPosition, pass) || t.IsSurrounded(CurrPosition, pass, true))
        KillUnit();
    else
        SetActionSteer();
    // Holds for both branches: KillUnit, too, has to leave an action behind.
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at end of " + METHOD, CurrPosition);
    return true;
}

void TVynUnitAnimal::Paint() const {
    TVynUnit::Paint();
    if (!UnitAction) return;
    const float x = PositionF.X + GetSlide(0) - 0.5f, y = PositionF.Y + GetSlide(1) - 0.4f;
    // The shoal size picks the fish animation: 1 gives ua_Walk, 3 gives ua_Walk + 2.
    const TAnimKind anim =
        UnitType == uk_Fish && FishCount > 0 ? TAnimKind(ua_Walk - 1 + FishCount) : UnitAction->ActionType;
    gRenderPool->QueueUnitSprite(UnitType, anim, Direction, AnimStep, 0, x, y, true);
    if (GameContext().IsMapEditor() &&
        (UnitType == uk_Fish || UnitType == uk_Watersnake || UnitType == uk_Seastar))
        gRenderAux->DrawDisc(PositionF.X - 0.5f,
                             gTerrain->RaiseByHeight(PositionF.X - 0.5f, PositionF.Y - 0.5f), 0.5f,
                             0x30FF8000, 0x60FF8000);
}
