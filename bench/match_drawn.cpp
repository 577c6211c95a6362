// The sample match as a user plays it: the whole program headless over the
// sample disc with the README's pad script, every frame drawn through the GE
// (the stadium, 22 players, the referee, the ball and its shadow). Times the
// frames of the match flow, from its first frame until the engine says the
// match is over, and reports how many times faster than real time they run on
// one core; the goal is at least 10 (1.67 ms a frame).
//
// Instructions a frame: from the processor's counter where the host gives one; under callgrind the costs
// are dumped as the timed frames start and as they end, so that the dump named "drawn-match" over the
// frames printed is the same figure for a profile before and after a change:
//   valgrind --tool=callgrind --aspace-minaddr=0x10000000 --instr-atstart=no build/bench_match_drawn --match-frames 600
//
// --match-frames N times the first N frames of the match alone (a short profile under callgrind); the goal line
// is then not reported, since the figure is not the whole match's.
#include "goal_line.h"
#include "../tests/support/program_rig.h"

#include "console/ctrl.h"
#include "console/ge/ge.h"
#include "program/flow.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"

#include <benchmark/benchmark.h>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// a dump at each end of the timed frames: the one named "drawn-match" holds them alone; under
// --instr-atstart=no the frames before the match run uninstrumented, and so much faster
#define QAL_BENCH_TIMED(on)                                                    \
    do {                                                                       \
        CALLGRIND_DUMP_STATS_AT((on) ? "before-match" : "drawn-match");        \
        if (on) CALLGRIND_START_INSTRUMENTATION;                               \
    } while (0)
#define QAL_BENCH_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define QAL_BENCH_TIMED(on)
#define QAL_BENCH_UNDER_VALGRIND() false
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kFrameLimit = 9000;   // the match ends near frame 4,500
u32 gMatchFrames = 0;                // --match-frames: the timed frames end after these; 0 for the whole match

struct Run {
    Clock::time_point last;
    double seconds = 0;
    u32 frames = 0;
    bool started = false, over = false;
    ge::Stats atStart{}, atEnd{};   // the GE's counts as the timed frames start and end
};
Run gRun;

// The user-mode instructions of this thread, or -1 where the host has no counter for it.
struct InstructionCounter {
    int fd = -1;
    InstructionCounter() {
        perf_event_attr a;
        std::memset(&a, 0, sizeof a);
        a.type = PERF_TYPE_HARDWARE;
        a.size = sizeof a;
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.disabled = 1;
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        fd = int(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd >= 0) close(fd);
    }
    void enable(bool on) {
        if (fd >= 0) ioctl(fd, on ? PERF_EVENT_IOC_ENABLE : PERF_EVENT_IOC_DISABLE, 0);
    }
    long long read() const {
        long long v = -1;
        return fd >= 0 && ::read(fd, &v, sizeof v) == sizeof v ? v : -1;
    }
};
InstructionCounter* gCounter = nullptr;

// The timed frames start and end here: the counter and callgrind's costs follow them.
void timedFrames(bool on) {
    (on ? gRun.atStart : gRun.atEnd) = ge::stats();
    if (gCounter) gCounter->enable(on);
    QAL_BENCH_TIMED(on);
}

void hook(u32 frame) {
    const Clock::time_point now = Clock::now();
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    const bool inMatch = flowGetMode(0) == FLOW_MATCH;
    if (inMatch && gRun.started && !gRun.over) {
        gRun.seconds += std::chrono::duration<double>(now - gRun.last).count();
        ++gRun.frames;
    }
    if (inMatch && !gRun.started) timedFrames(true);
    gRun.started = gRun.started || inMatch;
    const bool enough = gMatchFrames != 0 && gRun.frames >= gMatchFrames;
    if (gRun.started && !gRun.over && (gwbGet()->run.matchOver || enough)) {
        gRun.over = true;
        timedFrames(false);
        sysRequestExit();
    }
    gRun.last = Clock::now();
}

void BM_DrawnMatch(benchmark::State& state) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) {
        state.SkipWithError("no sample disc: build the project first");
        return;
    }
    // the program's host threads share the one core, as the console's threads share its processor
    const int cpu = benchgoal::pinToOneCore();
    std::printf("drawn match: %s\n", cpu >= 0 ? ("on core " + std::to_string(cpu)).c_str() : "on every core (no affinity)");
    double seconds = 0;
    u32 frames = 0;
    InstructionCounter counter;
    gCounter = &counter;
    for (auto _ : state) {
        gRun = {};
        gRun.last = Clock::now();
        rig::runProgram(disc, kFrameLimit, hook);
        if (!gRun.over) {
            if (gRun.started) timedFrames(false);
            gCounter = nullptr;
            state.SkipWithError("the match did not end within the frame limit");
            return;
        }
        seconds += gRun.seconds;
        frames = gRun.frames;
        state.SetIterationTime(gRun.seconds);
    }
    gCounter = nullptr;
    const double perFrame = seconds / double(frames) / double(state.iterations());
    std::printf("drawn match: %u frames, %.2f ms a frame, %.1f x real time (goal 10)\n", frames, perFrame * 1000,
                1.0 / 59.94 / perFrame);
    const auto perFrameOf = [&](u64 a, u64 b) { return double(b - a) / double(frames); };
    std::printf("drawn match: a frame draws %.0f primitives, %.0f triangles and sprites, %.0f pixels\n",
                perFrameOf(gRun.atStart.primitives, gRun.atEnd.primitives), perFrameOf(gRun.atStart.triangles, gRun.atEnd.triangles),
                perFrameOf(gRun.atStart.pixels, gRun.atEnd.pixels));
    const long long instructions = counter.read();
    if (instructions >= 0) {
        const double perFrameInstr = double(instructions) / double(frames) / double(state.iterations());
        std::printf("drawn match: %.2f million instructions a frame\n", perFrameInstr / 1e6);
        state.counters["minstr_per_frame"] = perFrameInstr / 1e6;
    } else if (QAL_BENCH_UNDER_VALGRIND()) {
        std::printf("drawn match: under callgrind, the dump \"drawn-match\" holds the instructions of these %u frames\n", frames);
    } else {
        std::printf("drawn match: instructions a frame: no counter on this host (run under callgrind for them)\n");
    }
    if (gMatchFrames == 0) benchgoal::report("drawn match", 1.0 / 59.94 / perFrame, "x real time", ">=", 10);
    state.counters["frames"] = frames;
    state.counters["ms_per_frame"] = perFrame * 1000;
    state.counters["x_real_time"] = 1.0 / 59.94 / perFrame;
}
BENCHMARK(BM_DrawnMatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // our own options first, out of the library's sight
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--match-frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (*end != '\0' || n == 0 || n > kFrameLimit) {
                std::fprintf(stderr, "bench_match_drawn: --match-frames takes a count of 1..%u\n", kFrameLimit);
                return 2;
            }
            gMatchFrames = u32(n);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
