/*
 * Owns the commentary's shared records and task pool and takes them through start, restart, frame
 * and shutdown. A start builds the match information, resets the records, sets up the pool and
 * creates the first watchers, then closes a gate until the match is ready. Each frame runs the
 * tasks and drains the speech they queued. The in-play watchers come later, through
 * cmtInstallLateTriggers, and can be cleared and installed again. Training uses the same pool
 * without a match start, so the two must not overlap.
 */
#include "commentary/lifecycle.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/foul_watch.h"
#include "commentary/goal.h"
#include "commentary/lines_entries.h"
#include "commentary/summary_record.h"
#include "commentary/match_info.h"
#include "commentary/memory.h"
#include "commentary/phrase_data.h"
#include "commentary/play_start.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "competition/mode_blocks.h"
#include "console/log.h"
#include "gfx3d/fade.h"
#include "menu/now_loading.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"
#include "sound/sound_front.h"
#include "sound/sound_director.h"
#include "sound/voice_queue.h"

#include <cstring>
#include <initializer_list>

namespace {

// The commentary work: cleared by the shutdown (the side byte may survive).
struct CommentaryWork {
    u8 memoryEnable;
    // 255 means no chosen side; memorySide then asks for the user's.
    u8 memorySide;
    CommentaryMatchInfo info;
    CommentaryEventLog log;
    ZoneStats zone;
    LeadTracker lead;
    CommentaryTask pool[kCmtPoolSize];
};

CommentaryWork W{};
// Non-zero once the in-play watchers are installed, which stops a second set from being started.
u8 gLateSet = 0;
int gRunning = 0;
CmtStartReport gReport{};
void (*gTrainingHook)(const CommentaryMatchInfo*) = nullptr;

// Each start gets its own block of eight record pointers.
struct Block {
    void* p[8] = {};
};

// Slots beyond the given pointers stay null. The array holds eight, so no more than eight may be
// passed.
Block block(std::initializer_list<void*> ptrs) {
    Block b;
    u32 i = 0;
    for (void* p : ptrs) b.p[i++] = p;
    return b;
}

// A full start also gives the event log task the tracker and the zones; a restart gives it the log
// and match information only.
void standardTriggers(bool full) {
    void* info = &W.info;
    Block b = block({info});
    cmtGoalWatchStart(b.p);
    b = block({info});
    cmtFoulWatchStart(b.p);
    b = block({info});
    cmtStartPeriodWatch(b.p);
    CommentaryTask* t = cmtTaskCreate(4, cmtEventLogFill, 3, nullptr);
    b = full ? block({&W.log, info, &W.lead, &W.zone}) : block({&W.log, info});
    cmtTaskLoadData(t, b.p);
    b = block({info});
    cmtReplayWatchStart(b.p);
    // The order is a contract with the accessors of the kick-off tasks, which find each record by
    // slot number. The build-up start shares this block.
    b = block({&W.log, &W.zone, &W.lead, nullptr, info, cmtGoalRecord(), cmtPlayStartState(), cmtFoulRecord()});
    cmtStartKickoffWatch(b.p);
    cmtBuildUpInit(b.p);
    b = block({info, &W.lead, &W.zone, &W.log, nullptr, nullptr, cmtSummaryRotation()});
    cmtTimeMarkInit(b.p);
}

void seed() { cmtRandSeed(u32(rndInt(10000)) & 0xffff); }

void stopVoice() { SD_voiceCmd(0, 13, 0, 0, 0, 0, 0); }

}  // namespace

CommentaryMatchInfo* cmiGet() { return &W.info; }
CommentaryEventLog* cmtEventLog() { return &W.log; }
ZoneStats* cmtZoneStats() { return &W.zone; }
LeadTracker* cmtLeadTracker() { return &W.lead; }
u8 cmtMemoryEnable() { return W.memoryEnable; }
u8 cmtMemorySide() { return W.memorySide; }
int cmtRunning() { return gRunning; }
int cmtLateSetFlag() { return gLateSet; }
void cmtClearLateSet() { gLateSet = 0; }
CmtStartReport cmtLastStart() { return gReport; }

