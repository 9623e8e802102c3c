#pragma once
// Our crash reporter: a report is a zip of attached files beside the logs, plus a text with the
// message and the stack. The C++ path (an exception that reached the main loop, or
// std::terminate) builds the report in the process. The signal path (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) runs on an alternate stack and only writes the raw frames into a file opened
// beforehand; a fresh copy of the program, started from the handler, then names the frames and
// writes the zip, so nothing unsafe runs inside the signal handler.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Vyn_GameHost.h"

// The report being built: the files to put into the zip, in order.
class TVynCrashReportBuild : public TVynCrashReport {
public:
    std::string Message; // what the dialog shows and crash.txt holds
    std::string ZipName; // file name of the zip, without folder
    std::vector<std::pair<std::string, std::string>> Files; // path, entry name
    void AttachFile(const std::string& Path, const std::string& ZipName) override;
};

// The dialog's texts; empty ones keep the built-in English.
struct TVynCrashTexts {
    std::string Title = "Crash report";
    std::string Intro = "The program ran into an error it could not handle and has to close.";
    std::string SendQuestion = "Send the crash report to the makers?";
    std::string SavedAs = "The crash report was saved as:";
    std::string Extra[11]; // the remaining translated settings, kept for the dialog's buttons
};

namespace CrashReporter {

// The program's part of a report: logs the exception and attaches its files.
using THandler = std::function<void(TVynCrashReportBuild& Report, const std::exception* E)>;

// The terminate handler and the signal handlers on a 1 MiB alternate stack. HelperExe is the
// program started on a signal to write the report (empty: only the raw frames are written).
void Install(const std::string& HelperExe);
void Uninstall();
// Reports go into Folder (with a trailing '/'): the raw-frames file is opened there now. The
// log and settings files are attached to a signal's report.
void SetReportFolder(const std::string& Folder, const std::string& LogFile, const std::string& SettingsFile);
void ClearReportFolder();
void SetHandler(THandler Handler);
// How long a crashed copy waits for the program writing its signal's report before ending it.
void SetHelperTimeLimit(uint32_t Ms);
void SetTexts(const TVynCrashTexts& Texts);
const TVynCrashTexts& Texts();
// Empty: nothing is ever sent.
void SetUploadAddress(const std::string& Address);
// The zip's name for a report made now.
std::string ZipNameNow();

// Inside a catch block (or with no exception): builds, writes and shows the report. Returns
// the zip's full path, empty when none could be written.
std::string HandleCurrentException();

// The helper's work, run by the program when started with the helper arguments: names the raw
// frames and writes the zip. Returns the exit code.
bool IsHelperCall(int argc, char** argv);
int RunHelper(int argc, char** argv);

// Writes the zip of the report into Folder; returns its full path. Raises EGameError on failure.
std::string WriteZip(const TVynCrashReportBuild& Report, const std::string& Folder, const std::string& Stack);
// Raw frames as backtrace_symbols_fd writes them, each named with its function and source line
// where the debug information tells (libdw), else kept as they are.
std::string NameFrames(const std::string& Raw);

} // namespace CrashReporter
