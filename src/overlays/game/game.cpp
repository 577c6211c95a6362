/*
 * Holds the engine's records and answers the calls that the match mode, the loading sequences and
 * the match host make on it. Nearly every function first asks live() for the record block and
 * falls back to a neutral answer or no action when it gets null. Hooks go through hook(), which
 * also notes the hook's number in a short trace, so the order of calls can be read back
 * afterwards. gmoInit has to run before the rest, as it gives the records their non-zero start
 * values and prepares the GmoEngine block lying directly behind them. A few hooks do real work of
 * their own: the pre-frame and post-frame hooks, the frame takeover and the step hooks.
 */
#include "overlays/game/game.h"
#include "overlays/game/game_stoppage_show.h"
#include "overlays/game/game_officials.h"

#include "football/settings_tracking.h"
#include "overlays/game/game_replay.h"

#include "competition/match_snapshot.h"
#include "football/match_conditions.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game_pause.h"
#include "overlays/game/game_presentation.h"
#include "overlays/game/game_stats.h"
#include "football/match_team_data.h"
#include "match/match_length.h"
#include "screens/setup/setup_flow.h"

#include "overlays/common/standin.h"

#include "console/log.h"
#include "console/codemap.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"

#include <algorithm>
#include <cstring>
#include <utility>

void gmoEngineInit(GmoEngine* e);

namespace {

// Declared ahead because live() needs the function table, while the table can only be written once
// all the functions it lists are declared.
const StandInFn* fns();
GmoRecords* live(const char* entry) { return stiState<GmoRecords>(kGmoArea, fns(), entry); }

// Keeps the last 128 hooks, oldest first. hookCount goes on counting past the size, so it is a
// total and not an index: at the 129th hook it reads 128, the oldest entry drops out, the others
// move down one and the new number lands in entry 127.
void trace(GmoRecords* d, GmoHook hook) {
    if (d->hookCount >= kGmoHookTraceSize) {
        // Copies upward from the low end, so each entry is read before it is overwritten.
        for (u32 i = 1; i < kGmoHookTraceSize; ++i) d->hookTrace[i - 1] = d->hookTrace[i];
        d->hookTrace[kGmoHookTraceSize - 1] = hook;
    } else {
        d->hookTrace[d->hookCount] = hook;
    }
    d->hookCount++;
}

// Hands back the record it traced into, so a hook can store its arguments without a second lookup;
// null means nothing was traced.
GmoRecords* hook(const char* entry, GmoHook h) {
    GmoRecords* d = live(entry);
    if (d) trace(d, h);
    return d;
}

// Must not be zero: the shifts and exclusive-ors in gmoRandom turn a zero state into zero again
// for good.
constexpr u32 kGmoRandomSeed = 0x2545F491;

bool validLevel(s32 level) { return level >= 0 && level < kGmoFlowLevels; }

void gmoInit() {
    if (GmoRecords* d = live("gmoInit")) {
        d->viewEnabled = 1;
        d->netSetup = -1;
        d->randomState = kGmoRandomSeed;
        // The engine block starts right after the records, as the two sizes in kGmoStandIn lay
        // out. The size of GmoRecords must therefore stay a multiple of GmoEngine's alignment.
        gmoEngineInit(reinterpret_cast<GmoEngine*>(d + 1));
    }
}

}  // namespace

GmoRecords* gmoRecords() { return live("gmoRecords"); }

// The null test has to come before the step to d + 1, which would otherwise turn a null record
// into a pointer that looks valid.
GmoEngine* gmoEngine(const char* entry) {
    GmoRecords* d = live(entry);
    return d ? reinterpret_cast<GmoEngine*>(d + 1) : nullptr;
}

void gmoFlowBegin() {
    GmoRecords* d = live("gmoFlowBegin");
    if (!d) return;
    for (s32& l : d->flow) l = 0;
    // the loading sequence leaves flag 2; play (its kick-off set-up and the
    // in-play camera) runs with flag 0
    if (cndGetMatchFlag() == 2) cndSetMatchFlag(0);
}

