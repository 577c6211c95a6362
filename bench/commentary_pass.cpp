// The commentary's frame: the task pass with about 40 live tasks and one say
// on the sample image, then the drain, beside an empty pass in the same run.
// The goal is under 50 microseconds a frame on one core, for a frame of the
// steady pass: the first frames after the console's memory reset (every cache
// cold, the code's first run) are played before the timing, and a run of the
// library's first few iterations is not judged.
#include "goal_line.h"
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/phrase_data.h"
#include "commentary/queries.h"
#include "commentary/scheduler.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/user_data.h"
#include "overlays/common/standin.h"
#include "phrase_writer.h"
#include "runtime/overlay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int kWarmFrames = 60;
constexpr u64 kJudgedFrames = 1000;   // fewer: the library's probe of the iteration count, not a figure

CommentaryTask gPool[kCmtPoolSize];
volatile u32 gSink = 0;
u64 gSaid = 0;

// A watcher's usual work: a few queries, now and then a condition set.
int watch(CommentaryTask* t) {
    gSink = gSink + cmqGetTouchRecord(0) + cmqGetPeriod() + u32(t->runCount);
    return 1;
}

int sayer(CommentaryTask*) {
    u32 w[16];
    ConditionBitset set;
    cmtBitsetInit(&set, 496, w);
    cmtBitsetSet(&set, 0, 1);
    set.noWait = 1;
    gSaid += u64(cmtSay(0, &set, 1));
    cmtQueueSpeech(13, 0, 0, 0);   // keeps the ring's repeat rule from dropping the next line
    return 1;
}

bool setUp(int tasks, bool say) {
    mem::init();
    mem::reset();
    dbResetAll();
    u8* user = static_cast<u8*>(mem::staticAlloc(dbSlotSize(0)));
    dbSetSlot(user, 0);
    dbUserDataSoundSettings()[1] = 2;
    const StandIn* s = stiFind("realconditionI");
    if (!s) return false;
    const std::vector<u8> img = phw::phraseImageBuild(*s);
    const u32 base = ovlAreaFixedBase(kPhraseArea);
    std::memcpy(mem::ptr<void>(base), img.data(), img.size());
    cmtUsePhraseImage(base, u32(img.size()));
    CommentaryContext* c = cmtGetContext();
    c->row = 3;
    c->phraseSet = 0;
    if (!cmtFindPhraseTree(0, 3, 0)) return false;
    cmtTaskShutdown();
    cmtTaskInit(gPool, kCmtPoolSize);
    cmtRandSeed(1);
    cmtResetSpeech();
    cmtResetSayState();
    for (int i = 0; i < tasks; ++i) cmtTaskCreate(u32(100 + i), watch, 4 + i % 20, nullptr);
    if (say) cmtTaskCreate(99, sayer, 10, nullptr);
    return true;
}

void run(benchmark::State& state, int tasks, bool say) {
    if (!setUp(tasks, say)) {
        state.SkipWithError("the sample phrase image has no tree for event 0");
        return;
    }
    for (int i = 0; i < kWarmFrames; ++i) cmtFrame();
    u64 frames = 0;
    gSaid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cmtFrame();
        ++frames;
    }
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(frames);
    if (say && cmtTaskLiveCount() < tasks) state.SkipWithError("tasks were lost");
    if (say && gSaid < frames) state.SkipWithError("a frame went without its line");
    if (frames >= kJudgedFrames && perFrame > 50e-6) state.SkipWithError("over 50 microseconds a frame");
    state.counters["live_tasks"] = cmtTaskLiveCount();
    state.counters["frames"] = double(frames);
    if (say) benchgoal::report("commentary frame", perFrame * 1e6, "us a frame", "<=", 50);
    cmtTaskShutdown();
    cmtUsePhraseImage(0, 0);
}

void BM_CommentaryFrame(benchmark::State& state) { run(state, 40, true); }
void BM_EmptyPass(benchmark::State& state) { run(state, 0, false); }

BENCHMARK(BM_CommentaryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
