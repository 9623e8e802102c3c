/*
 * Wraps the concrete OpenGL and music classes in two adapters, so the application works with their
 * abstract bases, and builds these and the other services on request. The factory methods hand
 * each new object to the caller through a unique_ptr and keep no reference to it. The one piece of
 * global state touched directly is the OpenGL driver pointer: the renderer adapter sets it before
 * its renderer is built and resets it on destruction.
 */
#include "Vyn_AppServices.h"

#include <algorithm>

#include "Vyn_GL.h"
#include "Vyn_GameCommands.h"
#include "Vyn_Music.h"
#include "Vyn_Networking.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Sound.h"
#include "Vyn_Utils.h"

// The table is indexed by the enum value, so its order must follow TMenuScreen: msOptions is 3 and
// picks the fourth name. A value past msResultsMP gets the fallback text instead of reading beyond
// the table.
const char* MenuScreenName(TMenuScreen Screen) {
    static const char* const Names[] = {"msError",   "msLoading", "msMain",
                                        "msOptions", "msResults", "msResultsMP"};
    return Screen <= msResultsMP ? Names[Screen] : "ms_Unknown";
}

namespace {

// The OpenGL renderer; with a context it installs the driver layer for its lifetime.
class TAppRendererGL : public TVynAppRenderer {
public:
    // The comma expression installs the driver before the constructor of FRender runs, so GL calls
    // made there already have one. A null Context leaves FDriver empty and the global driver
    // untouched.
    TAppRendererGL(TVynGLContext* Context, uint16_t Width, uint16_t Height, bool VSync)
        : FDriver(Context ? std::make_unique<TVynGLDriver>() : nullptr),
          FRender((InstallDriver(), Context), Width, Height, VSync), FWidth(Width), FHeight(Height) {}
    // Resets the global only while it still points to this object's driver, so a driver installed
    // later by another renderer stays. The body runs before the members are destroyed, so gGL is
    // not left pointing to a freed driver.
    ~TAppRendererGL() override {
        if (FDriver && gGL == FDriver.get()) SetGL(nullptr);
    }
    TRender& Textures() override { return FRender; }
    bool IsInert() const override { return FRender.IsInert(); }
    bool IsBelowGL14() const override { return FRender.IsBelowGL14(); }
    // Without a window the screens still lay themselves out for the size given.
    uint16_t ScreenX() const override { return FRender.Blind ? FWidth : FRender.ScreenX; }
    uint16_t ScreenY() const override { return FRender.Blind ? FHeight : FRender.ScreenY; }
    std::string VersionText() const override { return FRender.Version; }
    // The renderer gets the raw size, while the stored copy is clamped to 1..65535. Without the
    // clamp the 16-bit cast would wrap: 70000 would become 4464 instead of 65535, and 0 would stay
    // 0 instead of 1.
    void SetViewportSize(int32_t Width, int32_t Height) override {
        FRender.SetViewportSize(Width, Height);
        FWidth = uint16_t(std::clamp<int32_t>(Width, 1, 65535));
        FHeight = uint16_t(std::clamp<int32_t>(Height, 1, 65535));
    }
    void StartFrame() override { FRender.StartFrame(); }
    void ApplyBrightness(uint8_t Brightness) override { FRender.ApplyBrightness(Brightness); }
    void PresentFrame() override { FRender.PresentFrame(); }
    void SaveScreenshot(const std::string& FileName) override { FRender.SaveScreenshot(FileName); }

private:
    // Must stay declared before FRender: members are built in declaration order, and InstallDriver
    // reads this pointer while FRender is being initialised.
    std::unique_ptr<TVynGLDriver> FDriver;
    TRenderGL FRender;
    // The last size asked for, reported as the screen size while FRender is Blind.
    uint16_t FWidth, FHeight;
    void InstallDriver() {
        if (FDriver) SetGL(FDriver.get());
    }
};

// Forwards to a TMusicLib it owns, including the five calls for which the base class has
// do-nothing defaults. A method added to the base with such a default needs an override here, or
// the call is silently dropped.
class TAppMusic : public TVynMusic {
public:
    explicit TAppMusic(float Volume) : FLib(Volume) {}
    void PlayMenuTrack() override { FLib.PlayMenuTrack(); }
    void SetShuffle(bool On) override { FLib.SetShuffle(On); }
    void StopMusic() override { FLib.StopMusic(); }
    bool IsMusicEnded() override { return FLib.IsMusicEnded(); }
    void PlayNextTrack() override { FLib.PlayNextTrack(); }
    void UpdateStateIdle() override { FLib.UpdateStateIdle(); }
    void PlayVoice(const std::string& FileName, float Volume) override { FLib.PlayVoice(FileName, Volume); }
    void FadeMusic() override { FLib.FadeMusic(); }
    void UnfadeMusic() override { FLib.UnfadeMusic(); }
    void StopVoice() override { FLib.StopVoice(); }
    void PlayPreviousTrack() override { FLib.PlayPreviousTrack(); }
    void UpdateMusicVolume(float Volume) override { FLib.UpdateMusicVolume(Volume); }
    void SetMusicEnabled(bool On) override { FLib.SetMusicEnabled(On); }
    std::string GetTrackTitle() const override { return FLib.GetTrackTitle(); }

private:
    TMusicLib FLib;
};

} // namespace

