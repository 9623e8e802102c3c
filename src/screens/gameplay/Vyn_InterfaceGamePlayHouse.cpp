// The house panel: the selected house's name, pictures and condition, the repair and delivery
// switches, the demolish question, and below them the wares the house takes in and makes, the
// order and cost rows of a workshop that makes to order, or the woodcutter's mode. Every change
// is a command through the queue; the panel shows what the house holds on the next refresh.
#include <algorithm>
#include <string>
#include <utility>

#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_InterfaceGamePlay.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_TextLibrary.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"

using namespace playscreen;

namespace {

// The world keeps a house's order count in 0..999.
constexpr int32_t ORDER_COUNT_MAX = 999;

// Slots of a house can hold a value that names no single ware, such as wk_None; the page code
// skips those by this test.
bool IsRealWare(TWareKind W) {
    return W >= WARE_MIN && W <= WARE_MAX;
}

// A ware row holds a byte: larger stocks show as full, none below zero.
uint8_t RowCount(int32_t N) {
    // Clamping comes before the cast because a plain cast would wrap: 300 would show as 44 and -1
    // as 255, where this gives 255 and 0.
    return uint8_t(std::clamp(N, 0, 255));
}

// The caption doubles as the hint. The row is shown last, since the common page hides its rows
// before it fills them again.
void FillWareRow(TVynResourceRow* Row, TWareKind W, int32_t Count, int32_t Top) {
    Row->TexID = WareIcon(W);
    Row->Caption = WareName(W);
    Row->Hint = Row->Caption;
    Row->ResourceCount = RowCount(Count);
    Row->SetTop(Top);
    Row->Show();
}

// The two buttons and the count label have tops of their own, so a row moves properly when all
// four are set together. The label sits 4 lower to line up with the buttons.
void PlaceOrderRow(TVynResourceOrderRow* Row, int32_t Top) {
    Row->SetTop(Top);
    Row->OrderRem->SetTop(Top);
    Row->OrderAdd->SetTop(Top);
    Row->OrderLab->SetTop(Top + 4);
}

} // namespace

// Finds the selected object among the houses of all players by comparing addresses, without
// reading through the selection pointer. A selected unit, an empty selection and a destroyed house
// all give null. The house may belong to another player, which is why the handlers test MayOrder
// before they send a command.
TVynHouse* TVynInterfaceGamePlay::SelectedHouse() const {
    if (!gPlayers || !gPlayers->Selected()) return nullptr;
    const void* sel = gPlayers->Selected();
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynHousesCollection& houses = gPlayers->GetPlayer(p).Houses;
        for (int32_t i = 0; i < houses.Count(); i++)
            if (houses.GetHouse(i) == sel)
                return houses.GetHouse(i)->IsDestroyed ? nullptr : houses.GetHouse(i);
    }
    return nullptr;
}

