#include "Vyn_PlayerAI.h"

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"

namespace {
TVynPlayerAIFactory* gAIFactory = nullptr;
}

TVynPlayerAI::TVynPlayerAI(int8_t APlayerIndex) : PlayerIndex(APlayerIndex) {
    LargeEconomy = SeededRandomFloat() > 0.5;
    PreferLeather = SeededRandomFloat() > 0.5;
}

void TVynPlayerAI::Save(TVynMemoryStream& S) const {
    S.WriteString("PlayerAI");
    S.WriteSignedByte(PlayerIndex);
    S.WriteByte(WonOrLost);
    S.WriteCardinal(0);
}

void TVynPlayerAI::Load(TVynMemoryStream& S) {
    S.ReadAssert("PlayerAI");
    const int8_t index = S.ReadSignedByte();
    const uint8_t state = S.ReadByte();
    if (state > 2) throw EStreamError("PlayerAI: bad won/lost state " + std::to_string(state));
    S.ReadCardinal();
    PlayerIndex = index;
    WonOrLost = state;
}

std::unique_ptr<TVynPlayerAI> CreatePlayerAI(int8_t PlayerIndex) {
    if (gAIFactory) return gAIFactory->CreatePlayerAI(PlayerIndex);
    return std::make_unique<TVynPlayerAI>(PlayerIndex);
}

void SetPlayerAIFactory(TVynPlayerAIFactory* Factory) {
    gAIFactory = Factory;
}