std::unique_ptr<TVynAppRenderer> TVynAppServices::CreateRenderer(TVynGLContext* Context, uint16_t Width,
                                                                 uint16_t Height, bool VSync) {
    return std::make_unique<TAppRendererGL>(Context, Width, Height, VSync);
}

std::unique_ptr<TSoundLib> TVynAppServices::CreateSoundLib(const std::string& Locale, float EffectsVolume,
                                                           std::function<void()> FadeMusic,
                                                           std::function<void()> UnfadeMusic) {
    // The callbacks are copied into the lambdas, so they stay valid after this method returns.
    // They are tested at each call because calling an empty std::function throws.
    auto lib = std::make_unique<TSoundLibOpenAL>(Locale, EffectsVolume, true);
    lib->OnFadeMusic = [FadeMusic](TSoundLib*) {
        if (FadeMusic) FadeMusic();
    };
    lib->OnUnfadeMusic = [UnfadeMusic](TSoundLib*) {
        if (UnfadeMusic) UnfadeMusic();
    };
    return lib;
}

std::unique_ptr<TVynMusic> TVynAppServices::CreateMusic(float MusicVolume) {
    return std::make_unique<TAppMusic>(MusicVolume);
}

// The size is ignored, as a menu that draws nothing has no layout.
std::unique_ptr<TVynMainMenu> TVynAppServices::CreateMainMenu(uint16_t, uint16_t) {
    return std::make_unique<TVynMainMenuNull>();
}

std::unique_ptr<TVynNetworking> TVynAppServices::CreateNetworking(const std::string& MasterServer,
                                                                  uint16_t AutoKickTimeout, uint16_t PingInterval,
                                                                  uint16_t AnnounceInterval, const std::string& Locale) {
    TVynNetSettings settings;
    settings.MasterServer = MasterServer;
    settings.KickTimeout = AutoKickTimeout;
    settings.PingInterval = PingInterval;
    settings.AnnounceInterval = AnnounceInterval;
    return std::make_unique<TVynNetworkingTCP>(Locale, std::make_unique<TVynNetClientConnection>(), settings);
}

// The event belongs to the TCP class, not to the interface, hence the cast. For another kind of
// networking object the handler is dropped without an error. A second call replaces the earlier
// handler.
void TVynAppServices::BindGameInfoChanged(TVynNetworking& Net, std::function<void()> Handler) {
    if (auto* tcp = dynamic_cast<TVynNetworkingTCP*>(&Net)) tcp->OnMPGameInfoChanged = std::move(Handler);
}

std::unique_ptr<TVynGamePlayInterface> TVynAppServices::CreateGameInterface(bool, bool, bool) {
    return std::make_unique<TVynGamePlayInterface>();
}

std::unique_ptr<TVynGameMinimap> TVynAppServices::CreateMinimap(bool) {
    return std::make_unique<TVynGameMinimap>();
}

// Null means there is no queue, so a caller has to test the result before using it.
std::unique_ptr<TGameInputProcess> TVynAppServices::CreateMultiplayerQueue(TVynNetworking*) {
    return nullptr;
}

void TVynAppServices::ShowWarning(const std::string& Text, const std::string& Caption) {
    ShowMessageBox(Text, Caption);
}

// The object is made at the first call and lives until the program ends, which lets an application
// keep the reference as a member.
TVynAppServices& DefaultAppServices() {
    static TVynAppServices services;
    return services;
}
