#pragma once
// The error classes every game routine raises, and the one assertion macro.
#include <cstdint>
#include <stdexcept>
#include <string>

// Base of every error the game catches: game and load starters catch it and show the error page.
class EGameError : public std::runtime_error {
public:
    explicit EGameError(const std::string& Msg) : std::runtime_error(Msg) {}
    std::string Message() const { return what(); }
};

// A broken invariant: the message, the source file and the line of the check.
class EAssertionFailed : public EGameError {
public:
    EAssertionFailed(const std::string& Msg, const char* AFile, int ALine);
    std::string SourceFile;
    int Line;
    // "message (file, line N)", as the crash report shows it.
    std::string FullText() const;
};

// A value that does not fit the field it goes to.
class ERangeError : public EGameError {
public:
    explicit ERangeError(const std::string& Msg = "Range check error") : EGameError(Msg) {}
};

// An integer sum, difference or product that overflows.
class EOverflowError : public EGameError {
public:
    explicit EOverflowError(const std::string& Msg = "Arithmetic overflow") : EGameError(Msg) {}
};

// Short read, bad marker or bad count in a typed stream.
class EStreamError : public EGameError {
public:
    explicit EStreamError(const std::string& Msg) : EGameError(Msg) {}
};

[[noreturn]] void VynAssertFail(const std::string& Msg, const char* File, int Line);

// The exception's class name as the log and the error page show it, for instance "EGameError".
std::string ErrorClassName(const std::exception& E);

// The one assertion macro: raises EAssertionFailed with the message, file and line.
#define VYN_ASSERT(Cond, Msg)                                                                                \
    do {                                                                                                     \
        if (!(Cond)) VynAssertFail((Msg), __FILE__, __LINE__);                                               \
    } while (0)
