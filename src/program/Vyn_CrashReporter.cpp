/*
 * Turns a crash into a zip and a message box, by two paths that meet in WriteZip and ShowReport.
 * An exception goes through HandleCurrentException, which does all the work inside the process. A
 * signal goes through OnSignal, which writes raw frames and starts the helper; there RunHelper
 * reads the frames back, names them and writes the zip. Install sets the handlers, while
 * SetReportFolder opens the frames file and fills the helper's arguments, so a signal starts the
 * helper only after both have run.
 */
#include "Vyn_CrashReporter.h"

#include <curl/curl.h>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "Vyn_DateTime.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformDialogs.h"

extern char** environ;

namespace {

constexpr const char* HELPER_SWITCH = "--qor-crash-report";
constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t ALT_STACK_SIZE = 1 << 20;

// Everything the signal handler touches is made before any crash: fixed buffers, an open file.
alignas(16) char gAltStack[ALT_STACK_SIZE];
char gHelperPath[4096];
char gRawPath[4096];
char gFolder[4096];
char gLogFile[4096];
char gSettingsFile[4096];
// Argument list for execve: six arguments and the null that ends them. The entries point into
// static buffers, so nothing has to be allocated once a signal has come.
char* gHelperArgv[7];
char gHelperSwitch[32];
int gRawFd = -1;
bool gInstalled = false;
// The crashed copy waits this long for the report writer (its box waits for the player), then
// ends it: the zip is written before the box shows.
volatile uint32_t gHelperLimitMs = 120000;
struct sigaction gOldActions[std::size(SIGNALS)];
std::terminate_handler gOldTerminate = nullptr;

CrashReporter::THandler gHandler;
TVynCrashTexts gTexts;
std::string gUploadAddress;

bool CopyTo(char* Dest, size_t Size, const std::string& Text) {
    if (Text.size() + 1 > Size) return false;
    std::memcpy(Dest, Text.c_str(), Text.size() + 1);
    return true;
}

// An empty first byte means off, so ClearReportFolder, or an Install with an empty helper path,
// keeps OnSignal from forking.
bool HelperReady() {
    return gHelperPath[0] && gFolder[0] && gRawFd >= 0;
}

// Async-signal-safe text output.
void WriteRaw(const char* Text) {
    if (gRawFd < 0) return;
    size_t n = std::strlen(Text);
    while (n > 0) {
        const ssize_t w = write(gRawFd, Text, n);
        if (w <= 0) return;
        Text += w;
        n -= size_t(w);
    }
}

void WriteNumber(int N) {
    char b[16];
    // Digits are filled in from the end: for 11 the terminator is at 15, then '1' goes to 14 and
    // 13, and the text starts at 13. The loop stops at index 1 at the latest, which leaves index 0
    // for the sign.
    int i = 15;
    b[i] = 0;
    unsigned v = N < 0 ? unsigned(-N) : unsigned(N);
    do {
        b[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (N < 0) b[--i] = '-';
    WriteRaw(b + i);
}

uint64_t MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

// Async-signal-safe: polls the writer and ends it once the time limit has passed.
void WaitForHelper(pid_t P) {
    const uint64_t start = MonotonicMs();
    for (;;) {
        int status = 0;
        // With WNOHANG the result is 0 while the helper still runs. Its own id means it has ended
        // and is reaped; an error other than EINTR means there is nothing to wait for.
        const pid_t r = waitpid(P, &status, WNOHANG);
        if (r == P || (r < 0 && errno != EINTR)) return;
        if (MonotonicMs() - start >= gHelperLimitMs) break;
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(P, SIGKILL);
    int status = 0;
    while (waitpid(P, &status, 0) < 0 && errno == EINTR) {
    }
    static const char late[] = "The crash report writer did not finish in time and was ended.\n";
    if (write(STDERR_FILENO, late, sizeof(late) - 1) < 0) {
    }
}

void OnSignal(int Sig, siginfo_t*, void*) {
    // A second signal during the report, for instance from backtrace itself, skips to the default
    // action; otherwise a crash in here could start the same work over.
    static volatile sig_atomic_t busy = 0;
    if (!busy) {
        busy = 1;
        // RunHelper reads the number back from the very start of the file, so this line has to
        // come first and keep its wording.
        WriteRaw("Signal ");
        WriteNumber(Sig);
        WriteRaw("\n");
        void* frames[64];
        const int n = backtrace(frames, 64);
        if (gRawFd >= 0) {
            backtrace_symbols_fd(frames, n, gRawFd);
            fsync(gRawFd);
        }
        // A fresh process names the frames and writes the zip; this one only waits.
        if (HelperReady()) {
            const pid_t p = fork();
            if (p == 0) {
                execve(gHelperPath, gHelperArgv, environ);
                // Reached only if execve failed. _exit leaves without running exit handlers or
                // flushing stdio buffers copied from the crashed process.
                _exit(127);
            }
            if (p > 0) WaitForHelper(p);
        }
    }
    // The signal is blocked while its handler runs, so the raised one waits for the return and
    // then ends the process by the default action. The exit status thereby still names the real
    // signal.
    signal(Sig, SIG_DFL);
    raise(Sig);
}

void OnTerminate() {
    CrashReporter::HandleCurrentException();
    // The report is made: the abort below must not make a second one.
    signal(SIGABRT, SIG_DFL);
    std::abort();
}

std::string Demangle(const char* Name) {
    if (!Name) return "";
    int status = 0;
    char* d = abi::__cxa_demangle(Name, nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : Name;
    std::free(d);
    return s;
}

std::string SignalName(int Sig) {
    switch (Sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal " + std::to_string(Sig);
    }
}

std::string CurrentStack() {
    void* frames[64];
    const int n = backtrace(frames, 64);
    std::string raw;
    if (char** names = backtrace_symbols(frames, n)) {
        for (int i = 0; i < n; i++) raw += std::string(names[i]) + "\n";
        std::free(names);
    }
    return CrashReporter::NameFrames(raw);
}

// "path/file(+0x1a2b) [0x55...]": a frame without an exported symbol, at its offset in the file.
bool ParseFrame(const std::string& Line, std::string& File, std::string& Offset) {
    if (Line.empty() || Line[0] == '(') return false;
    // "prog(+0x1a2b) [0x55...]" matches and gives File "prog" and Offset "1a2b". "prog(main+0x1d)"
    // already has a name before the plus and is left alone, as is the "Signal 11" line.
    const size_t open = Line.find("(+0x");
    if (open == std::string::npos) return false;
    const size_t close = Line.find(')', open);
    if (close == std::string::npos || close == open + 4) return false;
    Offset = Line.substr(open + 4, close - open - 4);
    if (Offset.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    File = Line.substr(0, open);
    return true;
}

// libcurl takes a count other than the full one as a write error, and without a callback it would
// print the reply to stdout.
size_t IgnoreBody(char*, size_t Size, size_t Count, void*) {
    return Size * Count;
}

bool Upload(const std::string& Zip) {
    CURL* c = curl_easy_init();
    if (!c) return false;
    std::string url = gUploadAddress;
    if (!url.empty() && url.back() != '/') url += '/';
    url += std::string("crashupload.php?rev=") + GAME_REVISION;
    curl_mime* mime = curl_mime_init(c);
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, "file");
    curl_mime_filedata(part, Zip.c_str());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, IgnoreBody);
    const CURLcode r = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    curl_mime_free(mime);
    curl_easy_cleanup(c);
    // curl_easy_perform also returns CURLE_OK for an answer such as 404, so the status has to be
    // tested as well.
    return r == CURLE_OK && code >= 200 && code < 300;
}

// Shows the report; with an address and the player's consent the zip is sent too.
void ShowReport(const std::string& Message, const std::string& Zip) {
    std::string text = Message.empty() ? gTexts.Intro : Message;
    if (!Zip.empty()) text += "\r\n\r\n" + gTexts.SavedAs + "\r\n" + Zip;
    if (gUploadAddress.empty() || Zip.empty()) {
        ShowMessageDialog(text, gTexts.Title, bi_Error);
        return;
    }
    if (AskYesNoDialog(text + "\r\n\r\n" + gTexts.SendQuestion, gTexts.Title, false) && !Upload(Zip))
        ShowMessageDialog("The crash report could not be sent.", gTexts.Title, bi_Warning);
}

std::string ReadAll(const std::string& Path) {
    std::string s;
    if (FILE* f = std::fopen(Path.c_str(), "rb")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof(b), f)) > 0) s.append(b, n);
        std::fclose(f);
    }
    return s;
}

} // namespace

