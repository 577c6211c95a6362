/*
 * Holds the session record and drives it once a frame through a table of step handlers. onlFrame
 * copies the step numbers, serves the library while it runs, then calls the early hook, the step
 * handler and the late hook. Handlers move the session through onlAdvance, which compares the
 * steps with that copy, or through onlGoStep, which jumps without a guard. Each change of the
 * session step also reloads the handler and the late hook.
 */
#include "net/online.h"

#include "console/log.h"
#include "console/memory.h"
#include "net/adhoc_msg.h"
#include "net/online_steps.h"
#include "overlays/netlib/netlib_session.h"
#include "runtime/flow_state.h"
#include "runtime/sys_utils.h"
#include "sound/bgm.h"
#include "sound/sound_front.h"

namespace {

OnlineSession gS{};
s32 gSessionFlag = 0;
s32 gSaveRequest = 0;
u32 gPriorityFlags = 0;
u32 gLibraryList[3] = {};
OnlProgramHooks gHooks{};

// In console memory: a new boot starts offline.
u8* gOnline = nullptr;
// Allocated on first use; later calls return the same byte.
u8* onlineByte() {
    if (!gOnline) gOnline = static_cast<u8*>(mem::staticAlloc(1));
    return gOnline;
}

void nloStep2Entry(OnlineSession*) { nloStep2(0); }
void nloStep10Entry(OnlineSession*) { nloStep10(0); }
void nextStepEntry(OnlineSession*) { onlNextStep(); }
void nextStepCopyEntry(OnlineSession*) { onlNextStepCopy(); }

const OnlStepFn kOnlineTable[kOnlSteps] = {
    onlStepOpen,         nextStepEntry,    nloStep2Entry,  onlStepLobby,     onlStepConnect, onlStepSetup,
    onlStepMatchPrepare, onlStepMatchLoad, onlStepMatch,   onlStepMatchEnd,  nloStep10Entry, onlStepClose,
};
// Differs from the online table only in its opening and in steps 2 and 3, which pass straight on
// to connecting.
const OnlStepFn kLocalTable[kOnlSteps] = {
    onlStepOpenLocal,    nextStepEntry,    nextStepCopyEntry, nextStepCopyEntry, onlStepConnect, onlStepSetup,
    onlStepMatchPrepare, onlStepMatchLoad, onlStepMatch,      onlStepMatchEnd,   nloStep10Entry, onlStepClose,
};

s32 lateHookMatch() { return nloStepHookMatch(); }
s32 lateHookMenu() { return nloStepHookMenu(); }

}  // namespace

OnlineSession* onlSession() { return &gS; }

OnlStepFn onlTableEntry(s32 kind, s32 step) {
    if (step < 0 || step >= kOnlSteps) return nullptr;
    return kind == kOnlKindOnline ? kOnlineTable[step] : kLocalTable[step];
}

// The kind must be set before the step parameters load, because it chooses the table. Clearing the
// record also drops any installed early hook.
s32 onlSessionBegin(s32 kind) {
    gS = OnlineSession{};
    gS.kind = kind;
    onlLoadStepParams(&gS, 0);
    gS.libraryRunning = 0;
    gS.online = 1;
    *onlineByte() = 1;
    return 0;
}

void onlMenuStart() {
    logf("online: session chosen");
    bgmPlaylistStop();   // the session's opening waits for the music channel
    onlSessionBegin(kOnlKindOnline);
    flowSetMode(0, FLOW_ONLINE_A);
}

u8 onlIsOnline() { return *onlineByte(); }
// Writes both copies of the flag; onlIsOnline reads only the one in console memory.
void onlSetOnline(u8 on) {
    *onlineByte() = on;
    gS.online = s8(on);
}
s32 onlGetKind() { return gS.kind; }
int onlGetMatchOption1() { return gS.matchOption1; }
int onlGetMatchOption2() { return gS.matchOption2; }
void onlSetMatchOption1(s32 value) { gS.matchOption1 = value; }
void onlSetMatchOption2(s32 value) { gS.matchOption2 = value; }
s32 onlGetSessionFlag() { return gSessionFlag; }
void onlSetSessionFlag(s32 value) { gSessionFlag = value; }
int onlIsSoundOn() { return SD_isEnabled(); }
int onlEndHook(int) { return 1; }

