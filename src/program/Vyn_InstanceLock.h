#pragma once
// The single-instance lock: an advisory lock on a file of our own name, which the kernel drops
// when the holder ends, so a crashed copy never leaves a stale lock behind.
#include <string>

class TVynInstanceLock {
public:
    // The lock file: Path, or "qor_vantor.lock" in $XDG_RUNTIME_DIR (else the temporary folder).
    explicit TVynInstanceLock(std::string Path = "");
    ~TVynInstanceLock();
    TVynInstanceLock(const TVynInstanceLock&) = delete;
    TVynInstanceLock& operator=(const TVynInstanceLock&) = delete;

    // True when this object holds the lock afterwards; false when another holder has it.
    // Raises EGameError when the lock file cannot be opened.
    bool Acquire();
    void Release();
    bool Held() const { return FFd >= 0; }
    const std::string& Path() const { return FPath; }

    static std::string DefaultPath();

private:
    std::string FPath;
    int FFd = -1;
};
