/*
 * Routes the players' orders to the warrior class through the installed hooks object. The default
 * order methods take plain unit pointers, narrow them with AsWarrior and forward the call; for a
 * unit that is not a warrior, the order is dropped without an error.
 */
#include "Vyn_OrderHooks.h"

#include "units/Vyn_Units_Warrior.h"

namespace {
TVynOrderHooks gNullOrderHooks;
TVynOrderHooks* gOrderHooks = &gNullOrderHooks;
} // namespace

TVynOrderHooks& OrderHooks() {
    return *gOrderHooks;
}

void SetOrderHooks(TVynOrderHooks* Hooks) {
    gOrderHooks = Hooks ? Hooks : &gNullOrderHooks;
}

namespace {
TVynUnitWarrior* AsWarrior(TVynUnit* U) {
    // The cast gives null both for a null pointer and for another unit class, so one test in the
    // callers covers both cases.
    return dynamic_cast<TVynUnitWarrior*>(U);
}
} // namespace

TVynUnit* TVynOrderHooks::GetCommander(TVynUnit* Warrior) {
    TVynUnitWarrior* w = AsWarrior(Warrior);
    // A unit that is not a warrior comes back unchanged, and so does null, so the result may be
    // null.
    return w ? w->GetCommander() : Warrior;
}

void TVynOrderHooks::OrderFood(TVynUnit* Warrior) {
    if (TVynUnitWarrior* w = AsWarrior(Warrior)) w->OrderFood();
}

void TVynOrderHooks::OrderSplit(TVynUnit* Warrior) {
    if (TVynUnitWarrior* w = AsWarrior(Warrior)) w->OrderSplit();
}

void TVynOrderHooks::OrderLinkTo(TVynUnit* Warrior, TVynUnit* Target) {
    TVynUnitWarrior* w = AsWarrior(Warrior);
    TVynUnitWarrior* t = AsWarrior(Target);
    // Both ends must be warriors, since the link is made between two warrior objects.
    if (w && t) w->OrderLinkTo(t);
}

void TVynOrderHooks::OrderAttackUnit(TVynUnit* Commander, TVynUnit* Target) {
    // Here the target may be a unit of any class, so it is tested only for null and passed on
    // without a cast.
    if (TVynUnitWarrior* w = AsWarrior(Commander); w && Target) w->OrderAttackUnit(Target, false);
}

void TVynOrderHooks::OrderAttackHouse(TVynUnit* Commander, TVynHouse* Target) {
    if (TVynUnitWarrior* w = AsWarrior(Commander); w && Target) w->OrderAttackHouse(Target);
}

void TVynOrderHooks::OrderHalt(TVynUnit* Warrior, uint8_t Turn, int8_t LineChange) {
    if (TVynUnitWarrior* w = AsWarrior(Warrior)) w->OrderHalt(Turn, LineChange);
}

void TVynOrderHooks::OrderWalkTo(TVynUnit* Commander, TVynPoint Loc, TVynDirection Facing) {
    if (TVynUnitWarrior* w = AsWarrior(Commander)) w->OrderWalkTo(Loc, Facing);
}

void TVynOrderHooks::OrderStorm(TVynUnit* Warrior) {
    if (TVynUnitWarrior* w = AsWarrior(Warrior)) w->OrderStorm();
}

void TVynOrderHooks::LinkNewWarrior(TVynUnit* Warrior) {
    if (TVynUnitWarrior* w = AsWarrior(Warrior)) w->LinkToGroupNearby();
}
