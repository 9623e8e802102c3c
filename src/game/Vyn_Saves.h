#pragma once
// The saved games of "Saves/" or "SavesMP/": each save's header read from its .sav, and the sorted
// list of them that a background scanner fills while the menus stay responsive.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Vyn_GameHost.h"
#include "Vyn_GameInfo.h"
#include "Vyn_GameOptions.h"

class TVynSaveInfo {
public:
    // Reads the head of Folder + Name + ".sav" at once. A header cut short raises EStreamError.
    TVynSaveInfo(const std::string& Folder, const std::string& Name);
    TVynSaveInfo(const TVynSaveInfo&) = delete;
    TVynSaveInfo& operator=(const TVynSaveInfo&) = delete;

    void ScanSave();
    // The save's preview: reads its minimap section into Minimap. False for a missing file and
    // for a multiplayer save, which has none; a damaged save raises EGameError.
    bool LoadMinimap(TVynGameMinimap& Minimap) const;
    bool IsValid() const;
    bool IsReplayValid() const;
    std::string SavePath(const std::string& Ext) const { return Path + FileName + "." + Ext; }

    std::string Path;     // the folder with a trailing '/'
    std::string FileName; // without the extension
    uint32_t CRC = 0;
    std::string SaveError; // empty when the save can be used
    std::unique_ptr<TVynGameInfo> GameInfo;
    std::unique_ptr<TVynGameOptions> GameOptions;
};

enum TSavesSortMethod : uint8_t {
    ssByFileNameDesc,
    ssByFileNameAsc,
    ssByDescriptionDesc,
    ssByDescriptionAsc,
    ssByTimeDesc,
    ssByTimeAsc,
    ssByPlayersDesc,
    ssByPlayersAsc
};

// True when items I and J are to be exchanged: I is smaller by the method's key for the descending
// methods, greater for the ascending ones.
bool CompareSaves(const TVynSaveInfo& I, const TVynSaveInfo& J, TSavesSortMethod Method);

// Reads the saves of one folder on its own thread. Each save read is handed to OnSaveAdd on this
// thread; OnSaveAddDone and, at the end, OnTerminate are posted to the main-loop queue. A save
// whose name is no safe name is skipped, and so is one that fails to read.
class TTSavesScanner {
public:
    using TSaveAddEvent = std::function<void(std::unique_ptr<TVynSaveInfo> Info)>;
    using TEvent = std::function<void()>;

    TTSavesScanner(bool AIsMultiplayer, TSaveAddEvent AOnSaveAdd, TEvent AOnSaveAddDone, TEvent AOnTerminate);
    ~TTSavesScanner(); // terminates and joins
    TTSavesScanner(const TTSavesScanner&) = delete;
    TTSavesScanner& operator=(const TTSavesScanner&) = delete;

    void Terminate() { FTerminated = true; }
    bool Finished() const { return FFinished; }
    void WaitFor();

    const bool IsMultiplayer;

private:
    TSaveAddEvent OnSaveAdd;
    TEvent OnSaveAddDone;
    TEvent OnTerminate;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;

    void Execute();
};

class TVynSavesCollection {
public:
    using TNotifyEvent = std::function<void(TVynSavesCollection* Sender)>;

    explicit TVynSavesCollection(TSavesSortMethod ASortMethod = ssByFileNameAsc);
    ~TVynSavesCollection();
    TVynSavesCollection(const TVynSavesCollection&) = delete;
    TVynSavesCollection& operator=(const TVynSavesCollection&) = delete;

    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    uint16_t Count() const { return FCount; }
    TVynSaveInfo* GetSave(int32_t Index);
    // Under the lock: the index of the save of that name, -1 when none. Rows shown to the player
    // keep the name, since the scan inserts and re-sorts behind them.
    int32_t IndexOf(const std::string& Name);
    // Refused while a scan runs, except inside the collection's own handlers.
    void Clear();
    // Deletes the save's .sav, .rpl and .bas; returns the names (with extension) of those that
    // are still on disk. The save leaves the list unless its .sav is one of them.
    std::vector<std::string> DeleteSave(int32_t Index);
    void Sort(TSavesSortMethod Method, const TNotifyEvent& OnSortComplete);
    // Stops a running scan and lists the folder again; OnRefresh runs on the main thread after
    // each save found.
    void Refresh(bool Multiplayer, const TNotifyEvent& AOnRefresh);
    // Stops the scanner and waits for it, running the main-loop queue meanwhile, so what it found
    // is in the list when this returns. Main thread only.
    void TerminateScan();

    TSavesSortMethod SortMethod;
    std::atomic<bool> Scanning{false};
    std::atomic<bool> ScanFinished{true};
    TNotifyEvent OnRefresh;

private:
    // What a scan's posted work belongs to; cut loose when the scan is stopped or replaced, so
    // work that is still queued then changes nothing.
    struct TScanTicket {
        TVynSavesCollection* Owner;
    };

    std::recursive_mutex FLock; // guards FCount and FItems
    uint16_t FCount = 0;
    std::vector<std::unique_ptr<TVynSaveInfo>> FItems;
    std::unique_ptr<TTSavesScanner> FScanner;
    std::shared_ptr<TScanTicket> FTicket;
    bool FScanRunning = false; // main thread: from Refresh until the scan's end has been handled

    void AddScannedSave(std::unique_ptr<TVynSaveInfo> Info);
    void NotifySaveAdded();
    void FinishScan();
    void DoSort();
};
