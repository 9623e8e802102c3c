// The server list page: the rooms the server query found, the master server's announcements, the
// player's nickname and a status line, and the host and join pop-ups shown over it. The
// networking object makes the connections; the page checks the nickname and the ports, keeps the
// fields in the game settings and follows the join and host events.
#include <algorithm>

#include "Vyn_CommonUtils.h"
#include "Vyn_GameApp.h"
#include "Vyn_IniFile.h"
#include "Vyn_InterfaceMainMenu.h"
#include "Vyn_MainHost.h"
#include "Vyn_MenuCommon.h"
#include "Vyn_Networking.h"
#include "Vyn_NetworkTypes.h"
#include "Vyn_Settings.h"

namespace {

// The first "%d" or "%s" of a pattern replaced by the value.
std::string FillPattern(const std::string& Pattern, const std::string& Value) {
    // "%d" is looked for in the whole pattern before "%s", and one mark is replaced. With "at most
    // %d letters" and "16" the two characters of the mark give way to the value: "at most 16
    // letters". The value is not scanned again, so a percent sign inside a failure reason stays as
    // it is.
    for (const char* mark : {"%d", "%s"})
        if (size_t p = Pattern.find(mark); p != std::string::npos)
            return Pattern.substr(0, p) + Value + Pattern.substr(p + 2);
    // A text without a mark still shows its value: "Refused" and "timeout" give "Refused timeout".
    return Pattern + " " + Value;
}

// The bevel is the panel's first child. Children are painted in the order they were added, so
// controls put on the panel later appear above it. Both objects belong to their parent panel,
// which deletes them.
TVynPanel* NewBevelPanel(TVynPanel* Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto* p = new TVynPanel(Parent, Left, Top, Width, Height);
    new TVynBevel(p, 0, 0, Width, Height);
    return p;
}

// The character rule is set before any text goes in, because SetText filters its value by the rule
// in force at that moment.
TVynEdit* NewEdit(TVynPanel* Parent, int32_t Left, int32_t Top, int32_t Width, TAllowedChars Chars) {
    auto* e = new TVynEdit(Parent, Left, Top, Width, 20, fnt_Grey);
    e->AllowedChars = Chars;
    e->SetText("");
    return e;
}

// Without a master server nothing is listed and no news comes: the page says so and points to
// the ways that still work.
std::string NoMasterServerListText() {
    // The text quotes the same string, 2690, that captions ButtonJoinByAddress, so it names the
    // button as the player sees it.
    return std::string(NO_MASTER_SERVER_TEXT) + ": no servers can be listed.|Use \"" + MenuText(2690) +
           "\" to join a server by its address, or host a game of your own.";
}
std::string NoMasterServerNewsText() {
    return std::string(NO_MASTER_SERVER_TEXT) + ", so there is no news to fetch.";
}

// A missing TCP object counts as having no master server. The null test must stay on the left, as
// the right side dereferences the pointer.
bool NoMasterServer(TVynNetworkingTCP* Net) {
    return !Net || Net->ServerQuery().NoMasterServer();
}

// The bottom anchor without the top one makes the button move by the full change in page height,
// so it keeps its distance from the lower edge.
TVynButton* NewBottomButton(TVynPanel* Page, int32_t Left, int32_t Width, uint16_t Text) {
    auto* b = new TVynButton(Page, Left, 720, Width, 30, MenuText(Text), bb_Menu);
    b->Anchors = {akLeft, akBottom};
    return b;
}

} // namespace

// Null when there is no application object, when it has no networking object, or when that object
// is of another class. Callers test the result before each use; the application object keeps the
// ownership.
TVynNetworkingTCP* TVynMainMenuInterface::NetworkingTCP() const {
    return gGameApp ? dynamic_cast<TVynNetworkingTCP*>(gGameApp->Networking.get()) : nullptr;
}

// The base class view, enough for Disconnect and for the join handlers, which do not need the TCP
// class.
TVynNetworking* TVynMainMenuInterface::NetworkingObject() const {
    return gGameApp ? gGameApp->Networking.get() : nullptr;
}

