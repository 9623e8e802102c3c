// The lobby page: the room's eight slots with their locations, teams, colours and ready flags,
// the chat with its console, and the host's set-up (map or save, peacetime, start). The page keeps
// no lobby state: it shows what the networking object holds whenever that raises an event, and
// passes every change the player makes to it.
#include <algorithm>

#include "Vyn_CommonUtils.h"
#include "Vyn_Errors.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameContext.h"
#include "Vyn_IniFile.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Maps.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Minimap.h"
#include "Vyn_MinimapSources.h"
#include "Vyn_Networking.h"
#include "Vyn_NetworkTypes.h"
#include "Vyn_Saves.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t NO_SLOT_COLOR = 0x7F000000u;
constexpr uint16_t KEY_ENTER = 13;
// The last item of RadioLobbyMapKind; items 0 to 2 are the map kinds that MapKindOf returns.
constexpr int32_t KIND_SAVES = 3;
constexpr uint16_t PEACETIME_LIMIT = 300;

constexpr uint16_t TEXT_NO_MAP_CHOSEN = 1799;
constexpr uint16_t TEXT_HOST_START = 1815;
constexpr uint16_t TEXT_NOT_READY = 1814;
constexpr uint16_t TEXT_READY = 1837;

// Sprites of the GUI set.
constexpr uint16_t SPRITE_COMPUTER_FLAG = 62;
// Must stay one above SPRITE_NOT_READY: PlayersSetupChanged adds 1 to that for a ready player, 32
// + 1 = 33.
constexpr uint16_t SPRITE_READY = 33;
constexpr uint16_t SPRITE_NOT_READY = 32;
constexpr uint16_t SPRITE_COLOR = 30;
constexpr uint16_t SPRITE_NO_COLOR = 31;

struct TMapsLock {
    explicit TMapsLock(const TVynMapsCollection& M) : FMaps(M) { FMaps.Lock(); }
    ~TMapsLock() { FMaps.Unlock(); }
    const TVynMapsCollection& FMaps;
};

struct TSavesLock {
    explicit TSavesLock(TVynSavesCollection& S) : FSaves(S) { FSaves.Lock(); }
    ~TSavesLock() { FSaves.Unlock(); }
    TVynSavesCollection& FSaves;
};

// A list's item in range: a value from a peer never points past the items.
void SetDropItem(TVynDropCommon* Drop, int32_t Index) {
    // With 4 items an index of 9 becomes 3 and -1 becomes 0. An empty list gets -1 without the
    // clamp, whose result is undefined when the upper bound lies below the lower one.
    Drop->SetItemIndex(Drop->Count() == 0 ? -1 : std::clamp(Index, 0, Drop->Count() - 1));
}

TVynDropList* NewDropList(TVynPanel* Parent, int32_t Left, int32_t Top, int32_t Width) {
    return new TVynDropList(Parent, Left, Top, Width, 20, fnt_Grey, "", bb_Menu);
}

// The map kind a chosen map belongs to on the kind radio.
int32_t MapKindOf(const TVynMapInfo& Map) {
    // Co-op is asked first, so a co-op map in tactic mode counts as kind 2, not 1.
    // RefreshLobbyMaps filters by the same rule, and the two must agree or HostReassigned would
    // look for the map under the wrong kind.
    if (Map.IsCoop) return 2;
    return Map.GameInfo.MissionMode == mm_Tactic ? 1 : 0;
}

} // namespace