// A level outside 0-3 reads as 0, which a caller cannot tell from a level that stands at 0.
s32 gmoFlowGet(s32 level) {
    GmoRecords* d = live("gmoFlowGet");
    return d && validLevel(level) ? d->flow[level] : 0;
}

void gmoFlowSet(s32 level, s32 value) {
    GmoRecords* d = live("gmoFlowSet");
    if (d && validLevel(level)) d->flow[level] = value;
}

// Uses wrapAdd instead of a plain increment, since overflow of a signed integer is undefined in
// C++.
void gmoFlowAdvance(s32 level) {
    GmoRecords* d = live("gmoFlowAdvance");
    if (d && validLevel(level)) d->flow[level] = wrapAdd(d->flow[level], 1);
}

// The trace only shows that some step ran; which step and who sent it are kept for the latest call
// alone.
void gmoStepHook(s32 step, u32 sender) {
    if (GmoRecords* d = hook("gmoStepHook", GMO_HOOK_STEP)) {
        d->lastStep = step;
        d->stepSender = sender;
    }
}

// A player's line-up slot is his place in the order the side kicked off with:
// 11 starters and the first 7 on the bench. The changes made since swapped
// places in the live order; undoing them, latest first, gives that order back.
u32 gmoPlayerSlot(u32 side, u32 slot) {
    GmoRecords* d = live("gmoPlayerSlot");
    const SideTeamRecord* t = d && side < 2 && slot < 32 ? mtdSideTeam(int(side)) : nullptr;
    if (!t) return 255;
    u8 order[32];
    // The undoing works on a copy, so the live order that play uses stays as it is.
    std::memcpy(order, t->order, sizeof order);
    const u32 made = gwbGet()->run.sideEntryIndex[side];
    // Visits the changes from the last to the first, at most 7. Say 5, 12 and 14 began at places
    // 4, 11 and 13, change 0 swapped 5 with 12 and change 1 swapped 12 with 14. Place 4 now holds
    // 14; undoing change 1 puts 12 there, and undoing change 0 puts 5 back, so slot 5 answers 4.
    // The other way round would give wrong places.
    for (u32 i = made < 7 ? made : 7; i-- > 0;) {
        u8* in = std::find(order, order + 32, t->subPlans[i][0]);
        u8* out = std::find(order, order + 32, t->subPlans[i][1]);
        // A pair is skipped whole when either slot is not in the order, because the end position
        // must not be dereferenced.
        if (in != order + 32 && out != order + 32) std::swap(*in, *out);
    }
    // Searches only the 18 line-up places; a squad slot further down the order answers 255.
    const u8* at = std::find(order, order + 18, u8(slot));
    return at != order + 18 ? u32(at - order) : 255;
}

void gmoUserSideSet(s32 side) {
    if (GmoRecords* d = live("gmoUserSideSet")) d->userSide = side;
}

void gmoCareerStartHookA(s32) { hook("gmoCareerStartHookA", GMO_HOOK_CAREER_START_A); }
void gmoCareerStartHookB() { hook("gmoCareerStartHookB", GMO_HOOK_CAREER_START_B); }

void gmoCareerFlag(s32 on) {
    if (GmoRecords* d = live("gmoCareerFlag")) d->careerFlag = on ? 1 : 0;
}

