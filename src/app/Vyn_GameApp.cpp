/*
 * Runs the application around one optional game: it builds the services, sends window input, timer
 * ticks and frames to gGame while a game exists and to the main menu otherwise, and starts and
 * ends games. The start methods lead to the same sequence: StopGame frees the old game,
 * PrepareLoading shows the loading page and loads resources, and StartGame creates the new game
 * and runs its loader. StopGame is also the way out, choosing the menu page from the result before
 * it deletes the game. Several globals mirror objects owned here, so they are set after creation
 * and cleared before the owner is freed.
 */
#include "Vyn_GameApp.h"

#include "Vyn_Networking.h"

#include <cstdio>
#include <cstdlib>

#include "Vyn_AI.h"
#include "Vyn_Campaigns.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_CursorState.h"
#include "Vyn_DateTime.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GameContext.h"
#include "Vyn_InputTypes.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceFont.h"
#include "Vyn_Settings.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_TextLibrary.h"
#include "Vyn_Utils.h"

// Set by the constructor before any service exists and cleared by the destructor or by a failed
// construction.
TVynGameApp* gGameApp = nullptr;

namespace {

// The extension of the file's name (not of a folder with a dot) replaced.
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext) {
    const size_t slash = FileName.find_last_of('/');
    const size_t dot = FileName.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "Saves/a.b/game" with ".bas" becomes
    // "Saves/a.b/game.bas" and not "Saves/a.bas".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileName + Ext;
    return FileName.substr(0, dot) + Ext;
}

// A game's file as it remembers it: relative to ExeDir, or absolute when it lay elsewhere.
std::string FullPath(const std::string& File) {
    const std::string f = FixPath(File);
    // An empty name would give ExeDir itself, so callers test for an empty name first.
    return !f.empty() && f[0] == '/' ? f : ExeDir + f;
}

std::string CampaignsFolder() {
    return ExeDir + "Campaigns/";
}

std::string CampaignsProgressFile() {
    return ExeDir + "Saves/Campaigns.dat";
}

// Falls back to the game context while no text library is installed.
std::string LibText(int32_t Id) {
    return gTextLibrary ? gTextLibrary->GetText(uint16_t(Id)) : GameContext().GetText(Id);
}

} // namespace

TVynGameApp::TVynGameApp(TVynGLContext* Context, uint16_t ScreenWidth, uint16_t ScreenHeight, bool VSync,
                         TStepEvent OnLoadingStep, TTextEvent OnLoadingText, TStatusEvent StatusText,
                         TVynAppServices* Services)
    : OnStatusText(std::move(StatusText)), FServices(Services ? *Services : DefaultAppServices()),
      FOnLoadingStep(std::move(OnLoadingStep)), FOnLoadingText(std::move(OnLoadingText)) {
    // The globals are set before Create, so code that runs during creation can already reach the
    // application through them.
    gGameApp = this;
    SetGameHost(this);
    InstallComputerPlayers(); // the players of every game from now on get the full AI
    // C++ does not run the destructor of an object whose constructor throws, so the cleanup is
    // repeated here before the error is passed on.
    try {
        Create(Context, ScreenWidth, ScreenHeight, VSync);
    } catch (...) {
        // What was made is freed again, so no global is left pointing into a dead application.
        FreeServices();
        UninstallComputerPlayers();
        SetGameHost(nullptr);
        gGameApp = nullptr;
        throw;
    }
}