// Builds the controls; ServerListInit fills them on entry. The handlers read the pop-up pointers
// when clicked, not here, so CreateServerPopups may run later, but it must have run before the
// first click on the host or join button.
void TVynMainMenuInterface::CreateServerListPage() {
    PanelServerList = NewPage();
    TVynPanel* page = PanelServerList;

    TVynPanel* name = NewBevelPanel(page, 675, 45, 320, 120);
    new TVynLabel(name, 8, 10, 304, 20, MenuText(1767), fnt_Outline, ta_Left);
    EditNickname = NewEdit(name, 8, 30, 140, acText);
    new TVynLabel(name, 8, 60, 304, 20, MenuText(1766), fnt_Outline, ta_Left);
    LabelServerStatus = new TVynLabel(name, 8, 80, 304, 36, "", fnt_Grey, ta_Left);
    // This writes the field without laying the text out again. The caption is still empty, and the
    // next SetCaption wraps to the label's width.
    LabelServerStatus->AutoWrap = true;

    ButtonHost = new TVynButton(page, 675, 170, 320, 30, MenuText(2687), bb_Menu);
    ButtonHost->OnClick = [this](TVynControl*) { PanelHostPopup->Show(); };
    ButtonJoinByAddress = new TVynButton(page, 675, 204, 320, 30, MenuText(2690), bb_Menu);
    ButtonJoinByAddress->OnClick = [this](TVynControl*) { PanelJoinPopup->Show(); };

    MemoAnnouncements = new TVynMemo(page, 45, 45, 620, 189, fnt_Grey, bb_Menu);
    MemoAnnouncements->Anchors = {akLeft, akTop};
    MemoAnnouncements->AutoWrap = true;
    MemoAnnouncements->ItemHeight = 16;

    ListServers = new TVynColumnListBox(page, 45, 240, 620, 465, fnt_Metal, bb_Menu);
    ListServers->Anchors = {akLeft, akTop, akBottom};
    // The column order is a contract: ServerListUpdated fills the cells in this order and
    // ServerListSort switches on the same indices 0 to 3. The offsets give the first three columns
    // 300, 130 and 95 pixels.
    ListServers->SetColumns(fnt_Outline, {MenuText(1773), MenuText(1774), MenuText(1775), MenuText(1776)},
                            {0, 300, 430, 525});
    // The column number passed in is ignored, since ServerListSort asks the list for both its sort
    // column and its direction.
    ListServers->SetOnColumnClick([this](int32_t) { ServerListSort(); });
    ListServers->OnChange = [this](TVynControl*) { ServerListChange(); };
    ListServers->OnDoubleClick = [this](TVynControl*) { ServerListDoubleClick(); };

    // Centred on the list: 45 + 620 / 2 = 355. It is created after the list, so it is painted over
    // it, and with neither a top nor a bottom anchor it moves by half of a height change, staying
    // near the middle.
    LabelListStatus = new TVynLabel(page, 355, 470, MenuText(1786), fnt_Grey, ta_Center);
    LabelListStatus->Anchors = {akLeft};
    LabelListStatus->Hide();

    TVynPanel* details = new TVynPanel(page, 675, 240, 320, 465);
    details->Anchors = {akLeft, akTop, akBottom};
    auto* bevel = new TVynBevel(details, 0, 0, 320, 465);
    bevel->AnchorsStretch();
    new TVynLabel(details, 160, 6, 304, 20, MenuText(1778), fnt_Outline, ta_Center);
    new TVynLabel(details, 8, 30, 304, 20, MenuText(1829), fnt_Outline, ta_Left);
    LabelRoomMap = new TVynLabel(details, 8, 50, 304, 30, "", fnt_Metal, ta_Left);
    LabelRoomTime = new TVynLabel(details, 8, 70, 304, 30, "--:--:--", fnt_Metal, ta_Left);
    new TVynLabel(details, 8, 100, 304, 20, MenuText(1779), fnt_Outline, ta_Left);
    LabelRoomPlayers = new TVynLabel(details, 8, 120, 304, 340, "", fnt_Metal, ta_Left);
    LabelRoomPlayers->Anchors = {akLeft, akTop, akBottom};

    ButtonServerListBack = NewBottomButton(page, 45, 220, 851);
    ButtonServerListBack->OnClick = [this](TVynControl*) { ServerListBack(); };
    ButtonServerListRefresh = NewBottomButton(page, 275, 390, 1777);
    ButtonServerListRefresh->OnClick = [this](TVynControl*) { RefreshServerList(); };
    ButtonServerListJoin = NewBottomButton(page, 675, 320, 1783);
    ButtonServerListJoin->OnClick = [this](TVynControl*) { JoinSelectedServer(); };
    ButtonServerListJoin->Disable();
}

