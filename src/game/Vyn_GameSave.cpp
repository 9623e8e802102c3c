// Saved games of the running game: the .sav/.bas stream, the named triple with its base and
// replay, the rotating autosaves and loading.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Vyn_Alerts.h"
#include "Vyn_Errors.h"
#include "Vyn_Events.h"
#include "Vyn_Game.h"
#include "Vyn_GameInfo.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Projectiles.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_Utils.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

// Only a dot after the last slash counts as the start of an extension, so "my.dir/x" becomes
// "my.dir/x.rpl" and not "my.rpl", while "a.b.sav" becomes "a.b.rpl". Ext brings its own dot.
std::string ChangeExt(const std::string& Path, const std::string& Ext) {
    const size_t slash = Path.find_last_of("/\\");
    const size_t dot = Path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return Path.substr(0, dot) + Ext;
    return Path + Ext;
}

std::string RelativeToExeDir(const std::string& Path) {
    return Path.compare(0, ExeDir.size(), ExeDir) == 0 ? Path.substr(ExeDir.size()) : Path;
}

// A copy that never leaves a half-written target; a missing source removes the target, whose
// contents would belong to another game.
void CopyFileSafely(const std::string& From, const std::string& To) {
    if (From == To) return;
    if (!FileExists(From)) {
        std::remove(To.c_str());
        return;
    }
    TVynMemoryStream s;
    s.LoadFromFile(From);
    s.SaveToFile(To);
}

void RenameIfExists(const std::string& From, const std::string& To) {
    if (FileExists(From)) std::rename(From.c_str(), To.c_str());
}

const char* const SAVE_EXTS[] = {"sav", "rpl", "bas"};

void AttachFileIfExists(TVynCrashReport& Report, const std::string& Path, const std::string& ZipName) {
    if (!Path.empty() && FileExists(Path)) Report.AttachFile(Path, ZipName);
}

} // namespace

std::string TVynGame::SavePath(const std::string& Name, const std::string& Ext, bool Multiplayer) {
    return ExeDir + (Multiplayer ? "SavesMP/" : "Saves/") + Name + "." + Ext;
}

// Compared in lower case, since some file systems take Autosave01 and autosave01 for one file. The
// autosave test is by prefix, so "Autosaved game" is refused as well, while "basesave2" is free.
bool TVynGame::IsReservedSaveName(const std::string& Name) {
    std::string n = Name;
    for (char& c : n) c = char(std::tolower(uint8_t(c)));
    return n == "basesave" || n == "crashreport" || n.rfind("autosave", 0) == 0;
}

// Builds the whole stream in memory and writes the file last, so an exception on the way leaves an
// earlier save untouched. Nothing here marks where a section starts: Load reads them in exactly
// this order, and a change here needs the same change there.
void TVynGame::Save(const std::string& FileName) {
    LogLine("Saving game");
    VYN_ASSERT(Mode == sm_Single || Mode == sm_Multiplayer, "Saving from wrong state");
    if (!gTerrain || !gPlayers) throw EGameError("There is no game to save");
    const bool mp = IsMultiplayer();
    TVynMemoryStream s;
    // The loader takes a mission path below the program folder only. A mission opened from
    // elsewhere goes unnamed, so that its save still loads: the world is all in the save.
    const std::string mission = IsSafeRelativePath(FixPath(MissionFile)) ? MissionFile : "";
    if (mission.empty() && !MissionFile.empty())
        LogLine("Mission " + MissionFile +
                " lies outside the game folder: the save names no mission and no mission texts");

    TVynGameInfo info;
    info.Title = GameName;
    info.TickCount = GameTick;
    info.MissionMode = MissionMode;
    info.MapSizeX = gTerrain->MapX;
    info.MapSizeY = gTerrain->MapY;
    info.VictoryCondition = "Win";
    info.DefeatCondition = "Lose";
    info.PlayerCount = gPlayers ? gPlayers->Count() : 0;
    for (int32_t i = 0; i < info.PlayerCount; i++) {
        // Players count from 0 and lobby slots from 1, so slot 0 means no slot. Without a session
        // or a matching slot the player at index 2 is listed as "Unknown 3" and its other fields
        // keep their defaults.
        const int32_t slot = Networking ? Networking->SlotOfPlayer(i) : 0;
        if (slot > 0 && slot <= Networking->SlotCount()) {
            const TVynNetSlot n = Networking->GetSlot(slot);
            info.LocationName[size_t(i)] = n.Nickname;
            info.PlayerTypes[size_t(i)] = n.PlayerType;
            info.ColorID[size_t(i)] = n.Color;
            info.Team[size_t(i)] = n.Team;
        } else
            info.LocationName[size_t(i)] = "Unknown " + std::to_string(i + 1);
    }
    info.Save(s);
    Options.Save(s);
    // Load needs this flag before the first optional section. A multiplayer save leaves out the
    // minimap, the result, the viewport and the interface state; Load then centres the view for
    // the local player instead.
    s.WriteBoolean(mp);
    if (!mp) Minimap->Save(s);
    s.WriteString(CampaignName);
    s.WriteByte(CampaignMap);
    s.WriteString(mission);
    s.WriteCardinal(IDCounter);
    s.WriteInteger(GetRandomSeed());
    if (!mp) s.WriteByte(GameResult);
    gTerrain->Save(s);
    gPlayers->Save(s, mp);
    Projectiles->Save(s);
    GameHost().SaveEvents(s);
    s.WriteString(mission.empty() ? "" : ChangeExt(mission, ".%s.libx"));
    if (!mp) {
        ActiveInterface->SaveViewport(s);
        ActiveInterface->Save(s);
    }
    WriteFileAtomicInFolder(FileName, s.Memory(), size_t(s.Size()));
}

