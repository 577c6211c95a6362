/*
 * Runs the loading, set-up and unloading of a match as step machines that are called again and
 * again. A sequence reads its step from a shared level, works on until a step waits or yields, and
 * returns 0; a return of 1 means finished. Outer sequences use level 1 and drive the inner ones,
 * which share level 2, so level 2 has to be back at 0 before another inner sequence starts. The
 * work itself goes through the hooks in gH, and a wait on a missing hook is over at once. The
 * formation screen keeps a step of its own.
 */
#include "runtime/match_sequences.h"

#include "console/codemap.h"
#include "console/log.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"

#include <initializer_list>

namespace {

MldHooks gH{};
s32 gOwnLevels[4] = {};   // the levels while no engine keeps them
// Step of mldFormationScreen. It drops back to 0 when the screen closes, so the next opening loads
// afresh.
u8 gFormationStep = 0;

constexpr MemAreaId kHeap12 = 12;
constexpr u32 kResourceValue = 0x102d3;

// Calls a hook when it is installed.
template <typename F, typename... A>
void run(F* f, A... a) {
    if (f) f(a...);
}
// A wait on a hook: over at once without it.
template <typename F, typename... A>
int done(F* f, A... a) {
    return f ? f(a...) : 1;
}

// The mask keeps the index inside the four own slots, so level 5 would share slot 1. flowGet,
// flowSet and flowAdvance belong together: with only some of them installed, reads and writes
// would go to different stores.
s32 level(s32 l) { return gH.flowGet ? gH.flowGet(l) : gOwnLevels[l & 3]; }
void setLevel(s32 l, s32 v) {
    if (gH.flowSet) gH.flowSet(l, v);
    else gOwnLevels[l & 3] = v;
}
void advance(s32 l) {
    if (gH.flowAdvance) gH.flowAdvance(l);
    else ++gOwnLevels[l & 3];
}

constexpr s32 kOuter = 1, kInner = 2;

}  // namespace

void mldSetHooks(const MldHooks& hooks) { gH = hooks; }
MldHooks& mldHooks() { return gH; }

void mldResetForTest() {
    gH = {};
    for (s32& l : gOwnLevels) l = 0;
    gFormationStep = 0;
}

// ---- inner sequences (level 2)

int mldStadium() {
    for (;;) {
        switch (level(kInner)) {
        case 0:
            // A kept stadium ends the sequence with the level still at 0, so heap 10 is neither
            // merged nor split.
            if (gH.stadiumKept && gH.stadiumKept()) return 1;
            advance(kInner);
            break;
        case 1:
            // The merge comes before the load, and step 5 splits heap 10 again once stadiumReady
            // has answered. That split is tried anew on each call until it returns nonzero.
            marMergeHeap10();
            run(gH.stadiumLoad);
            advance(kInner);
            break;
        case 2:
            if (!fileAllDone()) return 0;
            advance(kInner);
            break;
        case 3:
            run(gH.stadiumStart, int(gwbGet()->gameMode));
            advance(kInner);
            break;
        case 4:
            if (!done(gH.stadiumReady)) return 0;
            advance(kInner);
            break;
        case 5:
            if (!marSplitHeap10()) return 0;
            advance(kInner);
            break;
        case 6: {
            const bool off = gwbGet()->gameMode == GAME_MODE_FULL_LOAD || (gH.online && gH.online());
            run(gH.stadiumDraw, off ? 0 : 1);
            // The level stays at 6, so a further call would only repeat the draw switch; innerDone
            // resets it for the outer sequences.
            return 1;
        }
        // An unknown level restarts at the load and passes over the stadiumKept test.
        default: setLevel(kInner, 1); break;
        }
    }
}

// Step 0 runs its hooks in one call, and buildAll has to wait until fileAllDone reports true. From
// level 4 on the function just returns 1, so repeated calls do no work.
int mldPlayers() {
    for (;;) {
        switch (level(kInner)) {
        case 0:
            run(gH.players);
            run(gH.markActors);
            run(gH.buildKitBlocks, 0);
            run(gH.buildKitBlocks, 1);
            run(gH.modelKinds);
            run(gH.gmoActorModelHook);
            run(gH.acquireAll);
            run(gH.gmoActorHookB);
            advance(kInner);
            break;
        case 1:
            if (!fileAllDone()) return 0;
            advance(kInner);
            break;
        case 2:
            run(gH.buildAll);
            run(gH.gmoActorHookC);
            advance(kInner);
            break;
        case 3:
            run(gH.charLastStep);
            advance(kInner);
            break;
        default: return 1;
        }
    }
}

