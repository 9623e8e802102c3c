// The overlays that report the state of the game rather than the world: the pause screen, the
// result panels, the network-wait screen and the replay bar.
#include <algorithm>
#include <string>

#include "Vyn_Clock.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GameContext.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_InterfaceGamePlay.h"
#include "Vyn_TextLibrary.h"

using namespace playscreen;

namespace {

// The clock picture drawn centred on its place.
TVynImage* CentredClock(TVynPanel* Parent, int32_t X, int32_t Y) {
    // The picture is created with no size of its own and centred on the point given. It is
    // unhitable, so it takes no clicks from what lies around it.
    auto* i = new TVynImage(Parent, X, Y, 0, 0, 556);
    i->ImageCenter();
    i->AnchorsCenter();
    i->Hitable = false;
    return i;
}

// The bevel that darkens the view behind an overlay.
void Darken(TVynPanel* Parent, int32_t W, int32_t H) {
    (new TVynBevel(Parent, -1, -1, W + 2, H + 2))->AnchorsStretch();
}

// X is the middle of the text, not its left edge, and the anchors keep the label centred when the
// parent changes size.
TVynLabel* CentredLabel(TVynPanel* Parent, int32_t X, int32_t Y, const std::string& Caption, TVynFont Font) {
    auto* l = new TVynLabel(Parent, X, Y, Caption, Font, ta_Center);
    l->AnchorsCenter();
    return l;
}

// Ends the game after the click has left the control tree: ending it frees this screen.
void DeferStop(TVynMasterControl* Master, TGameResultMsg Result) {
    // The result is copied into the call, because the caller has returned by the time it runs. The
    // application is tested then as well.
    Master->Defer([Result] {
        if (gGameApp) gGameApp->StopGame(Result, "");
    });
}

// Without a game or its networking the answer is false. It is asked afresh on each use, so the
// wait screen follows a change of state while it is open.
bool Reconnecting() {
    return gGame && gGame->Networking && gGame->Networking->NetGameStateName() == "lgs_Reconnecting";
}

// Neither value is 0, and NetWaitClick does nothing for a tag that matches neither.
constexpr int32_t CONFIRM_DROP = 1;
constexpr int32_t CONFIRM_QUIT = 2;

} // namespace

