/*
 * Runs the program from start to shutdown. Start builds the log, window, settings and game
 * application in order of dependence; Run then repeats passes that dispatch events, drain queued
 * work, poll timers and draw a frame. Requests to stop or to switch the window mode are only noted
 * as flags and carried out between these steps, so the game application is not deleted while its
 * own code is running. An exception that escapes a pass is reported and ends the loop, and
 * Shutdown takes everything down once.
 */
#include "Vyn_Main.h"
#include "Vyn_MainLoopQueue.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "Vyn_AppServices.h"
#include "Vyn_Clock.h"
#include "Vyn_DateTime.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Exceptions.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_InstanceLock.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformDialogs.h"
#include "Vyn_PlatformInput.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_ProgramHosts.h"
#include "Vyn_ProgramServices.h"
#include "Vyn_Random.h"
#include "Vyn_Resolutions.h"
#include "Vyn_Settings.h"

TVynMain* gMain = nullptr;

namespace {
// 16 ms a frame caps the rate at 62.5 frames a second.
constexpr uint32_t FRAME_CAP_MS = 16;

bool FitsIn16Bits(int32_t V) {
    return V >= 0 && V <= 65535;
}
} // namespace

// The default is tested again after it is set: when that is not supported either, the program
// falls back to a window.
void ApplyResolutionFallback(const TVynResolutions& Resolutions, TMainSettings& Settings) {
    if (Resolutions.IsSupported(Settings.Resolution())) return;
    TScreenRes res;
    Resolutions.PickDefault(res);
    Settings.SetResolution(res);
    if (!Resolutions.IsSupported(Settings.Resolution())) Settings.SetFullScreen(false);
}

// The global pointer and the main host are set before the members are built, so code reached from
// their constructors can already find this object.
TVynMain::TVynMain(TVynMainOptions Options) : FOptions(std::move(Options)) {
    gMain = this;
    SetMainHost(this);
    gExceptions = new TVynExceptions(FOptions.CrashHelper);
    FLock = std::make_unique<TVynInstanceLock>(FOptions.LockPath);
    FInput = std::make_unique<TVynInputConverter>();
    FHosts = std::make_unique<TVynProgramHosts>(*this);
}

// Shutdown comes first because it still uses the hosts and the exception object. The instance lock
// is dropped only after it, so another copy cannot start while this one is closing.
TVynMain::~TVynMain() {
    Shutdown();
    FLock.reset();
    SetMainHost(nullptr);
    delete gExceptions;
    gExceptions = nullptr;
    if (gMain == this) gMain = nullptr;
}

void TVynMain::Start() {
    // The same start on every computer; the interface's own choices differ per run.
    SetRandomSeed(GAME_START_SEED);
    GeneralRandom::Randomize();

    // The video system first, so the loading window can show; a failure (no display, say) is
    // reported once the log exists, when the main window cannot be made.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    try {
        StartVideoSystem();
        FVideo = true;
    } catch (const EGameError&) {
        FVideo = false;
    }
    FormLoading.VersionText = GAME_VERSION;
    FormLoading.Show();

    // The folder must exist before the log is created in it, and the crash reporter is pointed
    // there only once there is a log file name to give it.
    ForceDirectories(ExeDir + "Logs/");
    gLog = new TVynLog(ExeDir + "Logs/Qor_" + FormatDateTime("yyyy-mm-dd_hh-nn-ss-zzz", NowDateTime()) + ".log");
    gLog->DeleteOldLogs();
    if (gExceptions) gExceptions->LogFolderReady(ExeDir + "Logs/");

    FormMain.CreateWindow(std::string("Qor Vantor - ") + GAME_VERSION);
    SDL_DisableScreenSaver();
    SetDialogParent(FormMain.Window()->Handle());

    // Display modes passed in the options replace the real ones; the window must exist before its
    // own modes can be asked for.
    if (!FOptions.Modes) FOwnModes = std::make_unique<TVynSDLDisplayModes>(FormMain.Window());
    Resolutions = std::make_unique<TVynResolutions>(FOptions.Modes ? *FOptions.Modes : *FOwnModes);
    MainSettings = std::make_unique<TMainSettings>();
    ApplyResolutionFallback(*Resolutions, *MainSettings);

    FormMain.ToggleControlsVisibility(SW_SHOW_FORM_CONTROLS);
    FHosts->InstallEarly();
    DoToggleFullscreen(false);

    // The idle loop starts now: its first pass must not count the time since boot.
    LastFrameTime = GetTimeMs();
    FormLoading.Hide();
}