namespace {

// The side whose memory is carried: the chosen one, or the user's.
u32 memorySide() {
    if (W.memorySide != 255) return W.memorySide & 1;
    u8 s = 0;
    cmtUserSide(&s, 3, 0);
    return s & 1;
}

}  // namespace

// Decides by match kind whether memory is carried and for which side, then either restores it or
// creates it afresh. The kind must be current, so cmiBuild has to run first.
int cmtLoadMemory() {
    CommentaryMatchInfo* info = &W.info;
    const s32 kind = info->kind;
    const u8 control = cmqGetControlMode();
    switch (kind) {
    case 1: case 2: case 3: case 14: case 15: case 19:
        W.memoryEnable = 0;
        W.memorySide = 255;
        break;
    case 17:
        W.memoryEnable = 1;
        W.memorySide = control == 2 ? 1 : 0;
        break;
    case 18:
        W.memoryEnable = 1;
        // Switches to the other side from the one left in the byte: 0 becomes 1, while 1 or 255
        // becomes 0. This relies on the side that cmtShutdown can keep.
        W.memorySide = W.memorySide == 0 ? 1 : 0;
        break;
    default:
        W.memoryEnable = control != 0 && control != 3 ? 1 : 0;
        W.memorySide = 255;
        break;
    }
    // Each test can only withdraw the permission, and the restore itself is tried last. Kind 17
    // never restores but leaves memory enabled, so cmtSaveMemory can still store it.
    bool restore = W.memoryEnable == 1;
    if (restore && cmiIsCompetitionStart(info)) restore = cmiContinuesEarlierStage(info) != 0;
    if (restore && kind == 17) restore = false;
    if (restore && !cmtSavedMemoryUsable()) restore = false;
    if (restore && !cmtMemoryRestore(info, memorySide())) restore = false;
    if (!restore) {
        cmiSideMemoClear(info);
        cmiMemoCreate(info);
    }
    return 1;
}

int cmtSaveMemory() {
    if (!W.memoryEnable) return 0;
    return cmtMemorySave(&W.info, &W.lead, memorySide());
}

// The running mode data (block A in game mode 13, block B otherwise) holds
// its waiting value in its first word while its own start is under way.
int cmtModeDataWaits(int gameMode) {
    const u8* b = gameMode == 13 ? mdaBlock() : mdbBlock();
    if (!b) return 0;
    u32 w;
    std::memcpy(&w, b, 4);
    return w == (gameMode == 13 ? 79u : 91u) ? 1 : 0;
}

int cmtStart() {
    // Comes first, so a refused registration leaves the records untouched.
    if (!sndHookRegister(cmtHookFrame, cmtHookStop)) return 0;
    gLateSet = 0;
    cmiBuild(&W.info);
    cmtZoneStatsReset(&W.zone, 1);
    cmtClearSituations();
    cmtLoadMemory();
    cmiBuildPlayers(&W.info);
    cmtGoalRecordReset(1);
    cmtAttemptReset(1);
    cmtLeadTrackerReset(&W.lead, 1, W.info.kind);
    cmtChanceWatchInit(1);
    cmtEventLogReset(&W.log, 1);
    cmtEventLogCountReset();
    cmtPlayStartInit(1);
    cmtSequenceReset(1);
    cmtFoulRecordReset(1);
    cmtBreakReset(1);
    cmtRunWatchReset(1);
    cmtSummaryReset(1);
    seed();
    cmtResetSpeech();
    cmtResetSayState();
    cmtSetEventFlagA(0);
    // The pool must be ready before the first cmtTaskCreate below.
    cmtTaskInit(W.pool, kCmtPoolSize);
    cmtBuildContext(&W.info);
    cmtTaskCreate(1, cmtPauseWatch, 1, nullptr);
    Block zb = block({&W.zone});
    cmtZoneStatsStart(zb.p);
    Block pb = block({&W.log, cmtGoalRecord(), &W.info, &W.lead, &W.zone, nullptr, cmtFoulRecord(), cmtPlayStartState()});
    cmtStartPresentation(pb.p);
    const u8 mode = gwbGameMode();
    cmtTaskSetGate(mode == 10);
    // One of three sets is started: the ending, the shoot-out or the standard triggers.
    if (flowGetMode(0) == 14) {
        Block pair = block({nullptr, &W.info});
        cmtEndingStart(pair.p, 2);
    } else if (mode == 7) {
        cmtShootoutStart(&W.info);
    } else {
        standardTriggers(true);
    }
    // The gate is set once the tasks exist. It waits either for cmtWaitMatchReady or, in the
    // middle case, for an explicit cmtGateOpen.
    if (flowGetMode(0) == 17) cmtTaskGate(cmtWaitMatchReady);
    else if (mode == 5 || mode == 10 || cmtModeDataWaits(mode)) cmtTaskSetGate(1);   // until cmtGateOpen (1)
    else cmtTaskGate(cmtWaitMatchReady);
    gRunning = 1;
    const CommentaryContext& c = *cmtGetContext();
    gReport = {cmtPhraseImage(), c.row, c.phraseSet, cmtNameCallFileId()};
    logf("cmt: start image %d row %d set %d names file %u", gReport.image, gReport.row, gReport.phraseSet,
         gReport.nameFile);
    return 1;
}