void TVynMainMenuInterface::CreateLobbyPage() {
    PanelLobby = NewPage();
    TVynPanel* page = PanelLobby;

    auto* roomBar = new TVynPanel(page, 30, 30, 690, 30);
    new TVynBevel(roomBar, 0, 0, 690, 30);
    LabelLobbyRoom = new TVynLabel(roomBar, 10, 10, 670, 20, "", fnt_Metal, ta_Left);

    auto* players = new TVynPanel(page, 30, 65, 690, 260);
    new TVynBevel(players, 0, 0, 690, 260);
    CheckHostSetup = new TVynCheckBox(players, 10, 10, 450, 20, MenuText(1899), fnt_Metal);
    CheckHostSetup->OnClick = [this](TVynControl* S) { LobbySlotChange(S); };
    new TVynLabel(players, 35, 40, 150, 20, MenuText(1787), fnt_Outline, ta_Left);
    new TVynLabel(players, 195, 40, 150, 20, MenuText(1788), fnt_Outline, ta_Left);
    new TVynLabel(players, 355, 40, 80, 20, MenuText(1789), fnt_Outline, ta_Left);
    new TVynLabel(players, 445, 40, 80, 20, MenuText(1790), fnt_Outline, ta_Left);
    new TVynLabel(players, 570, 40, 100, 20, MenuText(1791), fnt_Outline, ta_Center);
    new TVynLabel(players, 650, 40, 70, 20, MenuText(1792), fnt_Outline, ta_Center);

    const auto slotChange = [this](TVynControl* S) { LobbySlotChange(S); };
    for (int32_t i = 0; i < MAX_LOBBY_SLOTS; i++) {
        TLobbyRow& r = LobbyRows[size_t(i)];
        // Rows are 24 apart: the first slot sits at 60 and the eighth at 60 + 24 * 7 = 228, ending
        // inside the panel's height of 260.
        const int32_t y = 60 + 24 * i;
        r.Flag = new TVynImage(players, 10, y + 3, 16, 11, 0, rx_GUIMain);
        r.Name = new TVynLabel(players, 35, y + 2, 150, 20, "", fnt_Grey, ta_Left);
        r.SlotType = NewDropList(players, 35, y, 150);
        // The item numbers carry meaning: LobbySlotChange reads 1 as closed, 2 as a computer
        // player and 0 as a slot with neither.
        r.SlotType->SetItems(MenuText(1794) + "\r\n" + MenuText(1898) + "\r\n" + MenuText(1795));
        r.StartLocation = NewDropList(players, 195, y, 150);
        r.Team = NewDropList(players, 355, y, 80);
        // The item number is the team number, with 0 for the dash; PlayersSetupChanged sets the
        // list straight from p.Team.
        r.Team->SetItems("-\r\n1\r\n2\r\n3\r\n4");
        r.Color = new TVynDropColumns(players, 445, y, 80, 20, fnt_Grey, "", bb_Menu);
        r.Color->SetColumns(fnt_Grey, {""}, {0});
        r.Color->List->SetShowHeader(false);
        // Row 0 stands for no colour, so the row number equals the flag colour ID, while
        // LobbyFlagColors counts from zero: ID 1 uses entry 0.
        r.Color->AddItem(MakeListRow({""}, {WHITE}, {TVynPic{rx_GUIMain, SPRITE_NO_COLOR}}));
        for (int32_t c = 1; c <= MAX_FLAG_COLOR_ID; c++)
            r.Color->AddItem(MakeListRow({""}, {LobbyFlagColors[c - 1]}, {TVynPic{rx_GUIMain, SPRITE_COLOR}}));
        r.Ready = new TVynImage(players, 562, y, 16, 16, 0, rx_GUIMain);
        r.Ping = new TVynLabel(players, 650, y, 50, 20, "", fnt_Metal, ta_Center);
        for (TVynDropCommon* d : {static_cast<TVynDropCommon*>(r.SlotType), static_cast<TVynDropCommon*>(r.StartLocation),
                                  static_cast<TVynDropCommon*>(r.Team), static_cast<TVynDropCommon*>(r.Color)})
            d->OnChange = slotChange;
    }

    MemoLobbyChat = new TVynMemo(page, 30, 330, 690, 320, fnt_Metal, bb_Menu);
    MemoLobbyChat->Anchors = {akLeft, akTop, akBottom};
    MemoLobbyChat->AutoWrap = true;
    MemoLobbyChat->ScrollDown = true;
    auto* chatCaption = new TVynLabel(page, 30, 655, 690, 20, MenuText(1802), fnt_Outline, ta_Left);
    chatCaption->Anchors = {akLeft, akBottom};
    EditLobbyChat = new TVynEdit(page, 30, 675, 690, 20, fnt_Metal);
    EditLobbyChat->Anchors = {akLeft, akBottom};
    EditLobbyChat->ShowColors = true;
    EditLobbyChat->SetText("");
    EditLobbyChat->OnKeyDown = [this](TVynControl* S, uint16_t Key) { ChatKeyDown(S, Key); };

    auto* setup = new TVynPanel(page, 725, 30, 270, 712);
    setup->Anchors = {akLeft, akTop, akBottom};
    auto* setupBevel = new TVynBevel(setup, 0, 0, 270, 712);
    setupBevel->AnchorsStretch();
    LabelLobbySetup = new TVynLabel(setup, 10, 10, 250, 20, MenuText(1803), fnt_Outline, ta_Left);
    RadioLobbyMapKind = new TVynRadioGroup(setup, 10, 32, 250, 80, fnt_Metal);
    RadioLobbyMapKind->Items = {MenuText(1873), MenuText(1874), MenuText(1875), MenuText(1805)};
    RadioLobbyMapKind->ItemIndex = 0;
    RadioLobbyMapKind->OnChange = [this](TVynControl* S) { MapKindChange(S); };
    // The host's list and the guest's label LabelLobbyMapName lie at the same place; LobbyReset
    // shows the one that fits the role.
    DropLobbyMaps = new TVynDropColumns(setup, 10, 114, 250, 20, fnt_Metal, MenuText(1806), bb_Menu);
    DropLobbyMaps->SetDropWidth(430);
    DropLobbyMaps->DropCount = 19;
    DropLobbyMaps->SetColumns(fnt_Outline, {MenuText(1693), "#", MenuText(1694)}, {0, 290, 320});
    DropLobbyMaps->List->SetOnColumnClick([this](int32_t) { LobbyListSort(); });
    DropLobbyMaps->OnChange = [this](TVynControl*) { LobbyMapSelect(); };
    LabelLobbyMapName = new TVynLabel(setup, 10, 114, 250, 20, "", fnt_Metal, ta_Left);
    new TVynBevel(setup, 35, 139, 199, 199);
    MinimapLobby = new TVynMinimapView(setup, 39, 143, 191, 191);
    MinimapLobby->SetMinimap(MinimapSource.get());
    MinimapLobby->ShowStartLocations = true;
    MemoLobbyDesc = new TVynMemo(setup, 10, 343, 250, 279, fnt_Game, bb_Menu);
    MemoLobbyDesc->Anchors = {akLeft, akTop, akBottom};
    MemoLobbyDesc->AutoWrap = true;
    MemoLobbyDesc->ItemHeight = 16;
    auto* peaceCaption = new TVynLabel(setup, 10, 626, 250, 20, MenuText(1880), fnt_Outline, ta_Left);
    peaceCaption->Anchors = {akLeft, akBottom};
    TrackPeacetime = new TVynTrackBar(setup, 10, 648, 250, 0, 120);
    TrackPeacetime->Step = 5;
    TrackPeacetime->SetCaption(MenuText(1889));
    TrackPeacetime->Position = 0;
    TrackPeacetime->Anchors = {akLeft, akBottom};
    TrackPeacetime->OnChange = [this](TVynControl*) { PeacetimeChange(); };

    ButtonLobbyBack = new TVynButton(page, 30, 712, 230, 30, MenuText(1813), bb_Menu);
    ButtonLobbyBack->Anchors = {akLeft, akBottom};
    ButtonLobbyBack->OnClick = [this](TVynControl*) { LobbyBack(); };
    ButtonLobbyStart = new TVynButton(page, 285, 712, 230, 30, MenuText(TEXT_HOST_START), bb_Menu);
    ButtonLobbyStart->Anchors = {akLeft, akBottom};
    ButtonLobbyStart->OnClick = [this](TVynControl*) { LobbyStartClick(); };
}

