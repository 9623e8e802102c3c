/*
 * Builds the main menu's control tree and moves between its pages, which are panels laid over one
 * another inside PanelMain. The constructor creates the data helpers first, then the backdrop, the
 * pages and the version strip. Button clicks and ShowScreen both end in SwitchMenuPage, which
 * hides the panels under PanelMain, prepares the page that the sender stands for and shows it.
 * Senders are told apart by pointer alone, so a new button or page needs a branch there or it
 * falls through to the main page. Resize keeps the panel centred and rescales the campaign map,
 * whose flags are placed again from the current campaign.
 */
#include "Vyn_InterfaceMainMenu.h"

#include <algorithm>

#include "Vyn_Campaigns.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameApp.h"
#include "Vyn_Clock.h"
#include "Vyn_IniFile.h"
#include "Vyn_Log.h"
#include "Vyn_MainHost.h"
#include "Vyn_Maps.h"
#include "Vyn_Math.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Minimap.h"
#include "Vyn_MinimapSources.h"
#include "Vyn_Paths.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Saves.h"
#include "Vyn_Settings.h"
#include "Vyn_TextLibrary.h"

// Builds the tree but calls no page switch in its own body. The first SwitchMenuPage call picks
// the page and also fills the version strip, which starts with no text and no width.
TVynMainMenuInterface::TVynMainMenuInterface(uint16_t X, uint16_t Y) : TVynUserInterface(X, Y) {
    VYN_ASSERT(gTextLibrary != nullptr, "fTextLibrary should be initialized before MainMenuInterface");
    WareLineVisible.fill(true);

    // Stays nullptr without an app or a renderer, with an inert renderer, or when its texture
    // object is not a TRenderGL. The minimap is created in each of these cases.
    TRenderGL* gl = gGameApp && gGameApp->Renderer && !gGameApp->Renderer->IsInert()
                        ? dynamic_cast<TRenderGL*>(&gGameApp->Renderer->Textures())
                        : nullptr;
    Minimap = std::make_unique<TVynMinimap>(MakeMenuMinimapPreview(), true, false, gl);
    MinimapSource = std::make_unique<TVynMinimapOfRender>(*Minimap);
    MapsSP = std::make_unique<TVynMapsCollection>(false, smByTitleAsc);
    MapsMP = std::make_unique<TVynMapsCollection>(true, smByTitleAsc);
    SavesSP = std::make_unique<TVynSavesCollection>(ssByFileNameAsc);
    SavesMP = std::make_unique<TVynSavesCollection>(ssByFileNameAsc);

    // The web host of the credits' links: empty (no links) unless the player names one.
    TVynIniFile ini;
    if (ini.LoadFromFile(ExeDir + SETTINGS_FILE)) FWebHost = TrimText(ini.ReadString("Misc", "WebHost", ""));

    PanelMain = new TVynPanel(MasterControl, 0, 0, MENU_DESIGN_WIDTH, MENU_DESIGN_HEIGHT);
    // A 1920 x 1200 backdrop round the design area.
    const int32_t back[4][2] = {{-448, -216}, {512, -216}, {-448, 384}, {512, 384}};
    // The four tiles of 960 x 600 meet at (512, 384), the middle of the design area, and reach
    // from -448 to 1472 across and from -216 to 984 down. They use the consecutive pictures 17 to
    // 20.
    for (int i = 0; i < 4; i++) {
        auto* img = new TVynImage(PanelMain, back[i][0], back[i][1], 960, 600, uint16_t(17 + i), rx_GUIMain);
        img->ImageStretch();
        img->AnchorsCenter();
    }

    CreateMainPage();
    CreateSinglePlayerPage();
    CreateCampaignsPage();
    CreateCampaignMapPage();
    CreateSingleMapPage();
    CreateLoadPage();
    CreateServerListPage();
    CreateServerPopups();
    CreateLobbyPage();
    CreateMapEdPage();
    CreateReplaysPage();
    CreateOptionsPage();
    CreateCreditsPage();
    CreateLoadingPage();
    CreateErrorPage();
    CreateResultsPage();
    CreateResultsMPPage();

    // The version line crosses dark stone and light map pictures: it has a dark strip of its own.
    BevelVersion = new TVynBevel(PanelMain, 2, 2, 0, 28);
    BevelVersion->BackAlpha = 0.6f;
    BevelVersion->Hitable = false;
    LabelVersion = new TVynLabel(PanelMain, 8, 8, "", fnt_Antiqua, ta_Left);
    LabelVersion->Hitable = false;
    if (SW_SHOW_SCREEN_FRAMES) {
        // The 16:9 and 4:3 design areas, for laying out pages.
        const int32_t frames[2][5] = {{0, 96, 1024, 576, int32_t(0xFF00FFFFu)}, {0, 0, 1024, 768, int32_t(0xFF00FF00u)}};
        for (const auto& f : frames) {
            auto* s = new TVynShape(PanelMain, f[0], f[1], f[2], f[3]);
            s->LineColor = uint32_t(f[4]);
            s->Hitable = false;
        }
    }
    LogLine("Main menu init done");
}