// Builds the head of the panel, then the sub-pages under it, and ends with the four special
// houses. The panels themselves must exist before the call. Much of the content is blank here, as
// ShowHouseView and the page methods fill it in for the selected house.
void TVynInterfaceGamePlay::CreateHousePanel() {
    Label_House = new TVynLabel(Panel_House, 100, 14, 184, 20, "", fnt_Outline, ta_Center);
    Button_HouseDelivery = new TVynButton(Panel_House, 8, 42, 30, 30, 37, rx_GUI, bb_Game);
    Button_HouseDelivery->Hint = Txt(224);
    Button_HouseDelivery->OnClick = [this](TVynControl*) { DeliveryToggleClick(); };
    Button_HouseRepair = new TVynButton(Panel_House, 38, 42, 30, 30, 40, rx_GUI, bb_Game);
    Button_HouseRepair->Hint = Txt(197);
    Button_HouseRepair->OnClick = [this](TVynControl*) { RepairToggleClick(); };
    Image_House_Logo = new TVynImage(Panel_House, 68, 41, 32, 32, 0);
    Image_House_Logo->ImageCenter();
    Image_House_Worker = new TVynImage(Panel_House, 98, 41, 32, 32, 0);
    Image_House_Worker->ImageCenter();
    Label_HouseHealth = new TVynLabel(Panel_House, 156, 45, 55, 15, Txt(182), fnt_Mini, ta_Center);
    Label_HouseHealth->FontColor = 0xFFE0E0E0;
    HealthBar_House = new TVynPercentBar(Panel_House, 129, 57, 55, 15, fnt_Mini);
    Label_House_UnderConstruction =
        new TVynLabel(Panel_House, 100, 170, 184, 100, Txt(184), fnt_Grey, ta_Center);
    Label_House_Demolish = new TVynLabel(Panel_House, 100, 130, 184, 55, Txt(186), fnt_Grey, ta_Center);
    Label_House_Demolish->SetAutoWrap(true);
    Button_House_DemolishYes = new TVynButton(Panel_House, 8, 185, 180, 30, Txt(185), bb_Game);
    Button_House_DemolishYes->Hint = Txt(187);
    Button_House_DemolishYes->OnClick = [this](TVynControl* Sender) { DemolishAnswer(Sender); };
    Button_House_DemolishNo = new TVynButton(Panel_House, 8, 220, 180, 30, Txt(179), bb_Game);
    Button_House_DemolishNo->Hint = Txt(179);
    Button_House_DemolishNo->OnClick = [this](TVynControl* Sender) { DemolishAnswer(Sender); };

    // The sub-pages below the head.
    Panel_House_Common->SetTop(76);
    Panel_House_Common->SetWidth(200);
    Panel_House_Common->SetHeight(310);
    for (TVynPanel* p : {Panel_HouseMarket, Panel_HouseStore, Panel_HouseSchool, Panel_HouseBarracks,
                         Panel_HouseWoodcutter}) {
        p->SetTop(76);
        p->SetWidth(200);
        p->SetHeight(266);
    }

    TVynPanel* c = Panel_House_Common;
    Label_Common_Input = new TVynLabel(c, 100, 2, 184, 30, Txt(181), fnt_Grey, ta_Center);
    Label_Common_Output = new TVynLabel(c, 100, 2, 184, 30, "", fnt_Grey, ta_Center);
    Label_Common_Costs = new TVynLabel(c, 100, 2, 184, 30, Txt(196), fnt_Grey, ta_Center);
    // The rows are all made at the same top; ShowCommonPage moves the ones it needs and leaves the
    // others hidden. The four rows serve both the wares taken in and the wares made.
    for (size_t i = 0; i < 4; i++) {
        auto* r = new TVynResourceRow(c, 8, 22, 180, 20);
        r->RX = rx_GUI;
        ResRow_Common_Resource[i] = r;
    }
    for (size_t i = 0; i < 4; i++) {
        auto* r = new TVynResourceOrderRow(c, 8, 22, 180, 20);
        r->RX = rx_GUI;
        r->OrderRem->Hint = Txt(188);
        r->OrderAdd->Hint = Txt(189);
        // Both mouse buttons count here, because HouseOrderClick takes the size of the step from
        // the button used.
        r->OrderRem->OnClickEither = [this](TVynControl* Sender, TMouseButton B) {
            HouseOrderClick(Sender, B);
        };
        r->OrderAdd->OnClickEither = [this](TVynControl* Sender, TMouseButton B) {
            HouseOrderClick(Sender, B);
        };
        ResRow_Order[i] = r;
    }
    for (size_t i = 0; i < 4; i++) {
        auto* r = new TVynCostsRow(c, 8, 22, 180, 20);
        r->RX = rx_GUI;
        ResRow_Costs[i] = r;
    }

    Radio_Woodcutter = new TVynRadioGroup(Panel_HouseWoodcutter, 46, 64, 148, 32, fnt_Grey);
    // The order of the items has a meaning: index 0 is chopping and planting, index 1 the other
    // mode. WoodcutterModeChange converts in both directions by that rule.
    Radio_Woodcutter->Items = {Txt(1870), Txt(1871)};
    Radio_Woodcutter->ItemIndex = 0;
    Radio_Woodcutter->OnChange = [this](TVynControl* Sender) { WoodcutterModeChange(Sender); };
    Button_Woodcutter = new TVynButtonFlat(Panel_HouseWoodcutter, 8, 64, 32, 32, 51);
    Button_Woodcutter->OnClick = [this](TVynControl* Sender) { WoodcutterModeChange(Sender); };

    CreateHouseSpecialPages();
}