// The role comes from the button that opened the lobby, not from the networking object.
// HostReassigned relies on this by passing ButtonHostLocal.
bool TVynMainMenuInterface::LobbyForHost(TVynControl* Sender) const {
    return Sender == ButtonHostLocal || Sender == ButtonHostAnnounce;
}

// Puts the page back to a room without players. KeepChat leaves the chat as it is; KeepMapKind
// leaves filling the list to the caller, as HostReassigned needs, since it picks the kind from the
// room's own selection.
void TVynMainMenuInterface::LobbyReset(TVynControl* Sender, bool KeepChat, bool KeepMapKind) {
    const bool host = LobbyForHost(Sender);
    LabelLobbyRoom->SetCaption("");
    for (TLobbyRow& r : LobbyRows) {
        r.Name->SetCaption(".");
        r.Name->FontColor = WHITE;
        r.Name->Hide();
        r.Flag->TexID = 0;
        r.SlotType->Show();
        r.SlotType->Disable();
        r.SlotType->SetItemIndex(0);
        for (TVynDropCommon* d : {static_cast<TVynDropCommon*>(r.StartLocation), static_cast<TVynDropCommon*>(r.Team),
                                  static_cast<TVynDropCommon*>(r.Color)}) {
            d->Disable();
            SetDropItem(d, 0);
        }
        r.Ready->TexID = 0;
        r.Ping->SetCaption("");
    }
    if (!KeepChat) MemoLobbyChat->Clear();
    EditLobbyChat->SetText("");
    LabelLobbyMapName->SetCaption("");
    MemoLobbyDesc->Clear();
    TrackPeacetime->Position = 0;
    CheckHostSetup->Checked = false;

    RadioLobbyMapKind->SetEnabled(host);
    RadioLobbyMapKind->ItemIndex = 0;
    DropLobbyMaps->SetVisible(host);
    LabelLobbyMapName->SetVisible(!host);
    LabelLobbySetup->SetVisible(host);
    CheckHostSetup->SetEnabled(host);
    if (host) {
        // The null sender fills the list without telling the room that the choice is withdrawn.
        if (!KeepMapKind) MapKindChange(nullptr);
        ButtonLobbyStart->Caption = MenuText(TEXT_HOST_START);
        ButtonLobbyStart->Disable();
    } else {
        // For a guest the same button is the ready switch, so it is enabled from the start, while
        // the host's waits until PlayersSetupChanged finds that the game can start.
        ButtonLobbyStart->Caption = MenuText(TEXT_NOT_READY);
        ButtonLobbyStart->Enable();
    }
    // Last: it enables the peacetime bar by the choice, which only a valid map allows to move.
    MapNameChanged("");
}

// The handlers hold this, so the interface has to live as long as the networking object can raise
// events. They belong to the current object: a new one needs another call.
void TVynMainMenuInterface::BindNetworkEvents() {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    net->OnTextMessage = [this](const std::string& T) { TextMessageReceived(T); };
    net->OnPlayersSetup = [this] { PlayersSetupChanged(); };
    net->OnGameOptions = [this] { GameOptionsChanged(); };
    net->OnMapName = [this](const std::string& T) { MapNameChanged(T); };
    net->OnPingInfo = [this] { PingInfoChanged(); };
    net->OnDisconnect = [this](const std::string& T) { Disconnected(T); };
    net->OnHostReassigned = [this] { HostReassigned(); };
    // The start of a map or save stays bound to the game application from its creation on.
}

