/*
 * Connects the lower libraries' global host hooks to the window, the settings and the sound
 * library. TVynProgramHosts owns the host objects and registers raw pointers to them, so a hook
 * has to be cleared before its object is freed. The early group does not need the game
 * application; the late one depends on the locale's code page and is rebuilt when that changes.
 */
#include "Vyn_ProgramHosts.h"

#include "Vyn_GameApp.h"
#include "Vyn_Locales.h"
#include "Vyn_Main.h"
#include "Vyn_PlatformCursors.h"
#include "Vyn_PlatformDialogs.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_Settings.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_SoundListener.h"
#include "Vyn_UIHost.h"
#include "Vyn_Viewport.h"

namespace {

class TWindowViewportHost : public TViewportHost {
public:
    explicit TWindowViewportHost(TVynMain& Main) : FMain(Main) {}
    bool GetCursorPos(int32_t& X, int32_t& Y) const override {
        return FMain.FormMain.Window() && FMain.FormMain.Window()->GetGlobalCursorPos(X, Y);
    }
    bool GetScreenBounds(int32_t& L, int32_t& T, int32_t& R, int32_t& B) const override {
        const TVynRect r = FMain.GetScreenBounds();
        // An empty rectangle counts as no bounds, and the output arguments keep their values.
        if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
        L = r.Left;
        T = r.Top;
        R = r.Right;
        B = r.Bottom;
        return true;
    }
    bool IsFormActive() const override { return FMain.IsFormActive(); }
    uint8_t ScrollSpeed() const override {
        // Before the game settings exist, the speed is 10.
        return gGameApp && gGameApp->GameSettings ? gGameApp->GameSettings->ScrollSpeed() : 10;
    }
    uint8_t GetCursor() const override {
        return gResource && gResource->Cursors() ? uint8_t(gResource->Cursors()->GetCursor()) : 0;
    }
    void SetCursor(uint8_t Kind) override {
        if (gResource && gResource->Cursors()) gResource->Cursors()->SetCursor(TVynCursor(Kind));
    }

private:
    TVynMain& FMain;
};

// The camera's centre is where the sounds are heard from.
class TSoundLibListener : public TVynSoundListener {
public:
    void SetListenerPosition(TVynPointF P) override {
        if (gSoundLib) gSoundLib->SetListenerPosition(P.X, P.Y);
    }
};

// Gives an empty string while locales or settings are not there yet, or when the locale's code is
// not found.
std::string LocaleCodePage() {
    if (!gLocales || !gGameApp || !gGameApp->GameSettings) return "";
    const int32_t i = gLocales->IndexByCode(gGameApp->GameSettings->Locale());
    return i >= 0 ? gLocales->GetLocaleByIndex(i).FontCodepage : "";
}

} // namespace

TVynProgramHosts::TVynProgramHosts(TVynMain& Main) : FMain(Main) {}

// Takes the groups down in the reverse of their install order.
TVynProgramHosts::~TVynProgramHosts() {
    UninstallLate();
    UninstallEarly();
}

// Existing hosts are reused, so a repeated call only registers them again.
void TVynProgramHosts::InstallEarly() {
    if (!FCursors) FCursors = std::make_unique<TVynSDLCursorHost>();
    SetCursorHost(FCursors.get());
    if (!FViewport) FViewport = std::make_unique<TWindowViewportHost>(FMain);
    SetDefaultViewportHost(FViewport.get());
    if (!FListener) FListener = std::make_unique<TSoundLibListener>();
    SetSoundListener(FListener.get());
}

// The viewport host and the listener are only unregistered and kept for the next InstallEarly; the
// cursor host is freed and made anew.
void TVynProgramHosts::UninstallEarly() {
    SetSoundListener(nullptr);
    SetDefaultViewportHost(nullptr);
    if (FCursors) SetCursorHost(nullptr);
    FCursors.reset();
}

void TVynProgramHosts::InstallLate() {
    FCodePage = LocaleCodePage();
    FUI = std::make_unique<TVynUIHostSDL>(FCodePage);
    SetUIHost(FUI.get());
    SetDialogCodePage(FCodePage);
}

// Does nothing before InstallLate, or when the new language shares the old code page.
void TVynProgramHosts::FollowLocale() {
    if (!FUI || LocaleCodePage() == FCodePage) return;
    UninstallLate();
    InstallLate();
}

void TVynProgramHosts::UninstallLate() {
    if (FUI) SetUIHost(nullptr);
    FUI.reset();
}