// The order follows the dependencies: the text library needs the locale from the settings, the
// warning needs the text library, the resources need the renderer's textures, and sound and music
// need their volumes. The timer is switched on near the end, so no tick reaches a menu or music
// library that does not exist yet.
void TVynGameApp::Create(TVynGLContext* Context, uint16_t ScreenWidth, uint16_t ScreenHeight, bool VSync) {
    FLocales = std::make_unique<TVynLocales>(ExeDir + "data/locales.txt");
    gLocales = FLocales.get();
    GameSettings = std::make_unique<TGameSettings>();
    CreateTextLibrary();
    FServices.LoadCrashReportTexts();

    Renderer = FServices.CreateRenderer(Context, ScreenWidth, ScreenHeight, VSync);
    // The warning does not stop the start; creation goes on with the same renderer.
    if (Renderer->IsBelowGL14())
        FServices.ShowWarning(LibText(1748) + sLineBreak + sLineBreak + LibText(2705), "Warning");

    // The lambdas read the two callback members when they are called, not now. That is why
    // PrepareLoading can later redirect the loader's texts by assigning FOnLoadingText.
    FResource = std::make_unique<TResource>(
        &Renderer->Textures(),
        [this](const std::string& T) {
            if (FOnLoadingText) FOnLoadingText(T);
        },
        [this] {
            if (FOnLoadingStep) FOnLoadingStep();
        });
    gResource = FResource.get();
    FResource->LoadMenuResources(GameSettings->Locale());

    CreateSoundLib();
    MusicLib = FServices.CreateMusic(GameSettings->MusicVolume());
    CreateCampaigns();
    MainMenuInterface = FServices.CreateMainMenu(ScreenWidth, ScreenHeight);

    UITimer.Interval = 100;
    UITimer.OnTimer = [this] { UITimerTick(); };
    // The enabled timer is also the gate for drawing: Render returns at once while it is off.
    UITimer.SetEnabled(true);

    if (!GameSettings->MusicDisabled()) MusicLib->PlayMenuTrack();
    MusicLib->SetShuffle(GameSettings->ShuffleEnabled());
}

TVynGameApp::~TVynGameApp() {
    FreeServices();
    UninstallComputerPlayers();
    SetGameHost(nullptr);
    // Another application object may have taken the global since, and then it is left alone.
    if (gGameApp == this) gGameApp = nullptr;
}

// Also runs after a Create that failed halfway, so each step has to cope with a service that was
// not made. The timer goes off first to stop ticks and drawing. The game ends while the
// networking, resources and renderer it uses still exist, and the renderer is freed last because
// the resource loader was given its textures.
void TVynGameApp::FreeServices() {
    UITimer.SetEnabled(false);
    if (MusicLib) MusicLib->StopMusic();
    StopGame(gr_Silent, "");
    UITimer.OnTimer = nullptr;
    // Must come before the reset. If no campaigns were created, the call returns early and leaves
    // the progress file as it is.
    SaveCampaignProgress();
    Campaigns.reset();
    GameSettings.reset(); // writes the settings file
    gLocales = nullptr;
    FLocales.reset();
    MainMenuInterface.reset();
    gResource = nullptr;
    FResource.reset();
    SetSoundLib(nullptr);
    FSoundLib.reset();
    MusicLib.reset();
    gTextLibrary = nullptr;
    FTextLibrary.reset();
    Networking.reset();
    Renderer.reset();
}

void TVynGameApp::CreateTextLibrary() {
    FTextLibrary = std::make_unique<TTextLibrary>(ExeDir + "data/text/", GameSettings->Locale());
    gTextLibrary = FTextLibrary.get();
}

// The sound library is made before the music in Create, so the callbacks look MusicLib up at each
// call and do nothing while it is null. ChangeLocale can rebuild the sounds for the same reason
// without touching the music.
void TVynGameApp::CreateSoundLib() {
    FSoundLib = FServices.CreateSoundLib(
        GameSettings->Locale(), GameSettings->SoundFXVolume(),
        [this] {
            if (MusicLib) MusicLib->FadeMusic();
        },
        [this] {
            if (MusicLib) MusicLib->UnfadeMusic();
        });
    SetSoundLib(FSoundLib.get());
}

void TVynGameApp::CreateCampaigns() {
    Campaigns = std::make_unique<TVynCampaignsCollection>();
    // The folder is scanned before the progress is read, so LoadProgress works on a filled
    // collection.
    Campaigns->ScanFolder(CampaignsFolder());
    Campaigns->LoadProgress(CampaignsProgressFile());
}