// The pop-up's board is the panel itself: its wooden frame, then the dark field of its controls,
// which start at (POPUP_FRAME, POPUP_FRAME); Height is that of the field.
static constexpr int32_t POPUP_FRAME = 20, POPUP_WIDTH = 320;

TVynPanel* TVynMainMenuInterface::NewPopup(uint16_t Title, int32_t Height) {
    // A field height of 300 gives a board of 360 by 340, centred on the menu's design size. Its
    // parent is PanelMain, so among that panel's children it is painted over those created earlier
    // and is hit before them.
    const int32_t w = POPUP_WIDTH + 2 * POPUP_FRAME, h = Height + 2 * POPUP_FRAME;
    auto* p = new TVynPanel(PanelMain, (MENU_DESIGN_WIDTH - w) / 2, (MENU_DESIGN_HEIGHT - h) / 2, w, h);
    // Dims the whole screen behind the pop-up.
    new TVynBevel(p, -1000, -1000, 4000, 4000);
    // The order of creation is the order of painting: the dimming layer, the frame picture, the
    // dark field, then the title. Moving the picture up would put it under the dimming.
    auto* back = new TVynImage(p, 0, 0, w, h, 15, rx_GUIMain);
    back->ImageStretch();
    new TVynBevel(p, POPUP_FRAME, POPUP_FRAME, POPUP_WIDTH, Height);
    new TVynLabel(p, w / 2, POPUP_FRAME + 10, POPUP_WIDTH - 40, 20, MenuText(Title), fnt_Outline, ta_Center);
    p->Hide();
    return p;
}

// The two helpers take positions relative to the dark field and add the frame width themselves.
// NewEdit takes panel positions, which is why f is added in each of its calls.
void TVynMainMenuInterface::CreateServerPopups() {
    constexpr int32_t f = POPUP_FRAME;
    auto caption = [](TVynPanel* P, int32_t L, int32_t T, uint16_t Text) {
        new TVynLabel(P, f + L, f + T, MenuText(Text), fnt_Outline, ta_Left);
    };
    auto button = [](TVynPanel* P, int32_t Top, uint16_t Text) {
        return new TVynButton(P, f + 20, f + Top, 280, 30, MenuText(Text), bb_Menu);
    };

    PanelHostPopup = NewPopup(1768, 300);
    caption(PanelHostPopup, 20, 50, 1769);
    EditServerName = NewEdit(PanelHostPopup, f + 20, f + 70, 280, acText);
    caption(PanelHostPopup, 20, 100, 1770);
    EditServerPort = NewEdit(PanelHostPopup, f + 20, f + 120, 100, acDigits);
    ButtonHostLocal = button(PanelHostPopup, 170, 1771);
    ButtonHostAnnounce = button(PanelHostPopup, 210, 1772);
    ButtonHostClose = button(PanelHostPopup, 250, 2691);
    // Both host buttons share one handler, which tells them apart by the sender.
    ButtonHostLocal->OnClick = [this](TVynControl* S) { HostClick(S); };
    ButtonHostAnnounce->OnClick = [this](TVynControl* S) { HostClick(S); };
    ButtonHostClose->OnClick = [this](TVynControl*) { PanelHostPopup->Hide(); };

    PanelJoinPopup = NewPopup(2688, 200);
    caption(PanelJoinPopup, 20, 50, 1780);
    // The three fields touch: the address runs from 20 to 172, the port to 232 and the room to
    // 292. A new width for one means moving the next field and its caption.
    EditJoinAddress = NewEdit(PanelJoinPopup, f + 20, f + 70, 152, acText);
    caption(PanelJoinPopup, 172, 50, 1781);
    EditJoinPort = NewEdit(PanelJoinPopup, f + 172, f + 70, 60, acDigits);
    caption(PanelJoinPopup, 232, 50, 1782);
    EditJoinRoom = NewEdit(PanelJoinPopup, f + 232, f + 70, 60, acDigits);
    ButtonJoinConnect = button(PanelJoinPopup, 110, 2689);
    ButtonJoinClose = button(PanelJoinPopup, 150, 2692);
    ButtonJoinConnect->OnClick = [this](TVynControl*) { JoinPopupConnect(); };
    ButtonJoinClose->OnClick = [this](TVynControl*) { PanelJoinPopup->Hide(); };
}

