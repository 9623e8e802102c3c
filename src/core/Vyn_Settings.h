#pragma once
// The settings file "Qor_Vantor_Settings.ini" in ExeDir: TMainSettings holds what the program needs
// before its window exists, TGameSettings everything else. Each loads when created and saves when
// destroyed; every save reads the file first, so the other object's keys and unknown keys survive.
#include <cstdint>
#include <string>

inline const char* const SETTINGS_FILE = "Qor_Vantor_Settings.ini";
// Empty: no master server until the user names one in the settings file (direct connections need none).
inline const char* const DEFAULT_MASTER_SERVER = "";

struct TScreenRes {
    int16_t Width = 0;
    int16_t Height = 0;
    int16_t RefreshRate = 0;
};

class TMainSettings {
public:
    TMainSettings();  // loads ExeDir + SETTINGS_FILE
    ~TMainSettings(); // always saves; a failed save is logged, never thrown
    TMainSettings(const TMainSettings&) = delete;
    TMainSettings& operator=(const TMainSettings&) = delete;

    // Reads the GFX keys with their defaults; true when the file existed.
    bool LoadFromINI(const std::string& FileName);
    // Raises EGameError when the file cannot be written; the previous file stays then.
    void SaveToINI(const std::string& FileName);
    void SaveSettings(bool Force);

    bool NeedsSave() const { return FNeedsSave; }
    bool FullScreen() const { return FFullScreen; }
    TScreenRes Resolution() const { return FResolution; }
    bool VSync() const { return FVSync; }
    void SetFullScreen(bool Value);
    void SetResolution(const TScreenRes& Value);

private:
    bool FNeedsSave = false;
    bool FFullScreen = false;
    TScreenRes FResolution{1024, 768, 60};
    bool FVSync = true;
};

class TGameSettings {
public:
    TGameSettings();  // ReloadSettings
    ~TGameSettings(); // always saves; a failed save is logged, never thrown
    TGameSettings(const TGameSettings&) = delete;
    TGameSettings& operator=(const TGameSettings&) = delete;

    void ReloadSettings();
    bool LoadFromINI(const std::string& FileName);
    // Raises EGameError when the file cannot be written; the previous file stays then.
    void SaveToINI(const std::string& FileName);
    void SaveSettings(bool Force);

    bool NeedsSave() const { return FNeedsSave; }
    bool Autosave() const { return FAutosave; }
    uint8_t Brightness() const { return FBrightness; }
    uint8_t ScrollSpeed() const { return FScrollSpeed; }
    bool AlphaShadows() const { return FAlphaShadows; }
    const std::string& Locale() const { return FLocale; }
    bool MusicDisabled() const { return FMusicDisabled; }
    bool ShuffleEnabled() const { return FShuffleEnabled; }
    float MusicVolume() const { return FMusicVolume; }
    float SoundFXVolume() const { return FSoundFXVolume; }
    uint16_t SpeedPace() const { return FSpeedPace; }
    uint16_t SpeedMedium() const { return FSpeedMedium; }
    uint16_t SpeedFast() const { return FSpeedFast; }
    uint16_t SpeedVeryFast() const { return FSpeedVeryFast; }
    const std::string& MultiplayerName() const { return FMultiplayerName; }
    const std::string& LastIP() const { return FLastIP; }
    const std::string& LastPort() const { return FLastPort; }
    const std::string& LastRoom() const { return FLastRoom; }
    const std::string& ServerPort() const { return FServerPort; }
    const std::string& MasterServerAddress() const { return FMasterServerAddress; }
    const std::string& ServerName() const { return FServerName; }
    int32_t MasterAnnounceInterval() const { return FMasterAnnounceInterval; }
    int32_t MaxRooms() const { return FMaxRooms; }
    int32_t AutoKickTimeout() const { return FAutoKickTimeout; }
    int32_t PingMeasurementInterval() const { return FPingMeasurementInterval; }
    bool AnnounceServer() const { return FAnnounceServer; }
    const std::string& HTMLStatusFile() const { return FHTMLStatusFile; }
    const std::string& ServerWelcomeMessage() const { return FServerWelcomeMessage; }

    // Keeps Code when gLocales exists and knows it, else "eng"; does not set NeedsSave.
    void SetLocale(const std::string& Code);
    void SetBrightness(int32_t Value);  // clamped to 0..20
    void SetSoundFXVolume(float Value); // clamped to 0..1
    void SetMusicVolume(float Value);   // clamped to 0..1
    void SetAutosave(bool Value);
    void SetScrollSpeed(uint8_t Value);
    void SetAlphaShadows(bool Value);
    void SetMusicDisabled(bool Value);
    void SetShuffleEnabled(bool Value);
    void SetMultiplayerName(const std::string& Value);
    void SetLastIP(const std::string& Value);
    void SetLastPort(const std::string& Value);
    void SetLastRoom(const std::string& Value);
    void SetServerPort(const std::string& Value);
    void SetServerName(const std::string& Value);

private:
    bool FNeedsSave = false;
    bool FAutosave = true;
    uint8_t FBrightness = 1;
    uint8_t FScrollSpeed = 10;
    bool FAlphaShadows = true;
    std::string FLocale = "eng";
    bool FMusicDisabled = false;
    bool FShuffleEnabled = false;
    float FMusicVolume = 0.5f;
    float FSoundFXVolume = 0.5f;
    uint16_t FSpeedPace = 100;
    uint16_t FSpeedMedium = 3;
    uint16_t FSpeedFast = 6;
    uint16_t FSpeedVeryFast = 10;
    std::string FMultiplayerName = "NoName";
    std::string FLastIP = "127.0.0.1";
    std::string FLastPort = "56789";
    std::string FLastRoom = "0";
    std::string FServerPort = "56789";
    std::string FMasterServerAddress = DEFAULT_MASTER_SERVER;
    std::string FServerName = "Qor Vantor Server";
    int32_t FMasterAnnounceInterval = 180;
    int32_t FMaxRooms = 16;
    int32_t FAutoKickTimeout = 20;
    int32_t FPingMeasurementInterval = 1000;
    bool FAnnounceServer = true;
    std::string FHTMLStatusFile = "Qor_Vantor_Server_Status.html";
    std::string FServerWelcomeMessage;
};
