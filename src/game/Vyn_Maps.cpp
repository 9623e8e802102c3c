/*
 * Builds the list of playable maps on a background thread, taking each map's summary from a cache
 * file or, when that is stale, from the mission itself. TTMapsScanner walks the folder and hands
 * every loaded TVynMapInfo to the collection, which inserts and sorts it under FLock.
 * Notifications travel through gMainLoopQueue, so handlers run on the main thread. A TScanLink
 * shared with the callbacks tells those arriving late that their scan was stopped.
 */
#include "Vyn_Maps.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_MainLoopQueue.h"
#include "Vyn_MissionScriptInfo.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

namespace {
constexpr int32_t TEXT_LOCATION_NAME = 1834;

// Changes ASCII letters only, so bytes of other characters pass through and the result does not
// depend on the locale.
std::string Lower(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return S;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// One map

bool TVynMapInfo::Load(const std::string& Name, bool Strict, bool Multiplayer) {
    // MapFilePath refuses unsafe names before anything becomes a path.
    const std::string dat = MapFilePath(Name, "dat", Multiplayer);
    // Cuts the file name and its four-character extension off the end: for the name "Foo", a path
    // ending in "Foo.dat" loses 3 + 4 characters and keeps the trailing separator.
    Folder = dat.substr(0, dat.size() - Name.size() - 4);
    FileName = Name;
    StrictCRC = Strict;
    return ScanMap();
}

void TVynMapInfo::SetSlotNames() {
    const std::string pattern = GameContext().GetText(TEXT_LOCATION_NAME);
    for (int i = 0; i < GAMEINFO_MAX_PLAYERS; i++)
        GameInfo.LocationName[size_t(i)] = FormatText(pattern, std::to_string(i + 1));
}

// Returns false only when the mission had to be parsed and the parse failed. A missing .dat file
// still gives true, so Execute and IsValid test for the files themselves.
bool TVynMapInfo::ScanMap() {
    const std::string d = Path("dat"), m = Path("map"), cache = Path("mi"), t = Path("txt");
    CacheRebuilt = false;
    bool ok = true;
    // The result can be ignored: a failed load leaves the fields untouched, and the size and
    // revision test below decides whether they are usable.
    if (FileExists(cache)) LoadFromFile(cache);
    if (FileExists(d)) {
        const int64_t size = GetFileSizeByName(d);
        bool good = size == DatSize && GameInfo.Version == GAME_REVISION;
        // The checksum reads both files in full, so it is left to strict loads; the folder scan
        // passes false and compares only size and revision.
        if (good && StrictCRC) good = (Adler32OfFile(d) ^ Adler32OfFile(m)) == CRC;
        if (!good) {
            // DatSize has 32 bits. A file above INT32_MAX bytes is stored as 2147483647, which
            // never equals its real size, so it is parsed on each scan.
            DatSize = int32_t(std::min<int64_t>(size, INT32_MAX));
            TMissionParserInfo parser(false);
            ok = parser.LoadMission(d);
            const TMissionInfo& info = parser.fMissionInfo;
            // Clears whatever the stale cache had filled in, so no old field survives beside the
            // newly parsed ones.
            GameInfo = TVynGameInfo();
            GameInfo.Title = FileName;
            GameInfo.Version = GAME_REVISION;
            GameInfo.TickCount = 0;
            GameInfo.MissionMode = info.MissionMode;
            GameInfo.MapSizeX = info.MapSizeX;
            GameInfo.MapSizeY = info.MapSizeY;
            GameInfo.VictoryCondition = info.VictoryCond;
            GameInfo.DefeatCondition = info.DefeatCond;
            GameInfo.PlayerCount = uint8_t(info.PlayerCount);
            SetSlotNames();
            // Computed for non-strict loads as well, because the cache written below may later be
            // read by a strict one.
            CRC = Adler32OfFile(d) ^ Adler32OfFile(m);
            CacheRebuilt = true;
            if (ok) {
                try {
                    SaveToFile(cache);
                } catch (const std::exception& e) {
                    // A read-only maps folder still lists its maps; they are parsed on every scan.
                    LogLine("Map info cache " + cache + " not written: " + e.what());
                }
            } else // a damaged map keeps no cache, so it is parsed (and refused) again next time
                LogLine("Map " + FileName + " skipped: " + parser.fFatalErrors);
        }
    }
    // Needed even after a parse, since this line also covers the path where the cache was
    // accepted.
    SetSlotNames(); // the location names follow the language in use, not the cache
    // The title is the map's name: a folder renamed with its cache still names the old one.
    GameInfo.Title = FileName;
    if (FileExists(t)) LoadDescription(t);
    return ok;
}

// Reads into locals and assigns the fields only after the last read, so a truncated or damaged
// cache never leaves them half changed.
bool TVynMapInfo::LoadFromFile(const std::string& Path) {
    try {
        TVynMemoryStream s;
        s.LoadFromFile(Path);
        TVynGameInfo info;
        info.Load(s);
        if (!info.ParseError.empty()) return false;
        // The checksum and size follow the game info in exactly the order SaveToStream writes
        // them; change both together.
        const uint32_t crc = s.ReadCardinal();
        const int32_t size = s.ReadInteger();
        GameInfo = info;
        CRC = crc;
        DatSize = size;
        return true;
    } catch (const std::exception& e) {
        LogLine("Map info cache " + Path + " is damaged: " + e.what());
        return false;
    }
}

void TVynMapInfo::SaveToStream(TVynMemoryStream& S) const {
    GameInfo.Save(S);
    S.WriteCardinal(CRC);
    S.WriteInteger(DatSize);
}

void TVynMapInfo::SaveToFile(const std::string& Path) const {
    // The whole cache is built in memory first, so an exception while saving the fields comes
    // before any file is written.
    TVynMemoryStream s;
    SaveToStream(s);
    WriteFileAtomic(Path, s.Memory(), size_t(s.Size()));
}

void TVynMapInfo::LoadDescription(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line)) {
        // Binary mode keeps the carriage return of Windows line ends, which would otherwise stop
        // the keys from matching.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // A key stands on one line and its value on the next, in any letter case. Taking the value
    // also steps past it, so "Author" followed by "SetCoop" names an author and does not set
    // IsCoop. A key on the last line has no value and is ignored.
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string key = Lower(lines[i]);
        std::string* field = key == "author"      ? &Author
                             : key == "smalldesc" ? &SmallDesc
                             : key == "bigdesc"   ? &BigDesc
                                                  : nullptr;
        if (field) {
            if (i + 1 < lines.size()) *field = lines[++i];
        } else if (key == "setcoop") {
            IsCoop = true;
        }
    }
}