// FreeServices calls this from the destructor, where an escaping exception would terminate the
// program; an EGameError is therefore logged and dropped.
void TVynGameApp::SaveCampaignProgress() {
    if (!Campaigns) return;
    // A failed write keeps the last good file; the program goes on.
    try {
        Campaigns->SaveProgress(CampaignsProgressFile());
    } catch (const EGameError& E) {
        LogLine(std::string("Campaign progress not saved: ") + E.what());
    }
}

// Panel 0 receives the map size, panel 1 the cursor position and panel 2 the game time. Without a
// handler the text is discarded.
void TVynGameApp::SetStatus(int32_t Panel, const std::string& Text) const {
    if (OnStatusText) OnStatusText(Panel, Text);
}

void TVynGameApp::ShowStartPage(bool ReturnToOptions) {
    MainMenuInterface->ShowScreen(ReturnToOptions ? msOptions : msMain, "", gr_Silent);
}

// Rebuilds what was made with the old language: texts, sounds, fonts, campaigns and menu. The
// renderer, resources and music stay. Networking is dropped without a replacement; the next
// InitNetworking makes it with the new locale.
void TVynGameApp::ChangeLocale(const std::string& Code) {
    VYN_ASSERT(gGame == nullptr,
               "We don't want to recreate whole fGame for that. Let's limit it only to MainMenu");
    // While the menu and libraries are gone, a tick or a Render would use null pointers; the
    // disabled timer holds back both.
    UITimer.SetEnabled(false);
    GameSettings->SetLocale(Code);

    // CreateCampaigns below reads the progress back from disk, so progress held in memory has to
    // be written first.
    SaveCampaignProgress();
    Networking.reset();
    Campaigns.reset();
    MainMenuInterface.reset();
    SetSoundLib(nullptr);
    FSoundLib.reset();
    gTextLibrary = nullptr;
    FTextLibrary.reset();

    CreateTextLibrary();
    FServices.LoadCrashReportTexts();
    CreateSoundLib();
    if (FResource->Fonts()) FResource->Fonts()->LoadFonts(GameSettings->Locale());
    CreateCampaigns();

    // Built after the texts, fonts and campaigns, so the new menu can use them in the new
    // language.
    MainMenuInterface = FServices.CreateMainMenu(Renderer->ScreenX(), Renderer->ScreenY());
    MainMenuInterface->ShowScreen(msOptions, "", gr_Silent);
    Resize(Renderer->ScreenX(), Renderer->ScreenY());
    UITimer.SetEnabled(true);
}

// A running replay does not hold the program open, while any other game, the map editor included,
// does.
bool TVynGameApp::CanClose() const {
    return !gGame || gGame->IsReplayMode();
}

// Sizes above 65535 are cut to that value, which keeps them within the renderer's 16-bit screen
// size and positive as int32_t. The menu is resized even during a game, so it has the right layout
// when the game ends.
void TVynGameApp::Resize(uint32_t Width, uint32_t Height) {
    const int32_t w = int32_t(std::min<uint32_t>(Width, 65535)), h = int32_t(std::min<uint32_t>(Height, 65535));
    Renderer->SetViewportSize(w, h);
    MainMenuInterface->Resize(w, h);
    if (gGame) gGame->Resize(w, h);
}

void TVynGameApp::KeyDown(uint16_t Key, uint8_t Shift) {
    if (gGame)
        gGame->KeyDown(Key, Shift);
    else
        MainMenuInterface->KeyDown(Key, Shift);
}

void TVynGameApp::KeyPress(char Key) {
    if (gGame)
        gGame->KeyPress(Key);
    else
        MainMenuInterface->KeyPress(Key);
}

void TVynGameApp::KeyUp(uint16_t Key, uint8_t Shift) {
    // The overlay switch works in a game and in the menu alike, and the key is still passed on
    // afterwards.
    if (Key == VK_F12 && SW_DEBUG_CHEATS) SW_SHOW_CONTROL_OVERLAY = !SW_SHOW_CONTROL_OVERLAY;
    if (gGame)
        gGame->KeyUp(Key, Shift);
    else
        MainMenuInterface->KeyUp(Key, Shift);
}

