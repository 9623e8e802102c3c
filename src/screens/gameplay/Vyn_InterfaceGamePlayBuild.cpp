// The build page: the road, corn field, vineyard and erase tools and one button per house kind.
// A click chooses what the next left click on the map plans (the map cursor's mode and kind).
// The ratios page: how four scarce wares are shared between the houses that consume them.
// The statistics page: the local player's houses and units by kind.
#include <array>
#include <string>
#include <vector>

#include "Vyn_Game.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"

#include "Vyn_CursorState.h"
#include "Vyn_InterfaceGamePlay.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_TextLibrary.h"
#include "players/Vyn_PlayersCollection.h"

using namespace playscreen;

namespace {

// Gives null until both gResource and its house data exist, so each caller checks the pointer and
// has its own fallback: an empty name, sprite 41, or costs left at "-".
const TVynHouseDatClass* KindDat(THouseKind Kind) {
    return gResource && gResource->HouseDat() ? &gResource->HouseDat()->GetHouseDat(Kind) : nullptr;
}

std::string HouseName(THouseKind Kind) {
    const TVynHouseDatClass* h = KindDat(Kind);
    return h ? h->DisplayName() : std::string();
}

// Without house data the icon is 41, the same sprite as LOCKED_SPRITE, so an unknown house looks
// like a locked one.
uint16_t HouseIcon(THouseKind Kind) {
    const TVynHouseDatClass* h = KindDat(Kind);
    return h ? uint16_t(h->IconSprite()) : uint16_t(41);
}

constexpr uint16_t LOCKED_SPRITE = 41;
constexpr uint16_t NO_WARE_SPRITE = 327;
constexpr uint32_t STATS_INK = 0xFF141414u;

// The dark tag under a right-aligned count whose right edge is at X.
void StatsCountTag(TVynPanel* P, int32_t X, int32_t Y) {
    // The tag spans X - 15 to X + 2. For the first house cell, at x = 8, the caller passes 36, so
    // the tag covers 21 to 38 and ends flush with the right edge of the 30 wide picture.
    auto* b = new TVynBevel(P, X - 15, Y, 17, 11);
    b->BackAlpha = 0.75f;
    // The tag covers part of the picture, so it must let the mouse through or the picture's hint
    // would not show there.
    b->Hitable = false;
}

// One tab of the ratios page. The position in Consumers is also the row on the page: the track bar
// with Tag k + 1 sets the share of Consumers[k]. The page has four rows, so a tab may list at most
// four houses.
struct TRatioTab {
    TWareKind Ware;
    std::vector<THouseKind> Consumers;
};

// Tabs are found by button Tag minus 1, so this order is also the order of the ware buttons. The
// table is built on the first call and shared from then on.
const std::array<TRatioTab, 4>& RatioTabs() {
    static const std::array<TRatioTab, 4> tabs = {{
        {wk_Steel, {hk_WeaponSmithy, hk_ArmorSmithy}},
        {wk_Coal, {hk_IronSmelter, hk_GoldSmelter, hk_WeaponSmithy, hk_ArmorSmithy}},
        {wk_Timber, {hk_ArmorWorkshop, hk_WeaponWorkshop}},
        {wk_Corn, {hk_Mill, hk_SwineStable, hk_HorseStable}},
    }};
    return tabs;
}

// One line of the statistics page. Cells is read from left to right, each H taking the next entry
// of Houses and each U the next of Units, so the letter counts must equal the list sizes; a
// surplus letter would read past the end of a list.
struct TStatsRow {
    const char* Cells; // H house, U unit, _ gap
    std::vector<THouseKind> Houses;
    std::vector<TUnitKind> Units;
};

// Together the rows hold 27 houses and 14 units. Stats_House and Stats_Unit are filled in this
// order without a bounds check, so a cell added here needs room there too.
const std::array<TStatsRow, 8>& StatsRows() {
    static const std::array<TStatsRow, 8> rows = {{
        {"HU_HU_HU", {hk_Quarry, hk_Woodcutters, hk_FisherHut}, {uk_StoneCutter, uk_Woodcutter, uk_Fisher}},
        {"HHU_HHU_", {hk_Farm, hk_Vineyard, hk_Mill, hk_Bakery}, {uk_Farmer, uk_Baker}},
        {"HHU_HHU_",
         {hk_SwineStable, hk_HorseStable, hk_Butchery, hk_Tannery},
         {uk_AnimalBreeder, uk_Butcher}},
        {"HHU_HHU_",
         {hk_GoldSmelter, hk_IronSmelter, hk_ArmorSmithy, hk_WeaponSmithy},
         {uk_Smelter, uk_Smith}},
        {"HHHU____", {hk_CoalMine, hk_IronMine, hk_GoldMine}, {uk_Miner}},
        {"HHHU____", {hk_Sawmill, hk_WeaponWorkshop, hk_ArmorWorkshop}, {uk_Carpenter}},
        {"H____HHU", {hk_Market, hk_Barracks, hk_Tower}, {uk_Recruit}},
        {"HHH__UU_", {hk_Store, hk_School, hk_Inn}, {uk_Serf, uk_Worker}},
    }};
    return rows;
}


} // namespace

