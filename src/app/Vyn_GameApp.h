#pragma once
// The game application: owns every long-lived service (locales, settings, texts, renderer,
// resources, sound, music, campaigns, the main menu, networking) and the running game; starts
// games of every kind and ends them with a result, passes the window's input on, runs the 100 ms
// interface timer and the per-frame update, and draws each frame. It is the running game's host.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vyn_AppServices.h"
#include "Vyn_Game.h"
#include "Vyn_GameHost.h"

class EGameError;
class TGameSettings;
class TResource;
class TSoundLib;
class TTextLibrary;
class TVynCampaign;
class TVynCampaignsCollection;
class TVynGLContext;
class TVynLocales;

// The combined checksum of the data files (houses, units, map elements, tileset) every
// multiplayer peer must have: the data pack the program ships with, which tools/datagen writes.
constexpr uint32_t DATA_FILES_CRC = 0x2575FED1u;

class TVynGameApp : public TVynGameHost {
public:
    using TStatusEvent = std::function<void(int32_t Panel, const std::string& Text)>;
    using TTextEvent = std::function<void(const std::string&)>;
    using TStepEvent = std::function<void()>;

    // Creates the services in their order and installs itself as gGameApp and as the game host.
    // Without a context the renderer is inert. Services not given: the default factory.
    TVynGameApp(TVynGLContext* Context, uint16_t ScreenWidth, uint16_t ScreenHeight, bool VSync,
                TStepEvent OnLoadingStep, TTextEvent OnLoadingText, TStatusEvent StatusText,
                TVynAppServices* Services = nullptr);
    ~TVynGameApp() override;
    TVynGameApp(const TVynGameApp&) = delete;
    TVynGameApp& operator=(const TVynGameApp&) = delete;

    uint32_t GlobalTick = 0;
    // The last single-player game that ended on the results page (files relative to ExeDir).
    std::string LastGameName, LastMissionFile, LastSaveFile, LastCampaignName;
    uint8_t LastCampaignMap = 0;
    std::unique_ptr<TVynCampaignsCollection> Campaigns;
    std::unique_ptr<TGameSettings> GameSettings;
    std::unique_ptr<TVynMusic> MusicLib;
    std::unique_ptr<TVynNetworking> Networking; // made on first need
    std::unique_ptr<TVynAppRenderer> Renderer;
    TVynGameTimer UITimer;
    std::unique_ptr<TVynMainMenu> MainMenuInterface;
    TStatusEvent OnStatusText;

    void ShowStartPage(bool ReturnToOptions);
    // Only while no game runs: the texts, sounds, fonts, campaigns and main menu of the language.
    void ChangeLocale(const std::string& Code);
    // No game runs, or it is a replay.
    bool CanClose() const;
    void Resize(uint32_t Width, uint32_t Height);
    void KeyDown(uint16_t Key, uint8_t Shift);
    void KeyPress(char Key);
    void KeyUp(uint16_t Key, uint8_t Shift);
    void MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y);
    void MouseMove(uint8_t Shift, int32_t X, int32_t Y);
    void MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y);
    void MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y);
    TVynGame* GetGame() const { return gGame; }

    // Ends the running game with the result (nothing when none runs).
    void StopGame(TGameResultMsg Result, const std::string& Text) override;
    void StartCampaignMap(TVynCampaign* Campaign, uint8_t Map);
    void StartSingleMap(const std::string& MissionFile, const std::string& Name);
    void LoadSingleSave(const std::string& Name);
    // The name comes from the lobby: one that may not become a file name is refused on the error page.
    void StartMultiplayerMap(const std::string& Name);
    void LoadMultiplayerSave(const std::string& Name);
    void RepeatLastGame();
    // An empty file: a new map of the size.
    void StartMapEditor(const std::string& MissionFile, int32_t Width, int32_t Height);
    // A base save (".bas") replayed.
    void StartReplay(const std::string& FileName) override;
    static std::string SavePath(const std::string& Name, const std::string& Ext, bool Multiplayer);

    void InitNetworking();
    void AnnounceGameInfo();
    bool DebugViewsAllowed() const;
    void Render();
    std::string RendererVersionText() const;
    // An empty name: a dated file in ExeDir. A failed write is logged.
    void TakeScreenshot(const std::string& FileName);
    void PlayBriefingAudio(const std::string& FileName);
    bool DataChecksumValid() const;
    void UITimerTick();
    void UpdateIdle(uint32_t FrameTimeMs);
    void ShowLoadingText(const std::string& Text);
    // The main loop's due timers: the running game's tick, then the interface timer.
    void PollTimers();

    // The running game's host.
    uint16_t SpeedPace() const override;
    bool Autosave() const override;
    bool AskContinueReplay(const std::string& Text) override;
    void SetDefaultCursor() override;
    std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool MapEditor, bool Multiplayer,
                                                               bool Replay) override;
    std::unique_ptr<TVynGameMinimap> CreateMinimap(bool MapEditor) override;
    std::unique_ptr<TGameInputProcess> CreateMultiplayerQueue(TVynNetworking* Net) override;
    bool AcquireInstanceMutex() override;
    void ReleaseInstanceMutex() override;
    void DrawWorld() override;

private:
    TVynAppServices& FServices;
    // Owners of gLocales, gTextLibrary, gResource and gSoundLib.
    std::unique_ptr<TVynLocales> FLocales;
    std::unique_ptr<TTextLibrary> FTextLibrary;
    std::unique_ptr<TResource> FResource;
    std::unique_ptr<TSoundLib> FSoundLib;
    TStepEvent FOnLoadingStep;
    TTextEvent FOnLoadingText; // the loading window's, until a game start takes it over

    void Create(TVynGLContext* Context, uint16_t ScreenWidth, uint16_t ScreenHeight, bool VSync);
    // Frees whatever exists, in the shutdown order.
    void FreeServices();
    void CreateTextLibrary();
    void CreateSoundLib();
    void CreateCampaigns();
    void SaveCampaignProgress();
    void SetStatus(int32_t Panel, const std::string& Text) const;

    void StartFromMission(const std::string& MissionFile, const std::string& Name,
                          const std::string& CampaignName, uint8_t CampaignMap, TSessionMode Mode);
    void StartFromSave(const std::string& FileName, TSessionMode Mode);
    void StartFromEmptyMap(int32_t Width, int32_t Height, TSessionMode Mode);
    void PrepareLoading();
    // The game is made, then Start runs it in; a game error ends on the error page.
    void StartGame(TSessionMode Mode, TVynNetworking* Net, const std::string& FileName,
                   const std::function<void()>& Start);
    // The error page for a game that could not be created, with the log line.
    std::string CreationErrorText(const std::string& FileName, const EGameError& E) const;
    void HandOverChat();
};

// The game application; null while none exists.
extern TVynGameApp* gGameApp;