void TVynGameApp::MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
    if (gGame)
        gGame->MouseDown(Button, Shift, X, Y);
    else
        MainMenuInterface->MouseDown(Button, Shift, X, Y);
}

void TVynGameApp::MouseMove(uint8_t Shift, int32_t X, int32_t Y) {
    // A move on the first pixel row or column, or beyond the screen size, is not passed on.
    if (X < 1 || X > int32_t(Renderer->ScreenX()) - 1 || Y < 1 || Y > int32_t(Renderer->ScreenY()) - 1) return;
    if (gGame)
        gGame->MouseMove(Shift, X, Y);
    else
        MainMenuInterface->MouseMove(Shift, X, Y);
    // Read after the move was passed on, so the text includes what that changed in CursorState. A
    // position of 12.34 and 7.06 in cell 13, 8 reads "Cursor: 12.3:7.1 [13:8]".
    if (OnStatusText) {
        char b[96];
        std::snprintf(b, sizeof(b), "Cursor: %.1f:%.1f [%d:%d]", double(CursorState.Float.X),
                      double(CursorState.Float.Y), int(CursorState.Cell.X), int(CursorState.Cell.Y));
        OnStatusText(1, b);
    }
}

void TVynGameApp::MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
    if (gGame)
        gGame->MouseUp(Button, Shift, X, Y);
    else
        MainMenuInterface->MouseUp(Button, Shift, X, Y);
}

void TVynGameApp::MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
    if (gGame)
        gGame->MouseWheel(Shift, WheelDelta, X, Y);
    else
        MainMenuInterface->MouseWheel(Shift, WheelDelta, X, Y);
}

// Ends the running game, shows the page that suits the result and frees the game. Without a game
// it does nothing, so the start methods can call it unconditionally.
void TVynGameApp::StopGame(TGameResultMsg Result, const std::string& Text) {
    if (!gGame) return;
    // The text may live in the game about to be freed.
    const std::string text = Text;
    TVynGame& g = *gGame;
    // The other players are told before the connection is closed, as nothing could be sent
    // afterwards. Replays of multiplayer games have another mode and skip this.
    if (g.Mode == sm_Multiplayer && Networking) {
        if (Networking->IsConnected()) Networking->AnnounceDisconnect();
        Networking->Disconnect();
    }
    // Cleared for every result and refilled below just for finished games outside multiplayer. A
    // silent stop or an error therefore leaves nothing for RepeatLastGame.
    LastGameName.clear();
    LastMissionFile.clear();
    LastSaveFile.clear();
    LastCampaignName.clear();
    LastCampaignMap = 0;

    switch (Result) {
    case gr_Win:
    case gr_Defeat:
    case gr_Cancel:
    case gr_ReplayEnd:
        // Makes the game's own campaign and map the active ones before the results are filled,
        // since UnlockNextMap below depends on the active campaign.
        Campaigns->SetActive(Campaigns->CampaignByTitle(g.CampaignName), g.CampaignMap);
        if (g.Mode == sm_Multiplayer || g.Mode == sm_MultiplayerReplay) {
            MainMenuInterface->FillResultsMP(Result);
            MainMenuInterface->ShowScreen(msResultsMP, text, Result);
        } else {
            LastGameName = g.GameName;
            LastMissionFile = g.MissionFile;
            LastSaveFile = g.SaveFile;
            LastCampaignName = g.CampaignName;
            LastCampaignMap = g.CampaignMap;
            // The results are taken from the game, so this has to happen before the delete at the
            // end.
            MainMenuInterface->FillResults(Result);
            MainMenuInterface->ShowScreen(msResults, text, Result);
        }
        // A win counts, but the end of a replay does not, even if the recorded game was won.
        // Outside a campaign there may be no active one, hence the test.
        if (Result == gr_Win && Campaigns->ActiveCampaign) Campaigns->UnlockNextMap();
        break;
    case gr_Error:
    case gr_Disconnect:
        MainMenuInterface->ShowScreen(msError, text, Result);
        break;
    // No page is chosen here: the caller is shutting down or shows its own page next.
    case gr_Silent:
        break;
    case gr_MapEdEnd:
        MainMenuInterface->ShowScreen(msMain, text, Result);
        break;
    }

    // The menu calls above ran while the game still existed; the reference g is dead after this
    // line.
    delete gGame; // clears gGame
    LogLine(std::string("Gameplay ended - ") + GameResultName(Result) + " /" + text);
}