void TVynGame::SaveGame(const std::string& Name) {
    // The game's own names would overwrite its base save or its autosaves.
    if (!IsSafeName(Name) || IsReservedSaveName(Name)) {
        LogLine("Save refused: \"" + Name + "\" cannot be a save name");
        return;
    }
    WriteSaveTriple(Name);
}

void TVynGame::WriteSaveTriple(const std::string& Name) {
    const bool mp = IsMultiplayer();
    const std::string sav = SavePath(Name, "sav", mp);
    Save(sav);
    SaveFile = RelativeToExeDir(sav);
    CopyFileSafely(SavePath("basesave", "bas", mp), SavePath(Name, "bas", mp));
    LogLine("Saving replay info");
    if (GameInputProcess) GameInputProcess->SaveToFile(ChangeExt(sav, ".rpl"));
    LogLineDoneFail("Saving game", true);
}

// The new triple is written under the plain name before the numbered ones are touched, so a failed
// write costs no older autosave. Then 03 is deleted, 02 becomes 03, 01 becomes 02 and the plain
// one becomes 01.
void TVynGame::MakeAutosave() {
    const bool mp = IsMultiplayer();
    WriteSaveTriple("autosave");
    for (const char* ext : SAVE_EXTS) std::remove(SavePath("autosave03", ext, mp).c_str());
    // Counting down matters: going up, the files of 01 would take the name 02 and then be carried
    // on to 03. It also vacates each target name first, as std::rename onto an existing file fails
    // on some platforms.
    for (int n = 3; n >= 2; n--)
        for (const char* ext : SAVE_EXTS)
            RenameIfExists(SavePath("autosave0" + std::to_string(n - 1), ext, mp),
                           SavePath("autosave0" + std::to_string(n), ext, mp));
    for (const char* ext : SAVE_EXTS)
        RenameIfExists(SavePath("autosave", ext, mp), SavePath("autosave01", ext, mp));
    // The plain name is gone now: repeating this game finds the newest autosave.
    SaveFile = RelativeToExeDir(SavePath("autosave01", "sav", mp));
}