void TVynMainMenuInterface::TextMessageReceived(const std::string& Text) {
    MemoLobbyChat->AddText(Text);
}

// Redraws every row from the players list, whichever entry changed. Players count from 1 and rows
// from 0, so player a is shown in LobbyRows[a - 1]; rows past the last player are reset in the
// second loop.
void TVynMainMenuInterface::PlayersSetupChanged() {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    const bool host = net->IsHost();
    const int32_t me = net->MyIndex();
    const TVynPlayersList& list = net->NetPlayers;
    const int32_t count = std::min(list.Count(), MAX_LOBBY_SLOTS);
    const bool valid = (net->SelectKind == lskMap && net->MapInfo && net->MapInfo->IsValid()) ||
                       (net->SelectKind == lskSave && net->SaveInfo && net->SaveInfo->IsValid());

    for (int32_t a = 1; a <= count; a++) {
        TLobbyRow& r = LobbyRows[size_t(a - 1)];
        const TVynPlayerInfo& p = list.GetPlayer(a);
        // An unknown language code, or no locales at all, gives -1; the row then shows the
        // computer's sprite or no flag.
        const int32_t loc = gLocales ? gLocales->IndexByCode(p.LangCode) : -1;
        if (loc != -1)
            r.Flag->TexID = uint16_t(gLocales->GetLocaleByIndex(loc).FlagSpriteID);
        else
            r.Flag->TexID = p.IsComputer() ? SPRITE_COMPUTER_FLAG : 0;

        // For an entry that is not human the host sees the type list, item 2 for a computer and 1
        // otherwise. Guests see the name there, as everybody does for a human.
        if (host && !p.IsHuman()) {
            r.Name->Hide();
            r.SlotType->Enable();
            r.SlotType->Show();
            r.SlotType->SetItemIndex(p.IsComputer() ? 2 : 1);
        } else {
            // A peer's nickname is shown as typed: it colours nothing and breaks no line.
            r.Name->SetCaption(EscapeChatMarkup(p.GetDisplayName()));
            r.Name->FontColor = p.FlagColorID != 0 ? LightenColor(p.GetFlagColor()) : WHITE;
            r.Name->Show();
            r.SlotType->Disable();
            r.SlotType->Hide();
            r.SlotType->SetItemIndex(0);
        }
        // Without a valid map or save the locations do not apply, so item 0 is shown whatever the
        // player's entry says.
        SetDropItem(r.StartLocation, valid ? p.StartLocation : 0);
        SetDropItem(r.Team, p.Team);
        SetDropItem(r.Color, p.FlagColorID);
        r.Ready->TexID = p.IsClosed() ? 0 : uint16_t(SPRITE_NOT_READY + (p.ReadyToStart ? 1 : 0));

        // What may be changed is decided per slot by the networking object. LobbySlotChange later
        // reads the Enabled state set here, so a change in a locked list is ignored there.
        const TVynSlotRights rights = net->SlotRights(a);
        r.StartLocation->SetEnabled(rights.Location);
        r.Team->SetEnabled(rights.Team);
        r.Color->SetEnabled(rights.Color);
        if (!host && a == me) ButtonLobbyStart->Caption = MenuText(p.ReadyToStart ? TEXT_READY : TEXT_NOT_READY);
    }
    // Rows without an entry. EmptyRowOffersSlotType gets the row index counted from 0, unlike
    // SlotRights, which takes the player number counted from 1.
    for (int32_t i = count; i < MAX_LOBBY_SLOTS; i++) {
        TLobbyRow& r = LobbyRows[size_t(i)];
        r.Name->SetCaption("");
        r.Name->Hide();
        r.Flag->TexID = 0;
        r.SlotType->Show();
        r.SlotType->SetItemIndex(0);
        r.SlotType->SetEnabled(net->EmptyRowOffersSlotType(i));
        for (TVynDropCommon* d : {static_cast<TVynDropCommon*>(r.StartLocation), static_cast<TVynDropCommon*>(r.Team),
                                  static_cast<TVynDropCommon*>(r.Color)}) {
            SetDropItem(d, 0);
            d->Disable();
        }
        r.Ready->TexID = 0;
    }

    // The minimap is coloured by start location, not by slot: if player 3 holds location 1,
    // PlayerColors[0] gets the colour of player 3. A location nobody holds gets NO_SLOT_COLOR.
    for (int32_t j = 1; j <= MAX_LOBBY_SLOTS; j++) {
        const int32_t slot = list.FindByStartingLoc(j);
        Minimap->PlayerColors[j - 1] = slot != -1 ? list.GetPlayer(slot).GetFlagColor() : NO_SLOT_COLOR;
    }
    if (net->SelectKind == lskMap && valid) {
        Minimap->Refresh(true);
        MinimapLobby->Show();
    }
    CheckHostSetup->Checked = list.HostDoesSetup;
    if (host) ButtonLobbyStart->SetEnabled(net->CanStart());
}