// The remembered room is dropped before the refresh, because the answer can arrive inside that
// call and ServerListUpdated would then select the room from the last visit again.
void TVynMainMenuInterface::ServerListInit() {
    RoomRemembered = false;
    RefreshServerList();
    if (gGameApp && gGameApp->GameSettings) {
        const TGameSettings& s = *gGameApp->GameSettings;
        // Each stored text passes through the filter of its edit box, so a port saved with letters
        // in it loads with its digits alone.
        EditNickname->SetText(s.MultiplayerName());
        EditServerName->SetText(s.ServerName());
        EditServerPort->SetText(s.ServerPort());
        EditJoinAddress->SetText(s.LastIP());
        EditJoinPort->SetText(s.LastPort());
        EditJoinRoom->SetText(s.LastRoom());
    }
    ButtonServerListJoin->Disable();
    MemoAnnouncements->Clear();
    // The placeholder goes in before the fetch, so that news delivered during the call replaces it
    // and not the other way round.
    MemoAnnouncements->SetText(NoMasterServer(NetworkingTCP()) ? NoMasterServerNewsText() : MenuText(1785));
    if (TVynNetworkingTCP* net = NetworkingTCP()) {
        net->ServerQuery().OnAnnouncements = [this](const std::string& T) { AnnouncementsReceived(T); };
        // The application pointer needs no test here, since the networking object was reached
        // through it. Missing settings ask with an empty locale.
        net->ServerQuery().FetchAnnouncements(gGameApp->GameSettings ? gGameApp->GameSettings->Locale() : "");
    }
}

// The one place that locks and unlocks the page around a join. JoinBusy is written first because
// CanJoinSelected reads it below. The join pop-up's close button is locked too, so the pop-up
// stays up while its join runs.
void TVynMainMenuInterface::SetServerListStatus(const std::string& Text, uint32_t Colour, bool Busy) {
    JoinBusy = Busy;
    for (TVynButton* b : {ButtonHost, ButtonHostLocal, ButtonHostAnnounce, ButtonJoinByAddress, ButtonJoinConnect,
                          ButtonJoinClose})
        b->SetEnabled(!Busy);
    // Leaving the busy state is not enough for this button: it also needs a selected room.
    ButtonServerListJoin->SetEnabled(CanJoinSelected());
    LabelServerStatus->SetCaption(Text);
    LabelServerStatus->FontColor = Colour;
}

// Empties the rows and the details and shows the waiting text until the query answers.
// RoomRemembered is not reset here, so a room that is still in the new list can be selected again.
void TVynMainMenuInterface::RefreshServerList() {
    ListServers->Clear();
    LabelRoomMap->SetCaption("");
    LabelRoomTime->SetCaption("");
    LabelRoomPlayers->SetCaption("");
    LabelListStatus->SetCaption(MenuText(1786));
    LabelListStatus->Show();
    ButtonServerListJoin->Disable();
    if (TVynNetworkingTCP* net = NetworkingTCP()) {
        net->ServerQuery().OnListUpdated = [this](TVynServerQuery*) { ServerListUpdated(); };
        // With no master server the answer comes at once.
        net->ServerQuery().RefreshList();
    }
}

