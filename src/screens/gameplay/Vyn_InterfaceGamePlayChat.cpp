// The icons along the bottom edge and the three panels they open, which share one strip: the
// player's messages, the multiplayer chat and the list of the game's players.
#include <algorithm>
#include <string>

#include "Vyn_CommonUtils.h"
#include "Vyn_Game.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_InterfaceGamePlay.h"
#include "Vyn_Locales.h"
#include "Vyn_MessageList.h"
#include "Vyn_NetPlayersList.h"
#include "Vyn_Networking.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_TextLibrary.h"
#include "players/Vyn_PlayersCollection.h"

using namespace playscreen;

namespace {

// Gives the running game's session as a TCP session, or null when there is no game or its
// networking is of another type. dynamic_cast turns a null pointer into null too, so callers have
// one test to make.
TVynNetworkingTCP* Net() {
    return gGame ? dynamic_cast<TVynNetworkingTCP*>(gGame->Networking) : nullptr;
}

// An empty string counts as blank as well, since the search finds no character outside the set and
// returns npos.
bool IsBlank(const std::string& S) {
    return S.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Without a sound library the panels work in silence; FileSound below keeps the same rule.
void Sound(TSoundFX Fx, float Volume) {
    if (gSoundLib) gSoundLib->PlayEffect(Fx, Volume);
}

void FileSound(TFileSound S) {
    if (gSoundLib) gSoundLib->PlayFileSound(S, false, 1.0f);
}

} // namespace

// Uses Panel_Main, the chat and allies icons, the unread label and the three panels without
// creating them, so they must exist before the call. Each call adds a new set of controls, so it
// belongs to the building of the interface and not to a refresh.
void TVynInterfaceGamePlay::CreateMessagesChatAllies() {
    const int32_t h = Panel_Main->Height;
    // The number of children before the message icons are added marks where those icons begin in
    // the list; the rotation below relies on it.
    const size_t firstNew = Panel_Main->Childs.size();

    // Message icons stack upward from the bottom edge, above the chat and allies icons in
    // multiplayer.
    const int32_t base = MultiplayerGame ? 96 : 0;
    for (int32_t i = 0; i < int32_t(Image_Message.size()); i++) {
        // With a main panel 768 high the first icon has its top at 720 and the second at 672; in
        // multiplayer the base of 96 lifts them to 624 and 576.
        auto* m = new TVynImage(Panel_Main, 224, h - 48 * (i + 1) - base, 30, 48, 495);
        m->Anchors = {akLeft, akBottom};
        m->HighlightOnMouseOver = true;
        // The tag is the index of the message the icon stands for, counted from 0.
        // MessageIconClick reads it back.
        m->Tag = i;
        m->Disable();
        m->Hide();
        m->OnClick = [this](TVynControl* Sender) { MessageIconClick(Sender); };
        Image_Message[size_t(i)] = m;
    }
    // The icons lie under the overlays (pause, results, network wait) built before them.
    auto& childs = Panel_Main->Childs;
    // Searched after the loop, since adding children can invalidate iterators into the list.
    // Image_Allies has to be among the children: if it were not found, at + 1 would lie past the
    // end.
    const auto at = std::find(childs.begin(), childs.end(), static_cast<TVynControl*>(Image_Allies));
    // Moves the new icons from the end to just behind Image_Allies and keeps their order. Allies,
    // pause, results, icon 0, icon 1 becomes allies, icon 0, icon 1, pause, results.
    std::rotate(at + 1, childs.begin() + ptrdiff_t(firstNew), childs.end());

    Image_Chat->HighlightOnMouseOver = true;
    Image_Chat->Hint = Txt(1741);
    Image_Chat->OnClick = [this](TVynControl*) { ChatIconClick(); };
    Label_ChatUnread->SetWidth(30);
    Label_ChatUnread->SetHeight(36);
    Label_ChatUnread->FontColor = 0xFF0000FF;
    Label_ChatUnread->Hitable = false;
    Image_Allies->HighlightOnMouseOver = true;
    Image_Allies->Hint = Txt(1740);
    Image_Allies->OnClick = [this](TVynControl*) { AlliesIconClick(); };

    // Message panel.
    (new TVynImage(Panel_Message, 0, 0, 600, 190, 409))->ImageStretch();
    Label_MessageText = new TVynLabel(Panel_Message, 47, 67, 432, 122, "", fnt_Antiqua, ta_Left);
    Label_MessageText->SetAutoWrap(true);
    // The three buttons share a column and a size; they differ in their top and in the text
    // numbers of caption and hint.
    auto button = [this](int32_t Top, int32_t Caption, int32_t Hint) {
        auto* b = new TVynButton(Panel_Message, 490, Top, 100, 24, Txt(Caption), bb_Game);
        b->Font = fnt_Antiqua;
        b->Hint = Txt(Hint);
        return b;
    };
    Button_MessageGoTo = button(74, 212, 213);
    Button_MessageGoTo->OnClick = [this](TVynControl*) { GoToMessage(); };
    Button_MessageDelete = button(104, 210, 211);
    // DeleteMessage and CloseMessage play the closing sound themselves, so the click sound is
    // turned off here and on the close button.
    Button_MessageDelete->MakesSound = false;
    Button_MessageDelete->OnClick = [this](TVynControl*) { DeleteMessage(); };
    Button_MessageClose = button(134, 214, 215);
    Button_MessageClose->MakesSound = false;
    Button_MessageClose->OnClick = [this](TVynControl*) { CloseMessage(); };

    // Chat panel.
    auto* back = new TVynImage(Panel_Chat, 0, 0, 800, 190, 409);
    back->Anchors = {akLeft, akTop, akBottom};
    back->ImageStretch();
    Dragger_Chat = new TVynDragger(Panel_Chat, 45, 36, 715, 10);
    Dragger_Chat->Anchors = {akTop};
    // Dragging upward gives a negative Y, so the -200 here agrees with the range of 0 to 200 that
    // ChatResize accepts. Change the two together.
    Dragger_Chat->SetBounds(0, -200, 0, 0);
    Dragger_Chat->OnMove = [this](TVynControl*, int32_t, int32_t Y) { ChatResize(Y); };
    Memo_ChatText = new TVynMemo(Panel_Chat, 45, 50, 715, 101, fnt_Metal, bb_Game);
    Memo_ChatText->SetAutoWrap(true);
    Memo_ChatText->ScrollDown = true;
    Memo_ChatText->AnchorsStretch();
    Edit_ChatMsg = new TVynEdit(Panel_Chat, 45, 151, 595, 20, fnt_Metal);
    Edit_ChatMsg->Anchors = {akLeft, akRight, akBottom};
    Edit_ChatMsg->Text = "";
    Edit_ChatMsg->OnKeyDown = [this](TVynControl*, uint16_t Key) { ChatKeyDown(Key); };
    CheckBox_SendToAllies = new TVynCheckBox(Panel_Chat, 645, 154, 155, 20, Txt(1739), fnt_Outline);
    // Starts checked, but OpenChat clears and disables the box while the player has no team.
    CheckBox_SendToAllies->Checked = true;
    CheckBox_SendToAllies->Anchors = {akRight, akBottom};
    Image_ChatClose = new TVynImage(Panel_Chat, 765, 20, 32, 32, 52);
    Image_ChatClose->Anchors = {akTop, akRight};
    Image_ChatClose->Hint = Txt(215);
    Image_ChatClose->HighlightOnMouseOver = true;
    Image_ChatClose->OnClick = [this](TVynControl*) { CloseChat(); };

    // Allies panel; its background goes under the title built with the frame.
    auto* alliesBack = new TVynImage(Panel_Allies, 0, 0, 800, 190, 409);
    alliesBack->ImageStretch();
    // Moves whatever child is last to the front of the list, so it has to run before the next
    // control is added to the panel.
    std::rotate(Panel_Allies->Childs.begin(), Panel_Allies->Childs.end() - 1, Panel_Allies->Childs.end());
    Image_AlliesClose = new TVynImage(Panel_Allies, 765, 20, 32, 32, 52);
    Image_AlliesClose->Hint = Txt(215);
    Image_AlliesClose->HighlightOnMouseOver = true;
    Image_AlliesClose->OnClick = [this](TVynControl*) { CloseAllies(); };
    for (int32_t i = 0; i < 8; i++) {
        // Eight players fill two columns of four. For i = 5, c is 380 and r is 24, which puts the
        // flag at 430, 106 and the name at 450, 104.
        const int32_t c = 380 * (i / 4), r = 24 * (i % 4);
        const size_t k = size_t(i);
        // The first row of each column also makes the headings above that column.
        if (i % 4 == 0) {
            new TVynLabel(Panel_Allies, c + 70, 60, 140, 20, Txt(1787), fnt_Outline, ta_Left);
            new TVynLabel(Panel_Allies, c + 220, 60, 140, 20, Txt(1789), fnt_Outline, ta_Left);
            new TVynLabel(Panel_Allies, c + 350, 60, 140, 20, Txt(1792), fnt_Outline, ta_Center);
        }
        Image_AlliesFlag[k] = new TVynImage(Panel_Allies, c + 50, 82 + r, 16, 11, 0, rx_GUIMain);
        Label_AlliesPlayer[k] = new TVynLabel(Panel_Allies, c + 70, 80 + r, 140, 20, "", fnt_Grey, ta_Left);
        Label_AlliesTeam[k] = new TVynLabel(Panel_Allies, c + 220, 80 + r, 120, 20, "", fnt_Grey, ta_Left);
        DropBox_AlliesTeam[k] = new TVynDropList(Panel_Allies, c + 220, 80 + r, 120, 20, fnt_Grey, "", bb_Game);
        // The items are ordered so that an item's index equals the team number, with 0 for no
        // team. UpdateAlliesList and TeamChange pass the index on without converting it.
        for (const char* t : {"-", "1", "2", "3", "4"}) DropBox_AlliesTeam[k]->Add(t);
        DropBox_AlliesTeam[k]->Hide();
        // Session players are numbered from 1, so the tag is one more than the row's index.
        DropBox_AlliesTeam[k]->Tag = i + 1;
        DropBox_AlliesTeam[k]->OnChange = [this](TVynControl* Sender) { TeamChange(Sender); };
        Label_AlliesPing[k] = new TVynLabel(Panel_Allies, c + 350, 80 + r, 60, 20, "", fnt_Grey, ta_Center);
    }
}

// --- Messages ---

void TVynInterfaceGamePlay::UpdateMessageIcons() {
    // A missing list counts as no messages. Messages beyond the number of icons get no icon,
    // because the loop ends with the icons.
    const int32_t n = MessageList ? MessageList->Count() : 0;
    for (int32_t i = 0; i < int32_t(Image_Message.size()); i++) {
        TVynImage* icon = Image_Message[size_t(i)];
        const bool used = i < n;
        icon->SetEnabled(used);
        icon->SetVisible(used);
        if (used) icon->TexID = MessageList->GetMessage(i)->GetIcon();
    }
}

// A second click on the icon of the open message closes it.
void TVynInterfaceGamePlay::MessageIconClick(TVynControl* Sender) {
    if (Sender->Tag == ShownMessage)
        CloseMessage();
    else
        ShowMessage(Sender->Tag);
}

// Shows one message by its index from 0 and takes the strip from the other two panels. An index
// outside the list changes nothing, not even the message already open.
void TVynInterfaceGamePlay::ShowMessage(int32_t Index) {
    if (!MessageList || Index < 0 || Index >= MessageList->Count()) return;
    ShownMessage = Index;
    // One pass sets the new highlight and clears the old one, so going straight from one message
    // to another needs no CloseMessage and plays no closing sound.
    for (int32_t i = 0; i < int32_t(Image_Message.size()); i++) Image_Message[size_t(i)]->Highlight = i == Index;
    const TVynMessage* m = MessageList->GetMessage(Index);
    Label_MessageText->SetCaption(m->Text);
    Button_MessageGoTo->SetEnabled(m->IsGoto());
    CloseAllies();
    CloseChat();
    Panel_Message->Show();
    Sound(sfx_MessageOpen, 1.0f);
}

// The chat and allies panels call this whenever they open, message or not. The sound is tied to a
// shown message, so the call is silent when there is nothing to close.
void TVynInterfaceGamePlay::CloseMessage() {
    if (ShownMessage >= 0 && ShownMessage < int32_t(Image_Message.size())) {
        Image_Message[size_t(ShownMessage)]->Highlight = false;
        Sound(sfx_MessageClose, 1.0f);
    }
    ShownMessage = -1;
    Panel_Message->Hide();
}

void TVynInterfaceGamePlay::DeleteMessage() {
    if (ShownMessage < 0 || !MessageList || ShownMessage >= MessageList->Count()) return;
    // The entry is removed while ShownMessage still holds its index, since CloseMessage resets
    // that to -1. The icons are refreshed last, so that they match the shortened list.
    MessageList->RemoveEntry(ShownMessage);
    CloseMessage();
    UpdateMessageIcons();
    DisplayHint(nullptr);
}

void TVynInterfaceGamePlay::GoToMessage() {
    if (ShownMessage < 0 || !MessageList || ShownMessage >= MessageList->Count()) return;
    const TVynMessage* m = MessageList->GetMessage(ShownMessage);
    // Moves the view to the message's place and leaves the message open.
    if (m->IsGoto()) View.Viewport->SetPosition({float(m->Loc.X), float(m->Loc.Y)});
}

// --- Chat ---

void TVynInterfaceGamePlay::ChatIconClick() {
    if (Panel_Chat->Visible)
        CloseChat();
    else
        OpenChat();
}

void TVynInterfaceGamePlay::OpenChat() {
    FileSound(fs_ChatOpen);
    MasterControl->SetCtrlFocus(Edit_ChatMsg);
    CloseAllies();
    Panel_Chat->Show();
    CloseMessage();
    const TVynNetworkingTCP* net = Net();
    const int32_t me = net ? net->MyIndex() : 0;
    // A player's place runs from 1 to Count. The 0 used without a session falls outside that range
    // and means no team, so no player is read for it.
    const bool team = net && me >= 1 && me <= net->NetPlayers.Count() && net->NetPlayers.GetPlayer(me).Team != 0;
    // The box is cleared without a team but not set again with one, so a player in a team keeps
    // the choice made before.
    if (!team) CheckBox_SendToAllies->Checked = false;
    CheckBox_SendToAllies->SetEnabled(team);
    Label_ChatUnread->SetCaption("");
}

void TVynInterfaceGamePlay::CloseChat() {
    // Other panels close the chat without asking whether it is open; the test keeps those calls
    // silent.
    if (Panel_Chat->Visible) FileSound(fs_ChatClose);
    Panel_Chat->Hide();
    // Gives up the keyboard if the chat line holds it and leaves the focus of another control
    // alone.
    if (MasterControl->CtrlFocus == Edit_ChatMsg) MasterControl->SetCtrlFocus(nullptr);
}

void TVynInterfaceGamePlay::ChatKeyDown(uint16_t Key) {
    if (Key != VK_RETURN) return;
    TVynNetworkingTCP* net = Net();
    // Blank text or a missing session sends nothing and leaves the line as typed.
    if (IsBlank(Edit_ChatMsg->Text) || !net) return;
    net->PostChatMessage(Edit_ChatMsg->Text, true, CheckBox_SendToAllies->Enabled && CheckBox_SendToAllies->Checked);
    Edit_ChatMsg->SetText("");
}

// Keeps the panel's bottom at the bottom of the main panel while its top follows the dragger. Y =
// -120 gives h = 120 and a height of 310; Y = -300 is held at h = 200, a height of 390.
void TVynInterfaceGamePlay::ChatResize(int32_t Y) {
    const int32_t h = std::clamp(-Y, 0, 200);
    Panel_Chat->SetTop(Panel_Main->Height - (190 + h));
    Panel_Chat->SetHeight(190 + h);
}

void TVynInterfaceGamePlay::SetChatText(const std::string& Text) {
    Edit_ChatMsg->SetText(Text);
    // An empty text clears the line without opening the panel.
    if (!Text.empty()) OpenChat();
}

void TVynInterfaceGamePlay::SetChatMessages(const std::string& Text) {
    Memo_ChatText->SetText(Text);
    Memo_ChatText->ScrollToBottom();
}

void TVynInterfaceGamePlay::AppendChatMessage(const std::string& Text) {
    Memo_ChatText->AddText(Text);
    if (!Panel_Chat->Visible) {
        const std::string& c = Label_ChatUnread->Caption;
        // The unread count lives in the label's caption: an empty caption counts as 0 and becomes
        // "1", and "4" becomes "5". OpenChat empties it again.
        const int32_t n = c.empty() ? 0 : std::atoi(c.c_str());
        Label_ChatUnread->SetCaption(std::to_string(n + 1));
    }
}

// --- Allies ---

void TVynInterfaceGamePlay::AlliesIconClick() {
    if (Panel_Allies->Visible)
        CloseAllies();
    else
        OpenAllies();
}

void TVynInterfaceGamePlay::OpenAllies() {
    // The session reports changes only: a game that has seen none yet still lists its players.
    UpdateAlliesList();
    // The list and the pings fill different labels of the same rows, so both are brought up to
    // date before the panel shows.
    UpdatePings();
    FileSound(fs_ChatOpen);
    Panel_Allies->Show();
    CloseChat();
    CloseMessage();
}

void TVynInterfaceGamePlay::CloseAllies() {
    if (Panel_Allies->Visible) FileSound(fs_ChatClose);
    Panel_Allies->Hide();
}

// Fills a row for each session player, at most eight, and hides the name, team and flag of the
// rest. The ping texts belong to UpdatePings, which empties them for unused rows.
void TVynInterfaceGamePlay::UpdateAlliesList() {
    const TVynNetworkingTCP* net = Net();
    const int32_t count = net ? std::min(net->NetPlayers.Count(), 8) : 0;
    for (int32_t i = 0; i < 8; i++) {
        const size_t k = size_t(i);
        const bool used = i < count;
        Label_AlliesPlayer[k]->SetVisible(used);
        Label_AlliesTeam[k]->SetVisible(used);
        DropBox_AlliesTeam[k]->Hide();
        Image_AlliesFlag[k]->SetVisible(used);
        if (!used) continue;
        const TVynPlayerInfo& p = net->NetPlayers.GetPlayer(i + 1);
        const int32_t loc = gLocales ? gLocales->IndexByCode(p.LangCode) : -1;
        // A language code that matches no locale gives the computer picture for a computer player
        // and sprite 0 for anyone else.
        if (loc != -1)
            Image_AlliesFlag[k]->TexID = uint16_t(gLocales->GetLocaleByIndex(loc).FlagSpriteID);
        else
            Image_AlliesFlag[k]->TexID = p.IsComputer() ? 62 : 0;
        Label_AlliesPlayer[k]->SetCaption(p.Nickname);
        // PlayerRef counts from 0, unlike the session's own numbering. When it points to no player
        // of the game the label keeps the colour it had.
        if (gPlayers && p.PlayerRef >= 0 && p.PlayerRef < gPlayers->Count())
            Label_AlliesPlayer[k]->FontColor = gPlayers->GetPlayer(p.PlayerRef).FlagColor;
        DropBox_AlliesTeam[k]->SetItemIndex(std::clamp(p.Team, 0, 4));
        Label_AlliesTeam[k]->SetCaption(p.Team == 0 ? "-" : std::to_string(p.Team));
        Image_AlliesFlag[k]->SetEnabled(!p.Dropped);
        Label_AlliesPlayer[k]->Strikethrough = p.Dropped;
        Label_AlliesTeam[k]->Strikethrough = p.Dropped;
        Label_AlliesPing[k]->Strikethrough = p.Dropped;
        // A team change during the game is not offered: the list stays hidden, the label shows the team.
        DropBox_AlliesTeam[k]->SetEnabled(i + 1 == net->MyIndex());
        DropBox_AlliesTeam[k]->Hide();
    }
}

void TVynInterfaceGamePlay::UpdatePings() {
    const TVynNetworkingTCP* net = Net();
    for (int32_t i = 0; i < 8; i++) {
        TVynLabel* l = Label_AlliesPing[size_t(i)];
        // The count is tested before GetPlayer, so no row reads past the last player. Computer
        // players get an empty text, as do the rows without a player.
        if (net && i < net->NetPlayers.Count() && net->NetPlayers.GetPlayer(i + 1).IsHuman()) {
            const uint16_t ping = net->NetPlayers.GetPlayer(i + 1).GetInstantPing();
            l->SetCaption(std::to_string(ping));
            l->FontColor = PingColor(ping);
        } else
            l->SetCaption("");
    }
}

void TVynInterfaceGamePlay::TeamChange(TVynControl* Sender) {
    auto* d = dynamic_cast<TVynDropList*>(Sender);
    if (!d || !d->Enabled || !gGame || !gGame->GameInputProcess) return;
    // The tag carries the player's number from 1. No chosen item gives a negative index, which
    // becomes 0, the entry for no team.
    gGame->GameInputProcess->IssueSetTeam(pc_SetTeam, d->Tag, std::max(d->GetItemIndex(), 0));
}