// The index is shared with Button_BuildHouse and sets the place in a grid five wide. Entry 7, the
// bakery, lands in column 2 of row 1, at left 8 + 37 * 2 = 82 and top 120 + 37 = 157.
const std::array<THouseKind, 27> TVynInterfaceGamePlay::BuildHouseOrder = {
    hk_School,       hk_Inn,           hk_Quarry,      hk_Woodcutters, hk_Sawmill,        //
    hk_Farm,         hk_Mill,          hk_Bakery,      hk_SwineStable, hk_Butchery,       //
    hk_Vineyard,     hk_GoldMine,      hk_CoalMine,    hk_GoldSmelter, hk_WeaponWorkshop, //
    hk_Tannery,      hk_ArmorWorkshop, hk_HorseStable, hk_IronMine,    hk_IronSmelter,    //
    hk_WeaponSmithy, hk_ArmorSmithy,   hk_Barracks,    hk_Store,       hk_Tower,          //
    hk_FisherHut,    hk_Market};

void TVynInterfaceGamePlay::CreateBuildPage() {
    Label_Build = new TVynLabel(Panel_Build, 100, 10, 184, 30, "", fnt_Outline, ta_Center);
    Image_Build_Selected = new TVynImage(Panel_Build, 8, 40, 32, 32, 335);
    Image_Build_Selected->ImageCenter();
    Image_BuildCost_Timber = new TVynImage(Panel_Build, 75, 40, 30, 30, 353);
    Image_BuildCost_Timber->ImageCenter();
    Label_BuildCost_Timber = new TVynLabel(Panel_Build, 105, 50, 20, 20, "-", fnt_Outline, ta_Left);
    Image_BuildCost_Stone = new TVynImage(Panel_Build, 130, 40, 30, 30, 352);
    Image_BuildCost_Stone->ImageCenter();
    Label_BuildCost_Stone = new TVynLabel(Panel_Build, 160, 50, 20, 20, "-", fnt_Outline, ta_Left);

    // One handler serves the tools and the houses alike; BuildButtonClick tells them apart by
    // comparing the sender's pointer with the stored buttons.
    auto click = [this](TVynControl* Sender) { BuildButtonClick(Sender); };
    auto tool = [&](int32_t Left, uint16_t Sprite, int32_t HintText) {
        auto* b = new TVynButtonFlat(Panel_Build, Left, 80, 33, 33, Sprite);
        b->Hint = Txt(HintText);
        b->OnClick = click;
        return b;
    };
    Button_BuildRoad = tool(8, 335, 174);
    Button_BuildField = tool(45, 337, 176);
    Button_BuildWine = tool(82, 336, 178);
    // The tools use the same 37 pixel columns as the houses below. Erase sits in the fifth, 8 + 37
    // * 4 = 156, which leaves the fourth empty and sets it apart from the three planning tools.
    Button_BuildErase = tool(156, 340, 172);
    for (size_t i = 0; i < BuildHouseOrder.size(); i++) {
        const THouseKind k = BuildHouseOrder[i];
        auto* b = new TVynButtonFlat(Panel_Build, 8 + 37 * int32_t(i % 5), 120 + 37 * int32_t(i / 5), 33, 33,
                                     HouseIcon(k));
        // Icon, hint and handler are only a start: RefreshBuildPage sets all three again according
        // to what the local player may build.
        b->Hint = HouseName(k);
        b->OnClick = click;
        Button_BuildHouse[i] = b;
    }
}