// A demonstration match ends when the demonstration asks (its frame mode byte).
void gmoPreFrame() {
    if (!hook("gmoPreFrame", GMO_HOOK_PRE_FRAME)) return;
    GameWorkBlock* g = gwbGet();
    // The test of matchOver makes the end be set and logged once, even if the mode byte stays at 1
    // for more frames.
    if (g->matchFlag == kMatchFlagDemo && g->run.frameModeByte == 1 && !g->run.matchOver) {
        g->run.matchOver = 1;
        logf("game: the demonstration match ends");
    }
    if (g->matchFlag != kMatchFlagDemo) gmoScreensFrame();
}
// Hooks with nothing but a hook() call change no state beyond the trace and its count.
void gmoPlayReset() { hook("gmoPlayReset", GMO_HOOK_PLAY_RESET); }
void gmoPlayRestart() { hook("gmoPlayRestart", GMO_HOOK_PLAY_RESTART); }
void gmoViewReset() { hook("gmoViewReset", GMO_HOOK_VIEW_RESET); }
void gmoCareerFrameHookA() { hook("gmoCareerFrameHookA", GMO_HOOK_CAREER_FRAME_A); }
void gmoCareerFrameHookB() { hook("gmoCareerFrameHookB", GMO_HOOK_CAREER_FRAME_B); }
namespace {

// A side's formation as play sees it: the chosen block, the places and the
// position codes.
void shapeOf(u32 side, u8 out[32]) {
    // gmoPostFrame compares all 32 bytes, so the formation byte, the places and the codes must
    // together come to exactly 32. More would run past the buffer, and fewer would leave bytes in
    // the comparison that were never written.
    const SideTacticsRecord* st = mtdSideTactics(int(side));
    out[0] = st->curFormation;
    std::memcpy(out + 1, st->curCoords, sizeof st->curCoords);
    std::memcpy(out + 1 + sizeof st->curCoords, st->curCodes, sizeof st->curCodes);
}

}  // namespace

// SELECT during a match (not a demonstration) opens the in-match screen the
// set-up installed; it is polled every frame until it answers that it ended.
// A side that leaves it with another formation is reported to the listeners
// of source C (kind 1, the side byte).
void gmoPostFrame() {
    GmoRecords* d = hook("gmoPostFrame", GMO_HOOK_POST_FRAME);
    if (!d) return;
    GmoEngine* e = reinterpret_cast<GmoEngine*>(d + 1);
    GameWorkBlock* g = gwbGet();
    if (!d->screenActive && g->screenHandler && g->matchFlag != kMatchFlagDemo && !g->run.matchOver &&
        (padGetPressed(0) & PAD_SELECT)) {
        d->screenActive = 1;
        // Taken before the handler's first call, so that the comparison at the end sees whatever
        // the screen changed.
        for (u32 side = 0; side < 2; ++side) shapeOf(side, e->shapeAtScreen[side]);
        logf("game: the in-match formation screen opens");
    }
    // Runs in the same frame that opened the screen, as screenActive is already 1. Once open, the
    // screen is polled until it answers non-zero, whatever the match flag or matchOver say
    // meanwhile.
    if (d->screenActive && codemap::call<int>(g->screenHandler) != 0) {
        d->screenActive = 0;
        logf("game: the in-match formation screen has ended");
        for (u32 side = 0; side < 2; ++side) {
            u8 now[32];
            shapeOf(side, now);
            // Each side is judged alone: an unchanged one posts nothing, and two changed ones post
            // twice, side 0 first.
            if (std::memcmp(now, e->shapeAtScreen[side], sizeof now) == 0) continue;
            logf("game: team %u changes its formation", u32(mstSetup()->teamId[side]));
            // This byte lives for one pass of the loop, so its address is good only during the
            // post.
            const u8 who = u8(side);
            gmoNotifyPostC(1, &who);
        }
    }
}
// The career's records of the match are taken while the engine still holds it.
void gmoCareerEndHook() {
    hook("gmoCareerEndHook", GMO_HOOK_CAREER_END);
    if (live("gmoCareerEndHook")) mdaBuildMatchSnapshot();
}

u32 gmoReplayAnswer() {
    GmoRecords* d = live("gmoReplayAnswer");
    return d ? d->replayFlag & 1u : 0;
}

// The autosave after a match: the save-data job until it finishes.
int gmoSaveStep() { return live("gmoSaveStep") ? sctAutosaveStep() : 0; }

void gmoEventNodeSet(u32 node) {
    if (GmoRecords* d = live("gmoEventNodeSet")) d->eventNode = node;
}

void gmoReplayStart(s32 value) {
    if (GmoRecords* d = live("gmoReplayStart")) d->replayStart = value;
}

