#pragma once
// What the players' commands ask of the warriors and of the special houses (market, woodcutter's
// house, store, school, barracks). The warriors' orders go to the warrior class here; the houses'
// come from the implementation those classes install, and the null one does nothing, so a command
// that reaches it changes no world.
#include <cstdint>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TVynHouse;
class TVynUnit;

class TVynOrderHooks {
public:
    virtual ~TVynOrderHooks() = default;
    // The commander of the warrior's group; any other unit is its own.
    virtual TVynUnit* GetCommander(TVynUnit* Warrior);
    virtual void OrderFood(TVynUnit* Warrior);
    virtual void OrderSplit(TVynUnit* Warrior);
    virtual void OrderLinkTo(TVynUnit* Warrior, TVynUnit* Target);
    virtual void OrderAttackUnit(TVynUnit* Commander, TVynUnit* Target);
    virtual void OrderAttackHouse(TVynUnit* Commander, TVynHouse* Target);
    // Turn: 0 none, 1 clockwise, 2 anticlockwise.
    virtual void OrderHalt(TVynUnit* Warrior, uint8_t Turn, int8_t LineChange);
    virtual void OrderWalkTo(TVynUnit* Commander, TVynPoint Loc, TVynDirection Facing);
    virtual void OrderStorm(TVynUnit* Warrior);
    // A new warrior joins a group of its type nearby.
    virtual void LinkNewWarrior(TVynUnit* Warrior);

    virtual void MarketSetWareFrom(TVynHouse* Market, TWareKind Ware) {}
    virtual void MarketSetWareTo(TVynHouse* Market, TWareKind Ware) {}
    virtual void WoodcutterSetMode(TVynHouse* Woodcutters, uint8_t Mode) {}
    virtual void StoreToggleAcceptFlag(TVynHouse* Store, TWareKind Ware) {}
    virtual void SchoolAddUnitToQueue(TVynHouse* School, TUnitKind Kind, int32_t Count) {}
    virtual void SchoolRemoveUnitFromQueue(TVynHouse* School, int32_t Position) {}
    virtual void BarracksEquip(TVynHouse* Barracks, TUnitKind Kind, int32_t Count) {}
};

// The installed hooks; the null implementation when none are.
TVynOrderHooks& OrderHooks();
// Installs the hooks (not owned); nullptr installs the null implementation again.
void SetOrderHooks(TVynOrderHooks* Hooks);
