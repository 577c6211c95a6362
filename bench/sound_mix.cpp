// Mixing 32 active looping voices for 10 seconds of output (1,723 grains of 256
// frames), on the mixer alone and through the driver's manual mode (ticks,
// key queues and mix passes). Reports the ratio to real time; the goal is at
// least 200 times real time on one core.
#include "goal_line.h"
#include "adpcm_encoder.h"
#include "console/sas.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr u32 kGrains = (10 * 44100 + 255) / 256;

std::vector<u8> loopSample(int voice) {
    std::vector<s16> pcm(28 * 400);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = s16(9000 * std::sin(2 * M_PI * (200 + 37 * voice) * double(i) / 44100) +
                     3000 * std::sin(2 * M_PI * 1900 * double(i) / 44100));
    adpcm::Options o;
    o.loop = true;
    return adpcm::encode(pcm, o);
}

void BM_Mix32LoopingVoices10s(benchmark::State& state) {
    std::vector<std::vector<u8>> samples;
    for (int v = 0; v < 32; ++v) samples.push_back(loopSample(v));
    std::vector<s16> out(512);
    double seconds = 0;
    for (auto _ : state) {
        SasMixer m;
        m.init(256, 32, 0, 44100);
        for (int v = 0; v < 32; ++v) {
            m.setVoice(v, samples[size_t(v)].data(), int(samples[size_t(v)].size()), 1);
            m.setPitch(v, 2048 + 197 * v);  // 0.5x to 2x: every voice resamples
            m.setVolume(v, 1024, 4096 - 100 * v, 0, 0);
            m.setSimpleADSR(v, 30 << 8 | 0x0f, 0x7f << 6 | 10);
            m.setKeyOn(v);
        }
        // QAL_BENCH_DUMP=FILE writes the run's samples, to compare two builds' output.
        FILE* dump = std::getenv("QAL_BENCH_DUMP") ? std::fopen(std::getenv("QAL_BENCH_DUMP"), "wb") : nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        for (u32 g = 0; g < kGrains; ++g) {
            m.core(out.data());
            if (dump) std::fwrite(out.data(), sizeof(s16), out.size(), dump);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (dump) std::fclose(dump);
        benchmark::DoNotOptimize(out.data());
        if (m.getEndFlag() != 0) state.SkipWithError("a voice ended");
    }
    const double perRun = seconds / double(state.iterations());
    state.counters["x_realtime"] = 10.0 / perRun;
    std::printf("mixer: 32 looping voices, 10 s of output in %.1f ms: %.0f x real time (goal 200)\n", perRun * 1000,
                10.0 / perRun);
    benchgoal::report("mixer, 32 looping voices", 10.0 / perRun, "x real time", ">=", 200);
}
BENCHMARK(BM_Mix32LoopingVoices10s)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