bool TVynMapInfo::IsValid() const {
    return GameInfo.IsValid(false) && FileExists(Path("dat")) && FileExists(Path("map"));
}

// True means that A, standing before B, must change places with it, which is how DoSort uses the
// answer. Equal maps give false in both directions.
bool CompareMaps(const TVynMapInfo& A, const TVynMapInfo& B, TMapsSortMethod Method) {
    const TVynGameInfo &a = A.GameInfo, &b = B.GameInfo;
    int cmp = 0;
    switch (Method) {
    case smByTitleDesc:
    case smByTitleAsc:
        cmp = Lower(a.Title).compare(Lower(b.Title));
        break;
    case smBySizeDesc:
    case smBySizeAsc: {
        // Compares areas, widened to 64 bits before multiplying so large sides cannot overflow.
        const int64_t sa = int64_t(a.MapSizeX) * a.MapSizeY, sb = int64_t(b.MapSizeX) * b.MapSizeY;
        cmp = sa < sb ? -1 : sa > sb;
        break;
    }
    case smByPlayersDesc:
    case smByPlayersAsc:
        cmp = int(a.PlayerCount) - int(b.PlayerCount);
        break;
    case smByModeDesc:
    case smByModeAsc:
        cmp = int(a.MissionMode) - int(b.MissionMode);
        break;
    }
    // Depends on the descending methods having even values in the enum. With an even method and
    // player counts 2 and 4, cmp is -2, the result is true and the larger count moves forward.
    return Method % 2 == 0 ? cmp < 0 : cmp > 0;
}

