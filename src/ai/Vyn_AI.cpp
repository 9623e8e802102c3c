#include "Vyn_AI.h"

#include "Vyn_AIDefensePos.h"
#include "Vyn_AIGeneral.h"
#include "Vyn_AIMayor.h"
#include "Vyn_ArmyEvaluation.h"
#include "Vyn_Errors.h"
#include "Vyn_Stream.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

TVynPlayerAIFull::TVynPlayerAIFull(int8_t APlayerIndex) : TVynPlayerAI(APlayerIndex) {
    Mayor = std::make_unique<TVynMayor>(APlayerIndex, *this);
    General = std::make_unique<TVynGeneral>(APlayerIndex, Setup);
}

TVynPlayerAIFull::~TVynPlayerAIFull() = default;

void TVynPlayerAIFull::RunAITick() {}

void TVynPlayerAIFull::SetPlayerIndex(int8_t Index) {
    TVynPlayerAI::SetPlayerIndex(Index);
    Mayor->SetPlayerIndex(Index);
}

void TVynPlayerAIFull::MarkAvoidBuilding() {
    Mayor->MarkAvoidBuilding();
}

void TVynPlayerAIFull::RegisterEnemy(int8_t Index) {
    if (!gPlayers) return;
    if (!FArmyEvaluation) FArmyEvaluation = std::make_unique<TVynArmyEvaluation>(&gPlayers->GetPlayer(PlayerIndex));
    FArmyEvaluation->RegisterEnemy(&gPlayers->GetPlayer(Index));
}

void TVynPlayerAIFull::ReplaceCommander(TVynUnit* Old, TVynUnit* New) {
    DefencePositions.ReplaceCommander(Old, dynamic_cast<TVynUnitWarrior*>(New));
}

void TVynPlayerAIFull::NotifyUnitAttacked(TVynUnit* Unit, TVynUnit* Attacker) {}

void TVynPlayerAIFull::NotifyHouseAttacked(TVynHouse* House, TVynUnit* Attacker) {}

bool TVynPlayerAIFull::PlaceEquippedWarrior(TVynUnit* Warrior) {
    auto* w = dynamic_cast<TVynUnitWarrior*>(Warrior);
    VYN_ASSERT(w != nullptr && w->IsCommander(), "Assertion failure");
    return AssignWarrior(DefencePositions, w, true, false);
}

void TVynPlayerAIFull::SaveMayor(TVynMemoryStream& S) const {
    Mayor->Save(S);
}

void TVynPlayerAIFull::LoadMayor(TVynMemoryStream& S) {
    Mayor->Load(S);
}

namespace {
class TFullAIFactory : public TVynPlayerAIFactory {
public:
    std::unique_ptr<TVynPlayerAI> CreatePlayerAI(int8_t PlayerIndex) override {
        return std::make_unique<TVynPlayerAIFull>(PlayerIndex);
    }
};
TFullAIFactory gFullAIFactory;
} // namespace

void InstallComputerPlayers() {
    SetPlayerAIFactory(&gFullAIFactory);
}

void UninstallComputerPlayers() {
    SetPlayerAIFactory(nullptr);
}