// Applies the screen mode and then rebuilds the game application for the new render area. Start
// uses it for the first creation too, when the delete below meets a null pointer and does nothing.
// An unsupported resolution turns full screen off instead of failing.
void TVynMain::DoToggleFullscreen(bool ReturnToOptions) {
    if (!MainSettings->FullScreen())
        Resolutions->RestoreResolution();
    else if (Resolutions->IsSupported(MainSettings->Resolution()))
        Resolutions->ApplyResolution(MainSettings->Resolution());
    else
        MainSettings->SetFullScreen(false);

    FormLoading.Centre();
    FormMain.ApplyWindowMode(MainSettings->FullScreen());

    // The late hosts are taken out before the game application goes and put back once the new one
    // exists.
    FHosts->UninstallLate();
    delete gGameApp; // clears gGameApp
    // Measured after the window mode is applied. The game application takes 16-bit sizes, so a
    // larger value is refused here rather than cut short by the cast.
    const int32_t w = FormMain.PanelWidth(), h = FormMain.PanelHeight();
    if (!FitsIn16Bits(w) || !FitsIn16Bits(h))
        throw ERangeError("The render area " + std::to_string(w) + " x " + std::to_string(h) + " is out of range");
    if (!FOptions.Services) FOwnServices = std::make_unique<TVynProgramServices>(FormMain);
    TVynAppServices* services = FOptions.Services ? FOptions.Services : FOwnServices.get();
    new TVynGameApp(
        FormMain.Window(), uint16_t(w), uint16_t(h), MainSettings->VSync(), [this] { FormLoading.LoadingStep(); },
        [this](const std::string& T) { FormLoading.LoadingText(T); },
        [this](int32_t Panel, const std::string& Text) { SetStatusText(Panel, Text); }, services);
    FHosts->InstallLate();
    FInput->SetCodePage(FHosts->CodePage());
    gGameApp->ShowStartPage(ReturnToOptions);

    LogLine("ToggleFullscreen");
    LogLine("Form Width/Height: " + std::to_string(w) + ":" + std::to_string(h));
    LogLine("Panel Width/Height: " + std::to_string(w) + ":" + std::to_string(h));
    if (!FOptions.HiddenWindow) {
        FormMain.Window()->Hide();
        FormMain.Window()->Show();
    }
    Resize(FormMain.PanelWidth(), FormMain.PanelHeight());
    ApplyCursorClip();
}

// Only notes the wish, since the switch deletes the game application that may be making this call;
// RunPending carries it out. A second request before then replaces the first one's
// ReturnToOptions.
void TVynMain::ToggleFullscreen(bool ReturnToOptions) {
    FPendingToggle = true;
    FPendingReturnToOptions = ReturnToOptions;
}

void TVynMain::Stop() {
    FPendingStop = true;
}