void TVynInterfaceGamePlay::BuildButtonClick(TVynControl* Sender) {
    // A beaten player or a replay viewer plans nothing: the map keeps the select cursor.
    if (!Sender || !MayOrder()) {
        // Only the mode is reset on this path; the pressed button, the captions and Tag1 stay as
        // they were.
        CursorState.Mode = cm_Select;
        return;
    }
    // The buttons act as a radio group: all are released first, then the sender alone is pressed.
    for (TVynControl* c : Panel_Build->Childs)
        if (auto* b = dynamic_cast<TVynButtonFlat*>(c)) b->Down = false;
    if (auto* b = dynamic_cast<TVynButtonFlat*>(Sender)) b->Down = true;

    // Start from a neutral state, so each branch sets only what differs. A field, for example,
    // leaves both costs at "-", and a sender that matches no button leaves the select cursor.
    CursorState.Mode = cm_Select;
    CursorState.Tag1 = 0;
    Label_BuildCost_Timber->SetCaption("-");
    Label_BuildCost_Stone->SetCaption("-");
    Label_Build->SetCaption("");

    if (Sender == Button_BuildErase) {
        CursorState.Mode = cm_Erase;
        Image_Build_Selected->TexID = 340;
        Label_Build->SetCaption(Txt(171));
    } else if (Sender == Button_BuildRoad) {
        CursorState.Mode = cm_Road;
        Image_Build_Selected->TexID = 335;
        // Road and vineyard costs are fixed captions here, one stone and one timber; only houses
        // read theirs from the house data.
        Label_BuildCost_Stone->SetCaption("1");
        Label_Build->SetCaption(Txt(173));
    } else if (Sender == Button_BuildField) {
        CursorState.Mode = cm_Field;
        Image_Build_Selected->TexID = 337;
        Label_Build->SetCaption(Txt(175));
    } else if (Sender == Button_BuildWine) {
        CursorState.Mode = cm_Wine;
        Image_Build_Selected->TexID = 336;
        Label_BuildCost_Timber->SetCaption("1");
        Label_Build->SetCaption(Txt(177));
    } else
        for (size_t i = 0; i < BuildHouseOrder.size(); i++) {
            if (Sender != Button_BuildHouse[i]) continue;
            const THouseKind k = BuildHouseOrder[i];
            CursorState.Mode = cm_Houses;
            // In house mode Tag1 carries the kind to place, so mode and tag have to be set
            // together.
            CursorState.Tag1 = uint8_t(k);
            Image_Build_Selected->TexID = HouseIcon(k);
            if (const TVynHouseDatClass* h = KindDat(k)) {
                Label_BuildCost_Timber->SetCaption(std::to_string(h->Dat.WoodCost));
                Label_BuildCost_Stone->SetCaption(std::to_string(h->Dat.StoneCost));
            }
            Label_Build->SetCaption(HouseName(k));
        }
}

// Must run again whenever the set of buildable houses may have changed. BuildButtonClick does not
// ask CanBuildHouse itself; a locked house is kept from being chosen only by the missing handler
// set here.
void TVynInterfaceGamePlay::RefreshBuildPage() {
    for (size_t i = 0; i < BuildHouseOrder.size(); i++) {
        TVynButtonFlat* b = Button_BuildHouse[i];
        const THouseKind k = BuildHouseOrder[i];
        b->Enable();
        // With no local player every house counts as locked.
        if (gLocalPlayer && gLocalPlayer->Stats.CanBuildHouse(k)) {
            b->TexID = HouseIcon(k);
            // The handler has to be attached again, because an earlier refresh may have removed it
            // while the house was locked.
            b->OnClick = [this](TVynControl* Sender) { BuildButtonClick(Sender); };
            b->Hint = HouseName(k);
        } else {
            // Enabled still, so the hint tells why a click does nothing.
            b->OnClick = nullptr;
            b->TexID = LOCKED_SPRITE;
            b->Hint = Txt(198);
        }
    }
}

void TVynInterfaceGamePlay::CreateRatiosPage() {
    for (int32_t t = 0; t < 4; t++) {
        const TWareKind w = RatioTabs()[size_t(t)].Ware;
        auto* b = new TVynButton(Panel_Ratios, 8 + 40 * t, 20, 32, 32, WareIcon(w, NO_WARE_SPRITE), rx_GUI, bb_Game);
        b->Hint = WareName(w);
        // Tags count from 1, so a control whose Tag is 0 is turned away by the range check in
        // ShowRatioTab.
        b->Tag = t + 1;
        b->OnClick = [this](TVynControl* Sender) { ShowRatioTab(Sender); };
        Button_Ratios[size_t(t)] = b;
    }
    Image_RatioWare = new TVynImage(Panel_Ratios, 12, 76, 32, 32, NO_WARE_SPRITE);
    Label_RatioWare = new TVynLabel(Panel_Ratios, 44, 72, 148, 30, "", fnt_Outline, ta_Left);
    for (int32_t k = 0; k < 4; k++) {
        // The four rows are made once and reused by every tab; ShowRatioTab fills and shows as
        // many as the ware has consumers.
        Image_RatioHouse[size_t(k)] = new TVynImage(Panel_Ratios, 12, 124 + 50 * k, 32, 32, NO_WARE_SPRITE);
        auto* tb = new TVynTrackBar(Panel_Ratios, 48, 116 + 50 * k, 140, 0, 5);
        tb->Font = fnt_Grey;
        // The tag names the row, not a house. Which house it means depends on the tab open at the
        // time, and RatioChange looks that up.
        tb->Tag = k + 1;
        tb->OnChange = [this](TVynControl* Sender) { RatioChange(Sender); };
        TrackBar_Ratio[size_t(k)] = tb;
    }
}

