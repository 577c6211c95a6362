// Loader throughput: 64 MB of packed files loaded and expanded through
// fileLoad (host direct device, both loader threads, one frame service per
// frame), beside zlib's own uncompress of the same payloads. Figures are MB/s
// of expanded data; "vs_zlib" is the loader's speed over zlib's in the same
// run (the goal is 0.9 or more), both on one core, that of the start. Loads that
// never complete end the run with a message and a failing status.
#include "goal_line.h"
#include "runtime/file_loader.h"

#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "packed_writer.h"
#include "runtime/heap.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 64;
constexpr u32 kFileBytes = 1 << 20;  // 64 files of 1 MB expanded

struct Setup {
    std::string dir;
    std::vector<std::vector<u8>> packed;  // whole packed files

    Setup() {
        // before the kernel's threads exist, so that they share the core
        const int cpu = benchgoal::pinToOneCore();
        std::printf("file load: %s\n", cpu >= 0 ? ("on core " + std::to_string(cpu)).c_str() : "on every core (no affinity)");
        mem::init();
        kernel::boot();
        memInit();
        memCreateHeap(1, 0x08C00000, 0x09C00000);
        memSetCurrentHeap(1);
        char tmpl[] = "/tmp/qal-bench-file-XXXXXX";
        dir = mkdtemp(tmpl);
        io::setRoot("host0:", dir);
        // Text-like data from a small dictionary: about 4:1 under zlib.
        static const char* words[] = {"ball ", "pass ", "goal ", "keeper ", "striker ", "corner ", "foul ",
                                      "offside ", "header ", "volley ", "tackle ", "cross "};
        u32 seed = 12345;
        packw::FileList list;
        list.overlayFolder = "OVER";
        for (int f = 0; f < kFiles; f++) {
            std::string s;
            while (s.size() < kFileBytes) {
                seed = seed * 1103515245u + 12345u;
                s += words[(seed >> 16) % 12];
                if ((seed >> 8 & 15) == 0) s += std::to_string(seed % 100000);
            }
            s.resize(kFileBytes);
            packed.push_back(packw::packZlib(s.data(), s.size(), 6));
            std::string name = "f" + std::to_string(f) + ".bin";
            list.overlayFiles.push_back(name);
            write("OVER/" + name, packed.back());
        }
        write("filelist.bin", packw::fileListImage(list));
        // The loader serves requests only while the volatile area is the game's.
        gfxVolatileAcquire();
        fileInit(FILE_DEV_HOST_DIRECT);
    }
    ~Setup() {
        fileStopThreads();
        kernel::halt();
        fs::remove_all(dir);
    }
    void write(const std::string& rel, const std::vector<u8>& bytes) {
        fs::path p = fs::path(dir) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

u64 gDelivered;
bool gFailed = false;

void onLoaded(const FileLoadResult* r) {
    gDelivered += r->size;
    memFree(mem::ptr<void>(r->data));
}

using Clock = std::chrono::steady_clock;
constexpr auto kLoadLimit = std::chrono::seconds(30);   // a whole pass takes well under a second

// zlib's own uncompress of every payload; false on a zlib error.
bool zlibPass(const Setup& s, std::vector<u8>& out) {
    for (const auto& p : s.packed) {
        uLongf n = kFileBytes;
        if (uncompress(out.data(), &n, p.data() + 32, uLong(p.size() - 32)) != Z_OK) return false;
        benchmark::DoNotOptimize(out.data());
    }
    return true;
}

void BM_FileLoad(benchmark::State& state) {
    Setup& s = setup();
    std::vector<u8> out(kFileBytes);
    Clock::duration loaderTime{}, zlibTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        gDelivered = 0;
        for (int f = 0; f < kFiles; f++) fileLoad(fileMakeId(FILE_CAT_OVERLAY, u32(f)), onLoaded, nullptr, 0);
        while (!fileAllDone()) {
            fileFrameService();
            if (Clock::now() - t0 > kLoadLimit) {
                std::fprintf(stderr, "bench_file_load: the loads did not complete within %lld s (%llu of %llu bytes delivered)\n",
                             static_cast<long long>(kLoadLimit.count()), static_cast<unsigned long long>(gDelivered),
                             static_cast<unsigned long long>(u64(kFiles) * kFileBytes));
                gFailed = true;
                state.SkipWithError("the loads never completed");
                return;
            }
        }
        loaderTime += Clock::now() - t0;
        if (gDelivered != u64(kFiles) * kFileBytes) {
            gFailed = true;
            state.SkipWithError("short delivery");
            return;
        }
        // zlib on the same payloads, side by side, outside the loader's timing.
        state.PauseTiming();
        const auto z0 = Clock::now();
        if (!zlibPass(s, out)) {
            gFailed = true;
            state.SkipWithError("zlib");
            return;
        }
        zlibTime += Clock::now() - z0;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(s64(state.iterations()) * kFiles * kFileBytes);
    if (loaderTime.count() > 0) {
        state.counters["vs_zlib"] = double(zlibTime.count()) / double(loaderTime.count());
        benchgoal::report("file loader beside zlib's uncompress", double(zlibTime.count()) / double(loaderTime.count()), "x zlib's speed", ">=", 0.9);
    }
}
BENCHMARK(BM_FileLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ZlibUncompress(benchmark::State& state) {
    Setup& s = setup();
    std::vector<u8> out(kFileBytes);
    for (auto _ : state) {
        if (!zlibPass(s, out)) {
            gFailed = true;
            state.SkipWithError("zlib");
            return;
        }
    }
    state.SetBytesProcessed(s64(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return gFailed ? 1 : 0;
}
