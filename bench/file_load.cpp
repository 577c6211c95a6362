// Loader throughput: 64 MB of packed files loaded and expanded through
// fileLoad (host direct device, both loader threads, one frame service per
// frame), beside zlib's own uncompress of the same payloads. Figures are MB/s
// of expanded data.
#include "runtime/file_loader.h"

#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "packed_writer.h"
#include "runtime/heap.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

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

void onLoaded(const FileLoadResult* r) {
    gDelivered += r->size;
    memFree(mem::ptr<void>(r->data));
}

void BM_FileLoad(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        gDelivered = 0;
        for (int f = 0; f < kFiles; f++) fileLoad(fileMakeId(FILE_CAT_OVERLAY, u32(f)), onLoaded, nullptr, 0);
        while (!fileAllDone()) fileFrameService();
        if (gDelivered != u64(kFiles) * kFileBytes) state.SkipWithError("short delivery");
    }
    state.SetBytesProcessed(s64(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK(BM_FileLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ZlibUncompress(benchmark::State& state) {
    Setup& s = setup();
    std::vector<u8> out(kFileBytes);
    for (auto _ : state) {
        for (auto& p : s.packed) {
            uLongf n = kFileBytes;
            if (uncompress(out.data(), &n, p.data() + 32, uLong(p.size() - 32)) != Z_OK) state.SkipWithError("zlib");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(s64(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