// Rebuilds all rows from the query's current order, for a new answer as well as for a new sort
// method. The scroll position is read before the rows go and put back once they exist.
void TVynMainMenuInterface::ServerListUpdated() {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    const TVynServerQuery& q = net->ServerQuery();
    const int32_t top = ListServers->TopIndex();
    ListServers->Clear();
    ListServers->ItemIndex = -1;
    if (q.Rooms().Count() == 0) {
        LabelListStatus->SetCaption(q.NoMasterServer() ? NoMasterServerListText() : MenuText(1827));
        LabelListStatus->Show();
        return;
    }
    LabelListStatus->Hide();
    int32_t selected = -1;
    for (int32_t i = 0; i < q.Rooms().Count(); i++) {
        const TVynRoomInfo r = q.Rooms().GetRoom(i);
        const TVynServerInfo& s = q.Servers().Server(r.ServerIndex);
        // Room numbers are stored from 0 and shown from 1: room 0 of "Alpha" reads "Alpha #1", or
        // plain "Alpha" when it is that server's only room.
        const std::string name = r.OnlyRoom ? s.Name : s.Name + " #" + std::to_string(r.RoomID + 1);
        // States 0 to 3 map to texts 1830 to 1833. A higher value, say 5, is held at 1833 and
        // cannot run into unrelated texts.
        const uint16_t state = uint16_t(1830 + std::min<int>(r.GameInfo.GameState, 3));
        // The last argument, i, ties the row to its place in the query's room list, which
        // SelectedRoom looks up again. A new order in the query therefore needs this rebuild.
        ListServers->AddItem(MakeListRow({name, MenuText(state), std::to_string(r.GameInfo.PlayerCount),
                                          std::to_string(s.Ping)},
                                         {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, PingColor(s.Ping)}, i));
        // A room is recognised by address, port and room number, as its index changes with each
        // sort and refresh.
        if (RoomRemembered && r.RoomID == RememberedRoom.RoomID && s.IP == RememberedServer.IP &&
            s.Port == RememberedServer.Port)
            selected = i;
    }
    if (selected >= 0) {
        // The index is set in code, so the details and the join button are brought up to date by
        // an explicit call.
        ListServers->ItemIndex = int16_t(selected);
        ServerListChange();
    }
    ListServers->SetTopIndex(top);
    // This comes after the old top row is restored, because sorting may have moved the selected
    // row out of that window.
    ScrollRowIntoView(ListServers);
}

// Down means ascending for name, state and ping but descending for players, so that the same arrow
// puts the fullest rooms first.
void TVynMainMenuInterface::ServerListSort() {
    TVynNetworkingTCP* net = NetworkingTCP();
    const bool down = ListServers->SortDirection() == sd_Down;
    TServerSortMethod m;
    switch (ListServers->SortIndex()) {
    case 0: m = down ? ssmNameAsc : ssmNameDesc; break;
    case 1: m = down ? ssmStateAsc : ssmStateDesc; break;
    case 2: m = down ? ssmPlayersDesc : ssmPlayersAsc; break;
    case 3: m = down ? ssmPingAsc : ssmPingDesc; break;
    default:
        RefreshServerList();
        return;
    }
    if (!net) return;
    net->ServerQuery().SetSortMethod(m);
    // With no rooms the rebuild is skipped: it would swap the waiting text for the empty-list text
    // before an answer has come.
    if (net->ServerQuery().Rooms().Count() > 0) ServerListUpdated();
}

void TVynMainMenuInterface::AnnouncementsReceived(const std::string& Text) {
    MemoAnnouncements->Clear();
    MemoAnnouncements->SetText(Text);
}

// Two ranges are checked, the row index against the list and the row's tag against the query,
// since the query can change before the rows are rebuilt. The pointer leads into the query's own
// list; what must last longer is copied, as ServerListChange does.
const TVynRoomInfo* TVynMainMenuInterface::SelectedRoom() const {
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net || ListServers->ItemIndex < 0 || ListServers->ItemIndex >= ListServers->RowCount)
        return nullptr;
    const int32_t tag = ListServers->Rows[size_t(ListServers->ItemIndex)].Tag;
    if (tag < 0 || tag >= net->ServerQuery().Rooms().Count()) return nullptr;
    return &const_cast<TVynRoomList&>(net->ServerQuery().Rooms()).Room(tag);
}

