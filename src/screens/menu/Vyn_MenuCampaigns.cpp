// The single-player hub, the campaigns list and the campaign map with its briefing.
#include <algorithm>

#include "Vyn_Campaigns.h"
#include "Vyn_Defaults.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameContext.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_Math.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Paths.h"
#include "Vyn_Settings.h"

// The two tutorials start a fixed map directly, while the other four buttons share one handler and
// hand themselves to SwitchMenuPage as the sender, which is how that method can tell them apart.
void TVynMainMenuInterface::CreateSinglePlayerPage() {
    PanelSinglePlayer = NewPage();
    AddDecoration(PanelSinglePlayer);
    auto* buttons = NewButtonColumn(PanelSinglePlayer);
    auto make = [&](int32_t Top, uint16_t Text) { return NewColumnButton(buttons, Top, Text); };
    ButtonTownTutorial = make(0, 1687);
    ButtonBattleTutorial = make(40, 1688);
    ButtonCampaigns = make(100, 2730);
    ButtonSingleMap = make(160, 849);
    ButtonLoad = make(200, 852);
    ButtonSPBack = make(290, 851);

    // Each handler keeps File as a bare pointer, which holds because both callers pass string
    // literals that live as long as the program; a pointer into a temporary string would dangle by
    // the click.
    auto tutorial = [](const char* File, uint16_t Name) {
        return [File, Name](TVynControl*) {
            if (gGameApp) gGameApp->StartSingleMap(ExeDir + File, MenuText(Name));
        };
    };
    ButtonTownTutorial->OnClick = tutorial("Tutorials/Town Tutorial/Town Tutorial.dat", 1687);
    ButtonBattleTutorial->OnClick = tutorial("Tutorials/Battle Tutorial/Battle Tutorial.dat", 1688);
    auto switcher = [this](TVynControl* S) { SwitchMenuPage(S); };
    ButtonCampaigns->OnClick = switcher;
    ButtonSingleMap->OnClick = switcher;
    ButtonSPBack->OnClick = switcher;
    ButtonLoad->OnClick = switcher;
}

void TVynMainMenuInterface::CreateCampaignsPage() {
    PanelCampaigns = NewPage();
    auto* title = new TVynLabel(PanelCampaigns, 512, 230, MenuText(2731), fnt_Outline, ta_Center);
    title->AnchorsCenter();
    ListCampaigns = new TVynColumnListBox(PanelCampaigns, 80, 260, 600, 300, fnt_Grey, bb_Menu);
    ListCampaigns->AnchorsCenter();
    // The caption order must match the cells that CampaignsRefresh puts in a row: title, number of
    // maps, number of open maps.
    ListCampaigns->SetColumns(fnt_Outline, {MenuText(2736), MenuText(2737), MenuText(2738)}, {0, 320, 460});
    ListCampaigns->OnChange = [this](TVynControl*) { CampaignsListChange(); };
    ListCampaigns->OnDoubleClick = [this](TVynControl* S) { SwitchMenuPage(S); };
    auto* frame = new TVynBevel(PanelCampaigns, 696, 306, 275, 208);
    frame->AnchorsCenter();
    ImageCampaignPic = new TVynImage(PanelCampaigns, 700, 310, 267, 200, 0, rx_GUIMainH);
    ImageCampaignPic->ImageStretch();
    ImageCampaignPic->AnchorsCenter();
    ButtonCampaignStart = new TVynButton(PanelCampaigns, 362, 570, 300, 30, MenuText(2732), bb_Menu);
    ButtonCampaignStart->AnchorsCenter();
    ButtonCampaignStart->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
    ButtonCampaignsBack = new TVynButton(PanelCampaigns, 362, 615, 300, 30, MenuText(851), bb_Menu);
    ButtonCampaignsBack->AnchorsCenter();
    ButtonCampaignsBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
}

