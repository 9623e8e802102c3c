/*
 * Turns game paths into Linux ones, looks files up on disk, checks outside names and writes files
 * by way of a temporary copy. FixPath comes first in the lookup and the relative-path check, so
 * the code after it splits on forward slashes only. Lookups report failure through their result,
 * while the writers throw EGameError.
 */
#include "Vyn_Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"

std::string FixPath(const std::string& Path) {
    std::string r = Path;
    for (char& c : r)
        if (c == '\\') c = '/';
    return r;
}

std::string ExePath(const std::string& Relative) {
    return ExeDir + FixPath(Relative);
}

bool FileExists(const std::string& Path) {
    struct stat st;
    return stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& Path) {
    struct stat st;
    return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& Path) {
    std::error_code ec;
    std::filesystem::create_directories(Path, ec);
    // The folder's existence decides, not ec, so a folder that was already there counts as
    // success.
    return DirectoryExists(Path);
}

// The entry of Dir whose name equals Name ignoring case, or empty.
static std::string MatchEntry(const std::string& Dir, const std::string& Name) {
    DIR* d = opendir(Dir.empty() ? "." : Dir.c_str());
    if (!d) return "";
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, Name.c_str()) == 0) {
            found = e->d_name;
            // An exact match wins over a case-folded one.
            if (found == Name) break;
        }
    }
    closedir(d);
    return found;
}

std::string FindFileCaseInsensitive(const std::string& Path) {
    std::string p = FixPath(Path);
    struct stat st;
    // An exact hit, or an empty path, skips the folder scans.
    if (p.empty() || stat(p.c_str(), &st) == 0) return p;

    std::string result;
    size_t pos = 0;
    if (p[0] == '/') {
        result = "/";
        pos = 1;
    }
    // The last part sets pos to size + 1, which ends the loop; a trailing slash gives one empty
    // part, skipped below.
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string part = p.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        std::string candidate = result + part;
        if (part != "." && part != ".." && stat(candidate.c_str(), &st) != 0) {
            // result holds the parts already matched, in their case on disk, so each scan reads a
            // real folder.
            std::string m = MatchEntry(result.empty() ? "." : result, part);
            // One part without a match gives back the whole slash-fixed path, never a
            // half-corrected one.
            if (m.empty()) return FixPath(Path);
            candidate = result + m;
        }
        result = candidate;
        if (pos <= p.size()) result += "/";
    }
    return result;
}

bool IsSafeName(const std::string& Name, size_t MaxLen) {
    if (Name.empty() || Name.size() > MaxLen) return false;
    if (Name.find("..") != std::string::npos) return false;
    for (unsigned char c : Name) {
        // c is unsigned, so UTF-8 bytes from 128 up pass instead of counting as negative and below
        // 32.
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

bool IsSafeRelativePath(const std::string& Path, size_t MaxLen) {
    if (Path.empty() || Path.size() > MaxLen) return false;
    std::string p = FixPath(Path);
    size_t pos = 0;
    // With <= the empty part after a trailing slash is tested too, so "a/" is refused, as are "/a"
    // and "a//b".
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        if (!IsSafeName(p.substr(pos, next - pos))) return false;
        pos = next + 1;
    }
    return true;
}

void WriteFileAtomicInFolder(const std::string& Path, const void* Data, size_t Size) {
    const std::string folder = std::filesystem::path(Path).parent_path().string();
    if (!folder.empty() && !ForceDirectories(folder))
        throw EGameError("Cannot create folder \"" + folder + "\"");
    WriteFileAtomic(Path, Data, Size);
}

void WriteFileAtomic(const std::string& Path, const void* Data, size_t Size) {
    std::string tmp = Path + ".tmp";
    // The temporary file sits in the same folder as Path, because rename cannot cross file
    // systems.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw EGameError("Cannot create file \"" + tmp + "\": " + std::strerror(errno));
    const char* p = static_cast<const char*>(Data);
    size_t left = Size;
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, since close and unlink may change errno before the message is built.
            int err = errno;
            close(fd);
            unlink(tmp.c_str());
            throw EGameError("Cannot write file \"" + Path + "\": " + std::strerror(err));
        }
        p += n;
        left -= size_t(n);
    }
    // close can report a late write error; rename is then not tried and the old file at Path
    // stays.
    if (close(fd) != 0 || rename(tmp.c_str(), Path.c_str()) != 0) {
        int err = errno;
        unlink(tmp.c_str());
        throw EGameError("Cannot write file \"" + Path + "\": " + std::strerror(err));
    }
}
