/*
 * Decides one work cycle for a citizen and carries that decision through saves. FindPlan resets
 * the plan, stores the house kind and rest time, then branches on trade and home; outdoor trades
 * search the terrain first and return with IsIssued still false when the search fails. WalkStyle,
 * ResourcePlan and SubActAdd fill the outdoor, ware and house-animation parts, and the last two
 * look up house data, so HouseKind must be set before them. FindDifferentResource later replaces
 * the work place of an existing plan. Save and Load must keep the same field order.
 */
#include "Vyn_UnitWorkPlan.h"

#include <initializer_list>
#include <string>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Units.h"

namespace {

// Used for the first search of a cycle, when no place has failed yet. FindDifferentResource passes
// the old place in its stead.
constexpr TVynPoint NO_AVOID{0, 0};

// The range is clamped before it is narrowed to a byte, so a data value of 30 gives 24 and a
// negative one gives 0 instead of wrapping.
uint8_t MiningRadius(const TVynUnit& U) {
    return uint8_t(EnsureRange(UnitDatOf(U.UnitType).MiningRange(), 0, 24));
}

// Reads a byte that must not exceed Max.
uint8_t ReadByteUpTo(TVynMemoryStream& S, uint8_t Max, const char* What) {
    const uint8_t v = S.ReadByte();
    if (v > Max) throw EStreamError(std::string("WorkPlan: bad ") + What + " " + std::to_string(v));
    return v;
}

// Only 0 and 1 are accepted; a byte of 2 raises an error rather than being read as true.
bool ReadStrictBoolean(TVynMemoryStream& S, const char* What) {
    return ReadByteUpTo(S, 1, What) != 0;
}

// Has a lower bound as well as an upper one, so ReadByteUpTo does not fit. The byte is tested
// before it becomes an enum value.
TAnimKind ReadAnim(TVynMemoryStream& S, const char* What) {
    const uint8_t v = S.ReadByte();
    if (v < ua_Walk || v > ua_Unknown)
        throw EStreamError(std::string("WorkPlan: bad ") + What + " " + std::to_string(v));
    return TAnimKind(v);
}

TWareKind ReadWare(TVynMemoryStream& S, const char* What) {
    return TWareKind(ReadByteUpTo(S, WARE_MAX, What));
}

} // namespace

// Goes through player slots 0 to 7. The unit's own slot is looked at even if PlayerExists denies
// it, while another slot counts only when it exists and is an ally from the unit owner's side. A
// house plan of a player who is not an ally therefore does not stop planting.
bool CitizenCanWorkAt(const TVynUnit& Unit, TVynPoint P, TGatherScript Kind) {
    if (Kind != ga_WoodcutterPlant) return true;
    const TVynPlayersContext& players = PlayersContext();
    for (int32_t i = 0; i < 8; i++) {
        if (!players.PlayerExists(i) && i != Unit.Owner) continue;
        if (i != Unit.Owner && players.CheckAlliance(Unit.Owner, i) != at_Ally) continue;
        if (players.HousePlanAt(i, P)) return false;
    }
    return true;
}

// Assigning a default plan resets every field, including ones added to the class later. The house
// kind is put aside first because the assignment overwrites it.
void TUnitWorkPlan::Clear() {
    const THouseKind kind = HouseKind;
    *this = TUnitWorkPlan();
    HouseKind = kind;
}

void TUnitWorkPlan::WalkStyle(TVynPointDir Place, TAnimKind WalkTo, TAnimKind Work, int32_t Cycles,
                              int32_t Delay, TAnimKind WalkFrom, TGatherScript Script) {
    Loc = Place.Loc;
    WorkDir = Place.Dir;
    // While planning, this is the only place that raises the flag. Indoor cycles, and those of the
    // mines, keep the false left by Clear.
    HasToWalk = true;
    WalkToAnim = WalkTo;
    WorkType = Work;
    WorkCyc = Cycles;
    AfterWorkDelay = Delay;
    WalkFromAnim = WalkFrom;
    GatheringScript = Script;
}

