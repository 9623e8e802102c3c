/*
 * Reads the heads of save files on a background thread and gathers them in a sorted list that
 * changes only on the main thread. Refresh starts a scanner, which posts an add and a notification
 * for each save it could read, and a finish at the end, to the main-loop queue. Queued work
 * carries its scan's ticket and does nothing once the ticket has lost its owner. Scanning bars
 * Clear during a scan and is lowered while the list's own handlers run. TerminateScan must come
 * before Clear, because it runs the queued work and ends the scan.
 */
#include "Vyn_Saves.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_MainLoopQueue.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

namespace {

constexpr const char* INCONSISTENT = "Guarding from access to inconsistent data";

std::string LowerCase(std::string S) {
    // tolower is undefined for negative values other than EOF, which bytes above 127 would be
    // where char is signed; hence the cast.
    for (char& c : S) c = char(std::tolower(uint8_t(c)));
    return S;
}

// -1, 0 or 1 as A is smaller than, equal to or greater than B by the method's key.
template <typename T> int Order(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// Whether the mission file that follows the options is one the game's loader takes: a path below
// the program folder, or none. A save cut short there says nothing and counts as taken.
bool MissionFileLoads(TVynMemoryStream& S) {
    // S must stand right behind the options. The fields are found by position alone, so each one
    // before the mission name has to be read even though its value is dropped.
    try {
        if (!S.ReadBoolean()) TVynGameMinimap().Load(S); // single player: past the minimap
        S.ReadString();                                  // campaign name
        S.ReadByte();                                    // campaign map
        const std::string mission = S.ReadString();
        return mission.empty() || IsSafeRelativePath(FixPath(mission));
    } catch (const EStreamError&) {
        return true;
    }
}

} // namespace

TVynSaveInfo::TVynSaveInfo(const std::string& Folder, const std::string& Name)
    : Path(Folder), FileName(Name), GameInfo(std::make_unique<TVynGameInfo>()),
      GameOptions(std::make_unique<TVynGameOptions>()) {
    ScanSave();
}

// The first reason found is kept: a parse error, then a differing DATCRC, then the mission path. A
// missing file returns early and leaves GameInfo as it was, title included.
void TVynSaveInfo::ScanSave() {
    const std::string f = SavePath("sav");
    if (!FileExists(f)) {
        SaveError = "File not exists";
        return;
    }
    CRC = Adler32OfFile(f);
    TVynMemoryStream s;
    s.LoadFromFile(f);
    GameInfo->Load(s);
    // Behind a foreign or older header the options are not where this version puts them.
    if (GameInfo->ParseError.empty()) GameOptions->Load(s);
    SaveError = GameInfo->ParseError;
    if (SaveError.empty() && GameInfo->DATCRC != GameContext().GetDATCRC())
        SaveError = GameContext().GetText(2781);
    // Reads on from where GameOptions->Load left the stream, so it may run only when the header
    // parsed; the empty SaveError ensures that.
    if (SaveError.empty() && !MissionFileLoads(s))
        SaveError = "The save names a mission outside the game folder";
    if (!SaveError.empty()) GameInfo->Title = SaveError; // the list shows the reason in the title's place
}

bool TVynSaveInfo::LoadMinimap(TVynGameMinimap& Minimap) const {
    const std::string f = SavePath("sav");
    if (!FileExists(f)) return false;
    TVynMemoryStream s;
    s.LoadFromFile(f);
    // Header and options go into throwaway objects just to bring the stream to the multiplayer
    // flag; the members filled by ScanSave stay as they are.
    TVynGameInfo info;
    info.Load(s);
    if (!info.ParseError.empty()) return false;
    TVynGameOptions options;
    options.Load(s);
    if (s.ReadBoolean()) return false;
    Minimap.Load(s);
    return true;
}

bool TVynSaveInfo::IsValid() const {
    // The disk is asked again because SaveError dates from the scan, and the file may have been
    // deleted since.
    return FileExists(SavePath("sav")) && SaveError.empty() && GameInfo->IsValid(true);
}

bool TVynSaveInfo::IsReplayValid() const {
    return FileExists(SavePath("bas")) && FileExists(SavePath("rpl"));
}

bool CompareSaves(const TVynSaveInfo& I, const TVynSaveInfo& J, TSavesSortMethod Method) {
    int o = 0;
    switch (Method) {
    case ssByFileNameDesc:
    case ssByFileNameAsc:
        o = Order(LowerCase(I.FileName), LowerCase(J.FileName));
        break;
    case ssByDescriptionDesc:
    case ssByDescriptionAsc:
        o = Order(LowerCase(I.GameInfo->GetTitleWithTime()), LowerCase(J.GameInfo->GetTitleWithTime()));
        break;
    case ssByTimeDesc:
    case ssByTimeAsc:
        o = Order(I.GameInfo->TickCount, J.GameInfo->TickCount);
        break;
    case ssByPlayersDesc:
    case ssByPlayersAsc:
        o = Order(I.GameInfo->PlayerCount, J.GameInfo->PlayerCount);
        break;
    }
    // Descending methods have even values, ascending ones odd. For tick counts 100 and 200 the
    // order is -1: ssByTimeDesc (4) answers true, so 200 moves ahead, while ssByTimeAsc (5)
    // answers false. Equal keys are never exchanged.
    return Method % 2 == 0 ? o < 0 : o > 0;
}

TTSavesScanner::TTSavesScanner(bool AIsMultiplayer, TSaveAddEvent AOnSaveAdd, TEvent AOnSaveAddDone,
                               TEvent AOnTerminate)
    : IsMultiplayer(AIsMultiplayer), OnSaveAdd(std::move(AOnSaveAdd)),
      OnSaveAddDone(std::move(AOnSaveAddDone)), OnTerminate(std::move(AOnTerminate)) {
    // Execute calls OnSaveAdd without testing it; the other two callbacks may be empty.
    VYN_ASSERT(OnSaveAdd, "Assertion failure");
    // Started in the body, once every member that Execute uses has been built, since the thread
    // may run at once.
    FThread = std::thread([this] { Execute(); });
}

TTSavesScanner::~TTSavesScanner() {
    // The flag ends the loop after the file in hand. The join must follow, because the thread uses
    // this object and destroying a joinable std::thread ends the program.
    Terminate();
    WaitFor();
}

void TTSavesScanner::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TTSavesScanner::Execute() {
    namespace fs = std::filesystem;
    const std::string folder = ExeDir + (IsMultiplayer ? "SavesMP/" : "Saves/");
    try {
        std::error_code ec;
        // A missing or unreadable folder sets ec instead of throwing; the loop is then skipped and
        // the end of the scan is still reported.
        fs::directory_iterator it(folder, ec), end;
        for (; !ec && it != end && !FTerminated; it.increment(ec)) {
            std::error_code ec2;
            if (it->is_directory(ec2)) continue;
            const std::string file = it->path().filename().string();
            // The length test keeps size() - 4 from wrapping on short names. The comparison is
            // case-sensitive, so "a.SAV" is passed over.
            if (file.size() < 4 || file.compare(file.size() - 4, 4, ".sav") != 0) continue;
            const std::string name = StripFileExt(file);
            if (!IsSafeName(name)) {
                LogLine("Save skipped: its name is not a usable file name");
                continue;
            }
            // An exception here costs one save and its notification; one caught by the outer
            // handler ends the whole scan.
            try {
                auto info = std::make_unique<TVynSaveInfo>(folder, name);
                if (SW_SLOW_SAVE_SCAN) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                OnSaveAdd(std::move(info));
            } catch (const std::exception& e) {
                LogLine("Save " + name + " skipped: " + e.what());
                continue;
            }
            if (OnSaveAddDone) gMainLoopQueue.Post(OnSaveAddDone);
        }
    } catch (const std::exception& e) {
        LogLine(std::string("Save scan stopped: ") + e.what());
    }
    if (OnTerminate) gMainLoopQueue.Post(OnTerminate);
    // Set after OnTerminate is posted, so once TerminateScan sees it, the finish is already queued
    // for its last Drain.
    FFinished = true;
}

TVynSavesCollection::TVynSavesCollection(TSavesSortMethod ASortMethod) : SortMethod(ASortMethod) {}

TVynSavesCollection::~TVynSavesCollection() {
    // The scan has to end first or Clear would fail its assertion. Closures may outlive this
    // object in the queue, so the ticket is cut to keep them from using a dead pointer.
    TerminateScan();
    if (FTicket) FTicket->Owner = nullptr;
    Clear();
}

// The list keeps ownership. Sorting moves only the owning pointers, so the result stays valid
// until the save is deleted or the list cleared, whereas the index may change with the next save
// added.
TVynSaveInfo* TVynSavesCollection::GetSave(int32_t Index) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    VYN_ASSERT(Index >= 0 && Index < FCount, "Assertion failure");
    return FItems[size_t(Index)].get();
}