// ---------------------------------------------------------------------------------------------
// The scanner thread

TTMapsScanner::TTMapsScanner(bool Multiplayer, TMapAdd Add, std::function<void()> AddDone,
                             std::function<void()> Done)
    : IsMultiplayer(Multiplayer), OnMapAdd(std::move(Add)), OnMapAddDone(std::move(AddDone)),
      OnTerminate(std::move(Done)) {
    VYN_ASSERT(OnMapAdd, "Assertion failure");
    // Started in the body, when all callbacks are already in place, because Execute may run before
    // the constructor returns.
    FThread = std::thread([this] { Execute(); });
}

// The thread uses this object, and destroying a joinable std::thread ends the program, so it is
// stopped and joined first.
TTMapsScanner::~TTMapsScanner() {
    Terminate();
    WaitFor();
}

void TTMapsScanner::WaitFor() {
    // Makes repeated calls harmless: FinishScan or TerminateScan may have joined before the
    // destructor does.
    if (FThread.joinable()) FThread.join();
}

// Runs on the scanner thread. Scan errors are caught and logged here, as an exception leaving a
// thread would end the program.
void TTMapsScanner::Execute() {
    namespace fs = std::filesystem;
    try {
        const std::string folder = ExeDir + (IsMultiplayer ? "MapsMP/" : "Maps/");
        std::error_code ec;
        // With an error code instead of exceptions, a missing folder simply ends the loop at once
        // and gives an empty list.
        fs::directory_iterator it(folder, ec), end;
        for (; !ec && it != end && !FTerminated; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // A name that could change what a path means is never used.
            if (!IsSafeName(name)) {
                LogLine("Map folder entry skipped, not a safe name: " + name);
                continue;
            }
            try {
                if (!FileExists(MapFilePath(name, "dat", IsMultiplayer)) ||
                    !FileExists(MapFilePath(name, "map", IsMultiplayer)))
                    continue;
                auto map = std::make_unique<TVynMapInfo>();
                if (!map->Load(name, false, IsMultiplayer)) continue;
                if (SW_SLOW_MAP_SCAN) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // Runs directly on this thread, so the receiver has to lock; the notification
                // after it is only queued for the main thread.
                OnMapAdd(std::move(map));
                if (OnMapAddDone) gMainLoopQueue.Post(OnMapAddDone);
            } catch (const std::exception& e) {
                // One bad map never costs the rest of the list.
                LogLine("Map " + name + " skipped: " + e.what());
            }
        }
    } catch (const std::exception& e) {
        LogLine(std::string("Map scan stopped: ") + e.what());
    }
    // Posted after a stop or an error too, so the end is signalled on every path.
    if (OnTerminate) gMainLoopQueue.Post(OnTerminate);
}

// ---------------------------------------------------------------------------------------------
// The list

TVynMapsCollection::TVynMapsCollection(bool Multiplayer, TMapsSortMethod Method)
    : IsMultiplayer(Multiplayer), SortMethod(Method) {}

// The scan must end first, because Clear asserts that none is running.
TVynMapsCollection::~TVynMapsCollection() {
    TerminateScan();
    Clear();
}

void TVynMapsCollection::CheckConsistent() const {
    VYN_ASSERT(!Scanning, "Guarding from access to inconsistent data");
}

int32_t TVynMapsCollection::Count() const {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return int32_t(FItems.size());
}

// The reference survives sorting, which swaps only the pointers, but not Clear or Refresh. The
// index may mean another map after a sort.
const TVynMapInfo& TVynMapsCollection::GetMap(int32_t Index) const {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    VYN_ASSERT(Index >= 0 && size_t(Index) < FItems.size(), "Assertion failure");
    return *FItems[size_t(Index)];
}

int32_t TVynMapsCollection::IndexOf(const std::string& Name) const {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    for (size_t i = 0; i < FItems.size(); i++)
        if (FItems[i]->FileName == Name) return int32_t(i);
    return -1;
}

std::string TVynMapsCollection::GetMapNamesText() const {
    CheckConsistent();
    std::lock_guard<std::recursive_mutex> guard(FLock);
    std::string s;
    for (const auto& m : FItems) s += m->FileName + "\r\n";
    return s;
}

