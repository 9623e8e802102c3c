/*
 * Checks the arguments of each player command and then passes it to the house concerned. Usable
 * first turns the general house pointer into the wanted type, and a command that fails a check is
 * dropped without an error, so callers get no sign of it.
 */
#include "Vyn_WorldOrders.h"

#include <algorithm>

#include "houses/Vyn_HouseKinds.h"

namespace {

bool IsRealWare(TWareKind W) {
    return W >= WARE_MIN && W <= WARE_MAX;
}

template <typename T> T* Usable(TVynHouse* H) {
    // dynamic_cast gives null for a null pointer as well as for another kind of house, so both end
    // like a destroyed one.
    auto* h = dynamic_cast<T*>(H);
    return h && !h->IsDestroyed ? h : nullptr;
}

} // namespace

TVynWorldOrders& WorldOrders() {
    // Built on first use and shared by all callers.
    static TVynWorldOrders orders;
    return orders;
}

void TVynWorldOrders::MarketSetWareFrom(TVynHouse* Market, TWareKind Ware) {
    if (auto* m = Usable<TVynHouseMarket>(Market); m && IsRealWare(Ware)) m->SetWareFrom(Ware);
}

void TVynWorldOrders::MarketSetWareTo(TVynHouse* Market, TWareKind Ware) {
    if (auto* m = Usable<TVynHouseMarket>(Market); m && IsRealWare(Ware)) m->SetWareTo(Ware);
}

void TVynWorldOrders::WoodcutterSetMode(TVynHouse* Woodcutters, uint8_t Mode) {
    // The raw byte is checked before it is cast to the enum.
    if (auto* w = Usable<TVynHouseWoodcutters>(Woodcutters); w && Mode <= wcm_ChopAndPlant)
        w->WoodcutterMode = TWoodcutterMode(Mode);
}

void TVynWorldOrders::StoreToggleAcceptFlag(TVynHouse* Store, TWareKind Ware) {
    if (auto* s = Usable<TVynHouseStore>(Store); s && IsRealWare(Ware)) s->ToggleAcceptFlag(Ware);
}

void TVynWorldOrders::SchoolAddUnitToQueue(TVynHouse* School, TUnitKind Kind, int32_t Count) {
    if (auto* s = Usable<TVynHouseSchool>(School); s && Kind >= UNIT_MIN && Kind <= uk_Recruit && Count > 0)
        s->AddUnitToQueue(Kind, std::min<int32_t>(Count, SCHOOL_QUEUE));
}

void TVynWorldOrders::SchoolRemoveUnitFromQueue(TVynHouse* School, int32_t Position) {
    if (auto* s = Usable<TVynHouseSchool>(School); s && Position >= 0 && Position < SCHOOL_QUEUE)
        s->RemoveUnitFromQueue(Position);
}

void TVynWorldOrders::BarracksEquip(TVynHouse* Barracks, TUnitKind Kind, int32_t Count) {
    // A kind without a troop cost cannot be equipped.
    if (auto* b = Usable<TVynHouseBarracks>(Barracks); b && TroopCostOf(Kind) && Count > 0)
        b->Equip(Kind, Count);
}