int32_t TVynSavesCollection::IndexOf(const std::string& Name) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    for (size_t i = 0; i < FItems.size(); i++)
        if (FItems[i]->FileName == Name) return int32_t(i);
    return -1;
}

void TVynSavesCollection::Clear() {
    std::lock_guard<std::recursive_mutex> g(FLock);
    VYN_ASSERT(!Scanning, INCONSISTENT);
    FItems.clear();
    FCount = 0;
}

// If the .sav goes but "a.rpl" cannot be removed, the result is {"a.rpl"} and the save still
// leaves the list. The reference s dies with the erase, so the kept names are built before it.
std::vector<std::string> TVynSavesCollection::DeleteSave(int32_t Index) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    VYN_ASSERT(Index >= 0 && Index < FCount, "Assertion failure");
    const TVynSaveInfo& s = *FItems[size_t(Index)];
    std::vector<std::string> kept;
    for (const char* ext : {"sav", "rpl", "bas"}) {
        const std::string f = s.SavePath(ext);
        if (std::remove(f.c_str()) == 0 || errno == ENOENT) continue; // a save need not have a replay
        LogLine("Could not delete " + f + ": " + std::strerror(errno));
        kept.push_back(s.FileName + "." + ext);
    }
    // The list names what is on disk: a save whose .sav stayed is still there.
    if (!FileExists(s.SavePath("sav"))) {
        FItems.erase(FItems.begin() + Index);
        FCount--;
    }
    return kept;
}

