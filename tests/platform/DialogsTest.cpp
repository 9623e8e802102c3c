// Message boxes on a driver that shows nothing: the text goes to stderr and a question takes its
// default answer, even where a display could be reached (a box there would wait for a click).
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Vyn_PlatformDialogs.h"

TEST(PlatformDialogs, AHeadlessDriverShowsNoBoxEvenBeforeTheVideoSystemStarts) {
    const pid_t pid = fork();
    if (pid == 0) {
        // As the crash report writer starts: no video system yet, only the driver named.
        SDL_Quit();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SetDialogHook(nullptr);
        ShowMessageDialog("shown on stderr", "Test", bi_Error);
        const bool yes = AskYesNoDialog("answered by default", "Test", true);
        const bool no = AskYesNoDialog("answered by default", "Test", false);
        _exit(yes && !no ? 0 : 1);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool ended = true;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ended = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ended) << "a real box waited for a click";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the questions did not take their default answers";
}