// The collections are reset in the body, while the other members still exist. Left to the
// automatic order, members declared after them, such as LobbyListChoice, would be gone before a
// scan ended, and the scan callbacks hold a pointer to this screen.
TVynMainMenuInterface::~TVynMainMenuInterface() {
    // Each stops its scanner first.
    MapsSP.reset();
    MapsMP.reset();
    SavesSP.reset();
    SavesMP.reset();
    // It was built on a reference to *Minimap, so it goes first.
    MinimapSource.reset();
    Minimap.reset();
}

// A page has to be a direct child panel of PanelMain, because SwitchMenuPage looks only at those
// when it hides the old page. The stretch anchors let it follow PanelMain when Resize makes that
// smaller than the design size.
TVynPanel* TVynMainMenuInterface::NewPage() {
    auto* p = new TVynPanel(PanelMain, 0, 0, PanelMain->Width, PanelMain->Height);
    p->AnchorsStretch();
    return p;
}

void TVynMainMenuInterface::AddDecoration(TVynPanel* Page) {
    auto* logo = new TVynImage(Page, 300, 120, 423, 164, 4, rx_GUIMain);
    logo->AnchorsCenter();
    auto* name = new TVynLabel(Page, 512, 300, "Vantor", fnt_Metal, ta_Center);
    name->AnchorsCenter();
    name->Hitable = false;
    auto* left = new TVynImage(Page, 50, 220, 283, 378, 5, rx_GUIMain);
    left->ImageStretch();
    left->AnchorsCenter();
    auto* right = new TVynImage(Page, 705, 220, 269, 384, 6, rx_GUIMain);
    right->ImageStretch();
    right->AnchorsCenter();
}

TVynPanel* TVynMainMenuInterface::NewButtonColumn(TVynPanel* Page) {
    // 337 + 350 / 2 = 512, the middle of the 1024 wide page.
    auto* column = new TVynPanel(Page, 337, 340, 350, 400);
    column->AnchorsCenter();
    return column;
}

// Top counts from the column and not from the page: 40 puts the button at 340 + 40 = 380 in the
// design area.
TVynButton* TVynMainMenuInterface::NewColumnButton(TVynPanel* Column, int32_t Top, uint16_t Text) {
    return new TVynButton(Column, 0, Top, 350, 30, MenuText(Text), bb_Menu);
}

void TVynMainMenuInterface::CreateMainPage() {
    PanelMainMenu = NewPage();
    AddDecoration(PanelMainMenu);
    auto* buttons = NewButtonColumn(PanelMainMenu);
    // Buttons are 30 high, so steps of 40 leave gaps of 10. The last one sits at 290 instead of
    // 240, which sets it apart from the rest.
    auto make = [&](int32_t Top, uint16_t Text) { return NewColumnButton(buttons, Top, Text); };
    ButtonSP = make(0, 1689);
    ButtonMP = make(40, 853);
    ButtonMapEd = make(80, 1690);
    ButtonReplays = make(120, 1887);
    ButtonOptions = make(160, 854);
    ButtonCredits = make(200, 855);
    ButtonQuit = make(290, 856);

    // Hands the clicked button itself to SwitchMenuPage, which compares it with the stored
    // pointers. ButtonMP has its own handler because its checks must pass before the page changes.
    auto switcher = [this](TVynControl* S) { SwitchMenuPage(S); };
    ButtonSP->OnClick = switcher;
    ButtonMP->OnClick = [this](TVynControl*) { MultiplayerClick(); };
    ButtonOptions->OnClick = switcher;
    ButtonCredits->OnClick = switcher;
    ButtonMapEd->OnClick = switcher;
    ButtonReplays->OnClick = switcher;
    // Stopping frees this screen: it runs once the click has left the control tree.
    ButtonQuit->OnClick = [this](TVynControl*) { MasterControl->Defer([] { MainHost().Stop(); }); };
}