// Passes a change in one control to the networking object. The loop looks for the sender among the
// rows; a list that is disabled matches no branch and does nothing, and after a match the method
// returns.
void TVynMainMenuInterface::LobbySlotChange(TVynControl* Sender) {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    if (Sender == CheckHostSetup) {
        if (!net->IsHost()) return;
        net->NetPlayers.HostDoesSetup = CheckHostSetup->Checked;
        net->SendPlayersList(ADDR_ROOM_OTHERS);
        return;
    }
    const int32_t count = net->NetPlayers.Count();
    for (int32_t i = 0; i < MAX_LOBBY_SLOTS; i++) {
        TLobbyRow& r = LobbyRows[size_t(i)];
        const int32_t a = i + 1;
        if (Sender == r.StartLocation && r.StartLocation->Enabled) {
            net->SelectStartingLoc(r.StartLocation->GetItemIndex(), a);
            // A refused choice springs back; an accepted one comes with the players list.
            if (net->SelectKind != lskNone && a <= net->NetPlayers.Count())
                SetDropItem(r.StartLocation, net->NetPlayers.GetPlayer(a).StartLocation);
        } else if (Sender == r.Team && r.Team->Enabled) {
            net->SelectTeam(r.Team->GetItemIndex(), a);
        } else if (Sender == r.Color && r.Color->Enabled) {
            net->SelectFlagColor(r.Color->GetItemIndex(), a);
            // The list is set back to the colour the entry really has, in case the choice was
            // refused. The count is read again, since it guards the access to the entry after the
            // call.
            if (a <= net->NetPlayers.Count()) SetDropItem(r.Color, net->NetPlayers.GetPlayer(a).FlagColorID);
        } else if (Sender == r.SlotType && r.SlotType->Enabled && net->IsHost()) {
            const int32_t item = r.SlotType->GetItemIndex();
            if (i < count) {
                if (!net->SlotRights(a).SlotType) return;
                TVynPlayersList& list = net->NetPlayers;
                // Item 0 opens the slot, and what has to be removed depends on what holds it: a
                // computer player or the closed mark.
                if (item == 1)
                    list.AddClosedPlayer(a);
                else if (item == 2)
                    list.AddAIPlayer(a);
                else if (list.GetPlayer(a).IsComputer())
                    list.RemoveAIPlayer(a);
                else
                    list.RemoveClosedPlayer(a);
                net->SendPlayersList(ADDR_ROOM_OTHERS);
            } else if (net->EmptyRowOffersSlotType(i) && item != 0) {
                // An empty row has no player number to pass, so -1 is given in place of the slot
                // number used above. Item 0 changes nothing here and sends nothing.
                if (item == 1)
                    net->NetPlayers.AddClosedPlayer(-1);
                else {
                    net->NetPlayers.AddAIPlayer(-1);
                    // In a room with a save the added computer player is matched to it; Count() is
                    // read after the addition, so it includes the new entry.
                    if (net->SelectKind == lskSave) net->MatchPlayersToSave(net->NetPlayers.Count());
                }
                net->SendPlayersList(ADDR_ROOM_OTHERS);
            }
        } else
            continue;
        return;
    }
}

// --- The host's choice of map or save ---

void TVynMainMenuInterface::MapKindChange(TVynControl* Sender) {
    MapsMP->TerminateScan();
    SavesMP->TerminateScan();
    DropLobbyMaps->Clear();
    DropLobbyMaps->SetItemIndex(-1);
    // A name left from the other kind could match an entry of the new list and select it, so it is
    // forgotten.
    LobbyListChoice.clear();
    TVynListHeader* h = DropLobbyMaps->List->Header;
    if (RadioLobbyMapKind->ItemIndex == KIND_SAVES) {
        DropLobbyMaps->DefaultCaption = MenuText(1807);
        h->SetColumnCaption(0, MenuText(1720));
        h->SetColumnCaption(2, MenuText(2739));
        // The callback remembers which collection was asked, so LobbyListScanUpdate can send a
        // late answer to the method that drops it if the kind has changed.
        SavesMP->Refresh(true, [this](TVynSavesCollection*) { LobbyListScanUpdate(true); });
    } else {
        DropLobbyMaps->DefaultCaption = MenuText(1806);
        h->SetColumnCaption(0, MenuText(1693));
        h->SetColumnCaption(2, MenuText(1694));
        MapsMP->Refresh([this](TVynMapsCollection&) { LobbyListScanUpdate(false); });
    }
    // Null means that the page itself filled the list, as in LobbyReset and HostReassigned, where
    // the room's choice must not be touched.
    if (Sender == nullptr) return;
    // A click: the choice is withdrawn for everybody.
    if (TVynNetworkingTCP* net = NetworkingTCP(); net && net->IsHost()) net->SelectNoMap(MenuText(TEXT_NO_MAP_CHOSEN));
}

void TVynMainMenuInterface::LobbyListScanUpdate(bool Saves) {
    if (Saves)
        RefreshLobbySaves(false);
    else
        RefreshLobbyMaps(false);
}

void TVynMainMenuInterface::LobbyListSortDone(bool Saves) {
    if (Saves)
        RefreshLobbySaves(true);
    else
        RefreshLobbyMaps(true);
}