s32 onlGetStep(u32 level) { return level < 4 ? gS.step[level] : 0; }

// Below level 0 a change is refused if the level directly above moved this frame. Lower levels
// restart at 0.
void onlSetStep(u32 level, s32 step) {
    if (level >= 4) return;
    if (level > 0 && gS.prevStep[level - 1] != gS.step[level - 1]) return;
    gS.step[level] = step;
    for (u32 l = level + 1; l < 4; ++l) gS.step[l] = 0;
    if (level == 0) onlLoadStepParams(&gS, step);
}

void onlNextStep() { onlGoStep(gS.step[0] + 1); }
void onlNextStepCopy() { onlGoStep(gS.step[0] + 1); }

void onlGoStep(s32 step) {
    // The tables hold twelve steps; the session never goes past the close.
    if (step < 0 || step >= kOnlSteps) step = kOnlSteps - 1;
    gS.step[0] = step;
    for (u32 l = 1; l < 4; ++l) gS.step[l] = 0;
    onlLoadStepParams(&gS, step);
}

// Two guards apply: the session step and the level directly above must both be unchanged this
// frame. After onlGoStep(8), for example, a handler's trailing onlAdvance(1) does nothing, so step
// 8 starts at sub-step 0.
void onlAdvance(u32 level, s32 to) {
    if (level == 0 || level >= 4) return;
    if (gS.step[0] != gS.prevStep[0]) return;
    if (gS.prevStep[level - 1] != gS.step[level - 1]) return;
    gS.step[level] = to < 0 ? gS.step[level] + 1 : to;
    for (u32 l = level + 1; l < 4; ++l) gS.step[l] = 0;
}

// An early hook with an owner survives step changes; without one it falls back to the empty hook.
void onlLoadStepParams(OnlineSession* s, s32 step) {
    s->stepHandler = onlTableEntry(s->kind, step);
    if (step == 0 || step == 11) s->lateHook = onlHookNone;
    else if (step >= 6 && step <= 8) s->lateHook = lateHookMatch;
    else s->lateHook = lateHookMenu;
    if (s->hookOwner == 0) s->earlyHook = onlEarlyHookNone;
}

// Fails with -1 while anyone holds the hook, the same owner included; only the matching owner can
// release it.
s32 onlInstallHook(s32 owner, OnlHookFn hook) {
    if (gS.hookOwner != 0) return -1;
    gS.hookOwner = owner;
    gS.earlyHook = hook;
    return 0;
}

s32 onlReleaseHook(s32 owner) {
    if (owner != gS.hookOwner) return -1;
    gS.hookOwner = 0;
    gS.earlyHook = onlEarlyHookNone;
    return 0;
}

s32 onlEarlyHookNone() { return 0; }
s32 onlHookNone() { return 0; }

void onlBeginFrame() {
    for (int l = 0; l < 4; ++l) gS.prevStep[l] = gS.step[l];
}

void onlFrame() {
    onlBeginFrame();
    if (gS.libraryRunning) {
        nloSessionTick();
        if (sysIsNetSession()) {
            for (u8& b : nloFrameBytes()) b = 0;
            nloNetTick();
            nloFrame();
        }
    }
    if (gS.earlyHook) gS.earlyHook();
    if (gS.stepHandler) gS.stepHandler(&gS);
    // Read after the handler ran, so a move from step 5 to 6 already uses the match hook in this
    // frame.
    if (gS.lateHook) gS.lateHook();
}

u32* onlPriorityFlags() { return &gPriorityFlags; }
s32 sessSaveRequest() { return gSaveRequest; }
void sessSetSaveRequest(s32 value) { gSaveRequest = value; }
u32* onlLibraryList() { return gLibraryList; }

int adhFindPeerState(int side) { return am_find_side_slot(side > 0); }

void onlSetProgramHooks(const OnlProgramHooks& hooks) { gHooks = hooks; }
const OnlProgramHooks& onlProgramHooks() { return gHooks; }
