/*
 * Keeps a second copy of the program from running by holding a non-blocking exclusive flock on a
 * small file. The open descriptor is the state: it is stored only once the lock is won, and -1
 * means not held.
 */
#include "Vyn_InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Vyn_Errors.h"

TVynInstanceLock::TVynInstanceLock(std::string Path) : FPath(Path.empty() ? DefaultPath() : std::move(Path)) {}

TVynInstanceLock::~TVynInstanceLock() {
    Release();
}

// An unset or empty variable falls through to the next choice; "/run/user/1000" gives
// "/run/user/1000/qor_vantor.lock".
std::string TVynInstanceLock::DefaultPath() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string d = dir;
    if (d.back() != '/') d += '/';
    return d + "qor_vantor.lock";
}

bool TVynInstanceLock::Acquire() {
    if (FFd >= 0) return true;
    // Close-on-exec matters: a program started from here would otherwise inherit the descriptor
    // and keep the lock alive.
    const int fd = open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw EGameError("Unable to open the instance lock " + FPath + ": " + std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return false;
        throw EGameError("Unable to lock " + FPath + ": " + std::strerror(err));
    }
    FFd = fd;
    return true;
}

void TVynInstanceLock::Release() {
    if (FFd < 0) return;
    flock(FFd, LOCK_UN);
    close(FFd);
    FFd = -1;
}