// Appends to the list, so the order of the calls is the order of the activities. The step count
// comes from the animations of HouseKind, which must already be set.
void TUnitWorkPlan::SubActAdd(THouseActivity Act, float Cycles) {
    // One house activity per task phase, and the phases for them are 9..30.
    VYN_ASSERT(ActCount < WORK_PLAN_MAX_ACTS, "Work plan holds more house activities than its phases");
    const int16_t steps = HouseDatOf(HouseKind).Dat.Animations[Act].Count;
    HouseAct[ActCount].Act = Act;
    // An animation of 20 steps with Cycles 0.25 gives 5 ticks. The result has to fit 16 bits.
    HouseAct[ActCount].Ticks = CheckedCast<uint16_t>(Round(float(steps) * Cycles));
    ActCount++;
}

// The house data gives one output count, and both products get it. Without a second product
// ProdCount2 is not written and keeps the 0 left by Clear.
void TUnitWorkPlan::ResourcePlan(TWareKind Res1, uint8_t Qty1, TWareKind Res2, uint8_t Qty2, TWareKind Prod1,
                                 TWareKind Prod2) {
    Resource1 = Res1;
    Count1 = Qty1;
    Resource2 = Res2;
    Count2 = Qty2;
    Product1 = Prod1;
    Product2 = Prod2;
    const uint8_t x = CheckedCast<uint8_t>(int32_t(HouseDatOf(HouseKind).Dat.ResProductionX));
    ProdCount1 = x;
    if (Prod2 != wk_None) ProdCount2 = x;
}

// Changes a corn-cutting plan in place: walking out and the work place stay as they are, but
// nothing is brought home. The cutting plan goes out with ua_WalkTool, so the way back uses it too
// instead of ua_WalkBooty.
void TUnitWorkPlan::TurnIntoSowing() {
    GatheringScript = ga_FarmerSow;
    WalkFromAnim = ua_WalkTool;
    WorkType = ua_Work1;
    WorkCyc = 10;
    Product1 = wk_None;
    ProdCount1 = 0;
}

// One terrain search fills three lists, then the choice between felling and planting is made from
// their sizes. The plan itself is not changed; the result goes out through Place and Chosen, which
// mean something only when true is returned.
bool TUnitWorkPlan::ChooseTree(const TVynUnit& Unit, TVynPoint Start, TVynPoint Avoid, TPlantAct Act,
                               uint8_t Radius, TVynPointDir& Place, TPlantAct& Chosen) const {
    TTerrain& t = *gTerrain;
    TVynPointDirList trees;
    TVynPointList freeSpots, stumpSpots;
    t.FindTree(Start, Radius, Avoid, Act, trees, freeSpots, stumpSpots);
    // With 4 trees and 30 planting spots the chance of felling is 4 / (4 + 30 / 15), about 0.67.
    // With more than 8 trees, or no spots, no random number is drawn, so the seeded sequence does
    // not move on.
    const int32_t c = trees.Count, b = freeSpots.Count + stumpSpots.Count;
    // Felling is preferred while many trees stand; the draw is made only when it decides.
    if ((Act == ta_Cut || Act == ta_Any) &&
        (c > 8 || b == 0 || (c > 0 && SeededRandomFloat() < double(c) / (double(c) + double(b) / 15.0)))) {
        // Also reached with no trees and no spots at all; picking from the empty list then returns
        // false.
        Chosen = ta_Cut;
        return trees.GetRandom(Place);
    }
    Chosen = ta_Plant;
    // Where a tree stood first, then free ground.
    for (const TVynPointList* spots : {&stumpSpots, &freeSpots}) {
        // Forbidden tiles are taken out before the draw, so the random pick cannot land under a
        // house plan. Free ground is tried only when no stump spot is left after this filter.
        TVynPointList allowed;
        for (int32_t i = 0; i < spots->Count; i++)
            if (CitizenCanWorkAt(Unit, spots->Items[size_t(i)], ga_WoodcutterPlant))
                allowed.AddEntry(spots->Items[size_t(i)]);
        TVynPoint p;
        if (allowed.GetRandom(p)) {
            // These lists hold bare points without a direction, so one is supplied here.
            Place = MakePointDir(p, dir_N);
            return true;
        }
    }
    return false;
}