int mldModels() {
    for (;;) {
        switch (level(kInner)) {
        case 0:
            run(gH.modelLoads);
            advance(kInner);
            break;
        case 1:
            if (!fileAllDone()) return 0;
            advance(kInner);
            break;
        case 2:
            run(gH.modelCreate);
            advance(kInner);
            break;
        case 3:
            run(gH.hostSetting);
            advance(kInner);
            break;
        default: return 1;
        }
    }
}

// Steps 1, 3 and 5 start work and return 0, so their polls first run on the next call. Even when
// each poll answers 1 straight away, an offline run takes four calls, which leave the level at 2,
// 4, 6 and 11. Online, step 0 adds at least one more.
int mldScreens() {
    for (;;) {
        switch (level(kInner)) {
        case 0:
            if (gH.online && gH.online()) {
                if (!done(gH.onlineSetupStep)) return 0;
                advance(kInner);
                return 0;
            }
            advance(kInner);
            break;
        case 1:
            run(gH.imageTextsStart);
            advance(kInner);
            return 0;
        case 2:
            // Only an answer of exactly 1 ends this wait; 2 or a negative value keeps it going,
            // unlike the waits that accept anything nonzero.
            if (done(gH.imageTextsStep) != 1) return 0;
            advance(kInner);
            break;
        case 3:
            run(gH.sharedResRequest);
            advance(kInner);
            return 0;
        case 4:
            if (done(gH.sharedResPoll) != 1) return 0;
            advance(kInner);
            break;
        case 5:
            run(gH.slotsReset);
            advance(kInner);
            return 0;
        case 6:
            if (done(gH.slotsStep) != 1) return 0;
            advance(kInner);
            break;
        case 7:
            run(gH.sharedResRelease);
            advance(kInner);
            break;
        case 8:
            run(gH.pauseLoad);
            run(gH.gmoScreenLoadHook);
            advance(kInner);
            break;
        case 9:
            if (done(gH.gmoScreenReady) != 1) return 0;
            advance(kInner);
            break;
        case 10:
            run(gH.pauseSetup);
            run(gH.resultSetup);
            advance(kInner);
            break;
        case 11: return 1;
        default: setLevel(kInner, 1); break;
        }
    }
}

// Bit n of mask selects slot n: 15 loads slots 0 to 3, 10 loads slots 1 and 3. The mask counts
// only at level 0; after that the call just waits for the files.
int mldCharResources(u32 mask) {
    switch (level(kInner)) {
    case 0:
        for (int slot = 0; slot < 4; ++slot)
            if (mask >> slot & 1) run(gH.loadResource, slot);
        advance(kInner);
        [[fallthrough]];
    case 1:
        if (!fileAllDone()) return 0;
        advance(kInner);
        return 1;
    case 2: return 1;
    // The recursion ends after one round because the level then reads 0, which has a case of its
    // own.
    default: setLevel(kInner, 0); return mldCharResources(mask);
    }
}

int mldSoundEnd() {
    switch (level(kInner)) {
    case 0:
        // Nothing is shut down while fileAllDone still reports false.
        if (!fileAllDone()) return 0;
        run(gH.commentaryShutdown);
        setLevel(kInner, 1);
        [[fallthrough]];
    case 1:
        run(gH.soundDirectorClose);
        run(gH.soundEnd);
        // The level stays at 1, so another call would run both hooks again. mldUnload moves to its
        // step 3 as soon as this returns 1.
        setLevel(kInner, 1);
        return 1;
    case 2: return 1;
    default: setLevel(kInner, 0); return 0;
    }
}

// ---- outer sequences (level 1)

namespace {
// An inner sequence run as one step of an outer one: when it is done, the
// inner level starts afresh for the next.
bool innerDone(int (*seq)()) {
    // A waiting sequence keeps its inner level, which is how the next call resumes it. Without the
    // reset below, the next sequence would start in the middle: mldPlayers finishes at 4, where
    // mldModels would report success without loading anything.
    if (!seq()) return false;
    setLevel(kInner, 0);
    return true;
}
bool innerDone(int (*seq)(u32), u32 mask) {
    if (!seq(mask)) return false;
    setLevel(kInner, 0);
    return true;
}
}  // namespace

