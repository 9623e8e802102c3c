/*
 * Keeps two independent settings objects in step with one INI file. A load fills the settings from
 * their keys or defaults and brings numbers into range on the way; setters change memory and mark
 * the object as changed; a save reads the file again, lays the object's own keys over it and
 * writes the result back. Both objects use the GFX section, under different keys. gLocales has to
 * be set up before TGameSettings is created, or its locale becomes "eng" and is saved that way.
 */
#include "Vyn_Settings.h"

#include <algorithm>
#include <cmath>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_IniFile.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"

namespace {

// Plain concatenation, so ExeDir has to end with a path separator.
std::string SettingsPath() {
    return ExeDir + SETTINGS_FILE;
}

// Each save starts from the file's current contents, so the other object's keys and unknown keys
// survive; a file that is there but cannot be read is not replaced by our keys alone.
void LoadForSave(TVynIniFile& F, const std::string& FileName) {
    // A missing file passes, and the save then creates it. The throw comes before any key is
    // written, so SaveToINI ends with the file on disk untouched.
    if (!F.LoadFromFile(FileName) && FileExists(FileName))
        throw EGameError("Cannot read \"" + FileName + "\"; it is not overwritten");
}

// A number outside its field's range cannot be stored, so it gives the default; inside the field
// it is then clamped to what it means.
int64_t ReadRanged(const TVynIniFile& F, const char* Sec, const char* Key, int64_t Default, int64_t FieldMin,
                   int64_t FieldMax, int64_t Min, int64_t Max) {
    int64_t v = F.ReadInt64(Sec, Key, Default);
    // The check runs on 64 bits, before the caller narrows the result. For Brightness (default 1,
    // field 0..255, meaning 0..20) a stored 300 gives 1, while 200 fits the field and is clamped
    // to 20.
    if (v < FieldMin || v > FieldMax) v = Default;
    return std::clamp(v, Min, Max);
}

float ReadVolume(const TVynIniFile& F, const char* Sec, const char* Key, float Default) {
    return std::clamp(float(F.ReadFloat(Sec, Key, Default)), 0.0f, 1.0f);
}

float ClampVolume(float V) {
    // A NaN compares false with both bounds, so std::clamp would hand it back; it becomes silence
    // instead.
    return std::isnan(V) ? 0.0f : std::clamp(V, 0.0f, 1.0f);
}

} // namespace

// ---- TMainSettings

TMainSettings::TMainSettings() {
    LoadFromINI(SettingsPath());
    // In this class LoadFromINI leaves the flag as it was, so it is cleared here; TGameSettings
    // clears it inside its own LoadFromINI.
    FNeedsSave = false;
    LogLine(std::string("Global settings loaded from ") + SETTINGS_FILE);
}

// An exception that left the destructor would end the program, so a failed save is caught here.
TMainSettings::~TMainSettings() {
    try {
        // Forced, so the file is written even when no setter was called; a first run thus creates
        // it with the defaults.
        SaveSettings(true);
    } catch (const std::exception& E) {
        LogLine(std::string("Global settings not saved: ") + E.what());
    }
}

bool TMainSettings::LoadFromINI(const std::string& FileName) {
    TVynIniFile f;
    const bool existed = f.LoadFromFile(FileName);
    FFullScreen = f.ReadBool("GFX", "FullScreen", false);
    FVSync = f.ReadBool("GFX", "VSync", true);
    FResolution.Width =
        int16_t(ReadRanged(f, "GFX", "ResolutionWidth", 1024, INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX));
    FResolution.Height =
        int16_t(ReadRanged(f, "GFX", "ResolutionHeight", 768, INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX));
    FResolution.RefreshRate =
        int16_t(ReadRanged(f, "GFX", "RefreshRate", 60, INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX));
    return existed;
}

void TMainSettings::SaveToINI(const std::string& FileName) {
    TVynIniFile f;
    // Has to come before the writes: our keys replace their old values in the loaded contents, and
    // the rest goes back with them.
    LoadForSave(f, FileName);
    f.WriteBool("GFX", "FullScreen", FFullScreen);
    f.WriteBool("GFX", "VSync", FVSync);
    f.WriteInt64("GFX", "ResolutionWidth", FResolution.Width);
    f.WriteInt64("GFX", "ResolutionHeight", FResolution.Height);
    f.WriteInt64("GFX", "RefreshRate", FResolution.RefreshRate);
    f.SaveToFile(FileName);
    // Reached only when the write succeeded; after an exception a pending change stays pending,
    // and a later unforced save tries again.
    FNeedsSave = false;
}

void TMainSettings::SaveSettings(bool Force) {
    if (Force || FNeedsSave) SaveToINI(SettingsPath());
}

// Changes memory only; the file follows at the next save or in the destructor.
void TMainSettings::SetFullScreen(bool Value) {
    FFullScreen = Value;
    FNeedsSave = true;
}