// A trade in a home it has no branch for, or asked for a product that its branch does not list,
// returns quietly with IsIssued false. Callers have to test that flag before using the plan.
void TUnitWorkPlan::FindPlan(const TVynUnit& Unit, THouseKind Home, TWareKind Product, TVynPoint Start,
                             TPlantAct Act) {
    // Without this the activities of an earlier plan would remain and SubActAdd would append
    // behind them, and an old ResourceDepleted would survive.
    Clear();
    HouseKind = Home;
    // Set ahead of the first return, so a plan that is not issued still carries its rest time.
    AfterWorkIdle = CheckedMul<int32_t>(HouseDatOf(Home).Dat.RestTime, 10);
    TTerrain& t = *gTerrain;
    TVynPointDir place;
    TVynPoint ore;
    // Shared by the three mines. Loc receives the ore tile, but HasToWalk stays false, so the work
    // is done inside. The script is set before the search so that a failed plan still tells,
    // beside ResourceDepleted, which resource was looked for.
    auto mine = [&](TWareKind Ware, int Work2, TGatherScript Script) {
        GatheringScript = Script;
        if (!t.FindOre(Start, Ware, ore)) {
            ResourceDepleted = true;
            return;
        }
        Loc = ore;
        ResourcePlan(wk_None, 0, wk_None, 0, Ware);
        SubActAdd(ha_Work1, 1);
        SubActAdd(ha_Work2, float(Work2));
        SubActAdd(ha_Work5, 1);
        IsIssued = true;
    };
    // Plays the whole list in order, Times times over. The longest plan made here is the
    // butchery's, with 1 + 6 * 3 = 19 of the 22 places.
    auto repeat = [&](int Times, std::initializer_list<THouseActivity> Acts) {
        for (int i = 0; i < Times; i++)
            for (THouseActivity a : Acts) SubActAdd(a, 1);
    };
    // Keeps a home from being given a plan for a ware outside its list; such a request leaves the
    // plan not issued.
    auto product = [&](std::initializer_list<TWareKind> Wares) {
        for (TWareKind w : Wares)
            if (w == Product) return true;
        return false;
    };

    switch (Unit.UnitType) {
    case uk_Woodcutter:
        if (Home == hk_Woodcutters) {
            TPlantAct chosen;
            // Finding neither a tree nor a spot does not set ResourceDepleted, unlike the searches
            // of the miner, fisher and stone cutter.
            if (!ChooseTree(Unit, Start, NO_AVOID, Act, MiningRadius(Unit), place, chosen)) return;
            if (chosen == ta_Cut) {
                // Only felling names a product. A planting plan keeps the wk_None from Clear and
                // brings nothing home.
                ResourcePlan(wk_None, 0, wk_None, 0, wk_Trunk);
                WalkStyle(place, ua_WalkBooty, ua_Work, 15, 20, ua_WalkTool2, ga_WoodcutterCut);
            } else
                WalkStyle(place, ua_WalkTool, ua_Work, 12, 0, ua_Walk, ga_WoodcutterPlant);
            IsIssued = true;
        }
        return;
    case uk_Miner:
        if (Home == hk_CoalMine)
            mine(wk_Coal, 23, ga_CoalMiner);
        else if (Home == hk_IronMine)
            mine(wk_IronOre, 24, ga_IronMiner);
        else if (Home == hk_GoldMine)
            mine(wk_GoldOre, 24, ga_GoldMiner);
        return;
    case uk_AnimalBreeder:
        if (Home == hk_SwineStable) {
            // The one plan with two products; the corn taken in yields both, each in the house's
            // output count.
            ResourcePlan(wk_Corn, 1, wk_None, 0, wk_Pig, wk_Skin);
            repeat(4, {ha_Work2, ha_Work3});
            SubActAdd(ha_Work2, 1);
            GatheringScript = ga_SwineBreeder;
            IsIssued = true;
        } else if (Home == hk_HorseStable) {
            ResourcePlan(wk_Corn, 1, wk_None, 0, wk_Horse);
            repeat(1, {ha_Work1, ha_Work2, ha_Work3, ha_Work4, ha_Work5});
            GatheringScript = ga_HorseBreeder;
            IsIssued = true;
        }
        return;
    case uk_Farmer:
        if (Home == hk_Farm) {
            TPlantAct act;
            // The search reports in act whether the field it found is to be cut or sown, and this
            // decides between the two walking plans below.
            if (!t.FindCornField(Start, MiningRadius(Unit), NO_AVOID, Act, place, act)) return;
            if (act == ta_Cut) {
                ResourcePlan(wk_None, 0, wk_None, 0, wk_Corn);
                WalkStyle(place, ua_WalkTool, ua_Work, 6, 0, ua_WalkBooty, ga_FarmerCorn);
            } else
                WalkStyle(place, ua_Walk, ua_Work1, 10, 0, ua_Walk, ga_FarmerSow);
            IsIssued = true;
        } else if (Home == hk_Vineyard) {
            if (!t.FindGrapes(Start, MiningRadius(Unit), NO_AVOID, place)) return;
            // The direction from the search is not used; FindDifferentResource overrides it in the
            // same way.
            place.Dir = dir_N;
            ResourcePlan(wk_None, 0, wk_None, 0, wk_Wine);
            WalkStyle(place, ua_WalkTool2, ua_Work2, 5, 0, ua_WalkBooty2, ga_FarmerWine);
            // An outdoor plan can hold house activities as well, as here and at the quarry.
            SubActAdd(ha_Work1, 1);
            SubActAdd(ha_Work2, 11);
            SubActAdd(ha_Work5, 1);
            IsIssued = true;
        }
        return;
    case uk_Carpenter:
        if (Home == hk_Sawmill) {
            ResourcePlan(wk_Trunk, 1, wk_None, 0, wk_Timber);
            SubActAdd(ha_Work1, 1);
            SubActAdd(ha_Work2, 25);
            SubActAdd(ha_Work5, 1);
            IsIssued = true;
        } else if (Home == hk_ArmorWorkshop && product({wk_LeatherArmor, wk_WoodenShield})) {
            // The product decides the input: leather armor takes one leather, the wooden shield
            // one timber.
            ResourcePlan(Product == wk_LeatherArmor ? wk_Leather : wk_Timber, 1, wk_None, 0, Product);
            repeat(4, {ha_Work2, ha_Work3, ha_Work4});
            SubActAdd(ha_Work2, 0.25f);
            IsIssued = true;
        } else if (Home == hk_WeaponWorkshop && product({wk_Axe, wk_Lance, wk_Bow})) {
            ResourcePlan(wk_Timber, 2, wk_None, 0, Product);
            SubActAdd(ha_Work1, 1);
            repeat(3, {ha_Work2, ha_Work3, ha_Work4});
            SubActAdd(ha_Work5, 1);
            IsIssued = true;
        }
        return;
    case uk_Baker:
        if (Home == hk_Mill) {
            ResourcePlan(wk_Corn, 1, wk_None, 0, wk_Flour);
            SubActAdd(ha_Work2, 47);
            IsIssued = true;
        } else if (Home == hk_Bakery) {
            ResourcePlan(wk_Flour, 1, wk_None, 0, wk_Bread);
            repeat(7, {ha_Work2, ha_Work3});
            IsIssued = true;
        }
        return;
    case uk_Butcher:
        if (Home == hk_Tannery) {
            ResourcePlan(wk_Skin, 1, wk_None, 0, wk_Leather);
            SubActAdd(ha_Work1, 1);
            SubActAdd(ha_Work2, 29);
            IsIssued = true;
        } else if (Home == hk_Butchery) {
            ResourcePlan(wk_Pig, 1, wk_None, 0, wk_Sausages);
            SubActAdd(ha_Work1, 1);
            repeat(6, {ha_Work2, ha_Work4, ha_Work3});
            IsIssued = true;
        }
        return;
    case uk_Fisher:
        if (Home == hk_FisherHut) {
            // Set before the search for the same reason as in the mines: the script names the
            // depleted resource when the plan fails.
            GatheringScript = ga_FisherCatch;
            if (!t.FindFishWater(Start, MiningRadius(Unit), NO_AVOID, place)) {
                ResourceDepleted = true;
                return;
            }
            ResourcePlan(wk_None, 0, wk_None, 0, wk_Fish);
            WalkStyle(place, ua_Walk, ua_Work2, 12, 0, ua_WalkTool, ga_FisherCatch);
            IsIssued = true;
        }
        return;
    case uk_StoneCutter:
        if (Home == hk_Quarry) {
            GatheringScript = ga_StoneCutter;
            if (!t.FindStone(Start, MiningRadius(Unit), NO_AVOID, place)) {
                ResourceDepleted = true;
                return;
            }
            ResourcePlan(wk_None, 0, wk_None, 0, wk_Stone);
            WalkStyle(place, ua_Walk, ua_Work, 8, 0, ua_WalkTool, ga_StoneCutter);
            SubActAdd(ha_Work1, 1);
            SubActAdd(ha_Work2, 9);
            SubActAdd(ha_Work5, 1);
            IsIssued = true;
        }
        return;
    case uk_Smith:
        if (Home == hk_ArmorSmithy && product({wk_IronArmor, wk_IronShield})) {
            ResourcePlan(wk_Steel, 1, wk_Coal, 1, Product);
            repeat(4, {ha_Work2, ha_Work3, ha_Work4});
            SubActAdd(ha_Work2, 1);
            SubActAdd(ha_Work5, 1);
            IsIssued = true;
        } else if (Home == hk_WeaponSmithy && product({wk_Sword, wk_Pike, wk_Crossbow})) {
            ResourcePlan(wk_Steel, 1, wk_Coal, 1, Product);
            SubActAdd(ha_Work1, 1);
            repeat(3, {ha_Work2, ha_Work3, ha_Work4});
            SubActAdd(ha_Work5, 1);
            IsIssued = true;
        }
        return;
    case uk_Smelter:
        if (Home == hk_IronSmelter) {
            ResourcePlan(wk_IronOre, 1, wk_Coal, 1, wk_Steel);
            repeat(4, {ha_Work2, ha_Work3});
            SubActAdd(ha_Work2, 1);
            SubActAdd(ha_Work3, 0.25f);
            IsIssued = true;
        } else if (Home == hk_GoldSmelter) {
            ResourcePlan(wk_GoldOre, 1, wk_Coal, 1, wk_Gold);
            repeat(4, {ha_Work2, ha_Work3, ha_Work4});
            SubActAdd(ha_Work2, 1);
            SubActAdd(ha_Work3, 0.1f);
            IsIssued = true;
        }
        return;
    default:
        VynAssertFail("No work plan for " + UnitKindName(Unit.UnitType) + " in " +
                          HouseDatOf(Home).DisplayName(),
                      __FILE__, __LINE__);
    }
}

