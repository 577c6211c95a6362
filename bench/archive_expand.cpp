// Expansion of compressed archive members: 64 MB of output per iteration, in
// place (as the file system does after reading a member) and into a separate
// buffer. Reports the output rate.
#include "goal_line.h"
#include "archive_compressor.h"
#include "runtime/archive_compression.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMemberSize = 4u << 20;
constexpr int kMembers = 16;   // 64 MB of output

// Member contents of the kinds the disc carries: text, tables of small
// numbers, images with smooth runs, and a little noise.
std::vector<u8> memberData(int k) {
    std::vector<u8> d(kMemberSize);
    // Each member has its own fixed seed, so the data is the same in every run. The state must not
    // be zero, since these xorshift steps would then yield zero for ever.
    u32 s = 0x1234567u + u32(k) * 7919u;
    auto rnd = [&] { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; };
    static const char* const words[] = {"goal ", "pass ", "corner ", "offside ", "keeper ", "striker ", "the ", "ball "};
    std::size_t i = 0;
    while (i < d.size()) {
        u32 kind = rnd() % 4;
        // A run of one kind lasts 512 to 4607 bytes, cut short at the member's end.
        std::size_t run = 512 + rnd() % 4096;
        for (std::size_t j = 0; j < run && i < d.size(); ++j, ++i) {
            switch (kind) {
            // The word changes every seven bytes of i while the letter follows j. With k 0 and a
            // run starting at i 0, the bytes read "goal go" and then go on from the third letter
            // of "pass ".
            case 0: { const char* w = words[(i / 7 + k) % 8]; d[i] = u8(w[j % std::strlen(w)]); break; }
            // Groups of four equal bytes, with 0 to 2 added to the first: for k 1, j 8 to 11 gives
            // 4, the first byte 4 to 6. Values wrap at 256.
            case 1: d[i] = u8((j / 4) * (k + 1) + (j % 4 == 0 ? rnd() % 3 : 0)); break;
            // Blocks of 64 bytes alternate between 128 to 131 and 188 to 191, rising by one every
            // 16 bytes.
            case 2: d[i] = u8(128 + 60 * ((j / 64) % 2) + (j % 64) / 16); break;
            // About one byte in eight is fresh noise; the others repeat the byte 4096 back, or the
            // first byte while i is at most 4096.
            default: d[i] = (rnd() % 8 == 0) ? u8(rnd()) : d[i > 4096 ? i - 4096 : 0]; break;
            }
        }
    }
    return d;
}

struct Set {
    std::vector<std::vector<u8>> members;   // compressed
    std::size_t output = 0, input = 0;
    Set() {
        for (int k = 0; k < kMembers; ++k) {
            std::vector<u8> d = memberData(k);
            std::vector<u8> c = laylaCompress(d);
            // A member that gives no compressed data is left out of both totals, so the rate
            // counts just what is expanded.
            if (c.empty()) continue;
            input += c.size();
            output += d.size();
            members.push_back(std::move(c));
        }
    }
};

// Built on the first call and shared by both benchmarks, before their timed loops.
const Set& set() {
    static Set s;
    return s;
}

void BM_ExpandInPlace(benchmark::State& state) {
    const Set& s = set();
    std::vector<u8> buf(kMemberSize);
    u8 work[kLaylaWorkSize];
    const benchgoal::Timer timer;
    for (auto _ : state) {
        for (const auto& m : s.members) {
            // Needed in each pass because the expansion overwrites its own input; its cost is part
            // of the measured time.
            std::memcpy(buf.data(), m.data(), m.size());   // the read into the member's buffer
            u32 n = laylaExpand(work, buf.data(), u32(m.size()), buf.data(), u32(kMemberSize));
            if (n != kMemberSize) state.SkipWithError("expansion failed");
            benchmark::DoNotOptimize(buf.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.output));
    // Compressed size over expanded size, so 0.25 means a quarter.
    state.counters["ratio"] = double(s.input) / double(s.output);
    benchgoal::report("archive expansion in place", double(s.output) / 1e6 / timer.perIteration(state.iterations()), "MB/s");
}
BENCHMARK(BM_ExpandInPlace)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ExpandApart(benchmark::State& state) {
    const Set& s = set();
    std::vector<u8> out(kMemberSize);
    u8 work[kLaylaWorkSize];
    for (auto _ : state) {
        for (const auto& m : s.members) {
            // The source stays intact here, so no copy is timed.
            u32 n = laylaExpand(work, m.data(), u32(m.size()), out.data(), u32(kMemberSize));
            if (n != kMemberSize) state.SkipWithError("expansion failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.output));
}
BENCHMARK(BM_ExpandApart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
