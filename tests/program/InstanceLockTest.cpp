// The single-instance lock between two running copies.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_InstanceLock.h"

namespace {

// A second copy: takes the lock, tells the parent, holds it until told to end.
pid_t StartHolder(const std::string& Path, int& ToChild, int& FromChild) {
    // One pipe for each direction: down carries the order to end, up carries the answer about the
    // lock.
    int down[2], up[2];
    EXPECT_EQ(pipe(down), 0);
    EXPECT_EQ(pipe(up), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Each side closes the ends it does not use, so that a read sees the end of the pipe once
        // the other process is gone.
        close(down[1]);
        close(up[0]);
        TVynInstanceLock lock(Path);
        const char got = lock.Acquire() ? 'y' : 'n';
        if (write(up[1], &got, 1) != 1) _exit(2);
        char c;
        if (read(down[0], &c, 1) < 0) _exit(2);
        if (c == 'k') abort(); // ends without releasing: the kernel drops the lock
        _exit(0);
    }
    close(down[0]);
    close(up[1]);
    ToChild = down[1];
    FromChild = up[0];
    return pid;
}

} // namespace

TEST(InstanceLock, SecondCopyFailsWhileTheFirstHoldsIt) {
    for (const char end : {'r', 'k'}) {
        SCOPED_TRACE(end == 'r' ? "holder releases" : "holder dies");
        TTempDir dir;
        const std::string path = dir.File("qor_vantor.lock");
        int toChild = -1, fromChild = -1;
        const pid_t pid = StartHolder(path, toChild, fromChild);
        char got = 0;
        // Waits until the child has tried the lock, so the attempt below cannot come first and
        // win.
        ASSERT_EQ(read(fromChild, &got, 1), 1);
        EXPECT_EQ(got, 'y');

        TVynInstanceLock mine(path);
        EXPECT_FALSE(mine.Acquire());
        EXPECT_FALSE(mine.Held());

        ASSERT_EQ(write(toChild, &end, 1), 1);
        int status = 0;
        // The child must be gone before the next attempt, since its end is what frees the lock.
        waitpid(pid, &status, 0);
        close(toChild);
        close(fromChild);
        EXPECT_TRUE(mine.Acquire());
        EXPECT_TRUE(mine.Held());
        EXPECT_TRUE(mine.Acquire()) << "taking a held lock again keeps it";
        mine.Release();
        EXPECT_FALSE(mine.Held());
    }
}

TEST(InstanceLock, DefaultFileInTheRuntimeFolderElseTemp) {
    const char* old = getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(TVynInstanceLock::DefaultPath(), "/run/user/77/qor_vantor.lock");
    unsetenv("XDG_RUNTIME_DIR");
    const char* tmp = getenv("TMPDIR");
    // A TMPDIR set by the user would change the expected path, so the fallback is checked only
    // without one.
    if (!tmp || !*tmp) {
        EXPECT_EQ(TVynInstanceLock::DefaultPath(), "/tmp/qor_vantor.lock");
    }
    // If the variable was not set before, it stays unset, as it was.
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// False from Acquire means that another copy holds the lock, so a file that cannot be opened has
// to throw to be told apart from it.
TEST(InstanceLock, UnopenableFileIsAnError) {
    TVynInstanceLock lock("/nonexistent-folder/qor_vantor.lock");
    EXPECT_THROW(lock.Acquire(), EGameError);
}