// Repeats the search that belongs to the current script, leaving out the old place. Loc and
// WorkDir are replaced only on success, so after a failure the plan still names the old place.
// Scripts without an outdoor search, such as those of the mines and stables, return false.
bool TUnitWorkPlan::FindDifferentResource(const TVynUnit& Unit, TVynPoint Start, TVynPoint OldLoc) {
    TTerrain& t = *gTerrain;
    TVynPointDir place;
    bool found = false;
    TPlantAct act;
    switch (GatheringScript) {
    case ga_WoodcutterCut:
        // OldLoc is the tile the woodcutter works from, while the tree stands on the corner that
        // WorkDir points to, so that corner is what has to be avoided. WorkDir must still hold the
        // old direction at this point.
        found = ChooseTree(Unit, Start, TileCornerVertex(OldLoc, WorkDir), ta_Cut, MiningRadius(Unit), place,
                           act);
        break;
    case ga_WoodcutterPlant:
        found = ChooseTree(Unit, Start, OldLoc, ta_Plant, MiningRadius(Unit), place, act);
        break;
    case ga_FarmerSow:
        found = t.FindCornField(Start, MiningRadius(Unit), OldLoc, ta_Plant, place, act);
        break;
    case ga_FarmerCorn:
        // A cutting plan also accepts a field to be sown and is then rewritten to match. A sowing
        // plan, above, asks for planting only, since it names no product.
        found = t.FindCornField(Start, MiningRadius(Unit), OldLoc, ta_Any, place, act);
        if (found && act == ta_Plant) TurnIntoSowing();
        break;
    case ga_FarmerWine:
        found = t.FindGrapes(Start, MiningRadius(Unit), OldLoc, place);
        place.Dir = dir_N;
        break;
    case ga_FisherCatch:
        found = t.FindFishWater(Start, MiningRadius(Unit), OldLoc, place);
        break;
    case ga_StoneCutter:
        found = t.FindStone(Start, MiningRadius(Unit), OldLoc, place);
        break;
    default:
        return false;
    }
    if (found) {
        Loc = place.Loc;
        WorkDir = place.Dir;
    }
    return found;
}