int mldFull() {
    for (;;) {
        switch (level(kOuter)) {
        case 0:
            run(gH.soundStartFull);
            run(gH.goalVoiceLanguage);
            // Level 2 may hold a leftover from an earlier sequence, and mldStadium has to begin at
            // its stadiumKept test.
            setLevel(kInner, 0);
            advance(kOuter);
            break;
        case 1:
            if (!innerDone(mldStadium)) return 0;
            advance(kOuter);
            break;
        case 2:
            if (!innerDone(mldPlayers)) return 0;
            advance(kOuter);
            break;
        case 3:
            if (!innerDone(mldModels)) return 0;
            advance(kOuter);
            break;
        case 4:
            if (!innerDone(mldScreens)) return 0;
            advance(kOuter);
            break;
        case 5:
            if (!innerDone(mldCharResources, 15)) return 0;
            advance(kOuter);
            break;
        case 6: {
            // Sound is waited for last, so the other loads are not held up by it. Without the hook
            // it counts as not busy.
            if (gH.soundLoadBusy && gH.soundLoadBusy()) return 0;
            // What the load left of the main arena, where the program's own
            // records and the fall-back allocations go.
            const HeapFreeSummary f = memHeapFreeSummary(1);
            logf("match: loaded; heap 1 has %u bytes free, the largest block %u (%u free blocks)", f.bytes, f.largest,
                 f.blocks);
            // Two advances take the level from 6 to 8, where further calls return 1 without
            // logging again.
            advance(kOuter);
            advance(kOuter);
            return 1;
        }
        case 7: advance(kOuter); return 1;
        case 8: return 1;
        default: setLevel(kOuter, 0); break;
        }
    }
}

// Runs only the screens, then takes the level from 0 to 3, where later calls return 1 with no
// work. Levels 1 and 2 count as finished too; an unknown level starts over within the same call.
int mldShort() {
    switch (level(kOuter)) {
    case 0:
        if (!innerDone(mldScreens)) return 0;
        for (int i = 0; i < 3; ++i) advance(kOuter);
        return 1;
    case 1:
    case 2: setLevel(kOuter, 3); return 1;
    case 3: return 1;
    default: setLevel(kOuter, 0); return mldShort();
    }
}

int mldOverlaySequence() {
    for (;;) {
        switch (level(kOuter)) {
        case 0:
            // The level moves on first, so hook A already sees 1.
            advance(kOuter);
            run(gH.gmoPrepHookA);
            setLevel(kInner, 0);
            break;
        case 1:
            if (!innerDone(mldStadium)) return 0;
            setLevel(kOuter, 5);
            run(gH.gmoPrepHookB);
            // Setting 5 again means that a level changed by hook B does not carry over.
            setLevel(kOuter, 5);
            break;
        case 5:
            if (!innerDone(mldCharResources, 10)) return 0;
            setLevel(kOuter, 8);
            // Ending at 0 makes the next call start the whole sequence again, so the caller has to
            // stop at the first 1.
            setLevel(kOuter, 0);
            return 1;
        case 8: setLevel(kOuter, 0); return 1;
        default:
            setLevel(kOuter, 1);
            advance(kOuter);
            run(gH.gmoPrepHookA);
            return 0;
        }
    }
}

int mldStadiumStop() {
    switch (level(kOuter)) {
    case 0:
    case 1:
        // Drawing goes off before the stadium is stopped and slot 1 is freed.
        run(gH.stadiumDraw, 0);
        run(gH.stadiumStop);
        run(gH.freeResource, 1);
        setLevel(kOuter, 8);
        setLevel(kOuter, 0);
        return 1;
    case 8: setLevel(kOuter, 0); return 1;
    default: setLevel(kOuter, 1); return 0;
    }
}

// ---- single steps

void mldRenewHeap12() {
    // Anything still held in heap 12 is lost here. mldMatchSetup therefore does this ahead of the
    // actor and scene hooks; behind them, it would wipe what they had placed there.
    marDestroyHeap(kHeap12);
    marCreateHeap(kHeap12);
    if (!(gH.online && gH.online())) run(gH.gmoHeap12Renewed);
}

void mldInstallFormationScreen() {
    GameWorkBlock* g = gwbGet();
    g->screenHandler = codemap::resident(&mldFormationScreen);
    for (u32& w : g->screenWords) w = 0;
}

int mldMatchSetup() {
    GameWorkBlock* g = gwbGet();
    run(gH.modelPartStep, 0);
    // Without the hook, 0 is saved and still marked valid.
    g->displaySaved = gH.displayValue ? gH.displayValue() : 0;
    g->displaySavedValid = 1;
    run(gH.gmoSetupHook);
    run(gH.cameraReset);
    mldRenewHeap12();
    run(gH.gmoResourceHook, kResourceValue);
    run(gH.actorSetup);
    run(gH.gmoSceneHook);
    run(gH.trailOff);
    run(gH.registerCallbacks);
    run(gH.kickoffSetupHook);
    run(gH.dynamics, 1);
    run(gH.startEventLog, s32(-1));
    run(gH.gmoLogHook);
    g->run.matchOver = 0;
    g->run.setupByte = kMatchSetUpByte;
    setLevel(0, 0);
    mldInstallFormationScreen();
    run(gH.replayFlagHandOver);
    run(gH.rulesByte342);
    return 1;
}