// Without a selected row the old name stays. That lets a name set by HostReassigned wait through
// several refills until the scan brings its entry.
void TVynMainMenuInterface::RememberLobbyListChoice() {
    const int32_t sel = DropLobbyMaps->GetItemIndex();
    if (sel >= 0 && sel < DropLobbyMaps->Count()) LobbyListChoice = DropLobbyMaps->GetItem(sel).Cells[0].Caption;
}

void TVynMainMenuInterface::SelectLobbyListChoice() {
    int32_t selected = -1;
    for (int32_t i = 0; i < DropLobbyMaps->Count() && selected == -1 && !LobbyListChoice.empty(); i++)
        if (DropLobbyMaps->GetItem(i).Cells[0].Caption == LobbyListChoice) selected = i;
    DropLobbyMaps->SetItemIndex(selected);
}

// The selection and the old scroll position go in before the jump, because ScrollRowIntoView works
// from both and moves the list only if the choice is out of view.
void TVynMainMenuInterface::FinishLobbyListFill(int32_t Top, int32_t Selected, bool JumpToSelected) {
    DropLobbyMaps->SetItemIndex(Selected);
    DropLobbyMaps->List->SetTopIndex(Top);
    if (JumpToSelected) ScrollRowIntoView(DropLobbyMaps->List);
}

void TVynMainMenuInterface::RefreshLobbyMaps(bool JumpToSelected) {
    // A late answer of a collection the kind no longer shows fills nothing.
    const int32_t kind = RadioLobbyMapKind->ItemIndex;
    if (kind == KIND_SAVES) return;
    RememberLobbyListChoice();
    const int32_t top = DropLobbyMaps->List->TopIndex();
    DropLobbyMaps->Clear();
    int32_t selected = -1;
    {
        TMapsLock lock(*MapsMP);
        for (int32_t i = 0; i < MapsMP->Count(); i++) {
            const TVynMapInfo& m = MapsMP->GetMap(i);
            const bool tactic = m.GameInfo.MissionMode == mm_Tactic;
            // Kind 2 takes co-op maps of either mode; kinds 0 and 1 split the rest by mission
            // mode, 1 being tactic.
            const bool fits = kind == 2 ? m.IsCoop : !m.IsCoop && tactic == (kind == 1);
            if (!fits) continue;
            DropLobbyMaps->AddItem(MakeListRow(
                {m.GameInfo.Title, std::to_string(m.GameInfo.PlayerCount), m.GameInfo.GetMapSizeText()}, i));
            // A row number, not the index i: if only maps 0 and 3 fit the kind, map 3 is row 1.
            if (!LobbyListChoice.empty() && m.GameInfo.Title == LobbyListChoice) selected = DropLobbyMaps->Count() - 1;
        }
    }
    FinishLobbyListFill(top, selected, JumpToSelected);
}

void TVynMainMenuInterface::RefreshLobbySaves(bool JumpToSelected) {
    if (RadioLobbyMapKind->ItemIndex != KIND_SAVES) return;
    RememberLobbyListChoice();
    const int32_t top = DropLobbyMaps->List->TopIndex();
    DropLobbyMaps->Clear();
    int32_t selected = -1;
    {
        TSavesLock lock(*SavesMP);
        for (int32_t i = 0; i < SavesMP->Count(); i++) {
            const TVynSaveInfo& s = *SavesMP->GetSave(i);
            if (s.IsValid())
                DropLobbyMaps->AddItem(MakeListRow(
                    {s.FileName, std::to_string(s.GameInfo->PlayerCount), s.GameInfo->GetTimeText()}, i));
            else
                DropLobbyMaps->AddItem(MakeListRow({s.FileName, "", ""}, i));
            if (!LobbyListChoice.empty() && s.FileName == LobbyListChoice) selected = DropLobbyMaps->Count() - 1;
        }
    }
    FinishLobbyListFill(top, selected, JumpToSelected);
}

// As on the saves pages, the direction down means ascending. A column outside 0 to 2 leaves the
// starting method, by name or title descending, and the sort still runs.
void TVynMainMenuInterface::LobbyListSort() {
    const TVynColumnListBox* l = DropLobbyMaps->List;
    const bool down = l->SortDirection() == sd_Down;
    if (RadioLobbyMapKind->ItemIndex == KIND_SAVES) {
        TSavesSortMethod m = ssByFileNameDesc;
        switch (l->SortIndex()) {
        case 0: m = down ? ssByFileNameAsc : ssByFileNameDesc; break;
        case 1: m = down ? ssByPlayersAsc : ssByPlayersDesc; break;
        case 2: m = down ? ssByTimeAsc : ssByTimeDesc; break;
        default: break;
        }
        SavesMP->Sort(m, [this](TVynSavesCollection*) { LobbyListSortDone(true); });
    } else {
        TMapsSortMethod m = smByTitleDesc;
        switch (l->SortIndex()) {
        case 0: m = down ? smByTitleAsc : smByTitleDesc; break;
        case 1: m = down ? smByPlayersAsc : smByPlayersDesc; break;
        case 2: m = down ? smBySizeAsc : smBySizeDesc; break;
        default: break;
        }
        MapsMP->Sort(m, [this](TVynMapsCollection&) { LobbyListSortDone(false); });
    }
}