// The game carries the campaign's ShortTitle, and StopGame later finds the campaign again by that
// title.
void TVynGameApp::StartCampaignMap(TVynCampaign* Campaign, uint8_t Map) {
    VYN_ASSERT(Campaign != nullptr, "Assertion failure");
    StartFromMission(Campaign->GetMissionFile(Map), Campaign->GetMissionTitle(Map), Campaign->ShortTitle, Map,
                     sm_Single);
}

void TVynGameApp::StartSingleMap(const std::string& MissionFile, const std::string& Name) {
    StartFromMission(MissionFile, Name, "", 0, sm_Single);
}

void TVynGameApp::LoadSingleSave(const std::string& Name) {
    StartFromSave(SavePath(Name, "sav", false), sm_Single);
}

// Resolving the map's path can throw before StartGame and its handler are reached, so the error is
// caught here. The running game is ended first, because with a game present Render would draw it
// instead of the error page.
void TVynGameApp::StartMultiplayerMap(const std::string& Name) {
    std::string file;
    try {
        file = MapFilePath(Name, "dat", true);
    } catch (const EGameError& E) {
        StopGame(gr_Silent, "");
        const std::string text = CreationErrorText(Name, E);
        MainMenuInterface->ShowScreen(msError, text, gr_Error);
        LogLine("Game creation Exception: " + text);
        return;
    }
    StartFromMission(file, Name, "", 0, sm_Multiplayer);
    HandOverChat();
}

void TVynGameApp::LoadMultiplayerSave(const std::string& Name) {
    // The name comes from the lobby's host and becomes part of a path.
    if (!IsSafeName(Name)) {
        StopGame(gr_Silent, "");
        // The EGameError is built but not thrown; it just gives this refusal the same text layout
        // as a real loading failure.
        const std::string text =
            CreationErrorText(Name, EGameError("\"" + Name + "\" cannot be the name of a save"));
        MainMenuInterface->ShowScreen(msError, text, gr_Error);
        LogLine("Game creation Exception: " + text);
        return;
    }
    StartFromSave(SavePath(Name, "sav", true), sm_Multiplayer);
    HandOverChat();
}

// Runs after the start, since the game's interface does not exist earlier. If the start failed,
// StartGame has already freed the game and there is nothing to fill. The menu outlives the start,
// so the lobby's texts can still be read from it.
void TVynGameApp::HandOverChat() {
    if (!gGame) return;
    gGame->ActiveInterface->SetChatText(MainMenuInterface->GetChatText());
    gGame->ActiveInterface->SetChatMessages(MainMenuInterface->GetChatMessages());
}

// Tries the mission file first, then the ".bas" file beside the last save, and shows the error
// page if neither is found.
void TVynGameApp::RepeatLastGame() {
    // Copies: every start first ends the running game, which clears the fields.
    const std::string name = LastGameName, mission = LastMissionFile, save = LastSaveFile,
                      campaign = LastCampaignName;
    const uint8_t map = LastCampaignMap;
    if (!mission.empty() && FileExists(FullPath(mission))) {
        StartFromMission(FullPath(mission), name, campaign, map, sm_Single);
        return;
    }
    if (!save.empty()) {
        // A last save "Saves/A/A.sav" leads to "Saves/A/A.bas". StartReplay takes the same kind of
        // file, but here it is opened with sm_Single, not as a replay.
        const std::string bas = ChangeFileExt(FullPath(save), ".bas");
        if (FileExists(bas)) {
            StartFromSave(bas, sm_Single);
            return;
        }
    }
    MainMenuInterface->ShowScreen(msError, "Can not repeat last mission", gr_Error);
}

