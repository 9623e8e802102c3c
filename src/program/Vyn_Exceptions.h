#pragma once
// The crash report set up for this program: the dialog's texts in the player's language, and the
// handler that logs an unhandled exception and attaches the log, the settings and the running
// game's files to the report's zip.
#include <string>

class TVynExceptions {
public:
    TVynExceptions();
    ~TVynExceptions();
    TVynExceptions(const TVynExceptions&) = delete;
    TVynExceptions& operator=(const TVynExceptions&) = delete;

    // The dialog's texts from the text library (after each creation of it).
    void LoadTranslation();
    // Reports go into the log folder once it exists.
    void LogFolderReady(const std::string& Folder);
    void LogFolderClosed();
    // Inside a catch: the report of the exception being handled.
    void HandleCurrentException();
};

extern TVynExceptions* gExceptions;