// The page does not keep the choice itself: the name goes to SelectMap or SelectSave, and the page
// is redrawn by the networking events. Guests, an empty selection and a row whose entry has gone
// send nothing.
void TVynMainMenuInterface::LobbyMapSelect() {
    TVynNetworkingTCP* net = NetworkingTCP();
    const int32_t r = DropLobbyMaps->GetItemIndex();
    if (!net || !net->IsHost() || r < 0 || r >= DropLobbyMaps->Count()) return;
    // The row's own entry, by the name it shows (for a map its folder name, the name it is loaded
    // by on every side): the scan may have inserted or re-sorted entries since the row was drawn.
    const TVynListRow row = DropLobbyMaps->GetItem(r);
    const bool saves = RadioLobbyMapKind->ItemIndex == KIND_SAVES;
    if ((saves ? IndexOfRow(row, *SavesMP) : IndexOfRow(row, *MapsMP)) < 0) return;
    const std::string name = row.Cells[0].Caption;
    if (saves)
        net->SelectSave(name);
    else
        net->SelectMap(name);
}

// Redraws the chosen map or save by the networking object's SelectKind; Text is the fallback when
// no details are there. LobbyReset and HostReassigned call it directly too, and without a
// networking object it counts as nothing chosen.
void TVynMainMenuInterface::MapNameChanged(const std::string& Text) {
    TVynNetworkingTCP* net = NetworkingTCP();
    const TLobbySelectKind kind = net ? net->SelectKind : lskNone;
    const TVynMapInfo* map = net && kind == lskMap ? net->MapInfo.get() : nullptr;
    const TVynSaveInfo* save = net && kind == lskSave ? net->SaveInfo.get() : nullptr;
    const bool mapValid = map && map->IsValid();
    const bool host = net && net->IsHost();
    MinimapLobby->SetVisible(mapValid);
    TrackPeacetime->SetEnabled(host && mapValid);

    std::vector<std::string> items;
    // The text for no map chosen goes to the name label and any other to the description, so the
    // empty text from LobbyReset blanks both.
    if (kind == lskNone) {
        MemoLobbyDesc->Clear();
        if (Text == MenuText(TEXT_NO_MAP_CHOSEN))
            LabelLobbyMapName->SetCaption(Text);
        else {
            LabelLobbyMapName->SetCaption("");
            MemoLobbyDesc->SetText(Text);
        }
        items.push_back(MenuText(1797));
    } else if (kind == lskMap) {
        if (!host && map) RadioLobbyMapKind->ItemIndex = MapKindOf(*map);
        if (mapValid) {
            // A map that passed the check may still fail to give a preview. The minimap shown
            // above is then hidden again and the rest of the page goes on filling.
            try {
                Minimap->ReadMissionPreview(MapFilePath(map->FileName, "dat", true));
                Minimap->Refresh(true);
            } catch (const EGameError& E) {
                LogLine("Map " + map->FileName + " has no readable preview: " + E.what());
                MinimapLobby->Hide();
            }
        }
        const TVynGameInfo* info = net->GetGameInfo();
        LabelLobbyMapName->SetCaption(info ? EscapeChatMarkup(info->Title) : Text);
        MemoLobbyDesc->SetText(map ? map->BigDesc : "");
        // Item 0 comes before the names, which follow from 1, so that an item's number equals the
        // StartLocation that PlayersSetupChanged sets. The loop stops at GAMEINFO_MAX_PLAYERS
        // whatever PlayerCount says.
        items.push_back(MenuText(1797));
        if (info)
            for (int32_t i = 0; i < std::min<int32_t>(info->PlayerCount, GAMEINFO_MAX_PLAYERS); i++)
                items.push_back(info->LocationName[size_t(i)]);
    } else {
        if (!host) RadioLobbyMapKind->ItemIndex = KIND_SAVES;
        LabelLobbyMapName->SetCaption(save ? EscapeChatMarkup(save->FileName) : Text);
        MemoLobbyDesc->SetText(save && save->GameInfo ? save->GameInfo->GetTitleWithTime() : "");
        items.push_back(MenuText(1796));
        if (save && save->GameInfo)
            for (int32_t i = 0; i < std::min<int32_t>(save->GameInfo->PlayerCount, GAMEINFO_MAX_PLAYERS); i++)
                items.push_back(save->GameInfo->LocationName[size_t(i)]);
    }
    std::string joined;
    // Each name is escaped before joining, because a line break inside one would become an extra
    // item and shift the numbers after it.
    for (const std::string& s : items) joined += (joined.empty() ? "" : "\r\n") + EscapeChatMarkup(s);
    for (TLobbyRow& r : LobbyRows) {
        r.StartLocation->SetItems(joined);
        // The new list may be shorter: an item number of 6 in a list of 5 is brought back to 4.
        SetDropItem(r.StartLocation, r.StartLocation->GetItemIndex());
    }
}

void TVynMainMenuInterface::GameOptionsChanged() {
    if (TVynNetworkingTCP* net = NetworkingTCP())
        TrackPeacetime->Position = std::min<uint16_t>(net->NetGameOptions.Peacetime, TrackPeacetime->MaxValue);
}

