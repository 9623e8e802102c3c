#pragma once
// What the benchmark programs share: the demo pack written once per program, and peak memory.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"

namespace bench {

// The demo pack under the temporary folder Name, written once. A child process writes it, so that
// what the writer's heap keeps never counts as the benchmark's memory.
inline std::string DemoDir(const std::string& Name, bool WithMaps) {
    const std::string dir = (std::filesystem::temp_directory_path() / Name).string() + "/";
    std::filesystem::remove_all(dir);
    const pid_t pid = fork();
    if (pid == 0) {
        WriteDemoPack(dir);
        WriteDemoSprites(dir);
        WriteDemoFonts(dir);
        if (WithMaps) DataGenWriteDemoMaps(dir);
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("Unable to write the demo pack");
    return dir;
}

// The peak resident memory in MiB since the last reset (VmHWM), 0 where the system has none.
inline double PeakRssMiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Forgets the peak so far.
inline void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace bench