void TMainSettings::SetResolution(const TScreenRes& Value) {
    FResolution = Value;
    FNeedsSave = true;
}

// ---- TGameSettings

TGameSettings::TGameSettings() {
    ReloadSettings();
}

TGameSettings::~TGameSettings() {
    try {
        SaveSettings(true);
    } catch (const std::exception& E) {
        LogLine(std::string("Game settings not saved: ") + E.what());
    }
}

// Drops unsaved changes: the setters' values are replaced by those in the file and the flag is
// cleared.
void TGameSettings::ReloadSettings() {
    LoadFromINI(SettingsPath());
    LogLine(std::string("Game settings loaded from ") + SETTINGS_FILE);
}

bool TGameSettings::LoadFromINI(const std::string& FileName) {
    TVynIniFile f;
    const bool existed = f.LoadFromFile(FileName);

    FBrightness = uint8_t(ReadRanged(f, "GFX", "Brightness", 1, 0, 255, 0, 20));
    FAlphaShadows = f.ReadBool("GFX", "AlphaShadows", true);

    FAutosave = f.ReadBool("Game", "Autosave", true);
    FScrollSpeed = uint8_t(ReadRanged(f, "Game", "ScrollSpeed", 10, 0, 255, 0, 255));
    SetLocale(f.ReadString("Game", "Locale", "eng"));
    // A pace or speed of 0 would divide by zero in the game timer.
    FSpeedPace = uint16_t(ReadRanged(f, "Game", "SpeedPace", 100, 0, 65535, 1, 65535));
    // A stored 0 fits the field and is raised to 1; 70000 does not fit and gives the default 3.
    FSpeedMedium = uint16_t(ReadRanged(f, "Game", "SpeedMedium", 3, 0, 65535, 1, 65535));
    FSpeedFast = uint16_t(ReadRanged(f, "Game", "SpeedFast", 6, 0, 65535, 1, 65535));
    FSpeedVeryFast = uint16_t(ReadRanged(f, "Game", "SpeedVeryFast", 10, 0, 65535, 1, 65535));

    FSoundFXVolume = ReadVolume(f, "SFX", "SFXVolume", 0.5f);
    FMusicVolume = ReadVolume(f, "SFX", "MusicVolume", 0.5f);
    FMusicDisabled = f.ReadBool("SFX", "MusicDisabled", false);
    FShuffleEnabled = f.ReadBool("SFX", "ShuffleEnabled", false);

    // HitPointRestorePace is not a member, so a load changes it outside this object too. With the
    // switch off it is fixed at 100, and a key already in the file is not read.
    if (SW_FIGHT_SETTINGS)
        HitPointRestorePace =
            uint16_t(ReadRanged(f, "Fights", "HitPointRestorePace", 100, 0, 65535, 0, 65535));
    else
        HitPointRestorePace = 100;

    FMultiplayerName = f.ReadString("Multiplayer", "Name", "NoName");
    FLastIP = f.ReadString("Multiplayer", "LastIP", "127.0.0.1");
    FLastPort = f.ReadString("Multiplayer", "LastPort", "56789");
    FLastRoom = f.ReadString("Multiplayer", "LastRoom", "0");

    FServerPort = f.ReadString("Server", "ServerPort", "56789");
    FMasterServerAddress = f.ReadString("Server", "MasterServerAddressNew", DEFAULT_MASTER_SERVER);
    // The networking takes these three as 16-bit values.
    FMasterAnnounceInterval =
        int32_t(ReadRanged(f, "Server", "MasterServerAnnounceInterval", 180, INT32_MIN, INT32_MAX, 0, 65535));
    FAnnounceServer = f.ReadBool("Server", "AnnounceDedicatedServer", true);
    FServerName = f.ReadString("Server", "ServerName", "Qor Vantor Server");
    FMaxRooms = int32_t(ReadRanged(f, "Server", "MaxRooms", 16, INT32_MIN, INT32_MAX, 0, INT32_MAX));
    // 70000 fits the field and is cut to 65535; only a number beyond int32_t gives the default 20.
    FAutoKickTimeout =
        int32_t(ReadRanged(f, "Server", "AutoKickTimeout", 20, INT32_MIN, INT32_MAX, 0, 65535));
    FPingMeasurementInterval =
        int32_t(ReadRanged(f, "Server", "PingMeasurementInterval", 1000, INT32_MIN, INT32_MAX, 0, 65535));
    FHTMLStatusFile = f.ReadString("Server", "HTMLStatusFile", "Qor_Vantor_Server_Status.html");
    FServerWelcomeMessage = f.ReadString("Server", "WelcomeMessage", "");

    // Values corrected above do not count as a change; they reach the file with the next save that
    // runs.
    FNeedsSave = false;
    return existed;
}

