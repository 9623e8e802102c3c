/*
 * Keeps a player's computer-player record and carries it through a saved game. Load takes the
 * scalars, the attacks, the defence posts and the town manager's part in the order Save wrote
 * them. The posts' commanders are still plain IDs after that, so ResolveSavedRefs has to follow
 * once the units can be found by ID. CreatePlayerAI decides by one shared factory pointer, which
 * SetPlayerAIFactory sets.
 */
#include "Vyn_PlayerAI.h"

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"

namespace {
TVynPlayerAIFactory* gAIFactory = nullptr;
}

TVynPlayerAI::TVynPlayerAI(int8_t APlayerIndex)
    : PlayerIndex(APlayerIndex), FMayorIndex(APlayerIndex), FPlannerIndex(APlayerIndex),
      FRoadFinderIndex(APlayerIndex) {
    // Each draw moves the seeded random sequence on, so adding, dropping or swapping one changes
    // the traits and the draws that follow.
    LargeEconomy = SeededRandomFloat() > 0.5;
    PreferLeather = SeededRandomFloat() > 0.5;
}

int8_t ReadAIPlayerIndex(TVynMemoryStream& S, const char* What) {
    const int8_t index = S.ReadSignedByte();
    // The byte is signed: a stored 255 arrives as -1 and is refused, just as 8 is.
    if (index < 0 || index > 7) throw EStreamError(std::string(What) + ": bad player index " + std::to_string(index));
    return index;
}

void TVynPlayerAI::Save(TVynMemoryStream& S) const {
    S.WriteString("PlayerAI");
    S.WriteSignedByte(PlayerIndex);
    S.WriteByte(WonOrLost);
    S.WriteCardinal(LastEquippedTick);
    S.WriteInteger(Setup.AttackFactor);
    S.WriteBoolean(Setup.BuildAllowed);
    S.WriteBoolean(Setup.Reserved);
    S.WriteWord(Setup.EquipRateLeather);
    S.WriteWord(Setup.EquipRateIron);
    S.WriteInteger(Setup.MaxSoldiers);
    S.WriteCardinal(Setup.RecruitDelay);
    S.WriteByte(Setup.RecruitFactor);
    S.WriteByte(Setup.SerfFactor);
    S.WritePoint(Setup.StartPosition);
    S.WriteInteger(Setup.TownDefence);
    S.WriteByte(Setup.WorkerCount);
    S.WriteBoolean(LargeEconomy);
    S.WriteBoolean(PreferLeather);
    Attacks.Save(S);
    DefencePositions.Save(S);
    SaveMayor(S);
}

void TVynPlayerAI::Load(TVynMemoryStream& S) {
    S.ReadAssert("PlayerAI");
    const int8_t index = ReadAIPlayerIndex(S, "PlayerAI");
    const uint8_t state = S.ReadByte();
    if (state > wol_Lost) throw EStreamError("PlayerAI: bad won/lost state " + std::to_string(state));
    const uint32_t equipped = S.ReadCardinal();
    // The values gather in locals and reach the members only after the last read, so an error on
    // the way leaves these scalars as they were.
    TVynPlayerAISetup setup;
    setup.AttackFactor = S.ReadInteger();
    setup.BuildAllowed = S.ReadBoolean();
    setup.Reserved = S.ReadBoolean();
    setup.EquipRateLeather = S.ReadWord();
    setup.EquipRateIron = S.ReadWord();
    setup.MaxSoldiers = S.ReadInteger();
    setup.RecruitDelay = S.ReadCardinal();
    setup.RecruitFactor = S.ReadByte();
    setup.SerfFactor = S.ReadByte();
    // The town manager divides by it.
    if (setup.SerfFactor == 0) throw EStreamError("PlayerAI: serf factor 0");
    setup.StartPosition = S.ReadPoint();
    setup.TownDefence = S.ReadInteger();
    setup.WorkerCount = S.ReadByte();
    const bool large = S.ReadBoolean();
    const bool leather = S.ReadBoolean();
    // Each list checks its part and changes only when it is whole; what follows may still fail,
    // which leaves the AI half read: the player is then dropped.
    Attacks.Load(S);
    DefencePositions.Load(S);
    LoadMayor(S);
    PlayerIndex = index;
    WonOrLost = state;
    LastEquippedTick = equipped;
    Setup = setup;
    LargeEconomy = large;
    PreferLeather = leather;
}

void TVynPlayerAI::ResolveSavedRefs() {
    // PlayerIndex is the owner the commanders are checked against, so it must already hold its
    // final value here.
    DefencePositions.ResolveReferences(PlayerIndex);
}

void TVynPlayerAI::SetPlayerIndex(int8_t Index) {
    PlayerIndex = Index;
    FMayorIndex = FPlannerIndex = FRoadFinderIndex = Index;
}

// An override that writes other data needs a LoadMayor that reads exactly the same, or the rest of
// the save is read out of step.
void TVynPlayerAI::SaveMayor(TVynMemoryStream& S) const {
    S.WriteSignedByte(FMayorIndex);
    S.WriteBoolean(FStoreRoadsDone);
    S.WriteSignedByte(FPlannerIndex);
    S.WriteSignedByte(FRoadFinderIndex);
}

void TVynPlayerAI::LoadMayor(TVynMemoryStream& S) {
    // All four values are read before any is stored, so a bad index changes none of the members.
    const int8_t mayor = ReadAIPlayerIndex(S, "Mayor");
    const bool done = S.ReadBoolean();
    const int8_t planner = ReadAIPlayerIndex(S, "City planner");
    const int8_t road = ReadAIPlayerIndex(S, "Road finder");
    FMayorIndex = mayor;
    FStoreRoadsDone = done;
    FPlannerIndex = planner;
    FRoadFinderIndex = road;
}

std::unique_ptr<TVynPlayerAI> CreatePlayerAI(int8_t PlayerIndex) {
    if (gAIFactory) return gAIFactory->CreatePlayerAI(PlayerIndex);
    return std::make_unique<TVynPlayerAI>(PlayerIndex);
}

// Only AIs created afterwards are affected. The pointer is borrowed, so nullptr must be installed
// before the factory is destroyed.
void SetPlayerAIFactory(TVynPlayerAIFactory* Factory) {
    gAIFactory = Factory;
}