// Both Run and the destructor call this, so the flag makes the second call return at once. The
// game application goes while the window and the log still exist, and the video system is closed
// last, after both windows.
void TVynMain::Shutdown() {
    if (FStopped) return;
    FStopped = true;
    FTerminated = true;
    if (FormMain.Window()) FormMain.Window()->SetCursorClip(false);
    Resolutions.reset(); // back to the desktop mode
    MainSettings.reset(); // written
    FHosts->UninstallLate();
    delete gGameApp;
    FHosts->UninstallEarly();
    SetDialogParent(nullptr);
    if (gLog) {
        gLog->AddLine("Qor Vantor closed");
        // The deleter of old logs is waited for before the log object is destroyed.
        gLog->WaitForDeleter();
    }
    if (gExceptions) gExceptions->LogFolderClosed();
    delete gLog;
    gLog = nullptr;
    FormLoading.Hide();
    FormMain.DestroyWindow();
    if (FVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    FVideo = false;
}

// The player is asked only when a game application exists and says it cannot simply close.
bool TVynMain::CloseQuery() {
    if (!gGameApp || gGameApp->CanClose()) return true;
    return AskYesNoDialog("Any unsaved changes will be lost. Exit?", "Warning", false);
}

void TVynMain::RequestClose() {
    if (CloseQuery()) FTerminated = true;
}

void TVynMain::Sleep(uint32_t Ms) {
    if (FOptions.Sleep)
        FOptions.Sleep(Ms);
    else
        SDL_Delay(Ms);
}

// A pass that took 5 ms sleeps 11 more and counts as 16; a slower pass keeps its real time. The
// same figure drives both the game update and the frame rate.
void TVynMain::ApplicationIdle() {
    uint32_t frameTime = GetTimeMs() - LastFrameTime;
    if (SW_FRAME_CAP && frameTime < FRAME_CAP_MS) {
        Sleep(FRAME_CAP_MS - frameTime);
        frameTime = FRAME_CAP_MS;
    }
    // Read after the cap's sleep: counted into the next frame, the sleep would let every other
    // frame through uncapped.
    LastFrameTime = GetTimeMs();
    FrameTimeTotal += frameTime;
    FrameCount++;
    if (FrameTimeTotal >= 1000) {
        char b[64];
        // The average over about a second: at 16 ms a frame the total reaches 1008 after 63
        // frames, which shows as "62.5 fps (16)".
        std::snprintf(b, sizeof(b), "%.1f fps", 1000.0 / (double(FrameTimeTotal) / double(FrameCount)));
        SetStatusText(3, std::string(b) + (SW_FRAME_CAP ? " (" + std::to_string(FRAME_CAP_MS) + ")" : ""));
        FrameTimeTotal = 0;
        FrameCount = 0;
    }
    if (gGameApp) {
        gGameApp->UpdateIdle(frameTime);
        gGameApp->Render();
    }
}

// Full screen gives up the cursor and minimizes when the focus is lost; a windowed program stays
// as it is.
void TVynMain::ApplicationDeactivate() {
    if (MainSettings && MainSettings->FullScreen() && FormMain.Window()) {
        FormMain.Window()->SetCursorClip(false);
        FormMain.Window()->Minimize();
    }
}

void TVynMain::ApplicationRestore() {
    if (MainSettings) ApplyCursorClip();
}

// The cursor is confined only in full screen; without settings, as after Shutdown, it is set free.
void TVynMain::ApplyCursorClip() {
    if (FormMain.Window()) FormMain.Window()->SetCursorClip(MainSettings && MainSettings->FullScreen());
}

// R is in screen coordinates and the window wants its own, so the window's position is subtracted:
// with the window at 100, a left edge of 300 becomes 200.
void TVynMain::ClipCursorTo(const TVynRect& R) {
    if (!FormMain.Window()) return;
    const TVynPointI o = PanelToScreen({0, 0});
    FormMain.Window()->ClipCursorToRect(R.Left - o.X, R.Top - o.Y, R.Right - o.X, R.Bottom - o.Y);
}

void TVynMain::SetCursorPos(TVynPointI P) {
    if (!FormMain.Window()) return;
    const TVynPointI o = PanelToScreen({0, 0});
    FormMain.Window()->WarpMouse(P.X - o.X, P.Y - o.Y);
}

void TVynMain::SetStatusText(int32_t Panel, const std::string& Text) {
    FormMain.SetStatusText(Panel, Text);
}

void TVynMain::Render() {
    if (gGameApp) gGameApp->Render();
}

// Raised to at least 1, so an empty or missing window does not pass a zero size on.
void TVynMain::Resize(int32_t Width, int32_t Height) {
    if (gGameApp) gGameApp->Resize(uint32_t(std::max(Width, 1)), uint32_t(std::max(Height, 1)));
}

void TVynMain::ShowAbout() {
    FormLoading.BarPosition = 0;
    FormLoading.StatusText.clear();
    FormLoading.Show();
}

void TVynMain::DispatchEvents() {
    // Typed text follows the player's language, also after a change on the options page.
    FHosts->FollowLocale();
    FInput->SetCodePage(FHosts->CodePage());
    SDL_Event e;
    std::vector<TVynInputEvent> out;
    // Stays 0 when there is no main window.
    const uint32_t mainId = FormMain.Window() ? FormMain.Window()->WindowID() : 0;
    while (!FTerminated && SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT) {
            // The loading window's events are its own; as the about box it closes like one.
            if (e.window.windowID != mainId) {
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) FormLoading.Hide();
                continue;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                RequestClose();
                continue;
            }
            // Focus changes do not end here: the event still goes through the converter below.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ApplicationDeactivate();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ApplicationRestore();
        }
        // One SDL event can convert to several input events or none, and the list is reused
        // between events.
        out.clear();
        FInput->Convert(e, out);
        for (const TVynInputEvent& ev : out) {
            if (ev.Kind == ik_Quit)
                RequestClose();
            else if (ev.Kind == ik_Resize)
                Resize(FormMain.PanelWidth(), FormMain.PanelHeight());
            else
                FormMain.HandleInput(ev);
            // Run after each input event, so a mode switch asked for by one takes effect before
            // the next is handled, and a stop drops the rest.
            RunPending();
            if (FTerminated) return;
        }
    }
}

