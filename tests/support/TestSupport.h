#pragma once
// Shared helpers of the test suites.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Clock.h"

// A fresh temporary folder, removed with everything in it at the end of the test.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    // The folder with a trailing '/'.
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& Name) const { return FPath + Name; }

private:
    std::string FPath;
};

// Points ExeDir at a temporary folder for the lifetime of the object.
class TTempExeDir : public TTempDir {
public:
    TTempExeDir();
    ~TTempExeDir();

private:
    std::string FOldExeDir;
};

// A clock the test moves by hand; installed while the object lives.
class TFakeClock : public TVynClock {
public:
    explicit TFakeClock(uint32_t Start = 0);
    ~TFakeClock() override;
    uint32_t NowMs() override { return Now; }
    void Advance(uint32_t Ms) { Now += Ms; }
    uint32_t Now;
};

// Sets a build switch (or any global) for the lifetime of the object and restores it after, even
// when the test fails or throws on the way.
template <typename T> class TScopedSwitch {
public:
    TScopedSwitch(T& Var, T Value) : FVar(Var), FOld(Var) { Var = Value; }
    ~TScopedSwitch() { FVar = FOld; }
    TScopedSwitch(const TScopedSwitch&) = delete;
    TScopedSwitch& operator=(const TScopedSwitch&) = delete;

private:
    T& FVar;
    T FOld;
};

std::vector<uint8_t> ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);
void WriteFileText(const std::string& Path, const std::string& Text);
std::string ReadFileText(const std::string& Path);
// "2C 01 02" -> bytes, for golden byte strings written by hand.
std::vector<uint8_t> HexBytes(const std::string& Hex);