// Positions are worked out once from the main panel's size, so that panel must have its size by
// now. Later changes of size are left to the anchors.
void TVynInterfaceGamePlay::CreateOverlays() {
    const int32_t w = Panel_Main->Width, h = Panel_Main->Height;

    // Pause.
    Darken(Panel_Pause, w, h);
    // In a view of 1024 by 768 the clock sits at 512, 344, and the two lines of text below it at
    // heights 384 and 404.
    CentredClock(Panel_Pause, w / 2, h / 2 - 40);
    CentredLabel(Panel_Pause, w / 2, h / 2, Txt(222), fnt_Antiqua);
    CentredLabel(Panel_Pause, w / 2, h / 2 + 20, FormatText(Txt(1738), "\"P\""), fnt_Grey);

    // Single-player result.
    Darken(Panel_PlayMore, w, h);
    // Wide enough for the longest result line above the buttons.
    Panel_PlayMoreMiddle = new TVynPanel(Panel_PlayMore, w / 2 - 140, h / 2 - 100, 280, 200);
    // Children are placed within the panel's 280 by 200: 140 is its middle, and a button 200 wide
    // at 40 leaves 40 on either side.
    Panel_PlayMoreMiddle->AnchorsCenter();
    CentredClock(Panel_PlayMoreMiddle, 140, 40);
    Label_PlayMore = CentredLabel(Panel_PlayMoreMiddle, 140, 80, "", fnt_Outline);
    // The captions stay empty until ShowPlayMore knows the result. Both buttons share one handler,
    // which tells them apart by the sender.
    Button_PlayMore = new TVynButton(Panel_PlayMoreMiddle, 40, 100, 200, 30, "", bb_Game);
    Button_PlayQuit = new TVynButton(Panel_PlayMoreMiddle, 40, 140, 200, 30, "", bb_Game);
    Button_PlayMore->OnClick = [this](TVynControl* Sender) { PlayMoreClick(Sender); };
    Button_PlayQuit->OnClick = [this](TVynControl* Sender) { PlayMoreClick(Sender); };

    // Multiplayer result: the game stays visible around it.
    (new TVynBevel(Panel_MPPlayMore, -1, -1, 402, 202))->AnchorsStretch();
    CentredClock(Panel_MPPlayMore, 200, 40);
    Label_MPPlayMore = CentredLabel(Panel_MPPlayMore, 200, 80, "", fnt_Outline);
    Button_MPPlayMore = new TVynButton(Panel_MPPlayMore, 100, 100, 200, 30, "", bb_Game);
    Button_MPPlayQuit = new TVynButton(Panel_MPPlayMore, 100, 140, 200, 30, "", bb_Game);
    Button_MPPlayMore->OnClick = [this](TVynControl* Sender) { MPPlayMoreClick(Sender); };
    Button_MPPlayQuit->OnClick = [this](TVynControl* Sender) { MPPlayMoreClick(Sender); };

    // Network wait.
    Darken(Panel_NetWait, w, h);
    // This panel takes the full width, so w / 2 is the middle for its children too.
    auto* middle = new TVynPanel(Panel_NetWait, 0, h / 2 - 200, w, 400);
    middle->AnchorsCenter();
    CentredClock(middle, w / 2, 40);
    Label_NetWait = CentredLabel(middle, w / 2, 80, "", fnt_Outline);
    Label_NetDropPlayersDelay = CentredLabel(middle, w / 2, 110, "", fnt_Outline);
    auto netClick = [this](TVynControl* Sender) { NetWaitClick(Sender); };
    Panel_NetWaitButtons = new TVynPanel(middle, 0, 140, w, 80);
    Panel_NetWaitButtons->AnchorsCenter();
    Button_NetQuit = new TVynButton(Panel_NetWaitButtons, w / 2 - 150, 0, 300, 30, Txt(1736), bb_Game);
    Button_NetDropPlayers = new TVynButton(Panel_NetWaitButtons, w / 2 - 150, 40, 300, 30, Txt(1851), bb_Game);
    // The question covers heights 180 to 320 and the first pair of buttons 140 to 220. They
    // overlap, so one is hidden whenever the other is shown.
    Panel_NetWaitConfirm = new TVynPanel(middle, 0, 180, w, 140);
    Panel_NetWaitConfirm->AnchorsCenter();
    Panel_NetWaitConfirm->Hide();
    Label_NetWaitConfirm = CentredLabel(Panel_NetWaitConfirm, w / 2, 10, "", fnt_Outline);
    Button_NetConfirm = new TVynButton(Panel_NetWaitConfirm, w / 2 - 150, 40, 300, 30, "", bb_Game);
    Button_NetCancel = new TVynButton(Panel_NetWaitConfirm, w / 2 - 150, 80, 300, 30, Txt(1858), bb_Game);
    for (TVynButton* b : {Button_NetQuit, Button_NetDropPlayers, Button_NetConfirm, Button_NetCancel}) {
        b->AnchorsCenter();
        b->OnClick = netClick;
    }

    // Replay bar.
    auto* bar = new TVynPanel(Panel_ReplayBar, 320, 8, 160, 60);
    PercentBar_Replay = new TVynPercentBar(bar, 0, 0, 160, 20, fnt_Mini);
    Label_Replay = new TVynLabel(bar, 80, 2, "", fnt_Grey, ta_Center);
    Label_Replay->Hitable = false;
    // Buttons 24 wide are set 25 apart, which leaves a gap of one; the last ends at 124 within the
    // bar's 160.
    auto button = [&](int32_t Left, uint16_t Sprite, int32_t Hint) {
        auto* b = new TVynButton(bar, Left, 24, 24, 24, Sprite, rx_GUI, bb_Game);
        b->Hint = Txt(Hint);
        b->OnClick = [this](TVynControl* Sender) { ReplayBarClick(Sender); };
        return b;
    };
    Button_ReplayRestart = button(0, 582, 2740);
    Button_ReplayPause = button(25, 583, 2744);
    Button_ReplayStep = button(50, 584, 2743);
    Button_ReplayResume = button(75, 585, 2742);
    Button_ReplayExit = button(100, 586, 2741);
    // A replay starts out running, so pause is offered while step and resume are not.
    SetReplayButtons(true);
}