// Width and Height matter just for a new map; with a file given they are ignored.
void TVynGameApp::StartMapEditor(const std::string& MissionFile, int32_t Width, int32_t Height) {
    if (MissionFile.empty()) {
        StartFromEmptyMap(Width, Height, sm_MapEditor);
        return;
    }
    std::string name = FixPath(MissionFile);
    // Without a slash find_last_of returns npos, and adding 1 wraps to 0, so the whole name is
    // kept. "Maps/Hill/Hill.dat" gives "Hill".
    name = StripFileExt(name.substr(name.find_last_of('/') + 1));
    StartFromMission(MissionFile, name, "", 0, sm_MapEditor);
}

void TVynGameApp::StartReplay(const std::string& FileName) {
    // The length is tested first because size() - 4 would wrap around for a shorter name. The
    // comparison is case-sensitive.
    VYN_ASSERT(FileName.size() >= 4 && FileName.compare(FileName.size() - 4, 4, ".bas") == 0,
               "Assertion failure");
    StartFromSave(FileName, sm_SingleReplay);
}

std::string TVynGameApp::SavePath(const std::string& Name, const std::string& Ext, bool Multiplayer) {
    return TVynGame::SavePath(Name, Ext, Multiplayer);
}

void TVynGameApp::StartFromMission(const std::string& MissionFile, const std::string& Name,
                                   const std::string& CampaignName, uint8_t CampaignMap, TSessionMode Mode) {
    // Copies: the arguments may be the fields the stop below clears.
    const std::string file = MissionFile, name = Name, campaign = CampaignName;
    // For a start from the lobby no game is running, so this returns at once and the connection
    // stays open for the new game.
    StopGame(gr_Silent, "");
    PrepareLoading();
    // The lambda captures locals by reference, which holds because StartGame calls it before
    // returning.
    StartGame(Mode, Networking.get(), file, [&] { gGame->GameStart(file, name, campaign, CampaignMap); });
}

void TVynGameApp::StartFromSave(const std::string& FileName, TSessionMode Mode) {
    const std::string file = FileName;
    StopGame(gr_Silent, "");
    PrepareLoading();
    StartGame(Mode, Networking.get(), file, [&] { gGame->Load(file); });
}

void TVynGameApp::StartFromEmptyMap(int32_t Width, int32_t Height, TSessionMode Mode) {
    StopGame(gr_Silent, "");
    PrepareLoading();
    // No networking and no file name are passed; an error text then shows "-" in place of the
    // file.
    StartGame(Mode, nullptr, "", [&] { gGame->StartEmptyMap(Width, Height); });
}

// Needs StopGame to have run, as Render draws the menu's loading page only when there is no game.
void TVynGameApp::PrepareLoading() {
    MainMenuInterface->ShowScreen(msLoading, "", gr_Silent);
    Render();
    ShowLoadingText(LibText(1904));
    // From the first start on, the loader's texts go to the menu's loading page and no longer to
    // the callback given to the constructor.
    FOnLoadingText = [this](const std::string& T) { ShowLoadingText(T); };
    FResource->LoadGameResources(GameSettings->AlphaShadows());
    ShowLoadingText(LibText(1893));
    ShowLoadingText(LibText(1895));
}