void TVynCrashReportBuild::AttachFile(const std::string& Path, const std::string&) {
    std::string name = Path.substr(Path.find_last_of('/') + 1);
    // WriteZip adds with the overwrite flag, so an equal name would replace the earlier entry.
    // Three files called save.dat become save.dat, 2_save.dat and 3_save.dat.
    std::set<std::string> used;
    for (const auto& f : Files) used.insert(f.second);
    // Two files of one name (a save and an autosave folder) both go in.
    for (int i = 2; used.count(name); i++) name = std::to_string(i) + "_" + Path.substr(Path.find_last_of('/') + 1);
    Files.emplace_back(Path, name);
}

namespace CrashReporter {

void Install(const std::string& HelperExe) {
    CopyTo(gHelperPath, sizeof(gHelperPath), HelperExe);
    // backtrace loads its unwinder on first use: do that now, not inside a signal handler.
    void* f[2];
    backtrace(f, 2);
    // A later call only changes the helper path. Going on would save OnSignal itself into
    // gOldActions, and Uninstall could not restore the former handlers.
    if (gInstalled) return;
    stack_t ss{};
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof(gAltStack);
    // After a stack overflow the normal stack has no room for a handler; SA_ONSTACK below makes it
    // run here. The setting belongs to the calling thread.
    sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_sigaction = OnSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(SIGNALS); i++) sigaction(SIGNALS[i], &sa, &gOldActions[i]);
    gOldTerminate = std::set_terminate(OnTerminate);
    gInstalled = true;
}

