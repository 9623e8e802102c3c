// Loading the whole demo pack: menu and game resources, atlases packed into the recording renderer;
// the worst cases of the packer (many tiny sprites, sums in rising order) and a fingerprint of the demo pack's atlases.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "DataGen_Demo.h"
#include "BenchSupport.h"
#include "DataGen_Fonts.h"
#include "DataGen_Sprites.h"
#include "Vyn_BinPacking.h"
#include "Vyn_Defaults.h"
#include "Vyn_Locales.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Utils.h"

static std::string DemoDir() {
    static const std::string dir = bench::DemoDir("qor_bench_resources", false);
    return dir;
}
using bench::PeakRssMiB;
using bench::ResetPeakRss;

// The demo pack as the data folder, with its locales, while the object lives.
struct TDemoPackInstalled {
    TVynLocales Locales;
    explicit TDemoPackInstalled(const std::string& Dir) : Locales(Dir + "data/locales.txt") {
        SetExeDir(Dir);
        gLocales = &Locales;
    }
    ~TDemoPackInstalled() { gLocales = nullptr; }
};

// Both loading stages into Render; the data check value keeps the work from being optimised away.
static uint32_t LoadDemoPackInto(TRenderRecorder& Render) {
    TResource res(&Render, nullptr, nullptr);
    res.LoadMenuResources(DemoLocale().Code);
    res.LoadGameResources(false);
    return res.GetDATCRC();
}

static void BM_LoadDemoPack(benchmark::State& State) {
    const std::string dir = DemoDir();
    ResetPeakRss();
    TDemoPackInstalled pack(dir);
    int64_t textures = 0;
    for (auto _ : State) {
        TRenderRecorder render(false);
        benchmark::DoNotOptimize(LoadDemoPackInto(render));
        textures = int64_t(render.Textures.size());
    }
    State.counters["textures"] = double(textures);
    State.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_LoadDemoPack)->Unit(benchmark::kMillisecond);

// An archive of the most sprites a set may hold, each one pixel.
static void BM_CreateTextures1x1(benchmark::State& State) {
    const std::string dir = (std::filesystem::temp_directory_path() / "qor_bench_atlas_1x1/").string();
    std::vector<TGenSprite> sprites(RX_MAX_SPRITES, SolidSprite(1, 1, 0xFF336699u));
    SaveRXX(dir + "tiny.rxx", sprites);
    TVynSpritePack pack(rx_Units);
    if (!pack.ReadRXX(dir + "tiny.rxx", 1)) State.SkipWithError("archive not read");
    int64_t textures = 0;
    for (auto _ : State) {
        TRenderRecorder render(false);
        pack.CreateTextures(&render, false, 1);
        textures = int64_t(render.Textures.size());
    }
    State.counters["sprites"] = double(pack.RXData().Count - 1);
    State.counters["textures"] = double(textures);
}
BENCHMARK(BM_CreateTextures1x1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The packer's sort on the most sprites a set may hold, sums rising from 2 to 8192 (every sum
// shared by about eight items): the input that makes the exchange order costliest to reach.
static void BM_SortRisingSums(benchmark::State& State) {
    TIndexSizeArray rising;
    for (int32_t k = 0; k < RX_MAX_SPRITES; k++) {
        const int32_t sum = 2 + int32_t(int64_t(k) * 8190 / (RX_MAX_SPRITES - 1));
        rising.push_back({uint16_t(k + 1), uint16_t((sum + 1) / 2), uint16_t(sum / 2)});
    }
    for (auto _ : State) {
        TIndexSizeArray items = rising;
        SortBySumDescending(items);
        benchmark::DoNotOptimize(items.data());
    }
    State.counters["items"] = double(rising.size());
}
BENCHMARK(BM_SortRisingSums)->Unit(benchmark::kMillisecond);

// The Adler-32 of every atlas of the demo pack (sizes, formats, pixels, in upload order): a change
// to the packer must leave it as it was.
static void BM_DemoAtlasFingerprint(benchmark::State& State) {
    TDemoPackInstalled pack(DemoDir());
    uint32_t sum = 0;
    size_t count = 0;
    for (auto _ : State) {
        TRenderRecorder render(true);
        LoadDemoPackInto(render);
        std::vector<uint32_t> all;
        for (const TRenderRecorder::TTexture& t : render.Textures) {
            all.push_back(uint32_t(t.Width));
            all.push_back(uint32_t(t.Height));
            all.push_back(uint32_t(t.Format));
            all.insert(all.end(), t.Pixels.begin(), t.Pixels.end());
        }
        sum = Adler32OfBytes(all.data(), all.size() * sizeof(uint32_t));
        count = render.Textures.size();
    }
    State.counters["textures"] = double(count);
    State.SetLabel("adler32 " + std::to_string(sum));
}
BENCHMARK(BM_DemoAtlasFingerprint)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