// The new game has no owner but the global gGame, and StopGame is what deletes it. Start must
// finish loading the game or throw; an EGameError ends the half-made game and leaves the menu on
// its error page.
void TVynGameApp::StartGame(TSessionMode Mode, TVynNetworking* Net, const std::string& FileName,
                            const std::function<void()>& Start) {
    new TVynGame(Mode, &Renderer->Textures(), Net); // installs itself as gGame
    try {
        Start();
        // The loader may already have ended the game, so the pointer is tested again.
        if (gGame)
            SetStatus(0, "Map size: " + std::to_string(gGame->GetMapSizeX()) + " x " +
                             std::to_string(gGame->GetMapSizeY()));
    } catch (const EGameError& E) {
        // Built before StopGame, so the message is complete before anything the error might refer
        // to is freed.
        const std::string text = CreationErrorText(FileName, E);
        StopGame(gr_Error, text);
        LogLine("Game creation Exception: " + text);
    }
}

std::string TVynGameApp::CreationErrorText(const std::string& FileName, const EGameError& E) const {
    return FormatText(LibText(1897), FileName.empty() ? "-" : FileName) + "||" + ErrorClassName(E) + ": " + E.what();
}

// May be called repeatedly: an existing object is kept and its handlers are set again. The
// handlers capture this application, which also owns the networking object and frees it in
// FreeServices.
void TVynGameApp::InitNetworking() {
    if (!Networking)
        Networking = FServices.CreateNetworking(
            GameSettings->MasterServerAddress(), CheckedCast<uint16_t>(GameSettings->AutoKickTimeout()),
            CheckedCast<uint16_t>(GameSettings->PingMeasurementInterval()),
            CheckedCast<uint16_t>(GameSettings->MasterAnnounceInterval()), GameSettings->Locale());
    FServices.BindGameInfoChanged(*Networking, [this] { AnnounceGameInfo(); });
    // The lobby's start loads the chosen map or save here.
    if (auto* tcp = dynamic_cast<TVynNetworkingTCP*>(Networking.get())) {
        tcp->OnStartMap = [this](const std::string& Name) { StartMultiplayerMap(Name); };
        tcp->OnStartSave = [this](const std::string& Name) { LoadMultiplayerSave(Name); };
    }
}

// Called when the room changes and at every hundredth tick of a multiplayer game. With no game, an
// empty name and a time of -1 are sent.
void TVynGameApp::AnnounceGameInfo() {
    if (!Networking) return;
    if (gGame)
        Networking->AnnounceGameInfo(gGame->GameName, gGame->GetGameTime());
    else
        Networking->AnnounceGameInfo("", -1);
}

// The restriction covers live multiplayer alone; a multiplayer replay passes without the cheat
// switch.
bool TVynGameApp::DebugViewsAllowed() const {
    return gGame && (gGame->Mode != sm_Multiplayer || SW_MULTIPLAYER_CHEATS);
}

// Draws one frame, or nothing when there is no usable renderer or the UI timer is off. Brightness
// is applied over the finished scene and so must come before PresentFrame.
void TVynGameApp::Render() {
    if (SW_NO_GRAPHICS || !Renderer || Renderer->IsInert() || !UITimer.Enabled()) return;
    Renderer->StartFrame();
    if (gGame)
        gGame->Render();
    else
        MainMenuInterface->Paint();
    Renderer->ApplyBrightness(GameSettings->Brightness());
    Renderer->PresentFrame();
}

std::string TVynGameApp::RendererVersionText() const {
    return "OpenGL " + Renderer->VersionText();
}

void TVynGameApp::TakeScreenshot(const std::string& FileName) {
    // The time is written with hyphens because Windows does not allow colons in file names.
    const std::string file =
        FileName.empty() ? ExeDir + "Qor " + FormatDateTime("yyyy-mm-dd hh-nn-ss", NowDateTime()) + ".jpg"
                         : FileName;
    try {
        Renderer->SaveScreenshot(file);
    } catch (const EGameError& E) {
        LogLine("Screenshot not saved: " + std::string(E.what()));
    }
}

// A missing recording is skipped silently. The voice plays at the effects volume, not the music
// volume.
void TVynGameApp::PlayBriefingAudio(const std::string& FileName) {
    if (!FileExists(FileName)) return;
    gSoundLib->StopFadingSounds();
    MusicLib->PlayVoice(FileName, GameSettings->SoundFXVolume());
}