// Redraws the whole panel for a house, or closes it for null. Ask puts the demolish question in
// place of the house's contents. Head values come first, as both forms use them; then either the
// short form is shown or the sub-page that fits the house kind.
void TVynInterfaceGamePlay::ShowHouseView(TVynHouse* House, bool Ask) {
    // The house passed in must be the selected one, because the school, barracks and woodcutter
    // pages look it up again through SelectedHouse.
    VYN_ASSERT(!House || (gPlayers && gPlayers->Selected() == House), "Assertion failure");
    AskDemolish = Ask;
    if (!House) {
        ShowPage(nullptr);
        return;
    }
    const TVynHouseDatClass& dat = gResource->HouseDat()->GetHouseDat(House->HouseKind);
    Label_House->SetCaption(dat.DisplayName());
    // A negative sprite number becomes 0 before the cast, which would otherwise turn it into a
    // large one.
    Image_House_Logo->TexID = uint16_t(std::max<int>(0, dat.IconSprite()));
    const TUnitKind worker = dat.WorkerKind();
    if (worker != uk_None && gResource->UnitDat()) {
        const TVynUnitDatClass& u = gResource->UnitDat()->GetUnitDat(worker);
        Image_House_Worker->TexID = uint16_t(u.IconSprite());
        Image_House_Worker->Hint = u.DisplayName();
    } else {
        Image_House_Worker->TexID = 0;
        Image_House_Worker->Hint.clear();
    }
    // A house whose owner is outside the player list leaves the picture's present colour in place,
    // and that colour is handed on to the school and barracks pictures.
    const uint32_t flag = House->Owner >= 0 && House->Owner < gPlayers->Count()
                              ? gPlayers->GetPlayer(House->Owner).FlagColor
                              : Image_House_Worker->FlagColor;
    Image_House_Worker->FlagColor = flag;
    const int32_t total = dat.TotalBuildProgress();
    HealthBar_House->Caption = std::to_string(House->GetHealth()) + "/" + std::to_string(total);
    // The bar runs from 0 to 1: a health of 150 out of 200 gives 0.75. A total of 0 would divide
    // by zero, so it shows an empty bar.
    HealthBar_House->SetPosition(total > 0 ? float(House->GetHealth()) / float(total) : 0.0f);

    // The short form hides every child first and then needs the head back; this shows the parts it
    // keeps. The repair and delivery buttons are not among them.
    auto showHead = [this] {
        Label_House->Show();
        Image_House_Logo->Show();
        Image_House_Worker->Enable();
        Image_House_Worker->Show();
        HealthBar_House->Show();
        Label_HouseHealth->Show();
    };
    // The question takes precedence: an unfinished house that is to be demolished shows the
    // question and not the construction notice.
    if (Ask || !House->IsComplete()) {
        for (TVynControl* c : Panel_House->Childs) c->Hide();
        if (Ask) {
            Label_House_Demolish->Show();
            Button_House_DemolishYes->Show();
            Button_House_DemolishNo->Show();
        } else
            Label_House_UnderConstruction->Show();
        showHead();
        ShowPage(Panel_House);
        return;
    }

    // Everything is shown first, which undoes an earlier short form, and the lines below take away
    // what does not apply to this house.
    for (TVynControl* c : Panel_House->Childs) c->Show();
    // A kind of house with a worker shows the picture disabled until the worker is there; a kind
    // without one shows no picture.
    Image_House_Worker->SetEnabled(House->HasWorker);
    Image_House_Worker->SetVisible(worker != uk_None);
    Button_HouseDelivery->SetEnabled(dat.AcceptsWares());
    Button_HouseRepair->TexID = House->RepairOn ? 39 : 40;
    Button_HouseDelivery->TexID = House->WareDeliveryOn ? 37 : 38;
    Label_House_UnderConstruction->Hide();
    Label_House_Demolish->Hide();
    Button_House_DemolishYes->Hide();
    Button_House_DemolishNo->Hide();
    ShowPage(Panel_House);

    // The refresh methods for market and store return at once on null, so a failed cast leaves the
    // page as it was.
    switch (House->HouseKind) {
    case hk_Market:
        RefreshMarket(dynamic_cast<const TVynHouseMarket*>(House));
        ShowPage(Panel_HouseMarket);
        break;
    case hk_Store:
        RefreshStore(dynamic_cast<const TVynHouseStore*>(House));
        ShowPage(Panel_HouseStore);
        break;
    case hk_School: {
        const auto* s = dynamic_cast<const TVynHouseSchool*>(House);
        for (TVynImage* i : {Image_School_Left, Image_School_Train, Image_School_Right}) i->FlagColor = flag;
        for (TVynButtonFlat* b : Button_School_UnitPlan) b->FlagColor = flag;
        Button_School_UnitWIP->FlagColor = flag;
        // Gold already committed to training is taken off the stock: 3 in the house with one
        // committed show as 2. RowCount keeps a result of -1 at 0.
        const int32_t gold = House->GetInputCount(wk_Gold) - (s && s->GoldCommitted ? 1 : 0);
        ResRow_School_Resource->ResourceCount = RowCount(gold);
        // A null sender matches no button, so this call redraws the page without stepping the
        // choice or ordering a unit. The barracks use the same way below.
        SchoolClick(nullptr, mbLeft);
        ShowPage(Panel_HouseSchool);
        break;
    }
    case hk_Barracks: {
        for (TVynImage* i : {Image_Barracks_Left, Image_Barracks_Train, Image_Barracks_Right})
            i->FlagColor = flag;
        Button_Barracks_Recruit->FlagColor = flag;
        BarracksClick(nullptr, mbLeft);
        ShowPage(Panel_HouseBarracks);
        break;
    }
    // The gold depot has no sub-page and shows the head alone.
    case hk_GoldDepot:
        break;
    case hk_Woodcutters:
        ShowWoodcutterPage(*House);
        break;
    default:
        ShowCommonPage(*House);
    }
}

