/*
 * Builds the price table of the wares once, in the constructor, and afterwards only reads it. A
 * product costs its inputs plus one unit of work, scaled by a factor where the recipe has one.
 * Lookups by kind go through a range check; names come from the text library.
 */
#include "Vyn_ResourceWares.h"

#include "Vyn_Errors.h"
#include "Vyn_ResourceCommon.h"

std::string TVynResourceDat::DisplayName() const {
    return IsValid() ? ResourceText(WareKind + 38) : "N/A";
}

// Each line in single precision, in this order: later costs build on earlier ones.
TVynResourceCollection::TVynResourceCollection() {
    // The records must be in place before the costs: assigning a fresh record sets its Cost back
    // to 0.
    for (int k = 0; k < WARE_KIND_COUNT; k++) FDat[k] = TVynResourceDat(TWareKind(k));
    C(wk_Trunk) = 1;
    C(wk_Stone) = 2.0f / 3.0f;
    C(wk_Timber) = (C(wk_Trunk) + 1) * 0.5f;
    C(wk_IronOre) = 2;
    C(wk_GoldOre) = 2;
    C(wk_Coal) = 2;
    // Ore 2 + work 1 + coal 2 makes steel 5; an iron shield below then costs 5 + 1 + 2 = 8.
    C(wk_Steel) = C(wk_IronOre) + 1 + C(wk_Coal);
    C(wk_Gold) = (C(wk_GoldOre) + 1 + C(wk_Coal)) * 0.5f;
    C(wk_Wine) = 1;
    C(wk_Corn) = 1;
    C(wk_Flour) = C(wk_Corn) + 1;
    C(wk_Bread) = (C(wk_Flour) + 1) * 0.5f;
    C(wk_Pig) = (C(wk_Corn) + 1) * 2;
    C(wk_Skin) = (C(wk_Corn) + 1) * 2;
    C(wk_Leather) = (C(wk_Skin) + 1) * 0.5f;
    C(wk_Sausages) = (C(wk_Pig) + 1) * 1 / 3.0f; // (x * 1) / 3: the single nearest to 5/3
    C(wk_WoodenShield) = C(wk_Timber) + 1;
    C(wk_IronShield) = C(wk_Steel) + 1 + C(wk_Coal);
    C(wk_LeatherArmor) = C(wk_Leather) + 1;
    C(wk_IronArmor) = C(wk_Steel) + 1 + C(wk_Coal);
    C(wk_Axe) = C(wk_Timber) * 2 + 1;
    C(wk_Sword) = C(wk_Steel) + 1 + C(wk_Coal);
    C(wk_Lance) = C(wk_Timber) * 2 + 1;
    C(wk_Pike) = C(wk_Steel) + 1 + C(wk_Coal);
    C(wk_Bow) = C(wk_Timber) * 2 + 1;
    C(wk_Crossbow) = C(wk_Steel) + 1 + C(wk_Coal);
    C(wk_Horse) = C(wk_Corn) * 4 + 1;
    C(wk_Fish) = 1.5f;
}

const TVynResourceDat& TVynResourceCollection::GetResourceDat(TWareKind Kind) const {
    VYN_ASSERT(Kind < WARE_KIND_COUNT, "Ware kind out of range: " + std::to_string(int(Kind)));
    return FDat[Kind];
}
