// Typed stream throughput: writing and reading a 10 MB stream of mixed records.
#include <benchmark/benchmark.h>

#include "Vyn_Stream.h"

namespace {
constexpr int64_t kTarget = 10 << 20;

// One record: a marker-like string, a point, a point-dir, integers, a single, a boolean (31 bytes).
void WriteRecord(TVynMemoryStream& S, int32_t I) {
    S.WriteString("Unit");
    S.WritePoint({uint16_t(I & 255), uint16_t((I >> 8) & 255)});
    S.WritePointDir(MakePointDirXY(uint16_t(I & 127), 3, dir_SE));
    S.WriteInteger(I);
    S.WriteCardinal(uint32_t(I) * 2654435761u);
    S.WriteSingle(float(I) * 0.5f);
    S.WriteWord(uint16_t(I));
    S.WriteBoolean(I & 1);
    S.WriteByte(uint8_t(I));
}

int32_t FillStream(TVynMemoryStream& S) {
    int32_t n = 0;
    while (S.Size() < kTarget) WriteRecord(S, n++);
    return n;
}
} // namespace

static void BM_StreamWrite(benchmark::State& State) {
    int64_t bytes = 0;
    for (auto _ : State) {
        TVynMemoryStream s;
        FillStream(s);
        bytes += s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    State.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

// The same into a stream whose memory is already there (no page faults of a fresh buffer).
static void BM_StreamWriteReused(benchmark::State& State) {
    TVynMemoryStream s;
    FillStream(s);
    int64_t bytes = 0;
    for (auto _ : State) {
        s.SetSize(0);
        FillStream(s);
        bytes += s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    State.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StreamWriteReused)->Unit(benchmark::kMillisecond);

static void BM_StreamRead(benchmark::State& State) {
    TVynMemoryStream s;
    int32_t n = FillStream(s);
    int64_t bytes = 0;
    std::string str;
    for (auto _ : State) {
        s.SetPosition(0);
        uint64_t sum = 0;
        for (int32_t i = 0; i < n; i++) {
            s.ReadString(str);
            sum += s.ReadPoint().X;
            sum += s.ReadPointDir().Loc.X;
            sum += uint32_t(s.ReadInteger());
            sum += s.ReadCardinal();
            sum += uint64_t(s.ReadSingle());
            sum += s.ReadWord();
            sum += s.ReadBoolean();
            sum += s.ReadByte();
        }
        benchmark::DoNotOptimize(sum);
        bytes += s.Size();
    }
    State.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