// Hides every control of the page, then lays out the needed ones from the top, with line counting
// the steps of 25. Two wares in and one out give the input title at 8, wares at 27 and 52, the
// output title at 83 and its ware at 102.
void TVynInterfaceGamePlay::ShowCommonPage(const TVynHouse& House) {
    const TVynHouseDatClass& dat = gResource->HouseDat()->GetHouseDat(House.HouseKind);
    for (TVynControl* c : Panel_House_Common->Childs) c->Hide();
    int32_t line = 0;
    // Counts the ware rows used so far and runs on from the inputs to the outputs, so the two
    // share the four rows. When the rows run out, further outputs are left off.
    size_t row = 0;
    if (dat.AcceptsWares()) {
        Label_Common_Input->SetTop(25 * line + 8);
        Label_Common_Input->Show();
        line++;
        for (int slot = 1; slot <= 4 && row < ResRow_Common_Resource.size(); slot++) {
            const TWareKind w = House.InputWare(slot);
            // An empty slot takes neither a row nor a line, so the list shows no gaps.
            if (!IsRealWare(w)) continue;
            FillWareRow(ResRow_Common_Resource[row++], w, House.GetInputCount(w), 25 * line + 2);
            line++;
        }
    }
    const std::string output = Txt(183) + "(x" + std::to_string(int32_t(dat.Dat.ResProductionX)) + "):";
    if (!dat.ProducesByOrder() && dat.ProducesWares()) {
        Label_Common_Output->SetCaption(output);
        Label_Common_Output->SetTop(25 * line + 8);
        Label_Common_Output->Show();
        line++;
        for (int slot = 1; slot <= 4 && row < ResRow_Common_Resource.size(); slot++) {
            const TWareKind w = House.OutputWare(slot);
            if (!IsRealWare(w)) continue;
            FillWareRow(ResRow_Common_Resource[row++], w, House.GetOutputCount(w), 25 * line + 2);
            line++;
        }
    }
    if (dat.ProducesByOrder()) {
        Label_Common_Output->SetCaption(output);
        Label_Common_Output->SetTop(25 * line + 8);
        Label_Common_Output->Show();
        line++;
        for (int slot = 1; slot <= 4; slot++) {
            const TWareKind w = House.OutputWare(slot);
            if (!IsRealWare(w)) continue;
            // Order rows are tied to their slot and not packed like the ware rows: HouseOrderClick
            // works out the slot from the row whose button was clicked.
            TVynResourceOrderRow* r = ResRow_Order[size_t(slot - 1)];
            r->TexID = WareIcon(w);
            r->Caption = WareName(w);
            r->Hint = r->Caption;
            r->ResourceCount = RowCount(House.GetOutputCount(w));
            // The count is stored in the row and written to the separate label, which would
            // otherwise keep the old number.
            r->OrderCount = House.GetWareOrder(slot);
            r->OrderLab->SetCaption(std::to_string(r->OrderCount));
            PlaceOrderRow(r, 25 * line + 2);
            r->Show();
            line++;
        }
        Label_Common_Costs->SetTop(25 * line + 4);
        Label_Common_Costs->Show();
        line++;
        for (int slot = 1; slot <= 4; slot++) {
            const TWareKind w = House.OutputWare(slot);
            if (!IsRealWare(w)) continue;
            TVynCostsRow* r = ResRow_Costs[size_t(slot - 1)];
            TWareKind a, b;
            WarfareCosts(w, a, b);
            if (b == wk_None) std::swap(a, b); // a single cost shows on the right
            r->Caption = WareName(w);
            r->TexID = a == wk_None ? 0 : WareIcon(a);
            r->TexID2 = b == wk_None ? 0 : WareIcon(b);
            // The term with the slot draws the cost rows closer together: each moves down 25 for
            // its line and back 2 for its slot, so neighbouring rows are 23 apart when no slot
            // between them is empty.
            r->SetTop(25 * line + 2 - 2 * slot - 6);
            r->Show();
            line++;
        }
    }
    ShowPage(Panel_House_Common);
}