// Takes the instance mutex before the data check and opens the server list only when both succeed.
// If the data check fails the mutex is still held at that point; the back button of the error page
// releases it.
void TVynMainMenuInterface::MultiplayerClick() {
    if (!MainHost().AcquireInstanceMutex()) {
        ShowScreen(msError, MenuText(2745), gr_Silent);
        return;
    }
    if (gGameApp && !gGameApp->DataChecksumValid()) {
        ShowScreen(msError, MenuText(2780), gr_Silent);
        return;
    }
    SwitchMenuPage(ButtonMP);
}

void TVynMainMenuInterface::ShowPage(TVynPanel* Page) {
    Page->Show();
}

// The page is chosen by the first branch that matches, so the order of the branches matters. Each
// branch does its preparation before showing the page, and those whose lookup can fail show a
// fallback page, since by then the old page is already hidden.
void TVynMainMenuInterface::SwitchMenuPage(TVynControl* Sender) {
    const std::string version = gGameApp && gGameApp->Renderer ? gGameApp->RendererVersionText() : "";
    LabelVersion->SetCaption(std::string(GAME_VERSION) + " / " + version);
    // The width is read after the new caption is set, so that it measures this text. With a text
    // 200 wide the strip spans 2 to 215 and the text 8 to 208.
    BevelVersion->SetWidth(LabelVersion->TextExtent.X + 13);

    for (TVynControl* c : PanelMain->Childs)
        if (dynamic_cast<TVynPanel*>(c)) c->Hide();

    // The results back buttons depend on LastResult. After gr_ReplayEnd both lead to the main
    // page; otherwise this one leads to the single-player page and the multiplayer one to the
    // server list. The replay test therefore has to come before those later branches.
    const bool resultsBack = Sender == ButtonResultsBack;
    if (Sender == nullptr || Sender == ButtonSPBack || Sender == ButtonCreditsBack || Sender == ButtonErrorBack ||
        Sender == ButtonMapEdBack || Sender == ButtonReplaysBack || Sender == ButtonServerListBack || (resultsBack && LastResult == gr_ReplayEnd) ||
        (Sender == ButtonResultsMPBack && LastResult == gr_ReplayEnd)) {
        // The load page uses the same collection, so the scan of the replays page is ended on
        // leaving.
        if (Sender == ButtonReplaysBack) SavesSP->TerminateScan();
        if (Sender == ButtonErrorBack || Sender == ButtonServerListBack) MainHost().ReleaseInstanceMutex();
        ShowPage(PanelMainMenu);
    } else if (Sender == ButtonOptionsBack) {
        if (TMainSettings* ms = MainHost().GetMainSettings()) ms->SaveSettings(false);
        ShowPage(PanelMainMenu);
    } else if (Sender == ButtonSP || Sender == ButtonCampaignsBack || Sender == ButtonSingleMapBack ||
               Sender == ButtonLoadBack || resultsBack) {
        if (Sender == ButtonSingleMapBack) MapsSP->TerminateScan();
        if (Sender == ButtonLoadBack) SavesSP->TerminateScan();
        ShowPage(PanelSinglePlayer);
    } else if (Sender == ButtonCampaigns || Sender == ButtonCampaignMapBack) {
        // A voice started on the campaign map page would otherwise go on over the campaign list.
        if (gGameApp && gGameApp->MusicLib) gGameApp->MusicLib->StopVoice();
        CampaignsRefresh();
        ShowPage(PanelCampaigns);
    } else if (Sender == ButtonCampaignStart || Sender == ListCampaigns) {
        // With no row selected the user stays on the campaigns page.
        if (TVynCampaign* c = SelectedCampaign()) {
            CampaignMapSetup(c);
            ShowPage(PanelCampMap);
        } else
            ShowPage(PanelCampaigns);
    } else if (Sender == ButtonContinue) {
        TVynCampaign* c = gGameApp && gGameApp->Campaigns ? gGameApp->Campaigns->ActiveCampaign : nullptr;
        if (c) {
            CampaignMapSetup(c);
            ShowPage(PanelCampMap);
        } else
            ShowPage(PanelSinglePlayer);
    } else if (Sender == ButtonSingleMap) {
        // An earlier scan is ended before the rows are cleared, so it cannot add to the emptied
        // list. The new scan then reports through the callback, which refills the rows without
        // jumping to the selection.
        MapsSP->TerminateScan();
        SingleMapClear();
        MapsSP->Refresh([this](TVynMapsCollection&) { SingleMapRefresh(false); });
        ShowPage(PanelSingleMap);
    } else if (Sender == ButtonLoad) {
        OpenLoadPage();
        ShowPage(PanelLoad);
    } else if (Sender == ButtonReplays) {
        OpenReplaysPage();
        ShowPage(PanelReplays);
    } else if (Sender == ButtonMP || Sender == ButtonResultsMPBack) {
        // Networking is set up before the server list is initialised. The multiplayer results page
        // comes straight here without passing through MultiplayerClick, so neither the mutex nor
        // the data is checked on that way.
        if (gGameApp) gGameApp->InitNetworking();
        ServerListInit();
        SetServerListStatus(MenuText(1838), STATUS_GREEN, false);
        ShowPage(PanelServerList);
    } else if (Sender == PanelServerList) {
        // Passing the panel shows the page as it was, with no initialisation or refresh; coming
        // back from the lobby does refresh the list.
        ShowPage(PanelServerList);
    } else if (Sender == ButtonLobbyBack) {
        RefreshServerList();
        ShowPage(PanelServerList);
    } else if (Sender == ButtonJoinConnect || Sender == ButtonServerListJoin || Sender == ButtonHostLocal ||
               Sender == ButtonHostAnnounce) {
        // The sender goes along because it tells a host from a joiner: the two buttons of the host
        // pop-up mean a host. Both false flags drop the chat and the map kind of an earlier lobby.
        LobbyReset(Sender, false, false);
        ShowPage(PanelLobby);
        MasterControl->SetCtrlFocus(EditLobbyChat);
    } else if (Sender == ButtonMapEd) {
        MapEditorRefresh();
        ShowPage(PanelMapEd);
    } else if (Sender == ButtonOptions) {
        OptionsRefresh();
        ShowPage(PanelOptions);
    } else if (Sender == ButtonCredits) {
        // Both scroll clocks restart on each visit, so the credits do not resume at a position
        // counted from an earlier one.
        LabelCreditsOwn->ScrollStart = GetTimeMs();
        LabelCreditsOther->ScrollStart = GetTimeMs();
        ShowPage(PanelCredits);
    } else if (Sender == PanelCampMap) {
        ShowPage(PanelCampMap);
    } else if (Sender == PanelLoading) {
        ShowPage(PanelLoading);
    } else if (Sender == PanelError) {
        ShowPage(PanelError);
    } else if (Sender == PanelResults) {
        // The page opens on its first tab, whichever was used last.
        SwitchResultsTab(ButtonResultsTab[0]);
        ShowPage(PanelResults);
    } else if (Sender == PanelResultsMP) {
        ShowPage(PanelResultsMP);
    } else
        ShowPage(PanelMainMenu); // never a menu without a page
}