void TVynInterfaceGamePlay::ShowRatioTab(TVynControl* Sender) {
    if (!Sender || !gLocalPlayer || Sender->Tag < 1 || Sender->Tag > 4) return;
    // Hide everything but the ware buttons, then show what this tab uses. Without this, going from
    // coal with four consumers to steel with two would leave the last two coal rows on the page.
    for (TVynControl* c : Panel_Ratios->Childs)
        if (!dynamic_cast<TVynButton*>(c)) c->Hide();
    // RatioChange reads RatioTab to know which ware a bar belongs to, so it is set before any bar
    // is filled.
    RatioTab = uint8_t(Sender->Tag);
    const TRatioTab& tab = RatioTabs()[RatioTab - 1];
    Image_RatioWare->TexID = WareIcon(tab.Ware, NO_WARE_SPRITE);
    Label_RatioWare->SetCaption(WareName(tab.Ware));
    Image_RatioWare->Show();
    Label_RatioWare->Show();
    const TVynPlayerStats& st = gLocalPlayer->Stats;
    for (size_t k = 0; k < tab.Consumers.size(); k++) {
        const THouseKind h = tab.Consumers[k];
        TVynTrackBar* tb = TrackBar_Ratio[k];
        // A blocked kind is locked only while the player has none of it. One that already stands,
        // such as a captured or preplaced house, still consumes the ware and keeps its bar.
        if (st.HouseBlocked[h] && st.GetHouseQty(h) < 1) {
            Image_RatioHouse[k]->TexID = LOCKED_SPRITE;
            tb->SetCaption(Txt(1737));
            tb->Position = 0;
            tb->Disable();
        } else {
            Image_RatioHouse[k]->TexID = HouseIcon(h);
            tb->SetCaption(HouseName(h));
            tb->Position = st.GetRatio(tab.Ware, h);
            tb->Enable();
        }
        Image_RatioHouse[k]->Show();
        tb->Show();
    }
}

// Turns a moved bar into a ware ratio command. The player's stats are not written here: the new
// share goes through the game input process like other orders.
void TVynInterfaceGamePlay::RatioChange(TVynControl* Sender) {
    auto* tb = dynamic_cast<TVynTrackBar*>(Sender);
    if (!tb || !MayOrder() || RatioTab < 1 || RatioTab > 4 || !gGame || !gGame->GameInputProcess) return;
    const TRatioTab& tab = RatioTabs()[RatioTab - 1];
    // The tab may have fewer consumers than there are bars. Bar 3 is valid for coal, where it
    // means the weapon smithy, but is refused for steel, which has two consumers.
    if (tb->Tag < 1 || size_t(tb->Tag) > tab.Consumers.size()) return;
    gGame->GameInputProcess->IssueWareRatio(pc_WareDistribution, tab.Ware, tab.Consumers[size_t(tb->Tag - 1)],
                                            uint8_t(tb->Position));
}

