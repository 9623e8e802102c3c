#pragma once
// The crash report set up for this program: the dialog's texts in the player's language, and the
// handler that logs an unhandled exception and attaches the log, the settings and the running
// game's files to the report's zip.
#include <exception>
#include <string>

class TVynExceptions {
public:
    // HelperExe writes the report of a signal (empty: the running executable).
    explicit TVynExceptions(const std::string& HelperExe = "");
    ~TVynExceptions();
    TVynExceptions(const TVynExceptions&) = delete;
    TVynExceptions& operator=(const TVynExceptions&) = delete;

    // The dialog's texts from the text library (after each creation of it).
    void LoadTranslation();
    // Reports go into the log folder once it exists; the upload address is read from the settings.
    void LogFolderReady(const std::string& Folder);
    void LogFolderClosed();
    // Inside a catch: the report of the exception being handled; returns the zip's path.
    std::string HandleCurrentException();
};

// The log line of an unhandled exception, with the map point of a location error.
std::string CrashLogLine(const std::exception* E);

extern TVynExceptions* gExceptions;
