// Loading the whole demo pack: menu and game resources, atlases packed into the recording renderer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Sprites.h"
#include "Vyn_Defaults.h"
#include "Vyn_Locales.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"

static std::string DemoDir() {
    static std::string dir;
    if (dir.empty()) {
        dir = (std::filesystem::temp_directory_path() / "qor_bench_resources/").string();
        std::filesystem::remove_all(dir);
        WriteDemoPack(dir);
        WriteDemoSprites(dir);
        WriteDemoFonts(dir);
    }
    return dir;
}

// The peak resident memory in MiB since the last reset (VmHWM), 0 where the system has none.
static double PeakRssMiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Forgets the peak so far, so that writing the demo pack does not count as loading it.
static void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

static void BM_LoadDemoPack(benchmark::State& State) {
    const std::string dir = DemoDir();
    ResetPeakRss();
    SetExeDir(dir);
    TVynLocales locales(dir + "data/locales.txt");
    gLocales = &locales;
    int64_t textures = 0;
    for (auto _ : State) {
        TRenderRecorder render(false);
        TResource res(&render, nullptr, nullptr);
        res.LoadMenuResources(DemoLocale().Code);
        res.LoadGameResources(false);
        textures = int64_t(render.Textures.size());
        benchmark::DoNotOptimize(res.GetDATCRC());
    }
    gLocales = nullptr;
    State.counters["textures"] = double(textures);
    State.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_LoadDemoPack)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