// Section and key names have to match those in LoadFromINI, or a value is saved under one name and
// looked for under another. A new field needs a line in both.
void TGameSettings::SaveToINI(const std::string& FileName) {
    TVynIniFile f;
    LoadForSave(f, FileName);
    f.WriteInt64("GFX", "Brightness", FBrightness);
    f.WriteBool("GFX", "AlphaShadows", FAlphaShadows);

    f.WriteBool("Game", "Autosave", FAutosave);
    f.WriteInt64("Game", "ScrollSpeed", FScrollSpeed);
    f.WriteString("Game", "Locale", FLocale);
    f.WriteInt64("Game", "SpeedPace", FSpeedPace);
    f.WriteInt64("Game", "SpeedMedium", FSpeedMedium);
    f.WriteInt64("Game", "SpeedFast", FSpeedFast);
    f.WriteInt64("Game", "SpeedVeryFast", FSpeedVeryFast);

    f.WriteFloat("SFX", "SFXVolume", FSoundFXVolume);
    f.WriteFloat("SFX", "MusicVolume", FMusicVolume);
    f.WriteBool("SFX", "MusicDisabled", FMusicDisabled);
    f.WriteBool("SFX", "ShuffleEnabled", FShuffleEnabled);

    // The same switch as in LoadFromINI, so the fixed 100 does not overwrite a user's value in the
    // file.
    if (SW_FIGHT_SETTINGS) f.WriteInt64("Fights", "HitPointRestorePace", HitPointRestorePace);

    f.WriteString("Multiplayer", "Name", FMultiplayerName);
    f.WriteString("Multiplayer", "LastIP", FLastIP);
    f.WriteString("Multiplayer", "LastPort", FLastPort);
    f.WriteString("Multiplayer", "LastRoom", FLastRoom);

    f.WriteString("Server", "ServerName", FServerName);
    f.WriteString("Server", "WelcomeMessage", FServerWelcomeMessage);
    f.WriteString("Server", "ServerPort", FServerPort);
    f.WriteBool("Server", "AnnounceDedicatedServer", FAnnounceServer);
    f.WriteInt64("Server", "MaxRooms", FMaxRooms);
    f.WriteString("Server", "HTMLStatusFile", FHTMLStatusFile);
    f.WriteInt64("Server", "MasterServerAnnounceInterval", FMasterAnnounceInterval);
    f.WriteString("Server", "MasterServerAddressNew", FMasterServerAddress);
    f.WriteInt64("Server", "AutoKickTimeout", FAutoKickTimeout);
    f.WriteInt64("Server", "PingMeasurementInterval", FPingMeasurementInterval);

    f.SaveToFile(FileName);
    FNeedsSave = false;
}

void TGameSettings::SaveSettings(bool Force) {
    if (Force || FNeedsSave) SaveToINI(SettingsPath());
}

void TGameSettings::SetLocale(const std::string& Code) {
    FLocale = (gLocales && gLocales->IndexByCode(Code) >= 0) ? Code : "eng";
}

void TGameSettings::SetBrightness(int32_t Value) {
    // Clamped as int32_t before the cast: 300 gives 20, where the cast alone would give 44.
    FBrightness = uint8_t(std::clamp(Value, 0, 20));
    FNeedsSave = true;
}

void TGameSettings::SetSoundFXVolume(float Value) {
    FSoundFXVolume = ClampVolume(Value);
    FNeedsSave = true;
}

void TGameSettings::SetMusicVolume(float Value) {
    FMusicVolume = ClampVolume(Value);
    FNeedsSave = true;
}

// Generates the setters that need no clamping; the parameter type alone bounds the value. Name is
// pasted onto Set, and each use needs a matching declaration in the class. A field with a narrower
// range gets a handwritten setter, as SetBrightness shows.
#define VYN_SETTER(Name, Type, Field)                                                                        \
    void TGameSettings::Set##Name(Type Value) {                                                              \
        Field = Value;                                                                                       \
        FNeedsSave = true;                                                                                   \
    }
VYN_SETTER(Autosave, bool, FAutosave)
VYN_SETTER(ScrollSpeed, uint8_t, FScrollSpeed)
VYN_SETTER(AlphaShadows, bool, FAlphaShadows)
VYN_SETTER(MusicDisabled, bool, FMusicDisabled)
VYN_SETTER(ShuffleEnabled, bool, FShuffleEnabled)
VYN_SETTER(MultiplayerName, const std::string&, FMultiplayerName)
VYN_SETTER(LastIP, const std::string&, FLastIP)
VYN_SETTER(LastPort, const std::string&, FLastPort)
VYN_SETTER(LastRoom, const std::string&, FLastRoom)
VYN_SETTER(ServerPort, const std::string&, FServerPort)
VYN_SETTER(ServerName, const std::string&, FServerName)
#undef VYN_SETTER