// A stop wins over a waiting mode switch, which is then not carried out.
void TVynMain::RunPending() {
    if (FPendingStop) {
        FPendingStop = false;
        FTerminated = true;
    }
    if (FTerminated) return;
    if (FPendingToggle) {
        // Cleared before the switch, so a request made during it is kept for the next call.
        FPendingToggle = false;
        DoToggleFullscreen(FPendingReturnToOptions);
    }
}

// Returns false once the program is to end. Termination is tested again between the steps because
// events, queued work and timers can each ask for it.
bool TVynMain::RunOnePass() {
    if (FTerminated) return false;
    try {
        DispatchEvents();
        // What the map and save scanners found, on this thread.
        gMainLoopQueue.Drain();
        if (!FTerminated && gGameApp) gGameApp->PollTimers();
        RunPending();
        if (!FTerminated) ApplicationIdle();
        RunPending();
    } catch (...) {
        // Nothing else caught it: the crash report, then the program ends.
        if (gExceptions) gExceptions->HandleCurrentException();
        FTerminated = true;
        FCrashed = true;
    }
    return !FTerminated;
}

void TVynMain::Run() {
    // Start the clock afresh, so time spent between Start and Run is not counted as a frame.
    LastFrameTime = GetTimeMs();
    while (RunOnePass()) {
    }
    Shutdown();
}

// With the single-instance switch off, this reports success without touching the lock.
bool TVynMain::AcquireInstanceMutex() {
    if (!SW_SINGLE_INSTANCE) return true;
    return FLock->Acquire();
}

void TVynMain::ReleaseInstanceMutex() {
    if (!SW_SINGLE_INSTANCE) return;
    FLock->Release();
}

bool TVynMain::IsFormActive() const {
    return FormMain.Window() && FormMain.Window()->IsActive();
}

// Without a window the offset is zero and the point comes back unchanged.
TVynPointI TVynMain::PanelToScreen(TVynPointI P) const {
    int32_t x = 0, y = 0;
    if (FormMain.Window()) FormMain.Window()->GetPosition(x, y);
    return {P.X + x, P.Y + y};
}

TVynRect TVynMain::GetPanelScreenRect() const {
    const TVynPointI a = PanelToScreen({0, 0}), b = PanelToScreen({FormMain.PanelWidth(), FormMain.PanelHeight()});
    // The rectangle is filled with 16-bit values, so 40000 becomes 32767 instead of wrapping to a
    // negative number.
    auto c = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
    return {c(a.X), c(a.Y), c(b.X), c(b.Y)};
}

// An all-zero rectangle means that the bounds could not be found.
TVynRect TVynMain::GetScreenBounds() const {
    int32_t l = 0, t = 0, r = 0, b = 0;
    if (!FormMain.Window() || !FormMain.Window()->GetScreenBounds(l, t, r, b)) return {0, 0, 0, 0};
    auto c = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
    return {c(l), c(t), c(r), c(b)};
}