// Builds a fixed pool of flags and nodes once; CampaignMapSetup and CampaignFlagClick then show,
// hide and move these images for each campaign instead of creating new ones.
void TVynMainMenuInterface::CreateCampaignMapPage() {
    const int32_t w = PanelMain->Width, h = PanelMain->Height;
    PanelCampMap = NewPage();
    ImageCampaignMap = new TVynImage(PanelCampMap, 0, 0, w, h, 0, rx_GUIMainH);
    ImageCampaignMap->ImageStretch();
    PanelCampScroll = new TVynPanel(PanelCampMap, 0, 0, w, h);
    PanelCampScroll->AnchorsStretch();
    for (int32_t i = 0; i < MENU_CAMPAIGN_FLAGS; i++) {
        TVynImage* f = new TVynImage(PanelCampScroll, w, h, 23, 29, 10, rx_GUIMain);
        // The tag is the map's index in the campaign; CampaignFlagClick turns it back into
        // CampaignMapIndex.
        f->Tag = i;
        f->OnClick = [this](TVynControl* S) { CampaignFlagClick(S); };
        ImageFlags[size_t(i)] = f;
    }
    for (int32_t i = 0; i < MENU_CAMPAIGN_FLAGS; i++) {
        TVynImage* n = new TVynImage(PanelCampScroll, w, h, 0, 0, 16, rx_GUIMain);
        n->ImageCenter();
        n->Hitable = false;
        ImageNodes[size_t(i)] = n;
    }
    PanelCampDesc = new TVynPanel(PanelCampMap, w - 360, h - 430, 360, 430);
    PanelCampDesc->Anchors = {akLeft, akBottom};
    ImageCampDescBack = new TVynImage(PanelCampDesc, 0, 0, 360, 430, 3, rx_GUIMain);
    ImageCampDescBack->ImageStretch();
    LabelCampaignTitle = new TVynLabel(PanelCampDesc, 180, 18, 100, 20, "", fnt_Outline, ta_Center);
    LabelCampaignText = new TVynLabel(PanelCampDesc, 20, 50, 325, 310, "", fnt_Briefing, ta_Left);
    LabelCampaignText->SetAutoWrap(true);
    ButtonCampaignMapStart = new TVynButton(PanelCampMap, w - 240, h - 50, 220, 30, MenuText(1692), bb_Menu);
    ButtonCampaignMapStart->Anchors = {akLeft, akBottom};
    ButtonCampaignMapStart->OnClick = [this](TVynControl*) { CampaignMapStart(); };
    ButtonCampaignMapBack = new TVynButton(PanelCampMap, 20, h - 50, 220, 30, MenuText(851), bb_Menu);
    ButtonCampaignMapBack->Anchors = {akLeft, akBottom};
    ButtonCampaignMapBack->OnClick = [this](TVynControl* S) { SwitchMenuPage(S); };
}

void TVynMainMenuInterface::CampaignsRefresh() {
    ImageCampaignPic->TexID = 0;
    ListCampaigns->Clear();
    if (gGameApp && gGameApp->Campaigns) {
        const TVynCampaignsCollection& all = *gGameApp->Campaigns;
        for (int32_t i = 0; i < all.GetCount(); i++) {
            // UnlockedMaps is the index of the last open map, counted from zero, so the third
            // column adds one: a campaign with UnlockedMaps 0 shows 1.
            const TVynCampaign* c = all.GetCampaign(i);
            // The row leads back to its campaign by the tag: the list has a cell per column only.
            ListCampaigns->AddItem(MakeListRow(
                {c->GetCampaignTitle(), std::to_string(c->MapCount), std::to_string(c->UnlockedMaps + 1)}, i));
        }
    }
    ButtonCampaignStart->Disable();
}

void TVynMainMenuInterface::CampaignsListChange() {
    TVynCampaign* c = SelectedCampaign();
    ButtonCampaignStart->SetEnabled(c != nullptr);
    if (c) {
        ImageCampaignPic->RX = c->BackGroundPic.RX;
        ImageCampaignPic->TexID = c->BackGroundPic.ID;
    }
}