// With the check switched on, missing resources count as a mismatch.
bool TVynGameApp::DataChecksumValid() const {
    return SW_SKIP_DATA_CHECK || (gResource && gResource->GetDATCRC() == DATA_FILES_CRC);
}

void TVynGameApp::UITimerTick() {
    GlobalTick++;
    // Goes first because a network message can start a game through OnStartMap or OnStartSave; the
    // test below then already sees it.
    if (Networking) Networking->UpdateState(GlobalTick);
    if (gGame) {
        gGame->UpdateUI(GlobalTick);
        // UpdateUI may have ended the game, so the pointer is tested again before its mode is
        // read.
        if (gGame && gGame->Mode == sm_Multiplayer && GlobalTick % 100 == 0) AnnounceGameInfo();
    } else
        MainMenuInterface->UpdateState(GlobalTick);
    // Every tenth tick is enough for the next track and the clock. While the game is paused the
    // last time stays on the panel.
    if (GlobalTick % 10 == 0) {
        if (!GameSettings->MusicDisabled() && MusicLib->IsMusicEnded()) MusicLib->PlayNextTrack();
        if (gGame && !gGame->IsPaused) SetStatus(2, "Time: " + FormatDuration(gGame->GetGameTime()));
    }
}

// The per-frame work, apart from the timers. The null tests let it run when networking was not
// started or the services have been freed.
void TVynGameApp::UpdateIdle(uint32_t FrameTimeMs) {
    if (gGame) gGame->UpdateIdle(FrameTimeMs);
    if (MusicLib) MusicLib->UpdateStateIdle();
    if (FSoundLib) FSoundLib->UnfadeMusicWhenDone();
    if (Networking) Networking->UpdateStateIdle();
}

// Loading happens inside one long call, so the page is drawn here; otherwise the new line would
// not appear until loading was over.
void TVynGameApp::ShowLoadingText(const std::string& Text) {
    MainMenuInterface->AppendLoadingText(Text);
    Render();
}

// The game has its own timer, which disappears with it, while the UI timer runs in the menu too.
void TVynGameApp::PollTimers() {
    if (gGame) gGame->Timer.Poll();
    UITimer.Poll();
}

// Falls back to 100 while the settings do not exist, during early creation or after FreeServices.
uint16_t TVynGameApp::SpeedPace() const {
    return GameSettings ? GameSettings->SpeedPace() : 100;
}

bool TVynGameApp::Autosave() const {
    return GameSettings && GameSettings->Autosave();
}

bool TVynGameApp::AskContinueReplay(const std::string& Text) {
    // With the default services the answer is yes, so a replay without dialogs carries on.
    return FServices.AskYesNo(Text, "Warning");
}

void TVynGameApp::SetDefaultCursor() {
    // Both levels are tested, because the resources may be gone or may hold no cursors.
    if (gResource && gResource->Cursors()) gResource->Cursors()->SetCursor(kc_Default);
}

// The requests from here on go straight to the services chosen at construction. Returned objects
// belong to the caller.
std::unique_ptr<TVynGamePlayInterface> TVynGameApp::CreateGameInterface(bool MapEditor, bool Multiplayer,
                                                                        bool Replay) {
    return FServices.CreateGameInterface(MapEditor, Multiplayer, Replay);
}

std::unique_ptr<TVynGameMinimap> TVynGameApp::CreateMinimap(bool MapEditor) {
    return FServices.CreateMinimap(MapEditor);
}

// The result can be null, as it is with the default services.
std::unique_ptr<TGameInputProcess> TVynGameApp::CreateMultiplayerQueue(TVynNetworking* Net) {
    return FServices.CreateMultiplayerQueue(Net);
}

bool TVynGameApp::AcquireInstanceMutex() {
    return FServices.AcquireInstanceMutex();
}

void TVynGameApp::ReleaseInstanceMutex() {
    FServices.ReleaseInstanceMutex();
}

void TVynGameApp::DrawWorld() {
    FServices.DrawWorld();
}