void TVynGame::AttachCrashReport(TVynCrashReport& Report, const std::string& ZipName) {
    LogLine("Creating crash report...");
    const bool mp = IsMultiplayer();
    if (Mode == sm_Single || Mode == sm_Multiplayer) {
        // Saving a game that has just failed may fail too. The error is logged and not passed on,
        // so that the mission and the autosaves below still get into the report; the crashreport
        // files are then left out.
        try {
            WriteSaveTriple("crashreport");
            for (const char* ext : {"sav", "bas", "rpl"})
                AttachFileIfExists(Report, SavePath("crashreport", ext, mp), ZipName);
        } catch (const std::exception& E) {
            LogLine("Exception while trying to save game for crash report: " + ErrorClassName(E) + ": " +
                    E.what());
        }
    }
    if (!MissionFile.empty()) {
        AttachFileIfExists(Report, ExePath(MissionFile), ZipName);
        AttachFileIfExists(Report, ChangeExt(ExePath(MissionFile), ".map"), ZipName);
    }
    for (int n = 1; n <= 3; n++)
        for (const char* ext : {"rpl", "bas", "sav"})
            AttachFileIfExists(Report, SavePath("autosave0" + std::to_string(n), ext, mp), ZipName);
    LogLine("Crash report created");
}

// Turns a load that failed half way into an empty game, with the mode and the mutex as they were
// before it. gPlayers stays null, so Save refuses to write this state.
void TVynGame::AbandonLoad(TSessionMode StartMode, bool MutexBefore) {
    Mode = StartMode;
    if (InstanceMutexTaken && !MutexBefore) {
        GameHost().ReleaseInstanceMutex();
        InstanceMutexTaken = false;
    }
    // The half-read world goes as a whole, as in a teardown: resolving took no references, so none
    // is given back, and nothing it held is undone in a terrain that is replaced as well.
    const bool exiting = IsExiting;
    IsExiting = true;
    SetPlayersContext(nullptr);
    delete gPlayers;
    gPlayers = nullptr;
    gLocalPlayer = nullptr;
    IsExiting = exiting;
    NewTerrain();
    // gProjectiles and gEvents are plain pointers to objects owned by the game. Each has to be set
    // again right after its owner is replaced, or it would point to freed memory.
    Projectiles = std::make_unique<TVynProjectiles>();
    gProjectiles = Projectiles.get();
    // Events read before the failure must not fire in the empty game.
    Events = std::make_unique<TVynEventsManager>();
    gEvents = Events.get();
    Alerts = std::make_unique<TVynAlerts>();
    GameInputProcess.reset();
    GameName.clear();
    SaveFile.clear();
    MissionFile.clear();
    CampaignName.clear();
    CampaignMap = 0;
    GameTick = 0;
    IDCounter = 0;
    GameResult = gr_Cancel;
    Options = TVynGameOptions();
    Teams = {};
    SetRandomSeed(GAME_START_SEED);
}

