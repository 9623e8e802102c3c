#pragma once
// The main object: owns the window, the loading window, the display modes, the main settings, the
// frame timing and the single-instance lock; creates and re-creates the game application, runs
// the main loop and tears everything down when the window closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vyn_FormLoading.h"
#include "Vyn_FormMain.h"
#include "Vyn_MainHost.h"

class TMainSettings;
class TVynAppServices;
class TVynDisplayModes;
class TVynInputConverter;
class TVynInstanceLock;
class TVynResolutions;
class TVynProgramHosts;
struct TScreenRes;

// Where tests reach in: fake display modes, a hidden window, the lock file, the services, the
// frame cap's sleep. The defaults are the real ones.
struct TVynMainOptions {
    TVynDisplayModes* Modes = nullptr; // not owned; nullptr: SDL's modes of the window
    bool HiddenWindow = false;
    std::string LockPath;              // empty: the default lock file
    TVynAppServices* Services = nullptr; // not owned; nullptr: the program's services
    std::function<void(uint32_t Ms)> Sleep; // empty: SDL_Delay
    std::string CrashHelper;                // empty: this executable writes a signal's report
};

// A configured resolution the display does not offer becomes the default one; when even that is
// not offered, full screen is turned off.
void ApplyResolutionFallback(const TVynResolutions& Resolutions, TMainSettings& Settings);

class TVynMain : public TVynMainHost {
public:
    explicit TVynMain(TVynMainOptions Options = {});
    ~TVynMain() override;
    TVynMain(const TVynMain&) = delete;
    TVynMain& operator=(const TVynMain&) = delete;

    TFormMain FormMain;
    TFormLoading FormLoading;
    uint32_t LastFrameTime = 0;
    uint32_t FrameTimeTotal = 0;
    uint32_t FrameCount = 0;
    std::unique_ptr<TMainSettings> MainSettings;
    std::unique_ptr<TVynResolutions> Resolutions;

    // The start-up sequence; raises EGameError when the window, its GL context or the game
    // application cannot be made.
    void Start();
    // The shutdown sequence; safe to call twice.
    void Shutdown();
    // From a screen's handler (the main menu's Quit): the loop ends after the current event and
    // the program shuts down, asking nothing.
    void Stop() override;
    // Whether the program may close now; asks during a game that is not a replay.
    bool CloseQuery();
    // From a screen's handler: runs after the current event, so no handler outlives its screen.
    void ToggleFullscreen(bool ReturnToOptions) override;
    void ApplicationIdle();
    void ApplicationDeactivate();
    void ApplicationRestore();
    void ApplyCursorClip() override;
    void SetStatusText(int32_t Panel, const std::string& Text);
    void Render();
    void Resize(int32_t Width, int32_t Height);
    void ShowAbout();

    // One pass of the main loop: the window's events, the due timers, the idle step, then the
    // work deferred out of the handlers. False once the program should end.
    bool RunOnePass();
    // Passes until the window closes; then Shutdown.
    void Run();
    // The desktop asked to close the window (or SIGTERM): confirmed, it ends the loop.
    void RequestClose();
    bool Terminated() const { return FTerminated; }
    // An exception reached the main loop and went to the crash report.
    bool Crashed() const { return FCrashed; }

    bool AcquireInstanceMutex() override;
    void ReleaseInstanceMutex() override;
    bool IsFormActive() const override;
    TVynPointI PanelToScreen(TVynPointI P) const override;
    TVynRect GetPanelScreenRect() const override;
    TVynRect GetScreenBounds() const override;
    TMainSettings* GetMainSettings() override { return MainSettings.get(); }
    const TVynResolutions* GetResolutions() const override { return Resolutions.get(); }
    void ClipCursorTo(const TVynRect& R) override;
    void SetCursorPos(TVynPointI P) override;

private:
    TVynMainOptions FOptions;
    std::unique_ptr<TVynDisplayModes> FOwnModes;
    std::unique_ptr<TVynInstanceLock> FLock;
    std::unique_ptr<TVynInputConverter> FInput;
    std::unique_ptr<TVynAppServices> FOwnServices;
    std::unique_ptr<TVynProgramHosts> FHosts;
    bool FVideo = false, FStopped = false, FTerminated = false, FCrashed = false;
    bool FPendingToggle = false, FPendingReturnToOptions = false, FPendingStop = false;

    void DoToggleFullscreen(bool ReturnToOptions);
    void DispatchEvents();
    void RunPending();
    void Sleep(uint32_t Ms);
};

extern TVynMain* gMain;
