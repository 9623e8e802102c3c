// A peer's 1,000-byte chat line arriving in the lobby's chat, after 0, 200 and 600 lines of
// history: what one line costs on every other computer of the room. It should not grow with the
// lines that came before.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchMenuScene.h"

namespace {

constexpr int32_t W = 1024, H = 768;
// Lines added on top of the history before it is laid down again.
constexpr int32_t BATCH = 50;

bench::TMenuScene& Scene() {
    return bench::MenuScene("qor_bench_chat", false, W, H);
}

// A line as a peer's name and words make it: blanks to break at, 1,000 bytes in all.
std::string PeerLine(int32_t N) {
    std::string r = "Bob: " + std::to_string(N) + " ";
    while (r.size() < 1000) r += "wordy chat ";
    r.resize(1000);
    return r;
}

void BM_ChatLineAfterHistory(benchmark::State& State) {
    TVynMainMenuInterface& m = Scene().Menu();
    const int32_t history = int32_t(State.range(0));
    std::string before;
    for (int32_t i = 0; i < history; i++) {
        if (i) before += '|';
        before += PeerLine(i);
    }
    int32_t added = BATCH;
    for (auto _ : State) {
        if (added == BATCH) {
            m.MemoLobbyChat->SetText(before);
            added = 0;
        }
        const std::string line = PeerLine(history + added);
        const auto t0 = std::chrono::steady_clock::now();
        m.TextMessageReceived(line);
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        added++;
    }
    State.counters["rows"] = double(m.MemoLobbyChat->Lines.size());
}

} // namespace

BENCHMARK(BM_ChatLineAfterHistory)->Arg(0)->Arg(200)->Arg(600)->UseManualTime()->Iterations(500)->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