// Enums go out as single bytes, and just the first ActCount activities are written. Load therefore
// needs the count before it can read the list.
void TUnitWorkPlan::Save(TVynMemoryStream& S) const {
    S.WriteString("WorkPlan");
    S.WriteByte(HouseKind);
    S.WriteBoolean(IsIssued);
    S.WriteBoolean(HasToWalk);
    S.WritePoint(Loc);
    S.WriteByte(WalkToAnim);
    S.WriteByte(WorkType);
    S.WriteInteger(WorkCyc);
    S.WriteByte(WorkDir);
    S.WriteByte(GatheringScript);
    S.WriteInteger(AfterWorkDelay);
    S.WriteByte(WalkFromAnim);
    S.WriteByte(Resource1);
    S.WriteByte(Count1);
    S.WriteByte(Resource2);
    S.WriteByte(Count2);
    S.WriteByte(ActCount);
    for (int i = 0; i < ActCount; i++) {
        S.WriteByte(HouseAct[i].Act);
        S.WriteWord(HouseAct[i].Ticks);
    }
    S.WriteByte(Product1);
    S.WriteByte(ProdCount1);
    S.WriteByte(Product2);
    S.WriteByte(ProdCount2);
    S.WriteInteger(AfterWorkIdle);
    S.WriteBoolean(ResourceDepleted);
}

