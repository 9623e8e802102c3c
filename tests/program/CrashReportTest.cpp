// Crash reports, made in child processes that crash for real.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "Vyn_Clock.h"
#include "Vyn_CrashReporter.h"
#include "Vyn_Exceptions.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_Lists.h"
#include "Vyn_Main.h"

namespace {

using progfix::ProgramTest;

// The order of a directory listing is unspecified, so callers first assert that there is exactly
// one report and then use zips[0].
std::vector<std::string> ZipsIn(const std::string& Folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Folder)) {
        const std::string n = e.path().filename().string();
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test.
        if (n.rfind("Qor_Crash_r4001_", 0) == 0 && e.path().extension() == ".zip") out.push_back(e.path().string());
    }
    return out;
}

// An archive that cannot be opened gives an empty list, so the caller's checks for wanted names
// fail instead of the helper crashing.
std::vector<std::string> Entries(const std::string& Zip) {
    std::vector<std::string> out;
    int err = 0;
    zip_t* z = zip_open(Zip.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    // The name belongs to the open archive, so it is copied into a string before zip_close.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); i++) out.push_back(zip_get_name(z, zip_uint64_t(i), 0));
    zip_close(z);
    return out;
}

// Gives "" both for an archive that cannot be opened and for a missing entry. A check that some
// text is absent would pass on "" too, so it needs a check for text that is present beside it.
std::string EntryText(const std::string& Zip, const std::string& Name) {
    int err = 0;
    zip_t* z = zip_open(Zip.c_str(), ZIP_RDONLY, &err);
    if (!z) return "";
    std::string s;
    if (zip_file_t* f = zip_fopen(z, Name.c_str(), 0)) {
        char b[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, b, sizeof(b))) > 0) s.append(b, size_t(n));
        // The entry is closed before the archive it was opened from.
        zip_fclose(f);
    }
    zip_close(z);
    return s;
}

bool Has(const std::vector<std::string>& V, const std::string& S) {
    return std::find(V.begin(), V.end(), S) != V.end();
}

// The settings file in the report also starts with "Qor_", so the ending is tested as well. The
// result is "" when no log was packed.
std::string LogEntry(const std::vector<std::string>& V) {
    for (const std::string& e : V)
        if (e.rfind("Qor_", 0) == 0 && e.size() > 4 && e.substr(e.size() - 4) == ".log") return e;
    return "";
}

using progfix::InChild;

// A real null dereference, not caught as undefined behaviour before it faults.
__attribute__((no_sanitize("undefined"), noinline)) void StoreThroughNull(volatile int* P) {
    *P = 1;
}

// Called before the child starts, so that the settings file is on disk when the report gathers its
// entries.
void WriteSettings() {
    WriteFileText(ExeDir + SETTINGS_FILE, "[GFX]\r\nFullScreen=0\r\n");
}

} // namespace

TEST(CrashReport, LogLineNamesTheClassAndALocationErrorsPoint) {
    // The location is added to the message by the error itself or by the log line; the test fixes
    // only the joined text, with X and Y parted by a semicolon.
    const ELocError loc("No route", TVynPoint{12, 30});
    EXPECT_EQ(CrashLogLine(&loc), "Exception occured: ELocError: No route at location (12;30)");
    const std::runtime_error plain("broken");
    EXPECT_EQ(CrashLogLine(&plain), "Exception occured: std::runtime_error: broken");
    // A null pointer stands for something thrown that is not a std::exception, and still gets a
    // full line.
    EXPECT_EQ(CrashLogLine(nullptr), "Exception occured: an exception of unknown class");
}

TEST_F(ProgramTest, ExceptionInASinglePlayerGameLeavesTheGamesFiles) {
    WriteSettings();
    // The child reports through its exit code: 2 when no game started, 3 when the pass ended
    // without the program being marked as crashed, 0 when all went as wanted. Test macros in the
    // child could not mark a failure in the parent.
    const int status = InChild([&] {
        TFakeClock clock(1000);
        TVynMain main(Hidden());
        main.Start();
        gGameApp->StartSingleMap(ExeDir + "Maps/Highlands/Highlands.dat", "Highlands");
        if (!gGame) _exit(2);
        // Two of the three autosaves exist.
        for (const char* n : {"autosave01", "autosave02"})
            for (const char* ext : {"sav", "bas", "rpl"}) WriteFileText(TVynGame::SavePath(n, ext, false), "x");
        // The exception leaves the timer's handler inside RunOnePass, which must catch it and
        // return, or the next line would never be reached.
        gGameApp->UITimer.OnTimer = [] { throw ELocError("No route", TVynPoint{12, 30}); };
        // The faked time has to move on before the pass, so that the timer is due in it.
        clock.Advance(500);
        main.RunOnePass();
        // _exit skips destructors and exit handlers, so the child does not run clean-up that
        // belongs to the test process it was copied from.
        _exit(main.Crashed() ? 0 : 3);
    });
    ASSERT_NE(status, -1) << "the child never ended";
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const auto zips = ZipsIn(ExeDir + "Logs");
    // An assertion that stops the test, since zips[0] is read next.
    ASSERT_EQ(zips.size(), 1u);
    const auto entries = Entries(zips[0]);
    std::string list;
    for (const auto& e : entries) list += e + " ";
    for (const char* want : {"crash.txt", "Qor_Vantor_Settings.ini", "crashreport.sav", "crashreport.bas",
                             "crashreport.rpl", "Highlands.dat", "Highlands.map", "autosave01.sav", "autosave01.bas",
                             "autosave01.rpl", "autosave02.sav", "autosave02.bas", "autosave02.rpl"})
        EXPECT_TRUE(Has(entries, want)) << want << " missing from: " << list;
    // The third autosave was never written, so the report must leave it out and not fail over it.
    EXPECT_FALSE(Has(entries, "autosave03.sav"));
    const std::string log = LogEntry(entries);
    ASSERT_FALSE(log.empty()) << list;
    EXPECT_NE(EntryText(zips[0], log).find("Exception occured: ELocError: No route at location (12;30)"),
              std::string::npos);
    EXPECT_NE(EntryText(zips[0], "crash.txt").find("ELocError"), std::string::npos);
}

