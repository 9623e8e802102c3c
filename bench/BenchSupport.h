#pragma once
// What the benchmark programs share: the demo pack written once per program, and peak memory.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <stdexcept>
#include <string>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "DataGen_Tables.h"
#include "DataGen_Tileset.h"
#include "Vyn_Defaults.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"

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

inline void WriteBytes(const std::filesystem::path& P, const std::vector<uint8_t>& B) {
    std::ofstream(P.string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(B.data()), std::streamsize(B.size()));
}

// The demo unit, house and tile tables, loaded once through the real loaders.
struct TKindTables {
    TKindTables() {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qor_bench_tables";
        std::filesystem::create_directories(dir);
        WriteBytes(dir / "unit.dat", UnitDatBytes(DemoUnitDat()));
        WriteBytes(dir / "houses.dat", HousesDatBytes(DemoHousesDat()));
        SavePatternDat((dir / "pattern.dat").string(), DemoPattern());
        Units = std::make_unique<TVynUnitDatCollection>((dir / "unit.dat").string());
        Houses = std::make_unique<TVynHouseDatCollection>((dir / "houses.dat").string());
        Tiles = TerrainTileDataFromTileset(TVynTileset((dir / "pattern.dat").string()));
        std::filesystem::remove_all(dir);
    }
    std::unique_ptr<TVynUnitDatCollection> Units;
    std::unique_ptr<TVynHouseDatCollection> Houses;
    TTerrainTileData Tiles;
};

// ExeDir in a fresh temporary folder Name while the object lives: the games write their saves there.
class TTempExeDir {
public:
    explicit TTempExeDir(const std::string& Name)
        : FDir((std::filesystem::temp_directory_path() / Name).string() + "/"), FOld(ExeDir) {
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        SetExeDir(FDir);
    }
    ~TTempExeDir() {
        SetExeDir(FOld);
        std::filesystem::remove_all(FDir);
    }
    TTempExeDir(const TTempExeDir&) = delete;
    TTempExeDir& operator=(const TTempExeDir&) = delete;

private:
    std::string FDir, FOld;
};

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