// Starts the match commentary over within a running session: the sound hook, the context, the
// event log and the say state are left as they are. Voice is stopped only if something is queued
// or command 9 answers non-zero.
int cmtRestart() {
    if (vcqGetQueuedCount(0) != 0 || SD_voiceCmd(0, 9, 0, 0, 0, 0, 0) != 0) stopVoice();
    gLateSet = 0;
    cmiBuild(&W.info);
    cmtZoneStatsReset(&W.zone, 1);
    cmtClearSituations();
    cmtLoadMemory();
    cmtGoalRecordReset(1);
    cmtAttemptReset(1);
    cmtLeadTrackerReset(&W.lead, 1, W.info.kind);
    cmtChanceWatchInit(1);
    cmtPlayStartInit(1);
    cmtSequenceReset(1);
    cmtFoulRecordReset(1);
    cmtBreakReset(1);
    cmtSummaryReset(1);
    seed();
    cmtResetSpeech();
    cmtTaskShutdown();
    cmtTaskInit(W.pool, kCmtPoolSize);
    standardTriggers(false);
    return 1;
}

int cmtShutdown() {
    if (!sndHookUnregister()) return 0;
    stopVoice();
    cmtClearSituations();
    cmtTaskShutdown();
    cmtResetSpeech();
    cmtResetSayState();
    // Side and kind are read before the memset wipes them; the side is written back afterwards.
    const u8 side = W.memorySide;
    const bool keepSide = W.info.kind == kMatchTieFirst;
    std::memset(static_cast<void*>(&W), 0, sizeof W);
    if (keepSide) W.memorySide = side;
    gRunning = 0;
    logf("cmt: shutdown, %u events copied", cmtEventLogCopied());
    return 1;
}

int cmtFrame() {
    // Tasks run first, so speech they queue can be drained in the same frame.
    cmtTaskRun();
    cmtDrainSpeech();
    return 1;
}

int cmtHookFrame() { return cmtFrame(); }
void cmtHookStop() { cmtTaskEndFrom(4); }

// Calling it again is harmless: with the flag set it returns at once, until a start, a restart or
// a play stop clears it.
int cmtInstallLateTriggers() {
    if (gLateSet) return 1;
    auto start = [](void (*fn)(void* const*)) {
        Block b = block({&W.info, &W.log, &W.lead, &W.zone});
        fn(b.p);
    };
    start(cmtPressureWatchStart);
    start(cmtStartPlayStartWatch);
    start(cmtStartChanceWatch);
    start(cmtStartPossessionWatch);
    cmtStartContactWatch(&W.log);
    cmtStartPairWatch(&W.log);
    start(cmtAttemptWatchStart);
    start(cmtShotWatchStart);
    start(cmtRunWatchStart);
    start(cmtStartShotWatch);
    cmtStartMarkWatch(&W.info);
    cmtCarrierWatchStart();
    start(cmtUserLineInit);
    start(cmtSequenceInit);
    start(cmtSummaryInit);
    start(cmtStartFollowWatch);
    logf("cmt: in-play watchers started at %u'", unsigned(cmqGetMatchMinute()));
    gLateSet = 1;
    return 1;
}