#ifdef QOR_VANTOR_BIN // the real program writes a signal's report
// Unlike an exception, the signal must still end the process after the report is written, so the
// parent looks at the signal and not at an exit code.
TEST_F(ProgramTest, NullDereferenceInTheMenuLeavesLogAndSettings) {
    WriteSettings();
    const int status = InChild([&] {
        TFakeClock clock(1000);
        TVynMain main(Hidden());
        main.Start();
        gGameApp->UITimer.OnTimer = [] { StoreThroughNull(nullptr); };
        clock.Advance(500);
        main.RunOnePass();
        // Reached only if the store did not fault; the parent then sees a normal exit and fails.
        _exit(4);
    });
    ASSERT_NE(status, -1) << "the crash report waited for ever";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the crash ends the program";
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const auto zips = ZipsIn(ExeDir + "Logs");
    ASSERT_EQ(zips.size(), 1u);
    const auto entries = Entries(zips[0]);
    std::string list;
    for (const auto& e : entries) list += e + " ";
    // The crash text, the settings and the log: no game was started, so there are no saves or map
    // files to pack.
    EXPECT_EQ(entries.size(), 3u) << list;
    EXPECT_TRUE(Has(entries, "crash.txt")) << list;
    EXPECT_TRUE(Has(entries, "Qor_Vantor_Settings.ini")) << list;
    const std::string log = LogEntry(entries);
    ASSERT_FALSE(log.empty()) << list;
    EXPECT_NE(EntryText(zips[0], log).find("Exception occured: SIGSEGV"), std::string::npos);
    const std::string crash = EntryText(zips[0], "crash.txt");
    EXPECT_NE(crash.find("SIGSEGV"), std::string::npos) << crash;
    // The frames are named afterwards from the debug information.
    EXPECT_NE(crash.find("TVynMain::RunOnePass"), std::string::npos) << crash;
    // The raw frames file is gone once the report holds them.
    for (const auto& e : std::filesystem::directory_iterator(ExeDir + "Logs"))
        EXPECT_EQ(e.path().filename().string().find("Qor_Crash_frames_"), std::string::npos);
}
#endif

// A report writer that never ends (its box waiting for a click nobody gives) is ended after the
// time limit, and the crashed copy ends too.
TEST_F(ProgramTest, AReportWriterThatNeverEndsIsEndedInTime) {
    WriteSettings();
    const std::string writer = ExeDir + "hanging_writer.sh";
    // With exec the shell becomes the sleep itself, so ending the writer's process leaves no
    // sleeping child behind.
    WriteFileText(writer, "#!/bin/sh\nexec sleep 600\n");
    std::filesystem::permissions(writer, std::filesystem::perms::owner_all);
    const int status = InChild(
        [&] {
            TFakeClock clock(1000);
            TVynMainOptions o = Hidden();
            o.CrashHelper = writer;
            TVynMain main(o);
            main.Start();
            // Set in the child, so the limit of the test process stays as it was.
            CrashReporter::SetHelperTimeLimit(200);
            gGameApp->UITimer.OnTimer = [] { StoreThroughNull(nullptr); };
            clock.Advance(500);
            main.RunOnePass();
            _exit(4);
        },
        60);
    // Removed before the assertions, because a failing ASSERT leaves the test at once and the
    // script would stay behind.
    std::filesystem::remove(writer);
    ASSERT_NE(status, -1) << "the crashed copy waited for ever";
    ASSERT_TRUE(WIFSIGNALED(status));
    // The copy must die from its own fault, even though its report writer had to be ended by
    // force.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

// std::terminate with an exception in flight writes one report, not a second one for the abort.
TEST_F(ProgramTest, TerminateWritesOneReport) {
    WriteSettings();
    const int status = InChild([&] {
        TVynMain main(Hidden());
        main.Start();
        try {
            throw EGameError("left unhandled");
        } catch (...) {
            // Called inside the handler, while the exception is still the current one, so the
            // report can name its class and message.
            std::terminate();
        }
    });
    ASSERT_NE(status, -1) << "the child never ended";
    ASSERT_TRUE(WIFSIGNALED(status));
    // std::terminate ends in abort, which raises SIGABRT. That signal comes after the report for
    // the exception and must not start another.
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const auto zips = ZipsIn(ExeDir + "Logs");
    ASSERT_EQ(zips.size(), 1u);
    const auto entries = Entries(zips[0]);
    EXPECT_TRUE(Has(entries, "Qor_Vantor_Settings.ini"));
    const std::string log = LogEntry(entries);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(EntryText(zips[0], log).find("Exception occured: EGameError: left unhandled"), std::string::npos);
    const std::string crash = EntryText(zips[0], "crash.txt");
    EXPECT_NE(crash.find("EGameError"), std::string::npos) << crash;
    EXPECT_EQ(crash.find("SIGABRT"), std::string::npos) << "the abort wrote a report over it";
    // The log on disk is read as well as the packed copy, since a line for the abort would be
    // added after the report was packed.
    EXPECT_EQ(LogText().find("SIGABRT"), std::string::npos);
}
