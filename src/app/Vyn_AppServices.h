#pragma once
// The long-lived services the game application owns, each behind a narrow seam of our own, and
// the factory that makes them. The default factory makes the real renderer, sound and music
// libraries and networking object, and the headless forms of the rest: null screens (the main
// menu, the running game's screen and minimap), no multiplayer command queue, a lock that is always
// free and questions answered yes. The program installs its own services with the real screens
// and the main object's lock and dialogs; tests install recording fakes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vyn_GameHost.h"

class TRender;
class TSoundLib;
class TVynGLContext;
class TGameInputProcess;

// The pages of the main menu the application asks for.
enum TMenuScreen : uint8_t {
    msError,
    msLoading,
    msMain,
    msOptions,
    msResults,
    msResultsMP
};
const char* MenuScreenName(TMenuScreen Screen);

// The main menu screen: its pages, the loading and results pages, the lobby's chat, and the
// screen slots the window's input and the timers reach.
class TVynMainMenu {
public:
    virtual ~TVynMainMenu() = default;
    // msError shows the text; the results pages show their buttons by the result.
    virtual void ShowScreen(TMenuScreen Screen, const std::string& Text, TGameResultMsg Result) = 0;
    virtual void AppendLoadingText(const std::string& Text) = 0;
    // Fill the results pages from the game about to be freed (gGame and its players).
    virtual void FillResults(TGameResultMsg Result) = 0;
    virtual void FillResultsMP(TGameResultMsg Result) = 0;
    // The lobby's unsent chat line and its chat history.
    virtual std::string GetChatText() const = 0;
    virtual std::string GetChatMessages() const = 0;

    virtual void KeyDown(uint16_t Key, uint8_t Shift) = 0;
    virtual void KeyUp(uint16_t Key, uint8_t Shift) = 0;
    virtual void KeyPress(char Key) = 0;
    virtual void MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) = 0;
    virtual void MouseMove(uint8_t Shift, int32_t X, int32_t Y) = 0;
    virtual void MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) = 0;
    virtual void MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) = 0;
    virtual void Resize(int32_t Width, int32_t Height) = 0;
    virtual void UpdateState(uint32_t Tick) = 0;
    virtual void Paint() = 0;
};

// A main menu that shows nothing and ignores input: the headless form.
class TVynMainMenuNull : public TVynMainMenu {
public:
    void ShowScreen(TMenuScreen, const std::string&, TGameResultMsg) override {}
    void AppendLoadingText(const std::string&) override {}
    void FillResults(TGameResultMsg) override {}
    void FillResultsMP(TGameResultMsg) override {}
    std::string GetChatText() const override { return ""; }
    std::string GetChatMessages() const override { return ""; }
    void KeyDown(uint16_t, uint8_t) override {}
    void KeyUp(uint16_t, uint8_t) override {}
    void KeyPress(char) override {}
    void MouseDown(uint8_t, uint8_t, int32_t, int32_t) override {}
    void MouseMove(uint8_t, int32_t, int32_t) override {}
    void MouseUp(uint8_t, uint8_t, int32_t, int32_t) override {}
    void MouseWheel(uint8_t, int32_t, int32_t, int32_t) override {}
    void Resize(int32_t, int32_t) override {}
    void UpdateState(uint32_t) override {}
    void Paint() override {}
};

// The renderer as the application drives it: the frame, the brightness pass, screenshots, and the
// texture service the resource loader and the running game make their textures through.
class TVynAppRenderer {
public:
    virtual ~TVynAppRenderer() = default;
    virtual TRender& Textures() = 0;
    // No window: nothing is drawn.
    virtual bool IsInert() const = 0;
    virtual bool IsBelowGL14() const = 0;
    virtual uint16_t ScreenX() const = 0;
    virtual uint16_t ScreenY() const = 0;
    virtual std::string VersionText() const = 0;
    virtual void SetViewportSize(int32_t Width, int32_t Height) = 0;
    virtual void StartFrame() = 0;
    virtual void ApplyBrightness(uint8_t Brightness) = 0;
    virtual void PresentFrame() = 0;
    // Raises EGameError when the file cannot be written.
    virtual void SaveScreenshot(const std::string& FileName) = 0;
};

// The music library as the application drives it.
class TVynMusic {
public:
    virtual ~TVynMusic() = default;
    virtual void PlayMenuTrack() = 0;
    virtual void SetShuffle(bool On) = 0;
    virtual void StopMusic() = 0;
    virtual bool IsMusicEnded() = 0;
    virtual void PlayNextTrack() = 0;
    virtual void UpdateStateIdle() = 0;
    // A briefing voice over the faded music.
    virtual void PlayVoice(const std::string& FileName, float Volume) = 0;
    virtual void FadeMusic() = 0;
    virtual void UnfadeMusic() = 0;
    // The options page, the campaign briefings and the gameplay screen's music controls.
    virtual void StopVoice() {}
    virtual void PlayPreviousTrack() {}
    virtual void UpdateMusicVolume(float Volume) {}
    virtual void SetMusicEnabled(bool On) {}
    virtual std::string GetTrackTitle() const { return ""; }
};

class TVynAppServices {
public:
    virtual ~TVynAppServices() = default;
    // OpenGL on the context; without one the renderer is inert.
    virtual std::unique_ptr<TVynAppRenderer> CreateRenderer(TVynGLContext* Context, uint16_t Width,
                                                            uint16_t Height, bool VSync);
    // The sound library calls the two events when a sound starts to fade the music and when the
    // music may come back.
    virtual std::unique_ptr<TSoundLib> CreateSoundLib(const std::string& Locale, float EffectsVolume,
                                                      std::function<void()> FadeMusic,
                                                      std::function<void()> UnfadeMusic);
    virtual std::unique_ptr<TVynMusic> CreateMusic(float MusicVolume);
    virtual std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t Width, uint16_t Height);
    virtual std::unique_ptr<TVynNetworking> CreateNetworking(const std::string& MasterServer,
                                                             uint16_t AutoKickTimeout,
                                                             uint16_t PingInterval,
                                                             uint16_t AnnounceInterval,
                                                             const std::string& Locale);
    // Binds the session's event of a changed room (players, map, options) to the handler.
    virtual void BindGameInfoChanged(TVynNetworking& Net, std::function<void()> Handler);
    // The running game's screens, minimap, world frame and multiplayer command queue.
    virtual std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool MapEditor, bool Multiplayer,
                                                                       bool Replay);
    virtual std::unique_ptr<TVynGameMinimap> CreateMinimap(bool MapEditor);
    virtual void DrawWorld() {}
    virtual std::unique_ptr<TGameInputProcess> CreateMultiplayerQueue(TVynNetworking* Net);
    // The crash reporter's texts in the new language.
    virtual void LoadCrashReportTexts() {}
    // The main object's single-instance lock.
    virtual bool AcquireInstanceMutex() { return true; }
    virtual void ReleaseInstanceMutex() {}
    // Dialogs over the window: a warning with OK, and a question answered yes (true) or no.
    virtual void ShowWarning(const std::string& Text, const std::string& Caption);
    virtual bool AskYesNo(const std::string& Text, const std::string& Caption) { return true; }
};

// The default factory, shared.
TVynAppServices& DefaultAppServices();