// --- Pause ---

void TVynInterfaceGamePlay::SetPause(bool On) {
    // Other players' ticks do not wait: a multiplayer game never pauses.
    if (MultiplayerGame) return;
    // Held input is dropped both on pausing and on resuming. Otherwise a direction being picked or
    // a scroll key held down could stay in force after the overlay changes.
    ReleaseDirectionSelector();
    View.Viewport->ClearScrollKeys();
    if (gGame) gGame->IsPaused = On;
    Panel_Pause->SetVisible(On);
}

// --- Results ---

void TVynInterfaceGamePlay::ShowPlayMore(bool Show, TGameResultMsg Result) {
    ReleaseDirectionSelector();
    // Kept for PlayMoreClick, which hands the same result to StopGame or HoldGame. ShowMPPlayMore
    // uses the same field, so the last panel prepared decides it.
    PlayMoreMsg = Result;
    switch (Result) {
    case gr_Win:
        Label_PlayMore->SetCaption(Txt(1728));
        Button_PlayMore->Caption = Txt(1729);
        Button_PlayQuit->Caption = Txt(1730);
        break;
    case gr_Defeat:
        Label_PlayMore->SetCaption(Txt(1731));
        Button_PlayMore->Caption = Txt(1732);
        Button_PlayQuit->Caption = Txt(1733);
        break;
    case gr_ReplayEnd:
        Label_PlayMore->SetCaption(Txt(1734));
        Button_PlayMore->Caption = Txt(1735);
        Button_PlayQuit->Caption = Txt(1736);
        break;
    default:
        // Other results have no captions here, so they are accepted for hiding the panel but not
        // for showing it.
        VYN_ASSERT(!Show, "Wrong message in ShowPlayMore");
        break;
    }
    Panel_PlayMore->SetVisible(Show);
}

void TVynInterfaceGamePlay::PlayMoreClick(TVynControl* Sender) {
    // Hidden before the test for a game, so the panel goes away even when there is nothing left to
    // stop or continue.
    Panel_PlayMore->Hide();
    if (!gGame) return;
    if (Sender == Button_PlayQuit) {
        DeferStop(MasterControl, PlayMoreMsg);
        return;
    }
    // Go on: the viewer of a replay keeps watching without its end being announced again.
    if (PlayMoreMsg == gr_ReplayEnd) gGame->SkipReplayEndCheck = true;
    // The hold is released last, after the flag above is set, or the end of the replay could be
    // met again first.
    gGame->HoldGame(false, PlayMoreMsg);
}

// A win and a defeat are the results accepted here. The panel lies over a game that goes on, so
// unlike PlayMoreClick its handler has no hold to release.
void TVynInterfaceGamePlay::ShowMPPlayMore(TGameResultMsg Result) {
    ReleaseDirectionSelector();
    PlayMoreMsg = Result;
    switch (Result) {
    case gr_Win:
        Label_MPPlayMore->SetCaption(Txt(1728));
        Button_MPPlayMore->Caption = Txt(1729);
        Button_MPPlayQuit->Caption = Txt(1730);
        break;
    case gr_Defeat:
        Label_MPPlayMore->SetCaption(Txt(1731));
        Button_MPPlayMore->Caption = Txt(1732);
        Button_MPPlayQuit->Caption = Txt(1733);
        break;
    default:
        VYN_ASSERT(false, "Wrong message in ShowMPPlayMore");
    }
    Panel_MPPlayMore->Show();
}