// Exchange sort, run under FLock: after pass i, slot i holds its final item. Ascending c, a, b
// becomes a, c, b and then a, b, c. Items with equal keys may change places.
void TVynSavesCollection::DoSort() {
    const size_t n = FItems.size();
    for (size_t i = 0; i < n; i++)
        for (size_t j = i; j < n; j++)
            if (CompareSaves(*FItems[i], *FItems[j], SortMethod)) std::swap(FItems[i], FItems[j]);
}

void TVynSavesCollection::Sort(TSavesSortMethod Method, const TNotifyEvent& OnSortComplete) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    SortMethod = Method;
    Scanning = false;
    DoSort();
    // Runs with FLock held; the mutex is recursive, so the handler can call GetSave or Clear on
    // this thread.
    if (OnSortComplete) OnSortComplete(this);
    // Restored from FScanRunning rather than to true, so sorting without a scan leaves Scanning
    // false.
    Scanning = FScanRunning;
}

void TVynSavesCollection::Refresh(bool Multiplayer, const TNotifyEvent& AOnRefresh) {
    TerminateScan();
    Clear();
    // Work still queued from an earlier scan must not reach the new list.
    if (FTicket) FTicket->Owner = nullptr;
    ScanFinished = false;
    OnRefresh = AOnRefresh;
    FScanRunning = true;
    Scanning = true;
    // A fresh ticket for each scan, shared with its closures, so that cutting one scan loose
    // leaves the next untouched.
    const auto ticket = std::make_shared<TScanTicket>(TScanTicket{this});
    FTicket = ticket;
    auto onMain = [ticket](void (TVynSavesCollection::*Handler)()) -> TTSavesScanner::TEvent {
        // The owner is tested when the work runs, not when it is posted, since the scan may be
        // replaced in between.
        return [ticket, Handler] {
            if (ticket->Owner) (ticket->Owner->*Handler)();
        };
    };
    FScanner = std::make_unique<TTSavesScanner>(
        Multiplayer,
        [ticket](std::unique_ptr<TVynSaveInfo> Info) {
            // Runs on the scanner thread: the list itself only changes on the main thread.
            auto box = std::make_shared<std::unique_ptr<TVynSaveInfo>>(std::move(Info));
            // The shared box keeps this closure copyable, which a captured unique_ptr would not.
            // If the ticket was cut, the save is freed along with the closure.
            gMainLoopQueue.Post([ticket, box] {
                if (ticket->Owner) ticket->Owner->AddScannedSave(std::move(*box));
            });
        },
        onMain(&TVynSavesCollection::NotifySaveAdded), onMain(&TVynSavesCollection::FinishScan));
}

void TVynSavesCollection::TerminateScan() {
    if (!FScanner) return;
    // Taken out first, so a handler run below that stops or restarts the scan finds none.
    const std::unique_ptr<TTSavesScanner> scanner = std::move(FScanner);
    // Handlers run by Drain may call Refresh and replace FTicket; this copy lets the last line
    // tell whether the scan is still the current one.
    const std::shared_ptr<TScanTicket> ticket = FTicket;
    scanner->Terminate();
    // What the scanner found reaches the list through the main-loop queue: keep it running while
    // waiting, and run what is left once the thread has ended.
    while (!scanner->Finished()) {
        gMainLoopQueue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    scanner->WaitFor();
    gMainLoopQueue.Drain();
    if (ticket && ticket->Owner == this && FTicket == ticket) FinishScan();
}

void TVynSavesCollection::AddScannedSave(std::unique_ptr<TVynSaveInfo> Info) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    // Deleted after the scanner read it, while this was still queued.
    if (!FileExists(Info->SavePath("sav"))) return;
    // FCount has 16 bits: one more than 65535 would wrap it to 0 while FItems kept growing.
    if (FCount == UINT16_MAX) {
        LogLine("Save " + Info->FileName + " not listed: the list is full");
        return;
    }
    FItems.push_back(std::move(Info));
    FCount++;
    Scanning = false;
    DoSort();
    Scanning = FScanRunning;
}

// Posted apart from the add, so OnRefresh also runs when AddScannedSave dropped the save. FLock is
// not held here, and the handler may itself end or restart the scan, hence the restore from
// FScanRunning.
void TVynSavesCollection::NotifySaveAdded() {
    Scanning = false;
    if (OnRefresh) OnRefresh(this);
    Scanning = FScanRunning;
}

// Only sets flags, so a second call from TerminateScan changes nothing. OnRefresh is not called,
// so ScanFinished alone tells of the end.
void TVynSavesCollection::FinishScan() {
    std::lock_guard<std::recursive_mutex> g(FLock);
    FScanRunning = false;
    Scanning = false;
    ScanFinished = true;
}
