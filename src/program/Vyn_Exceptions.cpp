/*
 * Joins the crash reporter to the program. The constructor registers a handler and installs the
 * reporter, and the destructor takes both back. In between, the handler turns an exception into a
 * log line, a dialog message and attached files. The log, the text library and the game are tested
 * for null before use, since a crash can come while they do not exist.
 */
#include "Vyn_Exceptions.h"

#include <unistd.h>

#include "Vyn_CrashReporter.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_IniFile.h"
#include "Vyn_Lists.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Points.h"
#include "Vyn_Settings.h"
#include "Vyn_TextLibrary.h"
#include "Vyn_Utils.h"

TVynExceptions* gExceptions = nullptr;

namespace {

// readlink writes no terminating zero, so the string is built from the returned length; a failed
// call gives an empty path.
std::string RunningExecutable() {
    char b[4096];
    const ssize_t n = readlink("/proc/self/exe", b, sizeof(b) - 1);
    return n > 0 ? std::string(b, size_t(n)) : "";
}

// Without a log the report stays as it came. The line is logged before the log file is attached,
// and a text library only adds an introduction above that same line.
void ProgramPart(TVynCrashReportBuild& Report, const std::exception* E) {
    if (!gLog) return;
    const std::string message = CrashLogLine(E);
    gLog->AddLine(message);
    Report.Message = gTextLibrary ? gTextLibrary->GetText(2706) + sLineBreak + sLineBreak + message : message;
    if (gGame) gGame->AttachCrashReport(Report, Report.ZipName);
    Report.AttachFile(gLog->FileName(), Report.ZipName);
    if (FileExists(ExeDir + SETTINGS_FILE)) Report.AttachFile(ExeDir + SETTINGS_FILE, Report.ZipName);
}

} // namespace

// A null E stands for something thrown that is not a std::exception.
std::string CrashLogLine(const std::exception* E) {
    if (!E) return "Exception occured: an exception of unknown class";
    std::string s = "Exception occured: " + ErrorClassName(*E) + ": " + E->what();
    if (const auto* loc = dynamic_cast<const ELocError*>(E)) s += " at location " + PointToStr(loc->Loc);
    return s;
}

TVynExceptions::TVynExceptions(const std::string& HelperExe) {
    CrashReporter::SetHandler(ProgramPart);
    CrashReporter::Install(HelperExe.empty() ? RunningExecutable() : HelperExe);
}

TVynExceptions::~TVynExceptions() {
    CrashReporter::Uninstall();
    CrashReporter::SetHandler(nullptr);
}

void TVynExceptions::LoadTranslation() {
    if (!gTextLibrary) return;
    auto t = [](uint16_t Id) { return gTextLibrary->GetText(Id); };
    TVynCrashTexts texts;
    texts.Intro = t(2706);
    texts.Title = t(2707);
    texts.SavedAs = t(2708);
    texts.SendQuestion = t(2716);
    // The index is the slot in Extra: slots 2 to 4 share text 2726 and slots 5 to 7 share 2725.
    const uint16_t extra[] = {2717, 2724, 2726, 2726, 2726, 2725, 2725, 2725, 2727, 2728, 2729};
    for (size_t i = 0; i < std::size(extra); i++) texts.Extra[i] = t(extra[i]);
    CrashReporter::SetTexts(texts);
}

void TVynExceptions::LogFolderReady(const std::string& Folder) {
    CrashReporter::SetReportFolder(Folder, gLog ? gLog->FileName() : "", ExeDir + SETTINGS_FILE);
    // The address of the upload server is the player's choice; without one nothing is sent.
    TVynIniFile ini;
    ini.LoadFromFile(ExeDir + SETTINGS_FILE);
    CrashReporter::SetUploadAddress(ini.ReadString("Crash", "UploadAddress", ""));
}

void TVynExceptions::LogFolderClosed() {
    CrashReporter::ClearReportFolder();
}

std::string TVynExceptions::HandleCurrentException() {
    return CrashReporter::HandleCurrentException();
}
