#pragma once
// The run's text log, the old-log deleter and the performance log.
#include <cstdint>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

// Deletes the program's log files ("Qor*.log") in a folder that are more than 14 days older or newer
// than now. Runs on its own thread from construction; the destructor joins it (the work is short).
class TVynOldLogsDeleter {
public:
    explicit TVynOldLogsDeleter(const std::string& Folder);
    ~TVynOldLogsDeleter();
    TVynOldLogsDeleter(const TVynOldLogsDeleter&) = delete;
    TVynOldLogsDeleter& operator=(const TVynOldLogsDeleter&) = delete;
    // Waits until the work is done.
    void WaitFor();

private:
    std::string FFolder;
    std::thread FThread;
    void Execute();
};

// One file per run, opened, appended and closed for every line so each line is on disk at once.
// It never throws on I/O: the first failure is reported to stderr and logging goes on.
class TVynLog {
public:
    explicit TVynLog(const std::string& FileName);
    ~TVynLog(); // joins the old-log deleter
    TVynLog(const TVynLog&) = delete;
    TVynLog& operator=(const TVynLog&) = delete;

    void AddLine(const std::string& Text);
    void AddLineWithNumber(const std::string& Text, int64_t N);
    void AddLineDoneFail(const std::string& Text, bool Success);
    void AddLineNoTime(const std::string& Text);
    // Logs "ASSERTION FAILED! Msg: " + Text and raises EAssertionFailed when Condition is false.
    void AssertToLog(bool Condition, const std::string& Text,
                     std::source_location Loc = std::source_location::current());
    // Starts the deleter on the log's folder (once; a second call waits for the first run).
    void DeleteOldLogs();
    // Waits for the deleter, for tests and the shutdown.
    void WaitForDeleter();

    const std::string& FileName() const { return FFileName; }

private:
    std::mutex FLock; // the scanner threads may log too
    std::string FFileName;
    uint32_t FStartTick;
    uint32_t FPrevTick;
    double FPrevDateTime = 0;
    bool FFailureReported = false;
    std::unique_ptr<TVynOldLogsDeleter> FDeleter;

    void AddLineTime(const std::string& Text);
    void AppendToFile(const std::string& Chunk);
    void ReportFailure(const std::string& What);
};

// The global log; null when none is open (tests, tools, before start-up has made it).
extern TVynLog* gLog;

// Safe calls on gLog: they do nothing while no log is open.
void LogLine(const std::string& Text);
void LogLineWithNumber(const std::string& Text, int64_t N);
void LogLineDoneFail(const std::string& Text, bool Success);
void LogLineNoTime(const std::string& Text);
// Logs through gLog when open, and always raises EAssertionFailed when Condition is false.
void LogAssert(bool Condition, const std::string& Text,
               std::source_location Loc = std::source_location::current());
// A broken invariant the caller goes on from: logged as "ASSERTION FAILED! Msg: " + the text with
// its place, as the crash report shows it, and not raised.
void LogAssertReport(const std::string& Text, std::source_location Loc = std::source_location::current());

// A growable list of samples written as "index<TAB>sample" lines.
class TVynPerfLog {
public:
    void AddSample(uint32_t Value);
    // Creates the folder and writes the file (atomically). Never throws; false on failure, which
    // goes to the log.
    bool SaveToFile(const std::string& FileName) const;
    int32_t Count() const { return FCount; }

private:
    int32_t FCount = 0;
    std::vector<uint32_t> FSamples; // its length is the capacity
};