void TVynInterfaceGamePlay::ShowWoodcutterPage(const TVynHouse& House) {
    // The null sender brings the mode controls in line with the house and sends no command.
    WoodcutterModeChange(nullptr);
    ShowPage(Panel_HouseWoodcutter);
    const TVynHouseDatClass& dat = gResource->HouseDat()->GetHouseDat(House.HouseKind);
    // The common page may still hold the rows of the house shown before, so all of it is hidden
    // before the title and the single ware are put back.
    for (TVynControl* c : Panel_House_Common->Childs) c->Hide();
    Label_Common_Output->SetCaption(Txt(183) + "(x" + std::to_string(int32_t(dat.Dat.ResProductionX)) + "):");
    Label_Common_Output->SetTop(8);
    // Showing the two shows the common sub-page beside the woodcutter's.
    Label_Common_Output->Show();
    const TWareKind w = House.OutputWare(1);
    if (IsRealWare(w)) FillWareRow(ResRow_Common_Resource[0], w, House.GetOutputCount(w), 27);
}

// Serves three callers: the picture button, the radio group and, with null, a plain refresh. A
// selection that is not a woodcutter's house is ignored.
void TVynInterfaceGamePlay::WoodcutterModeChange(TVynControl* Sender) {
    auto* h = dynamic_cast<TVynHouseWoodcutters*>(SelectedHouse());
    if (!h) return;
    // The button swaps 0 and 1 in the radio group, so the command below reads the wanted mode from
    // one place for both controls. The group has already changed its own index when it is the
    // sender.
    if (Sender == Button_Woodcutter) Radio_Woodcutter->ItemIndex = (Radio_Woodcutter->ItemIndex + 1) % 2;
    // The command's value runs opposite to the index: item 0 sends 1 and item 1 sends 0.
    if ((Sender == Button_Woodcutter || Sender == Radio_Woodcutter) && MayOrder() && Queue())
        Queue()->IssueHouseMode(pc_WoodcutterMode, h, Radio_Woodcutter->ItemIndex == 0 ? 1 : 0);
    // Until the command runs (at once in single player) the controls show the mode the house has.
    const bool plant = h->GetWoodcutterMode() == wcm_ChopAndPlant;
    Button_Woodcutter->TexID = plant ? 310 : 51;
    Radio_Woodcutter->ItemIndex = plant ? 0 : 1;
}