void TVynInterfaceGamePlay::CreateStatsPage() {
    struct TBevel {
        int32_t Row, Left, Width;
    };
    // Row counts from 1 here while the cell loop below counts from 0; both use a pitch of 34, so
    // row 2 starts at 34 in either case. A change to a Cells pattern needs the matching bevels
    // moved by hand.
    const TBevel bevels[] = {{1, 8, 56},  {1, 71, 56},  {1, 134, 56}, {2, 8, 86},   {2, 104, 86},
                             {3, 8, 86},  {3, 104, 86}, {4, 8, 86},   {4, 104, 86}, {5, 8, 116},
                             {6, 8, 116}, {7, 8, 32},   {7, 78, 86},  {8, 8, 90},   {8, 120, 52}};
    for (const TBevel& b : bevels) new TVynBevel(Panel_Stats, b.Left, 34 * (b.Row - 1), b.Width, 30);

    // These two run on through all rows and index the member arrays, while h and u below start
    // again at 0 in each row and index that row's own lists.
    size_t house = 0, unit = 0;
    for (size_t r = 0; r < StatsRows().size(); r++) {
        const TStatsRow& row = StatsRows()[r];
        const int32_t y = 34 * int32_t(r);
        size_t h = 0, u = 0;
        int32_t x = 8;
        // A house moves x by 30, a unit by 26 and a gap by 7 in the first row or 10 in the others.
        // In the first row the house is at 8, the unit at 38, and the gap takes x from 64 to 71,
        // where the second group begins. Three groups of 56 with gaps of 7, or two of 86 with one
        // of 10, both end at 190.
        for (const char* c = row.Cells; *c; c++) {
            if (*c == 'H') {
                TStatsHouseCell& cell = Stats_House[house++];
                cell.Kind = row.Houses[h++];
                // The picture starts out locked and without a hint; RefreshStatsPage supplies
                // both, so it has to run before the page is of use.
                cell.Image = new TVynImage(Panel_Stats, x, y, 30, 30, LOCKED_SPRITE);
                cell.Image->ImageCenter();
                cell.Planned = new TVynLabel(Panel_Stats, x + 30, y, 30, 15, "", fnt_Grey, ta_Right);
                // The planned count stands on the light top of the picture: dark ink; the count
                // on a dark tag of its own.
                cell.Planned->FontColor = STATS_INK;
                StatsCountTag(Panel_Stats, x + 28, y + 16);
                cell.Count = new TVynLabel(Panel_Stats, x + 28, y + 17, 30, 15, "-", fnt_Grey, ta_Right);
                // The picture's hint shows through the labels.
                cell.Planned->Hitable = false;
                cell.Count->Hitable = false;
                x += 30;
            } else if (*c == 'U') {
                TStatsUnitCell& cell = Stats_Unit[unit++];
                cell.Kind = row.Units[u++];
                const TVynUnitDatClass* d = UnitKindDat(cell.Kind);
                // Unlike a house, a unit gets its final picture here; later refreshes change only
                // its count, hint and flag colour.
                cell.Image =
                    new TVynImage(Panel_Stats, x, y, 26, 30, d ? uint16_t(d->IconSprite()) : LOCKED_SPRITE);
                cell.Image->ImageCenter();
                cell.Image->Hint = d ? d->DisplayName() : std::string();
                StatsCountTag(Panel_Stats, x + 24, y + 16);
                cell.Count = new TVynLabel(Panel_Stats, x + 24, y + 17, 33, 15, "-", fnt_Grey, ta_Right);
                cell.Count->Hitable = false;
                x += 26;
            } else
                x += r == 0 ? 7 : 10;
        }
    }
}

void TVynInterfaceGamePlay::RefreshStatsPage() {
    // With no local player the page keeps whatever it showed last.
    if (!gLocalPlayer) return;
    const TVynPlayerStats& st = gLocalPlayer->Stats;
    for (TStatsHouseCell& c : Stats_House) {
        const int32_t qty = st.GetHouseQty(c.Kind), wip = st.GetHouseWip(c.Kind);
        c.Count->SetCaption(qty == 0 ? "-" : std::to_string(qty));
        // Houses under way read as "+2" for two and as nothing for none, while a finished count of
        // zero shows "-".
        c.Planned->SetCaption(wip == 0 ? std::string() : std::string("+").append(std::to_string(wip)));
        // Owning one is enough: a house the player may not build but already has keeps its real
        // picture and name.
        if (st.CanBuildHouse(c.Kind) || qty > 0) {
            c.Image->TexID = HouseIcon(c.Kind);
            const std::string name = HouseName(c.Kind);
            c.Image->Hint = name;
            c.Count->Hint = name;
            c.Planned->Hint = name;
        } else {
            c.Image->TexID = LOCKED_SPRITE;
            c.Image->Hint = Txt(198);
        }
    }
    for (TStatsUnitCell& c : Stats_Unit) {
        const int32_t qty = st.GetUnitQty(c.Kind);
        c.Count->SetCaption(qty == 0 ? "-" : std::to_string(qty));
        const TVynUnitDatClass* d = UnitKindDat(c.Kind);
        c.Image->Hint = d ? d->DisplayName() : std::string();
        // Set on each refresh, so the unit pictures follow the current local player's colour.
        c.Image->FlagColor = gLocalPlayer->FlagColor;
    }
}
