#pragma once
// The players' commands as the world carries them out. So far those to the special houses: market
// wares, the woodcutters' mode, the store's accept flags, the school's queue (serfs to recruits)
// and equipping in the barracks. A command to a house of another kind, or with values out of
// range, changes nothing. The players collection installs these while it lives.
#include "Vyn_OrderHooks.h"

class TVynWorldOrders : public TVynOrderHooks {
public:
    void MarketSetWareFrom(TVynHouse* Market, TWareKind Ware) override;
    void MarketSetWareTo(TVynHouse* Market, TWareKind Ware) override;
    void WoodcutterSetMode(TVynHouse* Woodcutters, uint8_t Mode) override;
    void StoreToggleAcceptFlag(TVynHouse* Store, TWareKind Ware) override;
    void SchoolAddUnitToQueue(TVynHouse* School, TUnitKind Kind, int32_t Count) override;
    void SchoolRemoveUnitFromQueue(TVynHouse* School, int32_t Position) override;
    void BarracksEquip(TVynHouse* Barracks, TUnitKind Kind, int32_t Count) override;
};

// The world's one instance.
TVynWorldOrders& WorldOrders();