// The match length is set whether or not a record was there to take the value.
void gmoNetSetup(s32 value) {
    if (GmoRecords* d = hook("gmoNetSetup", GMO_HOOK_NET_SETUP)) d->netSetup = value;
    gmoSetMatchLength(mchMatchLength());
}

// Puts back the -1 that gmoInit starts with, so a value left by an earlier gmoNetSetup does not
// linger.
void gmoLocalSetup() {
    if (GmoRecords* d = hook("gmoLocalSetup", GMO_HOOK_LOCAL_SETUP)) d->netSetup = -1;
    gmoSetMatchLength(mchMatchLength());
}

s32 gmoStartQuery(s32) {
    live("gmoStartQuery");
    return 0;
}

void gmoHeap12Renewed() { hook("gmoHeap12Renewed", GMO_HOOK_HEAP12_RENEWED); }
void gmoSetupHook() { hook("gmoSetupHook", GMO_HOOK_SETUP); }

void gmoResourceHook(u32 resource) {
    if (GmoRecords* d = hook("gmoResourceHook", GMO_HOOK_RESOURCE)) d->resource = resource;
}

void gmoSceneHook() { hook("gmoSceneHook", GMO_HOOK_SCENE); }
void gmoRegisterCallbackA() { hook("gmoRegisterCallbackA", GMO_HOOK_REGISTER_CALLBACK_A); }

void gmoRegisterCallbackB(u32 fn, s32 a, s32 b) {
    if (GmoRecords* d = hook("gmoRegisterCallbackB", GMO_HOOK_REGISTER_CALLBACK_B)) {
        d->callbackB = fn;
        d->callbackBValues[0] = a;
        d->callbackBValues[1] = b;
    }
}

void gmoLogHook() { hook("gmoLogHook", GMO_HOOK_LOG); }

// Reduces any non-zero flag to 1, the bit gmoReplayAnswer reads; storing the raw value in a byte
// would lose a flag such as 256.
void gmoReplayFlagSet(s32 flag) {
    if (GmoRecords* d = live("gmoReplayFlagSet")) d->replayFlag = flag ? 1 : 0;
}

// The referee is built only when the hook found the records.
void gmoActorModelHook() {
    if (hook("gmoActorModelHook", GMO_HOOK_ACTOR_MODEL)) gmoBuildReferee();
}
void gmoActorHookB() { hook("gmoActorHookB", GMO_HOOK_ACTOR_B); }
void gmoActorHookC() { hook("gmoActorHookC", GMO_HOOK_ACTOR_C); }
void gmoScreenLoadHook() { hook("gmoScreenLoadHook", GMO_HOOK_SCREEN_LOAD); }
// Ready at once when the records are there, with no loading to wait for; without them the answer
// stays 0. gmoSequenceExit and gmoResetReady answer the same way.
int gmoScreenReady() { return live("gmoScreenReady") ? 1 : 0; }
void gmoPrepHookA() { hook("gmoPrepHookA", GMO_HOOK_PREP_A); }
void gmoPrepHookB() { hook("gmoPrepHookB", GMO_HOOK_PREP_B); }
void gmoAfterMatchStep() { hook("gmoAfterMatchStep", GMO_HOOK_AFTER_MATCH); }
void gmoUnloadHookA() { hook("gmoUnloadHookA", GMO_HOOK_UNLOAD_A); }
void gmoUnloadHookB() { hook("gmoUnloadHookB", GMO_HOOK_UNLOAD_B); }
void gmoUnloadHookC() { hook("gmoUnloadHookC", GMO_HOOK_UNLOAD_C); }
int gmoSequenceExit() { return live("gmoSequenceExit") ? 1 : 0; }

void gmoDisplayEndHook() {
    if (GmoRecords* d = hook("gmoDisplayEndHook", GMO_HOOK_DISPLAY_END)) d->extraDisplay = 0;
}