void TVynMapsCollection::Clear() {
    CheckConsistent();
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FItems.clear();
}

// Callers must hold FLock. Each position is compared with all later ones and swapped when out of
// order: "B", "A" in ascending order compares as greater and becomes "A", "B".
void TVynMapsCollection::DoSort() {
    const int32_t n = int32_t(FItems.size());
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = i; j < n; j++)
            if (CompareMaps(*FItems[size_t(i)], *FItems[size_t(j)], SortMethod))
                std::swap(FItems[size_t(i)], FItems[size_t(j)]);
}

void TVynMapsCollection::Sort(TMapsSortMethod Method, const TNotifyEvent& OnComplete) {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const bool scanning = Scanning;
    // Lowered so the handler may call methods that assert no scan is running. That holds because
    // FLock keeps the scanner from adding maps meanwhile, and the mutex is recursive, so the
    // handler can lock it again.
    Scanning = false;
    SortMethod = Method;
    DoSort();
    try {
        if (OnComplete) OnComplete(*this);
    } catch (...) {
        Scanning = scanning && FScanner;
        throw;
    }
    // The handler may have stopped the scan.
    Scanning = scanning && FScanner;
}

void TVynMapsCollection::Refresh(const TNotifyEvent& Handler) {
    TerminateScan();
    Clear();
    OnRefresh = Handler;
    // Set before the scanner is created, since its thread starts inside the constructor.
    Scanning = true;
    ScanFinished = false;
    // Each scan gets its own link, so calls still queued from a stopped scan see their own Stopped
    // flag and not that of the new one. Their copies keep it alive after the collection is gone.
    FLink = std::make_shared<TScanLink>();
    std::shared_ptr<TScanLink> link = FLink;
    // The posted calls run on the main thread, where TerminateScan marks the link dead before the
    // collection can go away; the scanner thread itself is joined before that.
    FScanner = std::make_unique<TTMapsScanner>(
        IsMultiplayer,
        [this, link](std::unique_ptr<TVynMapInfo> Map) { AddScannedMap(std::move(Map), *link); },
        [this, link] {
            if (!link->Stopped) NotifyMapAdded();
        },
        [this, link] {
            if (!link->Stopped) FinishScan();
        });
}

void TVynMapsCollection::TerminateScan() {
    if (!FScanner) return;
    FScanner->Terminate();
    // Must precede the join: the caller may hold FLock, and AddScannedMap leaves its retry loop
    // only by getting the lock or seeing this flag.
    FLink->Stopped = true;
    // The scanner never waits for the main thread, so this join cannot deadlock.
    FScanner->WaitFor();
    FScanner.reset();
    Scanning = false;
    ScanFinished = true;
}

void TVynMapsCollection::AddScannedMap(std::unique_ptr<TVynMapInfo> Map, const TScanLink& Link) {
    // Never block on the lock: the main thread may hold it while it stops this scan.
    std::unique_lock<std::recursive_mutex> guard(FLock, std::defer_lock);
    while (!guard.try_lock()) {
        if (Link.Stopped) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The stop may have come just as the lock was won; the map is then freed with its unique_ptr
    // instead of entering the list.
    if (Link.Stopped) return;
    FItems.push_back(std::move(Map));
    DoSort();
}

void TVynMapsCollection::NotifyMapAdded() {
    // Lets the handler use the guarded methods. FLock is not held here, so the scanner can add
    // maps between two of the handler's calls, and indexes may shift.
    Scanning = false;
    try {
        if (OnRefresh) OnRefresh(*this);
    } catch (...) {
        Scanning = bool(FScanner);
        throw;
    }
    // The handler may have stopped the scan or started another.
    Scanning = bool(FScanner);
}

// Reached only through the queue with a live link. It calls no handler; ScanFinished is what shows
// that the list is complete.
void TVynMapsCollection::FinishScan() {
    if (FScanner) FScanner->WaitFor(); // its last act was posting this
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FScanner.reset();
    Scanning = false;
    ScanFinished = true;
}
