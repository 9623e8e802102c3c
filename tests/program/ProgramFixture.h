#pragma once
// The program on a demo pack: one pack per test executable (writing it is slow), ExeDir pointed at
// it, and a fresh settings file and log folder per test. Message boxes go to a recorder that
// answers with the test's choice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "DataGen_Campaigns.h"
#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Main.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformDialogs.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Settings.h"

namespace progfix {

struct TBox {
    std::string Text, Caption;
    bool Question;
};

inline std::vector<TBox>& Boxes() {
    static std::vector<TBox> boxes;
    return boxes;
}
inline bool& BoxAnswer() {
    static bool answer = true;
    return answer;
}
inline bool RecordBox(const std::string& Text, const std::string& Caption, bool Question) {
    Boxes().push_back({Text, Caption, Question});
    return BoxAnswer();
}

// The wait status of a child; a child still running after Seconds is killed and reported as
// status -1, so a hang fails the test instead of stopping the run.
inline int WaitBounded(pid_t Pid, int Seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    int status = 0;
    while (waitpid(Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// Runs Body in a child process and returns its wait status (-1: it never ended).
template <typename F> int InChild(F Body, int Seconds = 120) {
    const pid_t pid = fork();
    if (pid == 0) {
        Body();
        _exit(99);
    }
    return WaitBounded(pid, Seconds);
}

inline const std::string& DemoPackDir() {
    static TTempDir* dir = [] {
        auto* d = new TTempDir(); // lives for the whole run
        WriteDemoPack(d->Path());
        WriteDemoSprites(d->Path());
        WriteDemoFonts(d->Path());
        DataGenWriteDemoMaps(d->Path());
        DataGenWriteDemoCampaign(d->Path());
        return d;
    }();
    return dir->Path();
}

class ProgramTest : public ::testing::Test {
protected:
    std::string OldExeDir;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        OldExeDir = ExeDir;
        SetExeDir(DemoPackDir());
        std::filesystem::remove(ExeDir + SETTINGS_FILE);
        std::filesystem::remove_all(ExeDir + "Logs");
        std::filesystem::remove_all(ExeDir + "Saves");
        Boxes().clear();
        BoxAnswer() = true;
        SetDialogHook(RecordBox);
        // F11 flips the switch for the run: every test starts with the debug tools hidden.
        SW_SHOW_FORM_CONTROLS = false;
    }
    void TearDown() override {
        SetDialogHook(nullptr);
        ResetMapElements();
        SetExeDir(OldExeDir);
    }
    // The text of the run's one log file.
    static std::string LogText() {
        std::string all;
        if (!DirectoryExists(ExeDir + "Logs")) return all;
        for (const auto& e : std::filesystem::directory_iterator(ExeDir + "Logs"))
            if (e.path().extension() == ".log") all += ReadFileText(e.path().string());
        return all;
    }
    // A hidden window on the given display modes (nullptr: SDL's), the frame cap's sleep given.
    static TVynMainOptions Hidden(TVynDisplayModes* Modes = nullptr, std::function<void(uint32_t)> Sleep = {}) {
        TVynMainOptions o;
        o.Modes = Modes;
        o.HiddenWindow = true;
        o.LockPath = ExeDir + "test.lock";
        o.Sleep = std::move(Sleep);
#ifdef QOR_VANTOR_BIN
        // A crash of a test is written up by the real program, never by a second test run.
        o.CrashHelper = QOR_VANTOR_BIN;
#endif
        return o;
    }
    static int CountQuestions() {
        int n = 0;
        for (const TBox& b : Boxes()) n += b.Question ? 1 : 0;
        return n;
    }
};

} // namespace progfix