void Uninstall() {
    if (!gInstalled) return;
    for (size_t i = 0; i < std::size(SIGNALS); i++) sigaction(SIGNALS[i], &gOldActions[i], nullptr);
    std::set_terminate(gOldTerminate);
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    gInstalled = false;
    ClearReportFolder();
}

void SetReportFolder(const std::string& Folder, const std::string& LogFile, const std::string& SettingsFile) {
    // Has to come first: it deletes the old file by gRawPath, which is overwritten below. The
    // process id in the new name, as in Qor_Crash_frames_4211.txt, keeps two running copies apart.
    ClearReportFolder();
    const std::string raw = Folder + "Qor_Crash_frames_" + std::to_string(getpid()) + ".txt";
    if (!CopyTo(gFolder, sizeof(gFolder), Folder) || !CopyTo(gRawPath, sizeof(gRawPath), raw) ||
        !CopyTo(gLogFile, sizeof(gLogFile), LogFile) || !CopyTo(gSettingsFile, sizeof(gSettingsFile), SettingsFile)) {
        // An empty folder makes HelperReady false and keeps HandleCurrentException from writing a
        // zip, so a path that doesn't fit turns file reports off.
        gFolder[0] = 0;
        return;
    }
    gRawFd = open(gRawPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CopyTo(gHelperSwitch, sizeof(gHelperSwitch), HELPER_SWITCH);
    gHelperArgv[0] = gHelperPath;
    gHelperArgv[1] = gHelperSwitch;
    gHelperArgv[2] = gRawPath;
    gHelperArgv[3] = gFolder;
    gHelperArgv[4] = gLogFile;
    gHelperArgv[5] = gSettingsFile;
    gHelperArgv[6] = nullptr;
}

void ClearReportFolder() {
    if (gRawFd >= 0) {
        close(gRawFd);
        gRawFd = -1;
        // Nothing crashed: the empty frames file goes.
        unlink(gRawPath);
    }
    gFolder[0] = 0;
}

void SetHandler(THandler Handler) {
    gHandler = std::move(Handler);
}

void SetTexts(const TVynCrashTexts& Texts) {
    gTexts = Texts;
}

const TVynCrashTexts& Texts() {
    return gTexts;
}

void SetHelperTimeLimit(uint32_t Ms) {
    gHelperLimitMs = Ms;
}

void SetUploadAddress(const std::string& Address) {
    gUploadAddress = Address;
}

std::string ZipNameNow() {
    return std::string("Qor_Crash_") + GAME_REVISION + "_" + FormatDateTime("yyyy-mm-dd_hh-nn-ss", NowDateTime()) +
           ".zip";
}

std::string HandleCurrentException() {
    TVynCrashReportBuild report;
    report.ZipName = ZipNameNow();
    // A std::exception from the handler must not lose the report: its text joins the message, and
    // the zip still gets what was attached so far.
    auto build = [&](const std::exception* E) {
        try {
            if (gHandler) gHandler(report, E);
        } catch (const std::exception& X) {
            report.Message += std::string("\r\n(the report itself failed: ") + X.what() + ")";
        }
    };
    if (std::exception_ptr p = std::current_exception()) {
        try {
            std::rethrow_exception(p);
        } catch (const std::exception& E) {
            build(&E);
        } catch (...) {
            build(nullptr);
        }
    } else {
        build(nullptr);
    }
    std::string zip;
    if (gFolder[0]) {
        try {
            // The stack is that of this call: in a catch block the frames between the throw and
            // the catch are already gone.
            zip = WriteZip(report, gFolder, CurrentStack());
        } catch (const std::exception& E) {
            std::fprintf(stderr, "The crash report could not be written: %s\n", E.what());
        }
    }
    std::fprintf(stderr, "%s\n%s\n", report.Message.c_str(), zip.c_str());
    ShowReport(report.Message, zip);
    return zip;
}

std::string WriteZip(const TVynCrashReportBuild& Report, const std::string& Folder, const std::string& Stack) {
    const std::string path = Folder + Report.ZipName;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw EGameError("Unable to create " + path);
    const std::string text = Report.Message + "\r\n\r\n" + Stack;
    bool ok = true;
    // libzip doesn't copy this buffer, and the 0 leaves it to the caller: text has to live until
    // zip_close, which does the reading.
    if (zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0)) {
        if (zip_file_add(z, "crash.txt", s, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            ok = false;
        }
    }
    for (const auto& [file, name] : Report.Files) {
        // A file whose source can't be made is left out and the rest still goes in. After a
        // successful add the archive owns the source; after a failed one it has to be freed here.
        zip_source_t* s = zip_source_file(z, file.c_str(), 0, -1);
        if (!s) continue;
        if (zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) zip_source_free(s);
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it has to be dropped before the throw.
        zip_discard(z);
        throw EGameError("Unable to write " + path);
    }
    if (!ok) throw EGameError("Unable to write the report into " + path);
    return path;
}

std::string NameFrames(const std::string& Raw) {
    static const Dwfl_Callbacks callbacks = {dwfl_build_id_find_elf, dwfl_standard_find_debuginfo,
                                             dwfl_offline_section_address, nullptr};
    std::unique_ptr<Dwfl, void (*)(Dwfl*)> dwfl(dwfl_begin(&callbacks), dwfl_end);
    // Modules by file; one that couldn't be opened is kept as null, so it isn't tried again for
    // its other frames. The pointers belong to dwfl and end with it.
    std::map<std::string, Dwfl_Module*> modules;
    std::istringstream in(Raw);
    std::string line, out;
    while (std::getline(in, line)) {
        std::string named, file, offset;
        if (dwfl && ParseFrame(line, file, offset)) {
            auto it = modules.find(file);
            if (it == modules.end()) {
                Dwfl_Module* mod = dwfl_report_offline(dwfl.get(), file.c_str(), file.c_str(), -1);
                dwfl_report_end(dwfl.get(), nullptr, nullptr);
                it = modules.emplace(file, mod).first;
            }
            if (Dwfl_Module* mod = it->second) {
                Dwarf_Addr low = 0;
                // low is where libdwfl has placed the module, so the offset in the file is added
                // to it: 1a2b is looked up at low + 0x1a2a. Without the step back, a call at the
                // end of a line would be given the line after it.
                dwfl_module_info(mod, nullptr, &low, nullptr, nullptr, nullptr, nullptr, nullptr);
                // A return address: the call is the byte before.
                const Dwarf_Addr addr = low + std::strtoull(offset.c_str(), nullptr, 16) - 1;
                if (const char* fn = dwfl_module_addrname(mod, addr)) {
                    named = Demangle(fn);
                    int lineNo = 0;
                    if (Dwfl_Line* l = dwfl_module_getsrc(mod, addr))
                        if (const char* src = dwfl_lineinfo(l, nullptr, &lineNo, nullptr, nullptr, nullptr))
                            named += std::string(" at ") + src + ":" + std::to_string(lineNo);
                }
            }
        }
        out += named.empty() ? line + "\n" : named + "  [" + line + "]\n";
    }
    return out;
}

bool IsHelperCall(int argc, char** argv) {
    // The count is tested first so that argv[1] exists. Six is the program, the switch and the
    // four paths from SetReportFolder.
    return argc == 6 && std::strcmp(argv[1], HELPER_SWITCH) == 0;
}

int RunHelper(int argc, char** argv) {
    if (!IsHelperCall(argc, argv)) return 2;
    const std::string rawPath = argv[2], folder = argv[3], logFile = argv[4], settings = argv[5];
    const std::string raw = ReadAll(rawPath);
    int sig = 0;
    std::sscanf(raw.c_str(), "Signal %d", &sig);
    const std::string message = "Exception occured: " + SignalName(sig) + ": " + strsignal(sig);
    // Written before the zip is made, so the attached log holds the crash line too. Mode "ab"
    // creates a missing log.
    if (FILE* f = std::fopen(logFile.c_str(), "ab")) {
        const std::string line = FormatDateTime("hh:nn:ss:zzz", NowDateTime()) + "\t" + message + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
    TVynCrashReportBuild report;
    report.Message = message;
    report.ZipName = ZipNameNow();
    if (FileExists(logFile)) report.AttachFile(logFile, report.ZipName);
    if (FileExists(settings)) report.AttachFile(settings, report.ZipName);
    std::string zip;
    try {
        zip = WriteZip(report, folder, NameFrames(raw));
        // Deleted only once the zip exists: if WriteZip throws, the raw frames stay on disk as a
        // trace of the crash.
        unlink(rawPath.c_str());
    } catch (const std::exception& E) {
        std::fprintf(stderr, "The crash report could not be written: %s\n", E.what());
    }
    std::fprintf(stderr, "%s\n%s\n", message.c_str(), zip.c_str());
    ShowReport(message, zip);
    return zip.empty() ? 1 : 0;
}

} // namespace CrashReporter