void TVynInterfaceGamePlay::MPPlayMoreClick(TVynControl* Sender) {
    Panel_MPPlayMore->Hide();
    // The first button only closes the panel: the beaten player watches on.
    if (Sender == Button_MPPlayQuit) DeferStop(MasterControl, PlayMoreMsg);
}

// --- Network wait ---

void TVynInterfaceGamePlay::ShowNetWait(bool Show, const std::vector<std::string>& Waited, bool Host) {
    if (Show)
        ReleaseDirectionSelector();
    else {
        // Closing the wait puts the first pair of buttons back, so a question left unanswered does
        // not greet the player at the next wait.
        Panel_NetWaitConfirm->Hide();
        Panel_NetWaitButtons->Show();
    }
    if (Reconnecting()) {
        // While this machine itself reconnects there is nobody to drop, so the button and the
        // countdown go. Clearing the start lets a later wait for players count from its beginning.
        Label_NetWait->SetCaption(Txt(1855));
        Button_NetDropPlayers->Hide();
        NetWaitStart = 0;
        Label_NetDropPlayersDelay->SetCaption("");
    } else {
        std::string names;
        // The separator goes before each name but the first: A and B give "A, B".
        for (const std::string& n : Waited) names += (names.empty() ? "" : ", ") + n;
        Label_NetWait->SetCaption(Txt(1816) + " " + names);
        // Dropping players is offered to the host alone.
        Button_NetDropPlayers->SetVisible(Host);
        if (!Show)
            NetWaitStart = 0;
        else if (NetWaitStart == 0) {
            // Reached on the first call of a wait only. Later calls, such as one with a changed
            // list of names, find the start already set and leave the countdown running.
            Label_NetDropPlayersDelay->SetCaption("");
            // 0 stands for no wait.
            NetWaitStart = std::max<uint32_t>(GetTimeMs(), 1);
            // UpdatePanelsState enables the button once the countdown reaches 0.
            Button_NetDropPlayers->Disable();
        }
    }
    Panel_NetWait->SetVisible(Show);
}

void TVynInterfaceGamePlay::NetWaitClick(TVynControl* Sender) {
    // Quitting and dropping both take two clicks: the first swaps the buttons for a question and
    // stores the choice in the confirm button's tag, the second carries it out or goes back.
    if (Sender == Button_NetQuit || Sender == Button_NetDropPlayers) {
        const bool quit = Sender == Button_NetQuit;
        Panel_NetWaitButtons->Hide();
        Label_NetWaitConfirm->SetCaption(Txt(quit ? 1856 : 1857));
        Button_NetConfirm->Caption = Txt(quit ? 1736 : 1851);
        // What the confirm button does is kept apart from its caption, which a text library may
        // give twice.
        Button_NetConfirm->Tag = quit ? CONFIRM_QUIT : CONFIRM_DROP;
        Panel_NetWaitConfirm->Show();
    } else if (Sender == Button_NetCancel) {
        Panel_NetWaitConfirm->Hide();
        Panel_NetWaitButtons->Show();
    } else if (Sender == Button_NetConfirm) {
        Panel_NetWaitConfirm->Hide();
        if (Button_NetConfirm->Tag == CONFIRM_DROP) {
            // The players to drop are not passed along; the game itself knows whom it waits for.
            if (gGame) gGame->DropWaitedPlayers();
        } else if (Button_NetConfirm->Tag == CONFIRM_QUIT)
            DeferStop(MasterControl, gr_Cancel);
    } else
        VYN_ASSERT(false, "Wrong Sender in NetWaitClick");
}

// --- Replay bar ---

void TVynInterfaceGamePlay::SetReplayButtons(bool Running) {
    // Pause is open to a running replay, step and resume to a held one. Restart and exit are not
    // touched, as they make sense in both states.
    Button_ReplayPause->SetEnabled(Running);
    Button_ReplayStep->SetEnabled(!Running);
    Button_ReplayResume->SetEnabled(!Running);
}

