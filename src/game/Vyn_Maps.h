#pragma once
// The maps of the "Maps" and "MapsMP" folders: one map's info (read from its cache or parsed from
// its mission script) and the sorted list of a folder, filled by a background scanner thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Vyn_GameInfo.h"

class TVynMapInfo {
public:
    TVynGameInfo GameInfo;
    std::string Folder;   // with a trailing '/'
    std::string FileName; // the map's name
    bool StrictCRC = false;
    int32_t DatSize = 0;
    uint32_t CRC = 0;
    std::string Author, SmallDesc, BigDesc;
    bool IsCoop = false;
    // Whether the last ScanMap parsed the script and rewrote the cache (tests and the log).
    bool CacheRebuilt = false;

    // Sets the folder from the name (which must be a safe name: EGameError otherwise) and scans.
    // False when the mission could not be parsed: such a map is not listed.
    bool Load(const std::string& Name, bool Strict, bool Multiplayer);
    bool ScanMap();
    // False, changing nothing, when the cache is missing or damaged.
    bool LoadFromFile(const std::string& Path);
    void SaveToFile(const std::string& Path) const;
    // The cache's stream form.
    void SaveToStream(TVynMemoryStream& S) const;
    bool IsValid() const;

private:
    std::string Path(const char* Extension) const { return Folder + FileName + "." + Extension; }
    void LoadDescription(const std::string& Path);
    void SetSlotNames();
};

enum TMapsSortMethod : uint8_t {
    smByTitleDesc,
    smByTitleAsc,
    smBySizeDesc,
    smBySizeAsc,
    smByPlayersDesc,
    smByPlayersAsc,
    smByModeDesc,
    smByModeAsc
};

// True when A goes after B under the method.
bool CompareMaps(const TVynMapInfo& A, const TVynMapInfo& B, TMapsSortMethod Method);

// The folder scanner's thread. It never waits for the main thread: OnMapAddDone and the end of the
// scan are posted to the main-loop queue, so stopping a scan may simply join the thread.
class TTMapsScanner {
public:
    using TMapAdd = std::function<void(std::unique_ptr<TVynMapInfo>)>;
    TTMapsScanner(bool Multiplayer, TMapAdd OnMapAdd, std::function<void()> OnMapAddDone,
                  std::function<void()> OnTerminate);
    ~TTMapsScanner();
    void Terminate() { FTerminated = true; }
    // Waits until the thread has finished its current map and ended.
    void WaitFor();

    const bool IsMultiplayer;

private:
    TMapAdd OnMapAdd;
    std::function<void()> OnMapAddDone;
    std::function<void()> OnTerminate;
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
    void Execute();
};

class TVynMapsCollection {
public:
    using TNotifyEvent = std::function<void(TVynMapsCollection& Sender)>;

    explicit TVynMapsCollection(bool Multiplayer, TMapsSortMethod Method = smByTitleAsc);
    ~TVynMapsCollection();
    TVynMapsCollection(const TVynMapsCollection&) = delete;
    TVynMapsCollection& operator=(const TVynMapsCollection&) = delete;

    int32_t Count() const;
    void Lock() const { FLock.lock(); }
    void Unlock() const { FLock.unlock(); }
    // Under the lock; an index outside 0..Count-1 fails an assertion.
    const TVynMapInfo& GetMap(int32_t Index) const;
    // Under the lock: the index of the map of that name, -1 when none. Rows shown to the player
    // keep the name, since the scan inserts and re-sorts behind them.
    int32_t IndexOf(const std::string& Name) const;
    // Each name followed by CR LF.
    std::string GetMapNamesText() const;
    void Clear();
    void Sort(TMapsSortMethod Method, const TNotifyEvent& OnComplete);
    // Stops a running scan, empties the list and starts a new scan of the folder.
    void Refresh(const TNotifyEvent& OnRefresh);
    void TerminateScan();

    const bool IsMultiplayer;
    TMapsSortMethod SortMethod;
    // Set from Refresh until the scan has ended; cleared while the collection calls its handlers.
    std::atomic<bool> Scanning{false};
    // True when created and after each scan has ended.
    std::atomic<bool> ScanFinished{true};
    TNotifyEvent OnRefresh;

private:
    // One scan's tie to the collection: once stopped, its posted calls do nothing and its thread
    // stops waiting for the lock, so a scan can be stopped while the main thread holds the lock.
    struct TScanLink {
        std::atomic<bool> Stopped{false};
    };
    mutable std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TVynMapInfo>> FItems;
    std::unique_ptr<TTMapsScanner> FScanner;
    std::shared_ptr<TScanLink> FLink;

    void CheckConsistent() const;
    void DoSort();
    void AddScannedMap(std::unique_ptr<TVynMapInfo> Map, const TScanLink& Link);
    void NotifyMapAdded();
    void FinishScan();
};