void TVynInterfaceGamePlay::RepairToggleClick() {
    TVynHouse* h = SelectedHouse();
    if (!h) return;
    if (MayOrder() && Queue()) Queue()->IssueHouseToggle(pc_HouseRepairToggle, h);
    // Reads the state back from the house and does not flip the picture itself, so a command that
    // has not run yet, or was not allowed, leaves the old picture in place.
    Button_HouseRepair->TexID = h->RepairOn ? 39 : 40;
}

void TVynInterfaceGamePlay::DeliveryToggleClick() {
    TVynHouse* h = SelectedHouse();
    if (!h) return;
    if (MayOrder() && Queue()) Queue()->IssueHouseToggle(pc_HouseDeliveryToggle, h);
    Button_HouseDelivery->TexID = h->WareDeliveryOn ? 37 : 38;
}

// Finds the slot whose minus or plus button was clicked and sends the change in its order count,
// not the new count. The loop stops at the first match; any other sender sends nothing.
void TVynInterfaceGamePlay::HouseOrderClick(TVynControl* Sender, TMouseButton Button) {
    TVynHouse* h = SelectedHouse();
    if (!h || !Sender || !MayOrder() || !Queue()) return;
    for (int slot = 1; slot <= 4; slot++) {
        const TVynResourceOrderRow* r = ResRow_Order[size_t(slot - 1)];
        int32_t change;
        if (Sender == r->OrderRem)
            change = -ClickAmount(Button);
        else if (Sender == r->OrderAdd)
            change = ClickAmount(Button);
        else
            continue;
        // The change stops at the count's bounds, so the count never wraps.
        const int32_t now = h->GetWareOrder(slot);
        // With 995 ordered, a change of +10 is cut to +4; with 3 ordered, -10 becomes -3. At a
        // bound the command goes out with a change of 0.
        change = std::clamp(now + change, 0, ORDER_COUNT_MAX) - now;
        Queue()->IssueHouseOrder(pc_HouseOrderChange, h, slot, change);
        return;
    }
}

void TVynInterfaceGamePlay::DemolishAnswer(TVynControl* Sender) {
    TVynHouse* h = SelectedHouse();
    if (!h) return;
    if (Sender == Button_House_DemolishYes && MayOrder() && Queue()) {
        // The command can run at once, so the house is not touched after this line. The selection
        // is cleared next, which keeps later lookups from finding the house.
        Queue()->IssueRemoveAt(pc_RemoveHouse, h->Position);
        gPlayers->ClearSelected();
        ShowHouseView(nullptr, false);
    } else
        AskDemolish = false;
    // Either answer leads back to the first tab; a refusal, or a yes that may not be ordered,
    // resets the question and keeps the house selected.
    ShowPage(Button_Tabs[0]);
}