void gmoMatchRelease() { hook("gmoMatchRelease", GMO_HOOK_MATCH_RELEASE); }
void gmoEndHookA() { hook("gmoEndHookA", GMO_HOOK_END_A); }
void gmoEndHookB() { hook("gmoEndHookB", GMO_HOOK_END_B); }
void gmoLogEndHook() { hook("gmoLogEndHook", GMO_HOOK_LOG_END); }

void gmoMatchViewEnable(s32 on) {
    if (GmoRecords* d = live("gmoMatchViewEnable")) d->viewEnabled = on ? 1 : 0;
}

void gmoKickoffSetup() { hook("gmoKickoffSetup", GMO_HOOK_KICKOFF_SETUP); }
void gmoPeriodStartA() { hook("gmoPeriodStartA", GMO_HOOK_PERIOD_START_A); }
void gmoPeriodStartB() { hook("gmoPeriodStartB", GMO_HOOK_PERIOD_START_B); }
// gmoPresentationHoldsPlay also advances the presentation, so it is called once a frame and its
// answer kept; asking again for the return value would step it twice. The staging frame runs every
// time, the held frame only while play is held, and a non-zero answer keeps the host from running
// the frame itself.
int gmoFrameTakeover() {
    if (!live("gmoFrameTakeover")) return 0;
    gmoStagingFrame();
    const int held = gmoPresentationHoldsPlay();
    if (held) gmoStagingHeldFrame();
    return held;
}
int gmoFrameAbort() {
    live("gmoFrameAbort");
    return 0;
}
void gmoFrameIdle() { hook("gmoFrameIdle", GMO_HOOK_FRAME_IDLE); }
void gmoFramePre() {
    hook("gmoFramePre", GMO_HOOK_FRAME_PRE);
    if (live("gmoFramePre")) gmoEntriesFrame();
}

int gmoFramePost() {
    hook("gmoFramePost", GMO_HOOK_FRAME_POST);
    return 0;
}

// The show and the held clock are stepped before the hook is traced and without a check for the
// records here, so that check is left to them.
void gmoStepPre() {
    gmoShowStepStart();
    gmoHeldClockStep();
    hook("gmoStepPre", GMO_HOOK_STEP_PRE);
}
void gmoStepPost() { hook("gmoStepPost", GMO_HOOK_STEP_POST); }
void gmoStepBegin() { hook("gmoStepBegin", GMO_HOOK_STEP_BEGIN); }
void gmoStepEnd() {
    hook("gmoStepEnd", GMO_HOOK_STEP_END);
    if (live("gmoStepEnd")) {
        gmoCrowdInputsStep();
        gmoReplayRingStep(0);
    }
}
int gmoReplayActive() {
    live("gmoReplayActive");
    return 0;
}
int gmoResetReady() { return live("gmoResetReady") ? 1 : 0; }

// Takes a scripted answer while any are left, else draws from a stream. An n of 0 returns early
// and uses up neither.
u32 gmoRandom(u32 n) {
    GmoRecords* d = live("gmoRandom");
    if (!d || n == 0) return 0;
    GmoEngine* e = reinterpret_cast<GmoEngine*>(d + 1);
    // Scripted values are reduced modulo n, so 7 with n = 5 answers 2, and the streams do not
    // move.
    if (e->scriptPos < e->scriptCount) return e->script[e->scriptPos++] % n;
    // A reference, so the new state is written back to the stream it came from. Scene draws have
    // their own state and so cannot shift the match's sequence, which must repeat for the same
    // seed.
    u32& state = gmoSceneDrawsOwnStream() ? e->sceneRandomState : d->randomState;
    u32 x = state ? state : kGmoRandomSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    // Scales the 32-bit draw to 0..n-1 by keeping the high half of the product: with n = 10,
    // 0x80000000 gives 5 and 0xFFFFFFFF gives 9. The product needs 64 bits, or the half that holds
    // the answer would be lost.
    return u32((u64(x) * n) >> 32);
}