void TUnitWorkPlan::Load(TVynMemoryStream& S) {
    // Read into a copy: a damaged record leaves the plan as it was.
    TUnitWorkPlan p;
    S.ReadAssert("WorkPlan");
    p.HouseKind = THouseKind(ReadByteUpTo(S, HOUSE_MAX, "house kind"));
    if (p.HouseKind < HOUSE_MIN) throw EStreamError("WorkPlan: no house kind");
    p.IsIssued = ReadStrictBoolean(S, "IsIssued");
    p.HasToWalk = ReadStrictBoolean(S, "HasToWalk");
    p.Loc = S.ReadPoint();
    // Only the upper end is tested, because plans that never set a place are saved with 0, 0.
    if (p.Loc.X > MAX_MAP_SIZE || p.Loc.Y > MAX_MAP_SIZE)
        throw EStreamError("WorkPlan: bad place " + PointToStr(p.Loc));
    p.WalkToAnim = ReadAnim(S, "WalkToAnim");
    p.WorkType = ReadAnim(S, "WorkType");
    p.WorkCyc = S.ReadInteger();
    // dir_NA is accepted here, since a plan without outdoor work keeps it.
    p.WorkDir = TVynDirection(ReadByteUpTo(S, dir_NW, "WorkDir"));
    p.GatheringScript = TGatherScript(ReadByteUpTo(S, GATHER_SCRIPT_MAX, "GatheringScript"));
    p.AfterWorkDelay = S.ReadInteger();
    p.WalkFromAnim = ReadAnim(S, "WalkFromAnim");
    p.Resource1 = ReadWare(S, "Resource1");
    p.Count1 = S.ReadByte();
    p.Resource2 = ReadWare(S, "Resource2");
    p.Count2 = S.ReadByte();
    // Bounding the count first keeps the loop inside HouseAct: 22 passes, 23 raises an error.
    p.ActCount = ReadByteUpTo(S, WORK_PLAN_MAX_ACTS, "ActCount");
    for (int i = 0; i < p.ActCount; i++) {
        p.HouseAct[i].Act = THouseActivity(ReadByteUpTo(S, ha_Fire8, "house activity"));
        p.HouseAct[i].Ticks = S.ReadWord();
    }
    p.Product1 = ReadWare(S, "Product1");
    p.ProdCount1 = S.ReadByte();
    p.Product2 = ReadWare(S, "Product2");
    p.ProdCount2 = S.ReadByte();
    p.AfterWorkIdle = S.ReadInteger();
    p.ResourceDepleted = ReadStrictBoolean(S, "ResourceDepleted");
    // These are signed in the record, so the sign needs its own test. Zero is an ordinary value
    // for all three.
    if (p.WorkCyc < 0 || p.AfterWorkDelay < 0 || p.AfterWorkIdle < 0)
        throw EStreamError("WorkPlan: negative ticks or cycles");
    *this = p;
}
