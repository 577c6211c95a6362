// A whole career season's tables rebuilt from its results: five leagues of
// 20, 20, 20, 20 and 18 clubs meeting twice and eight four-club groups, every
// match played. The goal: at most 2 ms a rebuild on one core.
#include "goal_line.h"
#include "competition/career_clubs.h"
#include "competition/competition_record.h"
#include "competition/mode_blocks.h"
#include "console/memory.h"
#include "net/online.h"
#include "overlays/career/season_build.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kBlockAAt = 0x5500;   // block A's fixed place in area 5
char gMessage[96];

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool buildSeason() {
    mem::init();
    mem::reset();
    onlSetOnline(0);
    gwbSetGameMode(GAME_MODE_CAREER);
    const u32 area5 = ovlAreaFixedBase(5);
    const u32 block = area5 + kBlockAAt;
    std::memset(mem::ptr(block), 0, kModeBlockASize);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset), block);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 16), block + kCompRecordOffset);
    for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), u16(100 + s));

    u8 next = 0;
    auto stage = [&next](u32 n, u32 cycles) {
        std::vector<u8> slots(n);
        for (u8& s : slots) s = next++;
        return faoBuildLeagueStage(slots.data(), n, cycles) >= 0;
    };
    for (u32 n : {20u, 20u, 20u, 20u, 18u})
        if (!stage(n, 2)) return false;
    for (u32 g = 0; g < 8; ++g)
        if (!stage(4, 2)) return false;
    compSetCompStageCount(0, 1);
    compSetCompStageCount(5, 8);
    for (u32 s = 0; s < 13; ++s)
        for (u32 r = 0; r < compStageRecord(s)->rounds; ++r) faoPlayRoundQuick(s, r, 2026);
    return compAllPlayed() == 1;
}

void BM_RecomputeFullSeason(benchmark::State& state) {
    if (!buildSeason()) {
        state.SkipWithError("the season could not be built and played");
        return;
    }
    const u8* rec = compRecord();
    const std::vector<u8> incremental(rec + kCompRankLists, rec + kCompStandings + 16 * kCompTeams);
    // The goal is for one core: the thread's own processor time counts, not
    // the time other work on a busy machine takes from it.
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        compRecompute();
        seconds += threadSeconds() - t0;
    }
    const double ms = seconds * 1000.0 / double(state.iterations());
    state.counters["rebuild_ms"] = ms;
    benchgoal::report("season tables rebuilt", ms, "ms", "<=", 2);
    if (std::memcmp(incremental.data(), rec + kCompRankLists, incremental.size()) != 0)
        state.SkipWithError("the rebuilt tables differ from the ones kept match by match");
    else if (ms > 2.0) {
        std::snprintf(gMessage, sizeof gMessage, "a rebuild of the season takes %.3f ms, more than 2 ms", ms);
        state.SkipWithError(gMessage);
    }
}
BENCHMARK(BM_RecomputeFullSeason)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