void TVynInterfaceGamePlay::ReplayBarClick(TVynControl* Sender) {
    if (!gGame) return;
    if (Sender == Button_ReplayRestart) {
        // The restart frees this game and this screen.
        MasterControl->Defer([] {
            if (gGame) gGame->RestartReplay();
        });
    } else if (Sender == Button_ReplayPause) {
        // The flag is set directly and not through SetPause, which would also bring up the pause
        // overlay over the replay.
        gGame->IsPaused = true;
        SetReplayButtons(false);
    } else if (Sender == Button_ReplayStep) {
        // One tick at speed 1, after which the game holds itself again.
        gGame->StepOneTick();
        // The pause must be lifted for the single tick to run. The buttons stay in their held
        // state, so step can be pressed again at once.
        gGame->IsPaused = false;
        SetReplayButtons(false);
    } else if (Sender == Button_ReplayResume) {
        gGame->IsPaused = false;
        SetReplayButtons(true);
    } else if (Sender == Button_ReplayExit) {
        // Exit does not stop the game here but holds it with the replay-end result. PlayMoreClick
        // is where such a hold is released or the game stopped.
        gGame->HoldGame(true, gr_ReplayEnd);
        SetReplayButtons(true);
    }
}

// --- Per tick ---

void TVynInterfaceGamePlay::UpdatePanelsState(uint32_t Tick) {
    if (ReplayGame && gGame && gGame->GameInputProcess) {
        // The length is at least 1, so an empty recording does not divide by zero below.
        const double len = std::max<double>(1, gGame->GameInputProcess->LastStoredTick());
        // At ten ticks a second 600 ticks make a minute: a peacetime of 10 is 6000 ticks, which in
        // a replay of 24000 puts the mark at 0.25. A peacetime longer than the replay is held at
        // 1.
        PercentBar_Replay->SetSeek(float(std::min(1.0, gGame->Options.Peacetime * 600.0 / len)));
        // The cap matters when the viewer plays on past the last stored tick.
        PercentBar_Replay->SetPosition(float(std::min(1.0, gGame->GameTick / len)));
        // Ten ticks a second; the durations are in days.
        Label_Replay->SetCaption(FormatDuration(gGame->GetGameTime()) + " / " +
                                 FormatDuration(len / 10.0 / 86400.0));
    }

    // Hidden pages are skipped, so their contents may be stale until they are shown again.
    if (Panel_Build->Visible) RefreshBuildPage();
    if (Panel_Stats->Visible) RefreshStatsPage();
    if (Panel_Menu->Visible) RefreshMenuPage();

    // The unread counter blinks, five ticks on and five off.
    const bool chat = MultiplayerGame && !ReplayGame;
    // Ticks 15 to 19 show the counter and 20 to 24 hide it. An empty caption means there is
    // nothing to count.
    Label_ChatUnread->SetVisible(chat && !Label_ChatUnread->Caption.empty() && Tick % 10 >= 5);
    // The icon blinks along with the counter, but stays lit while the chat is open.
    Image_Chat->Highlight = Panel_Chat->Visible || Label_ChatUnread->Visible;
    Image_Allies->Highlight = Panel_Allies->Visible;

    if (Panel_NetWait->Visible) {
        if (Reconnecting())
            Label_NetDropPlayersDelay->SetCaption("");
        else {
            // After 12.5 seconds waited is 12 and 18 are left. The cap at 30 is applied before the
            // subtraction, so 45 seconds give 0 and not a negative number, and the button test for
            // exactly 0 holds.
            const uint32_t waited = (GetTimeMs() - NetWaitStart) / 1000;
            const int32_t left = 30 - int32_t(std::min<uint32_t>(waited, 30));
            Label_NetDropPlayersDelay->SetCaption(left > 0 ? FormatNumber(Txt(1852), left) : Txt(1853));
            Button_NetDropPlayers->SetEnabled(left == 0);
        }
    }
}
