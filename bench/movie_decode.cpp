// Decoding the sample logo movie on one core: its pictures through the MPEG
// library as the movie player takes them (packets, units, the picture
// decoder), beside the bare inflation of the same pictures. The goal: 300
// pictures a second or more through the library. A run that cannot decode the
// movie, or whose work does not finish within a minute, fails with a message.
#include "goal_line.h"
#include "console/codec/movie_format.h"
#include "console/codec/mpeg.h"
#include "logo_samples.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool gFailed = false;
char gMessage[160];

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const std::vector<u8>& sampleMovie() {
    static const std::vector<u8> m = logos::movie();
    return m;
}

// The packed pictures of the movie, gathered from its packets.
std::vector<std::vector<u8>> packedPictures() {
    const std::vector<u8>& m = sampleMovie();
    std::vector<std::vector<u8>> out;
    qmov::Header h{};
    if (!qmov::parseHeader(m.data(), u32(m.size()), &h) || size_t(h.offset) + h.size > m.size()) return out;
    for (u32 at = h.offset; at + qmov::kPacket <= h.offset + h.size; at += qmov::kPacket) {
        qmov::PacketHead p{};
        if (!qmov::parsePacket(&m[at], &p) || p.stream != qmov::kStreamVideo) continue;
        if (p.flags & qmov::kFirstOfUnit) out.emplace_back();
        if (!out.empty()) out.back().insert(out.back().end(), &m[at + qmov::kPacketHead], &m[at + qmov::kPacketHead + p.payload]);
    }
    return out;
}

void fail(benchmark::State& state, const char* what) {
    std::snprintf(gMessage, sizeof gMessage, "%s", what);
    gFailed = true;
    state.SkipWithError(gMessage);
}

void BM_DecodeThroughTheLibrary(benchmark::State& state) {
    const std::vector<u8>& m = sampleMovie();
    u64 pictures = 0;
    double seconds = 0;
    for (auto _ : state) {
        u32 n = 0, sum = 0;
        qmov::WalkCalls calls;
        calls.picture = [&](s64, const u8* rgba) { ++n, sum += rgba[(240 + 206 * 480) * 4 + 1]; };
        const double t0 = threadSeconds();
        const bool ok = qmov::walk(m.data(), m.size(), calls);
        seconds += threadSeconds() - t0;
        benchmark::DoNotOptimize(sum);
        if (!ok || n != u32(logos::kMoviePictures)) return fail(state, "the sample movie does not decode whole");
        pictures += n;
    }
    const double rate = seconds > 0 ? double(pictures) / seconds : 0;
    state.counters["pictures_per_s"] = rate;
    benchgoal::report("logo movie decoding", rate, "pictures a second", ">=", 300);
    if (rate < 300.0) {
        std::snprintf(gMessage, sizeof gMessage, "%.0f pictures a second, fewer than 300", rate);
        gFailed = true;
        state.SkipWithError(gMessage);
    }
}
BENCHMARK(BM_DecodeThroughTheLibrary)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The comparable floor: inflating the same pictures, nothing else.
void BM_InflateOnly(benchmark::State& state) {
    const std::vector<std::vector<u8>> packed = packedPictures();
    if (packed.size() != size_t(logos::kMoviePictures)) return fail(state, "the sample movie's pictures cannot be found");
    std::vector<u8> out(qmov::kPictureBytes);
    u64 pictures = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        for (const auto& p : packed) {
            uLongf n = uLongf(out.size());
            if (uncompress(out.data(), &n, p.data(), uLong(p.size())) != Z_OK || n != out.size())
                return fail(state, "a picture does not inflate");
        }
        seconds += threadSeconds() - t0;
        benchmark::DoNotOptimize(out.data());
        pictures += packed.size();
    }
    state.counters["pictures_per_s"] = seconds > 0 ? double(pictures) / seconds : 0;
}
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // The work always ends: a run stuck past a minute fails.
    std::atomic<bool> done{false};
    std::thread guard([&] {
        for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fprintf(stderr, "bench_movie_decode: the decoding did not finish within a minute\n");
            std::_Exit(1);
        }
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    done = true;
    guard.join();
    if (gFailed) std::fprintf(stderr, "bench_movie_decode: %s\n", gMessage);
    return gFailed ? 1 : 0;
}