int cmtResetModules(int how) {
    cmtEventLogReset(&W.log, how);
    cmtPlayStartInit(how);
    cmtZoneStatsReset(&W.zone, how);
    cmtAttemptReset(how);
    return 1;
}

// The value is inverted: 1 passes 0 to the gate and opens it, anything else passes 1.
int cmtGateOpen(int v) { return cmtTaskSetGate(v != 1); }

void cmtTrainingHookSet(void (*hook)(const CommentaryMatchInfo*)) { gTrainingHook = hook; }

int cmtTrainingStart() {
    if (!cmtTaskInit(W.pool, kCmtPoolSize)) return 0;
    // No match start has built the information and the context: the
    // language's row and phrase set choose the trees the training says.
    cmiBuild(&W.info);
    cmtBuildContext(&W.info);
    seed();   // an unseeded generator draws 0 for ever
    cmtResetSpeech();
    cmtResetSayState();
    if (gTrainingHook) gTrainingHook(&W.info);
    cmtTaskSuspendById(37);
    const CommentaryContext& c = *cmtGetContext();
    logf("cmt: training start image %d row %d set %d", cmtPhraseImage(), c.row, c.phraseSet);
    return 1;
}

int cmtTrainingEnd() {
    // Refused while a match runs, since its tasks live in the same pool.
    if (gRunning || !cmtTaskInitialised()) return 0;
    stopVoice();
    cmtTaskShutdown();
    cmtResetSpeech();
    cmtResetSayState();
    logf("cmt: training over");
    return 1;
}

int cmtTrainingEvent() {
    const int r = cmtSayEvent0(1);
    cmtTaskResumeById(37);
    cmtTaskKillById(47);
    cmtTaskKillById(54);
    return r;
}

// A gate test: 0 keeps waiting, and all four conditions must hold in the same call.
int cmtWaitMatchReady() {
    if (!ovlIsAreaReady(kPhraseArea)) return 0;
    if (cmqGetFlowFlag() != 0) return 0;
    if (!fadeRequestIdle()) return 0;
    if (mnNowLoadingGetStat() != 1) return 0;
    logf("cmt: gate open");
    return 1;
}

int cmtWaitPauseEnd() { return cmqGetPauseState() == 0 && !cmqIsReplayActive() ? 1 : 0; }

int cmtPauseWatch(CommentaryTask*) {
    // Holds the tasks until cmtWaitPauseEnd sees both the pause and any replay over. Network
    // pauses and mode 5 don't close the gate.
    if (cmqGetPauseState() != 0 && !cmqGetNetworkPause() && gwbGameMode() != 5) cmtTaskGate(cmtWaitPauseEnd);
    return 1;
}

namespace {

// Waits until play has stopped, then clears the late flag so that the in-play watchers can be
// installed again. The parameter is used before the task ends.
int restartWhenStoppedTask(CommentaryTask* t) {
    if (cmqIsPlayRunning()) return 0;
    logf("cmt: play stopped, in-play watchers reset (kind %d)", t->params[0]);
    cmtTaskClearBlocks();
    gLateSet = 0;
    cmtTaskEndFrom(4);
    cmtResetModules(t->params[0]);
    cmtTaskEnd(t);
    return 1;
}

}  // namespace

CommentaryTask* cmtRestartWhenStopped(s32 priority, void* data, s32 kind) {
    CommentaryTask* t = cmtTaskCreate(23, restartWhenStoppedTask, priority, nullptr);
    cmtTaskSetData(t, data, 0);
    cmtTaskDelay(t, 2);
    // The kind travels in parameter 0 and reaches cmtResetModules as its reset mode.
    cmtTaskSetParam(t, 0, kind);
    return t;
}