// Entry point for callers that have no button to pass. Text is used by the error and loading
// screens and Msg by msResults; LastResult is not set here, although the back buttons read it.
// Captions and button states are set before the switch makes the page visible.
void TVynMainMenuInterface::ShowScreen(TMenuScreen Screen, const std::string& Text, TGameResultMsg Msg) {
    switch (Screen) {
    case msError:
        LabelError->SetCaption(Text);
        SwitchMenuPage(PanelError);
        break;
    case msLoading:
        LabelLoading->SetCaption(Text);
        SwitchMenuPage(PanelLoading);
        break;
    case msMain:
        SwitchMenuPage(nullptr);
        break;
    case msOptions:
        // Passing the button runs the same branch as a click, including OptionsRefresh.
        SwitchMenuPage(ButtonOptions);
        break;
    case msResults: {
        // A lost campaign map shows Repeat together with a disabled Continue, a won one shows
        // Continue alone, and the end of a replay shows neither.
        ButtonRepeat->SetVisible(Msg != gr_Win && Msg != gr_ReplayEnd);
        const bool active = gGameApp && gGameApp->Campaigns && gGameApp->Campaigns->ActiveCampaign;
        ButtonContinue->SetVisible(active && Msg != gr_ReplayEnd);
        ButtonContinue->SetEnabled(Msg == gr_Win);
        SwitchMenuPage(PanelResults);
        break;
    }
    case msResultsMP:
        SwitchMenuPage(PanelResultsMP);
        break;
    }
}

// The text grows until ShowScreen with msLoading replaces it.
void TVynMainMenuInterface::AppendLoadingText(const std::string& Text) {
    LabelLoading->SetCaption(LabelLoading->Caption + Text + "|");
}

