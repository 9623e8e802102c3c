#include "Vyn_Houses.h"

#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Lists.h"
#include "Vyn_Math.h"
#include "Vyn_ResourceHouse.h"

namespace {
std::string HouseKindName(THouseKind Kind) {
    const TVynHouseDatCollection* dat = GameContext().HouseDat();
    return dat ? dat->GetHouseDat(Kind).DisplayName() : "house kind " + std::to_string(int(Kind));
}
} // namespace

const TVynHouseDatClass& HouseDatOf(THouseKind Kind) {
    const TVynHouseDatCollection* dat = GameContext().HouseDat();
    VYN_ASSERT(dat != nullptr, "House kind data is not loaded");
    return dat->GetHouseDat(Kind);
}

TVynHouse::TVynHouse(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State)
    : ID(AID), HouseKind(Kind), Position(MakePoint(CheckedCast<uint16_t>(X), CheckedCast<uint16_t>(Y))),
      BuildState(State), Owner(AOwner) {}

TVynHouse* TVynHouse::GetHousePointer() {
    ReferenceCount = CheckedAdd(ReferenceCount, 1);
    return this;
}

void TVynHouse::ReleaseHousePointer() {
    if (ReferenceCount < 1) throw ELocError("House remove pointer for " + HouseKindName(HouseKind), Position);
    ReferenceCount--;
}

TVynPoint TVynHouse::GetEntrance() const {
    const TVynHouseDatCollection* dat = GameContext().HouseDat();
    const int32_t dx = dat ? dat->GetHouseDat(HouseKind).Dat.DoorOffsetX : 0;
    const TVynPoint p = MakePoint(CheckedCast<uint16_t>(Position.X + dx), Position.Y);
    VYN_ASSERT(p.X != 0 && p.Y != 0, "Assertion failure");
    return p;
}