// Counterpart of mldMatchSetup: dynamics goes from 1 back to 0 and the event log stops. Only the
// valid mark of the saved display value is dropped; the value is not put back here.
int mldMatchEnd() {
    GameWorkBlock* g = gwbGet();
    if (g->displaySavedValid) g->displaySavedValid = 0;
    if (gH.gmoExtraDisplay && gH.gmoExtraDisplay()) run(gH.gmoDisplayEndHook);
    run(gH.cameraReset);
    run(gH.stadiumStep, 4);
    run(gH.gmoMatchRelease);
    run(gH.trailOff);
    run(gH.dynamics, 0);
    run(gH.commentaryEnd);
    run(gH.gmoLogEndHook);
    run(gH.stopEventLog);
    return 1;
}

int mld3dOff() {
    run(gH.draw3d, 0);
    return 1;
}

int mldUnload() {
    GameWorkBlock* g = gwbGet();
    for (;;) {
        switch (level(kOuter)) {
        case 0:
            // A demonstration clears nothing before its fade-out has been accepted.
            if (gH.demoMatch && gH.demoMatch()) {
                // The request is repeated on each call until the hook returns nonzero, with the
                // level held at 0.
                if (!done(gH.fadeOut, 1, 8)) return 0;
                logf("match: the demonstration's fade-out is accepted; it unloads");
            }
            setLevel(kOuter, 1);
            return 0;
        case 1:
            mldMatchEnd();
            mld3dOff();
            run(gH.gmoAfterMatchStep);
            // Drawing is switched off a second time, so that it is off when the models go, even if
            // the hook just above turned it on.
            run(gH.draw3d, 0);
            run(gH.modelsFree);
            run(gH.releaseKits, 0);
            run(gH.releaseKits, 1);
            run(gH.clearActorDraw);
            run(gH.stadiumDraw, 0);
            run(gH.stadiumStop);
            run(gH.modelResourcesDestroy);
            for (int slot : {1, 2, 3, 5}) run(gH.freeResource, slot);
            g->run.matchOver = g->run.setupByte = g->run.kickoffWait = 0;
            run(gH.runStateClear);
            run(gH.gmoUnloadHooks);
            g->run.restartFlag = g->run.restartFlagB = g->run.restartFlag2 = 0;
            run(gH.cameraResetWork);
            run(gH.stadiumStep, 5);
            run(gH.gmoEventNodeClear);
            setLevel(kOuter, 2);
            // mldSoundEnd is called directly and not through innerDone, so its level has to be
            // cleared here; a leftover 2 would make it report success without closing the sound.
            setLevel(kInner, 0);
            run(gH.frameHook1);
            run(gH.netClose);
            break;
        case 2:
            if (!mldSoundEnd()) return 0;
            setLevel(kOuter, 3);
            break;
        case 3:
            run(gH.slotsReleaseReset);
            setLevel(kOuter, 4);
            break;
        case 4:
            // slotsRelease is not asked until gmoSequenceExit returns nonzero. While slotsRelease
            // still waits, each call asks gmoSequenceExit again first.
            if (!done(gH.gmoSequenceExit) || !done(gH.slotsRelease)) return 0;
            run(gH.screensTerm);
            setLevel(kOuter, 5);
            break;
        case 5:
            setLevel(kOuter, 6);
            setLevel(kOuter, 7);
            break;
        case 6: setLevel(kOuter, 7); break;
        case 7: setLevel(kOuter, 8); break;
        case 8:
            // The level stays at 8, so a call after the final 1 would run endHook again.
            run(gH.endHook, 0);
            return 1;
        default: setLevel(kOuter, 0); return 0;
        }
    }
}

// ---- the in-match formation screen

int mldFormationScreen() {
    // Each step returns 0, so opening takes at least three calls: load, begin, poll. The views
    // switched off in step 0 stay off until the poll answers.
    switch (gFormationStep) {
    case 0:
        run(gH.draw3d, 0);
        run(gH.stadiumDraw, 0);
        run(gH.gmoMatchViewEnable, 0);
        run(gH.formationLoad);
        gFormationStep = 1;
        return 0;
    case 1:
        if (!fileAllDone()) return 0;
        run(gH.formationBegin);
        gFormationStep = 2;
        return 0;
    case 2: {
        // Any nonzero answer closes the screen; without the hook it closes at the first poll.
        const int answer = gH.formationPoll ? gH.formationPoll() : 1;
        if (answer == 0) return 0;
        run(gH.formationEnd);
        run(gH.draw3d, 1);
        run(gH.stadiumDraw, 1);
        run(gH.gmoMatchViewEnable, 1);
        gFormationStep = 0;
        return 1;
    }
    default: gFormationStep = 0; return 0;
    }
}