void TVynMainMenuInterface::KeyDown(uint16_t Key, TShiftState Shift) {
    MasterControl->KeyDown(Key, Shift);
}

void TVynMainMenuInterface::KeyUp(uint16_t Key, TShiftState Shift) {
    MasterControl->KeyUp(Key, Shift);
}

void TVynMainMenuInterface::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TVynUserInterface::MouseMove(Shift, X, Y);
    if (!PanelCampMap->IsVisible()) return;
    // The briefing makes way for the pointer in the band along the bottom.
    const int32_t l = PanelCampMap->AbsLeft(), t = PanelCampMap->AbsTop();
    const int32_t w = PanelCampMap->Width, h = PanelCampMap->Height;
    const int32_t pw = PanelCampDesc->Width, ph = PanelCampDesc->Height;
    // The pointer is in window coordinates, so the panel's absolute position is added to its
    // sizes. Above the band the briefing stays where it is.
    if (Y <= t + h - ph) return;
    // With l = 0, w = 1024 and pw = 360, a pointer at 100 sends the briefing to 664 and one at 700
    // sends it to 0. Between 360 and 664 it does not move, so it does not flip back and forth in
    // the middle.
    if (X < l + pw)
        PanelCampDesc->SetLeft(w - pw);
    else if (X > l + w - pw)
        PanelCampDesc->SetLeft(0);
}

void TVynMainMenuInterface::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TVynUserInterface::MouseUp(Button, Shift, X, Y);
    MasterControl->MouseUp(X, Y, Shift, Button);
}

// Stays at 1 for windows of 768 and higher and shrinks below that: a height of 600 gives 600 / 768
// = 0.78125.
float TVynMainMenuInterface::CampaignScale() const {
    return float(std::min(MENU_DESIGN_HEIGHT, FWindowHeight)) / float(MENU_DESIGN_HEIGHT);
}

void TVynMainMenuInterface::Resize(uint16_t X, uint16_t Y) {
    // The panel never exceeds the design size. A 1920 x 1080 window gives 1024 x 768 at (448,
    // 156); an 800 x 600 window is filled from (0, 0).
    PanelMain->SetWidth(std::min<int32_t>(X, MENU_DESIGN_WIDTH));
    PanelMain->SetHeight(std::min<int32_t>(Y, MENU_DESIGN_HEIGHT));
    PanelMain->SetLeft((X - PanelMain->Width) / 2);
    PanelMain->SetTop((Y - PanelMain->Height) / 2);

    // Has to be stored before CampaignScale is called, here and in PlaceFlags, as the scale is
    // computed from it.
    FWindowHeight = Y;
    const float s = CampaignScale();
    PanelCampScroll->Scale = s;
    PanelCampScroll->SetLeft(Round((1 - s) * MENU_DESIGN_WIDTH / 2));
    // At a height of 600 the picture is 800 wide and starts at 112, which leaves the same margin
    // of 112 on the right of the 1024 design width.
    ImageCampaignMap->SetLeft(Round((1 - s) * MENU_DESIGN_WIDTH / 2));
    ImageCampaignMap->SetHeight(std::min<int32_t>(MENU_DESIGN_HEIGHT, Y));
    ImageCampaignMap->SetWidth(Round(s * MENU_DESIGN_WIDTH));
    if (Campaign) PlaceFlags();
}

// Needs a current campaign; Resize checks for one first. At scale 1 a flag lies exactly on its
// stored point. Below that it moves left by half its width times (1 - s) and up by its height
// times (1 - s): at 0.78125 a flag of 20 x 30 moves 2 left and 7 up.
void TVynMainMenuInterface::PlaceFlags() {
    const float s = CampaignScale();
    const int32_t n = std::min<int32_t>(Campaign->MapCount, MENU_CAMPAIGN_FLAGS);
    // Three limits apply: the campaign's map count, the 20 flag images and the number of map
    // entries. Flags past the smallest of them are left untouched.
    for (int32_t i = 0; i < n && i < int32_t(Campaign->Maps.size()); i++) {
        TVynImage* f = ImageFlags[size_t(i)];
        f->SetLeft(Campaign->Maps[size_t(i)].Flag.X - Round(f->Width / 2.0f * (1 - s)));
        f->SetTop(Campaign->Maps[size_t(i)].Flag.Y - Round(f->Height * (1 - s)));
    }
}