void TVynMainMenuInterface::ServerListChange() {
    const TVynRoomInfo* r = SelectedRoom();
    if (!r) {
        // With the selection gone the remembered room goes too, and JoinSelectedServer then does
        // nothing.
        RoomRemembered = false;
        ButtonServerListJoin->Disable();
        LabelRoomMap->SetCaption("");
        LabelRoomTime->SetCaption("");
        LabelRoomPlayers->SetCaption("");
        return;
    }
    RoomRemembered = true;
    ButtonServerListJoin->SetEnabled(CanJoinSelected());
    // Copies, so that a join or a later rebuild does not depend on a pointer into a list that a
    // refresh replaces. A non-null room proves that the networking object exists.
    RememberedRoom = *r;
    RememberedServer = NetworkingTCP()->ServerQuery().Servers().GetServer(r->ServerIndex);
    // Map and players were made inert by the query: shown as they stand.
    LabelRoomMap->SetCaption(r->GameInfo.Map);
    LabelRoomTime->SetCaption(r->GameInfo.GetFormattedTime());
    LabelRoomPlayers->SetCaption(r->GameInfo.Players);
}

bool TVynMainMenuInterface::CanJoinSelected() const {
    return !JoinBusy && SelectedRoom() != nullptr;
}

void TVynMainMenuInterface::ServerListDoubleClick() {
    // A double click does not pass through the button, so its enabled state is checked here;
    // otherwise a second join could start during a running one.
    if (ButtonServerListJoin->Enabled && SelectedRoom()) JoinSelectedServer();
}

bool TVynMainMenuInterface::ValidateNickname(const std::string& Name) {
    // The players list's own rule, so that no name this box takes is refused later.
    std::string refusal;
    // Trimming decides blankness alone: a name of three spaces is refused as blank, while any
    // other name is judged with its spaces in place.
    switch (TrimText(Name).empty() ? nfBlank : NicknameFault(Name)) {
    case nfNone:
        return true;
    case nfBlank:
        refusal = MenuText(1750);
        break;
    case nfTooLong:
        refusal = FillPattern(MenuText(2695), std::to_string(MAX_NICKNAME_LENGTH));
        break;
    case nfMarkup:
        refusal = MenuText(2696);
        break;
    case nfComputerName:
        refusal = COMPUTER_NAME_REFUSAL;
        break;
    }
    SetServerListStatus(refusal, STATUS_YELLOW, false);
    PlayMenuErrorSound();
    return false;
}

// Stores the raw field texts before any check is made on them, so a refused nickname or port is
// still there on the next visit.
void TVynMainMenuInterface::SaveNetworkSettings() {
    if (!gGameApp || !gGameApp->GameSettings) return;
    TGameSettings& s = *gGameApp->GameSettings;
    s.SetMultiplayerName(EditNickname->Text);
    s.SetServerName(EditServerName->Text);
    s.SetServerPort(EditServerPort->Text);
    s.SetLastPort(EditJoinPort->Text);
    s.SetLastRoom(EditJoinRoom->Text);
    s.SetLastIP(EditJoinAddress->Text);
}

// The parsed number is dropped; the check is for the verdict and its status text, and the
// connection calls get the port as text.
bool TVynMainMenuInterface::CheckPort(const std::string& Text) {
    uint16_t port = 0;
    std::string status;
    if (ParsePortText(Text, port, status)) return true;
    SetServerListStatus(status, STATUS_YELLOW, false);
    PlayMenuErrorSound();
    return false;
}

// The pop-up closes before the checks, so the status line with a refusal is not left behind it.
// All handlers are in place before Host is called, so a failure raised inside that call finds its
// receiver.
void TVynMainMenuInterface::HostClick(TVynControl* Sender) {
    SaveNetworkSettings();
    PanelHostPopup->Hide();
    if (!ValidateNickname(EditNickname->Text)) return;
    // A port out of range would only fail later inside the socket layer.
    if (!CheckPort(EditServerPort->Text)) return;
    TVynNetworkingTCP* net = NetworkingTCP();
    if (!net) return;
    // The lobby shows at once; the own slot comes with the local server's answer.
    SwitchMenuPage(Sender);
    BindNetworkEvents();
    net->OnHostFailed = [this](const std::string& T) { HostFailed(T); };
    // The own join into the room can fail as any join does: back to the list with the reason.
    net->OnJoinFailed = [this](const std::string& T) { HostFailed(FillPattern(MenuText(1751), T)); };
    net->Host(EditNickname->Text, EditServerName->Text, EditServerPort->Text, Sender == ButtonHostAnnounce);
}