// Works in two stages. Until the header has passed its checks, a refusal only clears SaveFile and
// the current world stays. From then on the world is overwritten piece by piece, and an exception
// before it is complete ends in AbandonLoad. The screens follow last.
void TVynGame::Load(const std::string& FileName) {
    const std::string shown = RelativeToExeDir(FileName);
    SaveFile = ChangeExt(shown, ".sav");
    LogLine("Loading game from: " + FileName);
    if (!FileExists(FileName)) {
        SaveFile.clear();
        throw EGameError("Savegame could not be found");
    }
    TVynMemoryStream s;
    TVynGameInfo info;
    try {
        s.LoadFromFile(FileName);
        info.Load(s);
    } catch (const EGameError& E) {
        SaveFile.clear();
        throw EGameError("Savegame \"" + shown + "\" is damaged: " + E.what());
    }
    // What the save lists would refuse to offer is refused here too, before anything is read.
    if (!info.ParseError.empty()) {
        SaveFile.clear();
        throw EGameError("Savegame \"" + shown + "\": " + info.ParseError);
    }
    if (info.DATCRC != GameContext().GetDATCRC()) {
        SaveFile.clear();
        throw EGameError("Savegame \"" + shown + "\": " + GameContext().GetText(2781));
    }

    const TSessionMode startMode = Mode;
    const bool mutexBefore = InstanceMutexTaken;
    try {
        GameName = info.Title;
        GameTick = info.TickCount;
        if (info.MissionMode > mm_Tactic)
            throw EStreamError("bad mission mode " + std::to_string(info.MissionMode));
        MissionMode = TMissionMode(info.MissionMode);
        // Out-of-range teams become 0 instead of being cut to a byte, where 257 would turn into
        // team 1. Entries past the player count are cleared too, so nothing of the previous game
        // remains.
        for (size_t i = 0; i < Teams.size(); i++)
            Teams[i] =
                i < info.PlayerCount && info.Team[i] > 0 && info.Team[i] < 256 ? uint8_t(info.Team[i]) : 0;
        Options.Load(s);
        const bool mp = s.ReadBoolean();
        // It is the save that tells whether a replay is of a multiplayer game, so the mode is
        // corrected here, before later steps depend on it.
        if (mp && Mode == sm_SingleReplay) Mode = sm_MultiplayerReplay;
        // The flag is set after the mutex was obtained: if that fails, AbandonLoad must not
        // release what was never taken.
        if (mp && Mode != sm_Multiplayer && !InstanceMutexTaken) {
            if (!GameHost().AcquireInstanceMutex()) throw EGameError(GameContext().GetText(2745));
            InstanceMutexTaken = true;
        }
        if (!mp) Minimap->Load(s);
        CampaignName = s.ReadString();
        CampaignMap = s.ReadByte();
        MissionFile = s.ReadString();
        // It becomes part of paths (the crash report, the replay's restart).
        if (!MissionFile.empty() && !IsSafeRelativePath(FixPath(MissionFile)))
            throw EStreamError("bad mission file \"" + MissionFile + "\"");
        IDCounter = s.ReadCardinal();
        const int32_t seed = s.ReadInteger();
        if (seed < 1 || seed > 2147483646) throw EStreamError("bad random seed " + std::to_string(seed));
        if (!mp) {
            const uint8_t r = s.ReadByte();
            if (r > gr_MapEdEnd) throw EStreamError("bad game result " + std::to_string(r));
            GameResult = TGameResultMsg(r);
        }
        gTerrain->Load(s);
        delete gPlayers;
        gPlayers = new TVynPlayersCollection();
        SetPlayersContext(gPlayers);
        gPlayers->Load(s);
        Projectiles->Load(s);
        GameHost().LoadEvents(s);
        const std::string texts = s.ReadString();
        if (!texts.empty() && !IsSafeRelativePath(FixPath(texts)))
            throw EStreamError("bad mission texts path \"" + texts + "\"");
        if (!mp) {
            ActiveInterface->LoadViewport(s);
            ActiveInterface->Load(s);
        }
        // Left-over bytes mean that reading and writing went out of step somewhere, so the world
        // just read cannot be relied on.
        if (s.BytesLeft() != 0)
            throw EStreamError(std::to_string(s.BytesLeft()) + " bytes past the last section");

        if (IsReplayMode())
            GameInputProcess = std::make_unique<TGameInputProcess_Single>(rs_Replaying);
        else
            CreateQueue(nullptr);
        GameInputProcess->LoadFromFile(ChangeExt(FileName, ".rpl"));
        // References wait until all players are read: the terrain looks its units up by ID in
        // gPlayers, and it is stored before them.
        gPlayers->ResolveReferences();
        gTerrain->ResolveReferences([](int32_t ID) { return gPlayers->GetUnitByID(ID); });
        GameHost().LoadMissionStrings(texts);
        if (Mode == sm_Multiplayer) MultiplayerInit();
        // Set late, so that a random draw made while loading cannot shift the sequence with which
        // the saved game goes on.
        SetRandomSeed(seed);
        // Later saves copy their base from basesave, so it must now be the base of this game; in a
        // replay it stays as it is.
        if (Mode == sm_Single || Mode == sm_Multiplayer)
            CopyFileSafely(ChangeExt(FileName, ".bas"), SavePath("basesave", "bas", mp));
    } catch (const EGameError& E) {
        AbandonLoad(startMode, mutexBefore);
        throw EGameError("Savegame \"" + shown + "\" could not be loaded: " + E.what());
    } catch (...) {
        AbandonLoad(startMode, mutexBefore);
        throw;
    }

    SyncUI();
    if (IsMultiplayer() && gLocalPlayer) {
        const TVynPoint c = gLocalPlayer->CenterScreen;
        ActiveInterface->SetViewPosition({float(c.X), float(c.Y)});
    }
    LogLineDoneFail("Loading game", true);
    // The commands recorded before the first tick of the base run before the replay's first tick.
    if (IsReplayMode() && GameTick == 0)
        if (auto* single = dynamic_cast<TGameInputProcess_Single*>(GameInputProcess.get()))
            single->ReplayStart();
}
