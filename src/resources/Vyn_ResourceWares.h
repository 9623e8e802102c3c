#pragma once
// Ware kinds: name, icon and the cost in basic work units that the market trades by.
#include <cstdint>
#include <string>

#include "Vyn_Kinds.h"

constexpr int WARE_KIND_COUNT = 32; // 0..31, groups included

class TVynResourceDat {
public:
    explicit TVynResourceDat(TWareKind Kind = wk_None) : WareKind(Kind) {}
    TWareKind WareKind;
    float Cost = 0; // single precision, set once by the collection

    bool IsValid() const { return WareKind >= wk_Trunk && WareKind <= wk_Fish; }
    bool IsWarEquipment() const { return WareKind >= wk_WoodenShield && WareKind <= wk_Crossbow; }
    bool IsGoods() const { return IsValid() && !IsWarEquipment(); }
    int IconSprite() const { return IsValid() ? WareKind + 350 : 41; }
    // Text WareKind + 38 of the text library; "N/A" for the groups and none.
    std::string DisplayName() const;
};

class TVynResourceCollection {
public:
    TVynResourceCollection(); // builds the cost table
    // Kind 0..31; another value fails an assertion.
    const TVynResourceDat& GetResourceDat(TWareKind Kind) const;

private:
    TVynResourceDat FDat[WARE_KIND_COUNT];
    float& C(TWareKind K) { return FDat[K].Cost; }
};
