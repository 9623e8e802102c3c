// Loading the whole demo pack: menu and game resources, atlases packed into the recording renderer.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <memory>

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

static void BM_LoadDemoPack(benchmark::State& State) {
    const std::string dir = DemoDir();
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
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    State.counters["textures"] = double(textures);
    State.counters["peak_rss_MiB"] = double(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadDemoPack)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