// The common path of the list and the pop-up. The busy status is set before Join, so a failure
// reported during the call is not overwritten by it.
void TVynMainMenuInterface::JoinServer(const std::string& Address, const std::string& Port, int32_t Room) {
    SaveNetworkSettings();
    if (!ValidateNickname(EditNickname->Text)) return;
    if (!CheckPort(Port)) return;
    TVynNetworking* net = NetworkingObject();
    if (!net) return;
    SetServerListStatus(MenuText(1784), STATUS_GREEN, true);
    net->OnJoinSucceeded = [this] { JoinSucceeded(); };
    net->OnJoinFailed = [this](const std::string& T) { JoinFailed(T); };
    net->OnJoinAssignedHost = [this] { JoinAssignedHost(); };
    if (TVynNetworkingTCP* tcp = NetworkingTCP()) tcp->Join(Address, Port, EditNickname->Text, Room, false);
}

void TVynMainMenuInterface::JoinSelectedServer() {
    // The join uses the remembered copies, not the row, so its target stays the room whose details
    // were shown.
    if (!RoomRemembered) return;
    JoinServer(RememberedServer.IP, RememberedServer.Port, RememberedRoom.RoomID);
}

void TVynMainMenuInterface::JoinPopupConnect() {
    // -1 stands for no room number given. Nine digits are the limit because 999999999 fits the
    // integer while ten digits might not, and stoi would throw.
    int32_t room = -1;
    const std::string t = TrimText(EditJoinRoom->Text);
    if (!t.empty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        room = std::stoi(t);
    JoinServer(EditJoinAddress->Text, EditJoinPort->Text, room);
}

// The handler cleared here may be the one that is running. Its lambda must do nothing after its
// member call, as its captured pointer may be gone by then.
void TVynMainMenuInterface::UnbindJoinEvents() {
    if (TVynNetworking* net = NetworkingObject()) {
        net->OnJoinSucceeded = nullptr;
        net->OnJoinFailed = nullptr;
        net->OnJoinAssignedHost = nullptr;
    }
}

void TVynMainMenuInterface::JoinSucceeded() {
    // The join is over; every way back to the list sets a status that enables its buttons again.
    JoinBusy = false;
    // The button stands for the page change wanted, not for a real click: joins from the pop-up
    // pass it too.
    SwitchMenuPage(ButtonServerListJoin);
    UnbindJoinEvents();
    BindNetworkEvents();
}

void TVynMainMenuInterface::JoinAssignedHost() {
    JoinBusy = false;
    SwitchMenuPage(ButtonHostLocal);
    // The order matters: unbinding after the new OnJoinFailed is set would wipe it out again.
    UnbindJoinEvents();
    if (TVynNetworkingTCP* net = NetworkingTCP()) {
        net->OnHostFailed = [this](const std::string& T) { HostFailed(T); };
        // The room is not entered yet: the own slot may still be refused.
        net->OnJoinFailed = [this](const std::string& T) { HostFailed(FillPattern(MenuText(1751), T)); };
    }
    BindNetworkEvents();
}

// The menu is still on the list page, so no page change is needed; the status call with Busy false
// unlocks the buttons.
void TVynMainMenuInterface::JoinFailed(const std::string& Text) {
    if (TVynNetworking* net = NetworkingObject()) net->Disconnect();
    SetServerListStatus(FillPattern(MenuText(1751), Text), STATUS_YELLOW, false);
    PlayMenuErrorSound();
}

void TVynMainMenuInterface::HostFailed(const std::string& Text) {
    // The text may belong to the server that the disconnect stops.
    const std::string reason = Text;
    if (TVynNetworking* net = NetworkingObject()) net->Disconnect();
    // The lobby's back button is passed as sender, so a failure leaves the lobby the same way as
    // the player does.
    SwitchMenuPage(ButtonLobbyBack);
    SetServerListStatus(reason, STATUS_YELLOW, false);
    PlayMenuErrorSound();
}

void TVynMainMenuInterface::ServerListBack() {
    // Leaving the page also ends a connection attempt that is still under way.
    if (TVynNetworking* net = NetworkingObject()) net->Disconnect();
    SaveNetworkSettings();
    SwitchMenuPage(ButtonServerListBack);
}