// Stores and sends the value and then reads it back, so the bar shows what the options now hold. A
// guest's change ends at the host check.
void TVynMainMenuInterface::PeacetimeChange() {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net || !net->IsHost()) return;
    net->NetGameOptions.Peacetime = std::min<uint16_t>(TrackPeacetime->Position, PEACETIME_LIMIT);
    net->SendGameOptions();
    GameOptionsChanged();
}

void TVynMainMenuInterface::PingInfoChanged() {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    for (int32_t i = 0; i < MAX_LOBBY_SLOTS; i++) {
        TVynLabel* l = LobbyRows[size_t(i)].Ping;
        // Closed and computer slots show no ping, nor does a room without a connection; their
        // labels are blanked so that no old figure stays after a player leaves.
        if (net->IsConnected() && i < net->NetPlayers.Count() && net->NetPlayers.GetPlayer(i + 1).IsHuman()) {
            const uint16_t ping = net->NetPlayers.GetPlayer(i + 1).GetInstantPing();
            l->SetCaption(std::to_string(ping));
            l->FontColor = PingColor(ping);
        } else
            l->SetCaption("");
    }
    LabelLobbyRoom->SetCaption(net->ServerName + " #" + std::to_string(net->RoomToJoin + 1) + "  " +
                               net->ServerAddress + " : " + net->ServerPort);
}

void TVynMainMenuInterface::ChatKeyDown(TVynControl* Sender, uint16_t Key) {
    if (Key != KEY_ENTER) return;
    TVynNetworkingTCP* net = NetworkingTCP();
    // A copy, as the edit is emptied before the line is submitted. A line of blanks only is left
    // in the edit and not sent.
    const std::string text = EditLobbyChat->Text;
    if (!net || TrimText(text).empty()) return;
    EditLobbyChat->SetText("");
    net->SubmitChatLine(text);
}

void TVynMainMenuInterface::LobbyStartClick() {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    if (!net->IsHost()) {
        ButtonLobbyStart->Caption = MenuText(net->ReadyToStart() ? TEXT_READY : TEXT_NOT_READY);
        return;
    }
    // Asked again at the click, because the button's state dates from the last
    // PlayersSetupChanged. The second check stops a click once the game has left the lobby state.
    if (!net->CanStart() || net->NetGameState != lgs_Lobby) return;
    // The page is left: its scans stop before the game loads.
    MapsMP->TerminateScan();
    SavesMP->TerminateScan();
    net->StartGame();
}

void TVynMainMenuInterface::LobbyBack() {
    if (TVynNetworkingTCP* net = NetworkingTCP()) {
        // The announcement has to go out while the connection still stands.
        net->AnnounceDisconnect();
        net->Disconnect();
    }
    SetServerListStatus(MenuText(1752), STATUS_YELLOW, false);
    SwitchMenuPage(ButtonLobbyBack);
}

// Unlike LobbyBack it announces nothing and plays the error sound. Passing ButtonLobbyBack as the
// sender leaves the page the same way as the Back button does.
void TVynMainMenuInterface::Disconnected(const std::string& Text) {
    // The text may belong to the connection that the disconnect ends.
    const std::string reason = Text;
    if (TVynNetworking* net = NetworkingObject()) net->Disconnect();
    SetServerListStatus(reason, STATUS_YELLOW, false);
    PlayMenuErrorSound();
    SwitchMenuPage(ButtonLobbyBack);
}

// Turns a guest's page into the host's without losing the room's choice. LobbyReset puts the
// controls into the host's state, then the kind, the list, the chosen name and the peacetime are
// restored from the networking object.
void TVynMainMenuInterface::HostReassigned() {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    LobbyReset(ButtonHostLocal, true, true);
    int32_t kind = 0;
    std::string chosen;
    if (net->SelectKind == lskSave) {
        kind = KIND_SAVES;
        if (net->SaveInfo) chosen = net->SaveInfo->FileName;
    } else if (net->SelectKind == lskMap && net->MapInfo) {
        kind = MapKindOf(*net->MapInfo);
        chosen = net->MapInfo->FileName;
    }
    RadioLobbyMapKind->ItemIndex = kind;
    // With kind 0 and a row already selected in the drop list a refill is enough; otherwise
    // MapKindChange empties the list and starts the scan for this kind, with null so that the
    // choice is not withdrawn.
    if (kind != 0 || DropLobbyMaps->GetItemIndex() < 0)
        MapKindChange(nullptr);
    else
        RefreshLobbyMaps(false);
    // Selected now, or as soon as the scan brings it.
    LobbyListChoice = chosen;
    // Comes after MapKindChange, which clears LobbyListChoice. If the name is not listed yet,
    // nothing is selected and RememberLobbyListChoice keeps the name for the next refill.
    SelectLobbyListChoice();
    // LobbyReset has set the bar to 0, so the room's peacetime is shown again.
    GameOptionsChanged();
    if (!chosen.empty()) MapNameChanged(chosen);
}

std::string TVynMainMenuInterface::GetChatText() const {
    return EditLobbyChat->Text;
}

std::string TVynMainMenuInterface::GetChatMessages() const {
    return MemoLobbyChat->Text;
}