// Shows a campaign on the reused flags and then selects a mission as if its flag had been clicked.
// The flags must be set up first, as CampaignFlagClick takes only a flag whose
// HighlightOnMouseOver is set, and Campaign must be stored before it too.
void TVynMainMenuInterface::CampaignMapSetup(TVynCampaign* C) {
    Campaign = C;
    ImageCampaignMap->RX = C->BackGroundPic.RX;
    ImageCampaignMap->TexID = C->BackGroundPic.ID;
    // The smaller of the declared count and the entries really held, so that a flag's index stays
    // inside Maps.
    const int32_t maps = std::min<int32_t>(C->MapCount, int32_t(C->Maps.size()));
    for (int32_t i = 0; i < MENU_CAMPAIGN_FLAGS; i++) {
        TVynImage* f = ImageFlags[size_t(i)];
        f->SetVisible(i < maps);
        // With UnlockedMaps 2 the flags 0, 1 and 2 are open. HighlightOnMouseOver doubles as the
        // open mark that CampaignFlagClick checks.
        const bool open = i <= C->UnlockedMaps;
        f->TexID = open ? 11 : 10;
        f->HighlightOnMouseOver = open;
        f->Highlight = false;
    }
    PlaceFlags();
    for (TVynImage* n : ImageNodes) n->Hide();
    LabelCampaignTitle->SetCaption("");
    LabelCampaignText->SetCaption("");
    // The last unlocked mission, kept inside the flags shown; without maps nothing can start.
    ButtonCampaignMapStart->SetEnabled(maps > 0);
    if (maps == 0) return;
    // With 5 maps, at least 5 flags and UnlockedMaps 7 this gives min(7, 5 - 1) = 4, the last
    // map's flag.
    const int32_t sel = std::min<int32_t>(C->UnlockedMaps, std::min(maps, MENU_CAMPAIGN_FLAGS) - 1);
    CampaignFlagClick(ImageFlags[size_t(sel)]);
    // The click has just set CampaignMapIndex. TextPos 0 puts the briefing at the right edge,
    // other values at the left; later flag clicks change its height and top but not its side.
    const bool right = C->Maps[size_t(CampaignMapIndex)].TextPos == 0;
    PanelCampDesc->SetLeft(right ? PanelCampMap->Width - PanelCampDesc->Width : 0);
}

// Selects a mission: marks its flag, lays out its nodes, fills the briefing and starts its voice.
// A locked flag, another kind of control or a missing campaign leaves the current selection alone.
void TVynMainMenuInterface::CampaignFlagClick(TVynControl* Sender) {
    auto* flag = dynamic_cast<TVynImage*>(Sender);
    if (!flag || !flag->HighlightOnMouseOver || !Campaign) return;
    CampaignMapIndex = uint8_t(flag->Tag);
    for (TVynImage* f : ImageFlags) f->Highlight = f == flag;
    const TCampaignMapInfo& m = Campaign->Maps[size_t(CampaignMapIndex)];
    // The position is written for hidden nodes as well, so m.Nodes needs MENU_CAMPAIGN_FLAGS
    // entries even when NodeCount is smaller.
    for (int32_t j = 0; j < MENU_CAMPAIGN_FLAGS; j++) {
        TVynImage* n = ImageNodes[size_t(j)];
        n->SetVisible(j < m.NodeCount);
        n->SetLeft(m.Nodes[j].X);
        n->SetTop(m.Nodes[j].Y);
    }
    LabelCampaignTitle->SetCaption(FormatText(MenuText(1753), std::to_string(CampaignMapIndex + 1)));
    LabelCampaignText->SetCaption(Campaign->GetMissionBriefing(CampaignMapIndex));
    // Measured after the caption is set, since the wrapped text gives the height: a text 310 high
    // makes a panel of 430. The top is then recomputed from the new height to keep the panel on
    // the page's bottom edge.
    PanelCampDesc->SetHeight(LabelCampaignText->TextExtent.Y + 120);
    PanelCampDesc->SetTop(PanelMain->Height - PanelCampDesc->Height);
    ImageCampDescBack->SetHeight(PanelCampDesc->Height);
    if (gGameApp) {
        if (gGameApp->MusicLib) gGameApp->MusicLib->StopVoice();
        if (gGameApp->GameSettings)
            gGameApp->PlayBriefingAudio(
                Campaign->GetBriefingAudioFile(CampaignMapIndex, gGameApp->GameSettings->Locale()));
    }
}

void TVynMainMenuInterface::CampaignMapStart() {
    if (!gGameApp || !Campaign) return;
    if (gGameApp->MusicLib) gGameApp->MusicLib->StopVoice();
    gGameApp->StartCampaignMap(Campaign, CampaignMapIndex);
}

// Goes through the row's tag rather than its position, so the order of the rows does not matter.
// No selection, or a tag outside the collection, gives null.
TVynCampaign* TVynMainMenuInterface::SelectedCampaign() const {
    if (ListCampaigns->ItemIndex < 0 || !gGameApp || !gGameApp->Campaigns) return nullptr;
    const int32_t i = ListCampaigns->GetRow(ListCampaigns->ItemIndex).Tag;
    return i >= 0 && i < gGameApp->Campaigns->GetCount() ? gGameApp->Campaigns->GetCampaign(i) : nullptr;
}