// Restarts only the match's stream; the scene's stream and any scripted answers left are
// untouched. A seed of 0 is replaced by the default.
void gmoRandomSeed(u32 seed) {
    if (GmoRecords* d = live("gmoRandomSeed")) d->randomState = seed ? seed : kGmoRandomSeed;
}

namespace {

const StandInFn kGmoFns[] = {
    STI_FN(gmoInit),           STI_FN(gmoRecords),         STI_FN(gmoFlowBegin),       STI_FN(gmoFlowGet),
    STI_FN(gmoFlowSet),        STI_FN(gmoFlowAdvance),     STI_FN(gmoStepHook),        STI_FN(gmoPlayerSlot),
    STI_FN(gmoUserSideSet),    STI_FN(gmoCareerStartHookA), STI_FN(gmoCareerStartHookB), STI_FN(gmoCareerFlag),
    STI_FN(gmoPreFrame),       STI_FN(gmoPlayReset),       STI_FN(gmoPlayRestart),     STI_FN(gmoViewReset),
    STI_FN(gmoCareerFrameHookA), STI_FN(gmoCareerFrameHookB), STI_FN(gmoPostFrame),    STI_FN(gmoCareerEndHook),
    STI_FN(gmoReplayAnswer),   STI_FN(gmoSaveStep),        STI_FN(gmoEventNodeSet),    STI_FN(gmoReplayStart),
    STI_FN(gmoNetSetup),       STI_FN(gmoLocalSetup),      STI_FN(gmoStartQuery),      STI_FN(gmoHeap12Renewed),
    STI_FN(gmoSetupHook),      STI_FN(gmoResourceHook),    STI_FN(gmoSceneHook),       STI_FN(gmoRegisterCallbackA),
    STI_FN(gmoRegisterCallbackB), STI_FN(gmoLogHook),      STI_FN(gmoReplayFlagSet),   STI_FN(gmoActorModelHook),
    STI_FN(gmoActorHookB),     STI_FN(gmoActorHookC),      STI_FN(gmoScreenLoadHook),  STI_FN(gmoScreenReady),
    STI_FN(gmoPrepHookA),      STI_FN(gmoPrepHookB),       STI_FN(gmoAfterMatchStep),  STI_FN(gmoUnloadHookA),
    STI_FN(gmoUnloadHookB),    STI_FN(gmoUnloadHookC),     STI_FN(gmoSequenceExit),    STI_FN(gmoDisplayEndHook),
    STI_FN(gmoMatchRelease),   STI_FN(gmoEndHookA),        STI_FN(gmoEndHookB),        STI_FN(gmoLogEndHook),
    STI_FN(gmoMatchViewEnable), STI_FN(gmoKickoffSetup),   STI_FN(gmoPeriodStartA),    STI_FN(gmoPeriodStartB),
    STI_FN(gmoFrameTakeover),  STI_FN(gmoFrameAbort),      STI_FN(gmoFrameIdle),       STI_FN(gmoFramePre),
    STI_FN(gmoFramePost),      STI_FN(gmoStepPre),         STI_FN(gmoStepPost),        STI_FN(gmoStepBegin),
    STI_FN(gmoStepEnd),        STI_FN(gmoReplayActive),    STI_FN(gmoResetReady),      STI_FN(gmoRandom),
    STI_FN(gmoRandomSeed),
};
// Names gmoInit by its index in kGmoFns, so gmoInit must stay first in that table.
const u8 kGmoInits[] = {0};
const StandInFn* fns() { return kGmoFns; }

}  // namespace

// A const at namespace scope is private to its source file by default; extern makes this one
// visible to others.
extern const StandIn kGmoStandIn{"game", kGmoOverlay, kGmoArea, kGmoFns, std::size(kGmoFns), kGmoInits, 1,
                                 sizeof(GmoRecords), sizeof(GmoEngine), nullptr};

const u8* gmoMatchResult() { return nullptr; }
// An awarded result (the work block's forced result) makes the match special.
int gmoSpecialMatchFlag() { return gwbGet()->forcedResult == 1 ? 1 : 0; }
