/*
 * Checks the text that the log and the performance log write, byte for byte, and how they behave
 * when files cannot be written. Two sources drive a log line: the date source supplies the
 * wall-clock stamp and the day banner, while the fake clock supplies the elapsed and delta
 * columns. The tests move them separately, so each column can be predicted. Both fakes are set up
 * before the log is created, because its constructor already writes the banner and two stamped
 * lines. The cleanup tests fake the age of files by changing their times and look at the folder
 * only after the deleting thread has finished.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "TestSupport.h"
#include "Vyn_DateTime.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Utils.h"

namespace {

// Registers itself as the global date source for as long as it lives. The destructor resets the
// source to nullptr instead of restoring an earlier one, so two instances must not overlap.
// Declare it before the log that reads dates through it, so that it is destroyed after that log.
class TFakeDates : public TVynDateSource {
public:
    explicit TFakeDates(double Start) : NowValue(Start) { SetDateSource(this); }
    ~TFakeDates() override { SetDateSource(nullptr); }
    double Now() override { return NowValue; }
    // Public so that a test can jump to another moment. Advancing the fake clock does not move it.
    double NowValue;
};

const std::string kBanner0305 = "================\r\nDate: 2024/03/05\r\n================\r\n";

} // namespace

TEST(DateTime, EncodeDecodeAndFormat) {
    // A leap day one millisecond before midnight: a rounding slip in either direction would show
    // up as a wrong day or a wrong field.
    const double dt = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd_hh-nn-ss-zzz", dt), "2024-02-29_23-59-59-999");
    // 1899-12-30 is day 0 of this date scale, and time parts left out count as midnight.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", EncodeDateTime(1899, 12, 30)),
              "1899/12/30 00:00:00:000");
    EXPECT_EQ(DateOf(dt) + 1, DateOf(EncodeDateTime(2024, 3, 1)));
    EXPECT_EQ(DateOf(EncodeDateTime(1899, 12, 30)), 0);
}

TEST(Log, NewFileStartsWithBannerAndTwoLines) {
    TTempDir dir;
    TFakeClock clock(5000);
    TFakeDates dates(EncodeDateTime(2024, 3, 5, 10, 20, 30, 40));
    const std::string name = dir.File("Logs/sub/Qor_test.log"); // missing folders are made
    // The old contents must vanish: creating a log on an existing file starts it afresh and does
    // not append.
    WriteFileText(name, "old contents");
    TVynLog log(name);
    EXPECT_EQ(ReadFileText(name),
              kBanner0305 + "10:20:30:040\t0s\t0ms\tLog is up and running. Game version: Brenlow r4001\r\n"
                            "10:20:30:040\t0s\t0ms\tTimestamp\tElapsed time\tDelta\tDescription\r\n");
}

TEST(Log, MidnightBannerDeltaAndUntimedLines) {
    TTempDir dir;
    // 0xFFFFFF00 is 256 ms before the wrap, so advancing by 1234 leaves the clock at 978. Unsigned
    // subtraction still gives 1234 elapsed.
    TFakeClock clock(0xFFFFFF00u); // the 32-bit clock wraps during this test
    TFakeDates dates(EncodeDateTime(2024, 3, 5, 23, 59, 58, 0));
    TVynLog log(dir.File("Qor_a.log"));
    // Remembers where the opening lines end, so the comparison below covers just what the test
    // adds.
    const size_t head = ReadFileText(log.FileName()).size();

    clock.Advance(1234);
    dates.NowValue = EncodeDateTime(2024, 3, 5, 23, 59, 59, 500);
    log.AddLine("first");
    clock.Advance(300);
    log.AddLineNoTime("untimed");
    // An untimed line leaves the delta base alone. The next delta therefore runs from "first": 300
    // + 266 = 566 ms, with 1234 + 566 = 1.8 s elapsed in total. The date has also changed by then,
    // so a new banner goes in front of that line.
    clock.Advance(266);
    dates.NowValue = EncodeDateTime(2024, 3, 6, 0, 0, 0, 250);
    log.AddLineWithNumber("count", -7);
    clock.Advance(10000);
    log.AddLineDoneFail("Reading palettes", false);
    log.AddLineDoneFail("Reading fonts", true);

    EXPECT_EQ(ReadFileText(log.FileName()).substr(head),
              "23:59:59:500\t1.234s\t1234ms\tfirst\r\n"
              "\t\tuntimed\r\n"
              "================\r\n"
              "Date: 2024/03/06\r\n"
              "================\r\n"
              "00:00:00:250\t1.8s\t566ms\tcount -7\r\n"
              "00:00:00:250\t11.8s\t10000ms\tReading palettes ... fail\r\n"
              "00:00:00:250\t11.8s\t0ms\tReading fonts ... done\r\n");
}

TEST(Log, AssertToLogLogsThenRaises) {
    TTempDir dir;
    TFakeClock clock(0);
    TFakeDates dates(EncodeDateTime(2024, 3, 5, 12, 0, 0, 0));
    TVynLog log(dir.File("Qor_b.log"));
    EXPECT_NO_THROW(log.AssertToLog(true, "fine"));
    // The message has to reach the file before the exception leaves, since the text is read back
    // after the throw.
    EXPECT_THROW(log.AssertToLog(false, "Font data Width*Height = 0"), EAssertionFailed);
    const std::string text = ReadFileText(log.FileName());
    EXPECT_NE(text.find("\t0ms\tASSERTION FAILED! Msg: Font data Width*Height = 0\r\n"), std::string::npos);
    EXPECT_EQ(text.find("fine"), std::string::npos);
}

TEST(Log, SafeHelpersWithAndWithoutLog) {
    // The helpers go through the global gLog, so the first half is meaningful only while no log is
    // installed. Lines are then dropped silently, but a failed LogAssert still throws.
    ASSERT_EQ(gLog, nullptr);
    EXPECT_NO_THROW(LogLine("nobody hears this"));
    EXPECT_NO_THROW(LogLineNoTime("x"));
    EXPECT_NO_THROW(LogLineDoneFail("x", true));
    EXPECT_NO_THROW(LogLineWithNumber("x", 1));
    EXPECT_THROW(LogAssert(false, "broken"), EAssertionFailed);

    TTempDir dir;
    gLog = new TVynLog(dir.File("Qor_c.log"));
    LogLine("heard");
    EXPECT_THROW(LogAssert(false, "broken"), EAssertionFailed);
    const std::string text = ReadFileText(gLog->FileName());
    // gLog must be null again, or the assertion at the top of this test would fail on a repeated
    // run in the same process.
    FreeAndClear(gLog);
    EXPECT_NE(text.find("\theard\r\n"), std::string::npos);
    EXPECT_NE(text.find("ASSERTION FAILED! Msg: broken\r\n"), std::string::npos);
}

TEST(Log, WriteFailureIsReportedOnceAndNeverThrows) {
    TTempDir dir;
    WriteFileText(dir.File("afile"), "x");
    testing::internal::CaptureStderr();
    {
        // "afile" is a regular file, so no folder can be created beneath it. The constructor and
        // the three calls after it all fail to write, yet the file name may appear on stderr just
        // once.
        TVynLog log(dir.File("afile/Logs/Qor_d.log")); // its folder cannot exist
        log.AddLine("one");
        log.AddLineNoTime("two");
        log.AddLineDoneFail("three", true);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Qor_d.log"), std::string::npos);
    EXPECT_EQ(err.find("Qor_d.log"), err.rfind("Qor_d.log")); // once
}

TEST(Log, OldLogsDeleterKeepsFourteenDays) {
    TTempDir dir;
    const time_t now = time(nullptr);
    const time_t day = 24 * 3600;
    // Name and age both decide. The age counts in either direction, so a file dated 15 days ahead
    // goes as well, while another prefix or extension protects a file however old it is.
    struct Case {
        const char* Name;
        time_t Age;
        bool Kept;
    } cases[] = {
        {"Qor_old.log", 15 * day, false},   {"Qor_future.log", -15 * day, false},
        {"Qor_recent.log", 13 * day, true}, {"Qor_new.log", 0, true},
        {"Other_old.log", 30 * day, true},  {"Qor_old.txt", 30 * day, true},
        {"QOR_upper.LOG", 15 * day, false}, // old logs are found whatever the case of their name
    };
    for (const Case& c : cases) {
        WriteFileText(dir.File(c.Name), "x");
        // Sets the access and modification times together, which ages the file without waiting.
        utimbuf t{now - c.Age, now - c.Age};
        ASSERT_EQ(utime(dir.File(c.Name).c_str(), &t), 0);
    }
    // A folder whose name and age both match must survive, because only files are to be deleted.
    ASSERT_TRUE(ForceDirectories(dir.File("Qor_folder.log")));
    utimbuf t{now - 30 * day, now - 30 * day};
    utime(dir.File("Qor_folder.log").c_str(), &t);

    TVynOldLogsDeleter deleter(dir.Path());
    // Deletion runs on another thread, so checking before this returns would be a race.
    deleter.WaitFor();
    for (const Case& c : cases) EXPECT_EQ(FileExists(dir.File(c.Name)), c.Kept) << c.Name;
    EXPECT_TRUE(DirectoryExists(dir.File("Qor_folder.log")));
    { TVynOldLogsDeleter missing(dir.File("nothing/")); } // a missing folder ends at once
}

TEST(Log, DeleteOldLogsRunsOnTheLogFolderAndIsJoined) {
    TTempDir dir;
    const time_t old = time(nullptr) - 20 * 24 * 3600;
    WriteFileText(dir.File("Logs/Qor_gone.log"), "x");
    utimbuf t{old, old};
    utime(dir.File("Logs/Qor_gone.log").c_str(), &t);
    {
        // The current log matches the name pattern too and is kept because it is new, whereas the
        // other file is 20 days old.
        TVynLog log(dir.File("Logs/Qor_now.log"));
        log.DeleteOldLogs();
    } // the destructor joins the thread
    EXPECT_FALSE(FileExists(dir.File("Logs/Qor_gone.log")));
    EXPECT_TRUE(FileExists(dir.File("Logs/Qor_now.log")));
}

TEST(PerfLog, WritesIndexAndSample) {
    TTempDir dir;
    TVynPerfLog perf;
    perf.AddSample(5);
    perf.AddSample(7);
    ASSERT_TRUE(perf.SaveToFile(dir.File("Logs/PerfLog.txt")));
    EXPECT_EQ(ReadFileText(dir.File("Logs/PerfLog.txt")), "0\t5\r\n1\t7\r\n");

    for (int i = 0; i < 2000; i++) perf.AddSample(0xFFFFFFFFu); // past one growth step; written signed
    EXPECT_EQ(perf.Count(), 2002);
    ASSERT_TRUE(perf.SaveToFile(dir.File("p.txt")));
    const std::string text = ReadFileText(dir.File("p.txt"));
    // The last row has index 2001, as 2 + 2000 samples count from 0. The compared tail is 2 + 4 +
    // 1 + 2 + 2 = 11 characters long.
    EXPECT_EQ(text.substr(text.size() - 11), "\r\n2001\t-1\r\n");
    WriteFileText(dir.File("afile"), "x");
    // An impossible path is reported through the return value, not by an exception.
    EXPECT_FALSE(perf.SaveToFile(dir.File("afile/p.txt")));
}
