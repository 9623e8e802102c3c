/*
 * Writes a tab-separated log with wall time, elapsed time and the delta since the previous timed
 * line, deletes old logs on a background thread and collects performance samples. The AddLine
 * variants meet in AddLineTime, which builds the text under FLock and passes it to AppendToFile.
 * The free functions wrap the global gLog and can be called while it is null.
 */
#include "Vyn_Defaults.h"
#include "Vyn_Log.h"

#include <system_error>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Vyn_Clock.h"
#include "Vyn_DateTime.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"

TVynLog* gLog = nullptr;

namespace {

const char* const kCRLF = "\r\n";

// Keeps the trailing slash, so a file name can be appended directly: "logs/a.log" gives "logs/",
// and a bare name gives an empty text.
std::string FolderOf(const std::string& FileName) {
    const size_t p = FileName.find_last_of('/');
    return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

// The shortest general form, "12.345" or "0", independent of the C locale.
std::string FloatToStr(double V) {
    char buf[64];
    // Fifteen significant digits hide binary rounding noise. The longest result has 22 characters,
    // so the buffer always suffices.
    auto r = std::to_chars(buf, buf + sizeof(buf), V, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

} // namespace

// ---- TVynOldLogsDeleter

TVynOldLogsDeleter::TVynOldLogsDeleter(const std::string& Folder) : FFolder(Folder) {
    // The thread uses this object through the captured pointer, so the object must stay in place
    // until the thread is joined.
    FThread = std::thread([this] { Execute(); });
}

TVynOldLogsDeleter::~TVynOldLogsDeleter() {
    // Destroying a std::thread that is still joinable ends the program, hence the join.
    WaitFor();
}

void TVynOldLogsDeleter::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TVynOldLogsDeleter::Execute() {
    DIR* d = opendir(FFolder.empty() ? "." : FFolder.c_str());
    if (!d) return;
    const double now = NowDateTime();
    std::vector<std::string> old;
    while (dirent* e = readdir(d)) {
        // The pattern of a Windows folder listing, which ignores case.
        if (fnmatch("Qor*.log", e->d_name, FNM_CASEFOLD) != 0) continue;
        const std::string path = FFolder + e->d_name;
        struct stat st;
        // lstat does not follow symbolic links, so links are skipped, as are folders with a
        // matching name.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const double written = UnixToDateTime(st.st_mtim.tv_sec, int32_t(st.st_mtim.tv_nsec / 1000000));
        const double age = now - written;
        // Ages are in days: a file 20 days old goes, one of exactly 14 stays. The negative bound
        // catches files dated more than 14 days ahead, which would otherwise stay for long.
        if (age > 14 || age < -14) old.push_back(path);
    }
    closedir(d);
    // Deletes only after the listing is closed, so the folder does not change while it is being
    // read.
    for (const std::string& p : old) unlink(p.c_str()); // failures do not matter
}

// ---- TVynLog

TVynLog::TVynLog(const std::string& FileName) : FFileName(FileName) {
    FStartTick = GetTimeMs();
    FPrevTick = FStartTick;
    const std::string folder = FolderOf(FileName);
    if (!folder.empty() && !ForceDirectories(folder)) ReportFailure("cannot create the folder " + folder);
    // Mode "wb" empties a log left under the same name; later writes append.
    if (FILE* f = std::fopen(FFileName.c_str(), "wb")) {
        if (std::fclose(f) != 0) ReportFailure(std::strerror(errno));
    } else {
        ReportFailure(std::strerror(errno));
    }
    AddLine(std::string("Log is up and running. Game version: ") + GAME_VERSION);
    AddLine("Timestamp\tElapsed time\tDelta\tDescription");
}

TVynLog::~TVynLog() {
    // Waits for the deleter thread to finish, so closing the log can take as long as the remaining
    // deletions.
    FDeleter.reset();
}

// Reports to stderr and only once. It must not write to the log: AppendToFile calls it with FLock
// held, and locking that mutex again would deadlock.
void TVynLog::ReportFailure(const std::string& What) {
    if (FFailureReported) return;
    FFailureReported = true;
    std::fprintf(stderr, "Log file %s cannot be written (%s); further failures are not reported\n",
                 FFileName.c_str(), What.c_str());
}

// Callers hold FLock. The file is opened and closed for each chunk, so finished lines do not sit
// in a stdio buffer if the program dies.
void TVynLog::AppendToFile(const std::string& Chunk) {
    FILE* f = std::fopen(FFileName.c_str(), "ab");
    if (!f) {
        ReportFailure(std::strerror(errno));
        return;
    }
    const bool ok = std::fwrite(Chunk.data(), 1, Chunk.size(), f) == Chunk.size();
    // Saved at once because fclose may change errno. The message then names the failed write, or
    // the failed close if the write went through.
    const int err = errno;
    if (std::fclose(f) != 0 || !ok) ReportFailure(std::strerror(ok ? errno : err));
}

void TVynLog::AddLineTime(const std::string& Text) {
    // The clocks are read inside the lock. Otherwise a thread could arrive with a tick older than
    // FPrevTick, and the unsigned difference would come out near 4294967295 ms.
    std::lock_guard<std::mutex> lock(FLock);
    const double now = NowDateTime();
    const uint32_t tick = GetTimeMs();
    std::string chunk;
    if (DateOf(FPrevDateTime) != DateOf(now)) {
        // The date banner and the line go out as one chunk. With a start at 1000, a previous line
        // at 2500 and now 3250, the line shows "2.25s" and "750ms".
        chunk += "================";
        chunk += kCRLF;
        chunk += "Date: " + FormatDateTime("yyyy/mm/dd", now) + kCRLF;
        chunk += "================";
        chunk += kCRLF;
    }
    // Unsigned differences stay right across one wrap of the 32-bit clock.
    chunk += FormatDateTime("hh:nn:ss:zzz", now) + "\t" +
             FloatToStr(double(uint32_t(tick - FStartTick)) / 1000) + "s\t" +
             std::to_string(uint32_t(tick - FPrevTick)) + "ms\t" + Text + kCRLF;
    AppendToFile(chunk);
    FPrevTick = tick;
    FPrevDateTime = now;
}

void TVynLog::AddLine(const std::string& Text) {
    AddLineTime(Text);
}

void TVynLog::AddLineWithNumber(const std::string& Text, int64_t N) {
    AddLineTime(Text + " " + std::to_string(N));
}

void TVynLog::AddLineDoneFail(const std::string& Text, bool Success) {
    AddLineTime(Text + " ... " + (Success ? "done" : "fail"));
}

// Leaves FPrevTick alone, so the next delta still counts from the last timed line.
void TVynLog::AddLineNoTime(const std::string& Text) {
    std::lock_guard<std::mutex> lock(FLock);
    AppendToFile("\t\t" + Text + kCRLF);
}

void TVynLog::AssertToLog(bool Condition, const std::string& Text, std::source_location Loc) {
    if (Condition) return;
    // Logged before the failure is raised, so the message is already in the file.
    AddLineTime("ASSERTION FAILED! Msg: " + Text);
    VynAssertFail(Text, Loc.file_name(), int(Loc.line()));
}

void TVynLog::DeleteOldLogs() {
    // Joins a deleter from an earlier call before a new one starts.
    FDeleter.reset();
    try {
        FDeleter = std::make_unique<TVynOldLogsDeleter>(FolderOf(FFileName));
    } catch (const std::system_error& e) {
        // No thread to spare: old logs stay until the next start, the log itself goes on.
        AddLine(std::string("Old logs not deleted: ") + e.what());
    }
}

void TVynLog::WaitForDeleter() {
    if (FDeleter) FDeleter->WaitFor();
}

// ---- Safe helpers

void LogLine(const std::string& Text) {
    if (gLog) gLog->AddLine(Text);
}
void LogLineWithNumber(const std::string& Text, int64_t N) {
    if (gLog) gLog->AddLineWithNumber(Text, N);
}
void LogLineDoneFail(const std::string& Text, bool Success) {
    if (gLog) gLog->AddLineDoneFail(Text, Success);
}
void LogLineNoTime(const std::string& Text) {
    if (gLog) gLog->AddLineNoTime(Text);
}
void LogAssert(bool Condition, const std::string& Text, std::source_location Loc) {
    if (Condition) return;
    if (gLog) gLog->AssertToLog(false, Text, Loc);
    // Covers the case without a log; with one, AssertToLog has already made this call. Loc is
    // handed on so that the failure names the caller's place, not this function.
    VynAssertFail(Text, Loc.file_name(), int(Loc.line()));
}

// Builds the exception only for its full text and does not throw it, so the caller carries on.
void LogAssertReport(const std::string& Text, std::source_location Loc) {
    LogLine("ASSERTION FAILED! Msg: " + EAssertionFailed(Text, Loc.file_name(), int(Loc.line())).FullText());
}

// ---- TVynPerfLog

void TVynPerfLog::AddSample(uint32_t Value) {
    // FCount counts the used samples, while the vector grows in steps of 1024 and its spare slots
    // are not saved.
    if (size_t(FCount) >= FSamples.size()) FSamples.resize(FSamples.size() + 1024);
    FSamples[size_t(FCount)] = Value;
    FCount++;
}

// Writes one "index, tab, value" line per sample. Values are printed as signed, so 4294967295
// appears as -1. A game error while writing is logged and returned as false.
bool TVynPerfLog::SaveToFile(const std::string& FileName) const {
    std::string text;
    for (int32_t i = 0; i < FCount; i++)
        text += std::to_string(i) + "\t" + std::to_string(int32_t(FSamples[size_t(i)])) + "\r\n";
    try {
        WriteFileAtomicInFolder(FileName, text.data(), text.size());
        return true;
    } catch (const EGameError& E) {
        LogLine("Performance log not saved: " + E.Message());
        return false;
    }
}
