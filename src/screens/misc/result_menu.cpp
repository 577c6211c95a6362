/*
 * Runs the result screen between periods and at the end of a match as one menu task. Resultsetup
 * creates the task, and on each call ResultMain first moves the phase on, then a step machine. The
 * steps wait for resultActive, load the result overlay and run its page, then either restore the
 * in-match overlay and go back to waiting, or leave the match and finish the task. Progress is
 * kept in gResult, while the match run state and the pause's endingScene carry the decisions
 * shared with the rest of the match. ResultIsFinal and ResultNextPeriod turn the current stoppage
 * into what follows.
 */
#include "screens/misc/result_menu.h"

#include "commentary/lifecycle.h"
#include "console/log.h"
#include "match/match_host.h"
#include "matchview/match_camera.h"
#include "menu/menu_task.h"
#include "net/online.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_result.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_pause.h"
#include "overlays/result/result_screen.h"
#include "players/camera_fog.h"
#include "players/character_resource.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/misc/pause_menu.h"
#include "sound/sound_front.h"
#include "stadium/scene_conditions.h"

namespace {

struct ResultDriver {
    s8 phase;            // ResultPhase
    s16 step;            // 0 no task, 1 waiting, 2-8
    u8 onlineAtStart;    // 4 online, else 0
    u8 companions[2];
    u32 netWait;         // frames step 1 has waited for the network
    u32 job;             // the network library's result job, 0 none
    MnTask* task;
};

ResultDriver gResult{};
ResultProgramHooks gHooks{};

MatchRunState* run() { return &gwbGet()->run; }
bool ending() { return pauseState()->endingScene != 0; }
void cameraUpdate() {
    if (ending()) mcmUpdate();
}

// The phase part: a final result freezes play itself.
bool phaseStep() {
    MatchRunState* r = run();
    switch (gResult.phase) {
    case 5:
        if (mchGetPauseState() != 3) return false;
        cameraUpdate();
        gResult.phase = 4;
        return true;
    case 4:
        if (!mchIsPauseEnabled()) return true;
        cameraUpdate();
        mchSetPauseState(1);
        // This is the flag step 1 waits for, so the step machine can start on the very call that
        // freezes play.
        r->resultActive = 1;
        gResult.phase = 3;
        return true;
    case 3:
        cameraUpdate();
        // The transition is asked again on each call until it reports its end, and only then are
        // the file loads checked. The sound is stopped once, on the way to phase 2, where the
        // phase stays.
        if (resultTransition(1, 64) && fileAllDone()) {
            SD_stopStream(1, 1000);
            SD_voiceCmd(0, 13, 0, 0, 0, 0, 0);
            cmtRestart();
            gResult.phase = 2;
        }
        return true;
    default: return true;
    }
}

// Step 1's wait for the network library; it gives up after a while.
bool networkHolds() {
    if (!(nloSessionFlag() == 1 && onlIsOnline())) return false;
    // With a result already pending the wait is for its request to finish; otherwise one is asked
    // for now, and a nonzero answer means waiting.
    const bool pending = nloResultPending() ? !nloRequestDone(0) : nloResultRequest() != 0;
    if (!pending) return false;
    // The call that reaches the limit goes on: with a limit of 3, two calls are held and the third
    // passes. Step 1 zeroes the count once it gets through.
    if (++gResult.netWait < kResultNetWaitFrames) return true;
    logf("result: the network's result did not come; going on without it");
    return false;
}

void cancelJob() {
    nloResultJobCancel(gResult.job);
    gResult.job = 0;
}

}  // namespace

s8& resultPhase() { return gResult.phase; }
u32 resultJob() { return gResult.job; }
s16 resultStep() { return gResult.step; }
u8 resultOnlineAtStart() { return gResult.onlineAtStart; }

void resultSetProgramHooks(const ResultProgramHooks& hooks) { gHooks = hooks; }
// Without a hook the transition counts as finished at once, so phase 3 cannot hang on it.
int resultTransition(int direction, int speed) { return gHooks.transition ? gHooks.transition(direction, speed) : 1; }

void Resultsetup() {
    // A nonzero step means the set-up was already done, so a repeated call changes nothing.
    if (gResult.step != 0) return;
    gResult.task = mnTaskCreate(nullptr, ResultMain, nullptr, 0, 0, "Resultsetup");
    if (gResult.task) mnTaskAddBegin(gResult.task);
    gResult.step = 1;
    gResult.phase = 0;
    if (sysIsNetSession()) nloResultBegin();
    run()->resultActive = 0;
}

int ResultMain(void*) {
    if (!phaseStep()) return 0;
    MatchRunState* r = run();
    switch (gResult.step) {
    case 1:
        // After the last period matchOver keeps the task idle here, even if resultActive is raised
        // again.
        if (!r->resultActive || r->matchOver) return 0;
        if (networkHolds()) return 0;
        gResult.netWait = 0;
        // Noted now because ResultNextPeriod runs after the page, when the connection may already
        // have gone.
        gResult.onlineAtStart = onlIsOnline() ? 4 : 0;
        gResult.companions[0] = gResult.companions[1] = 0;
        gResult.job = nloResultJobQueue();
        mchSetPauseState(1);
        if (chrIsResourceLoaded(1)) chrFreeResource(1);
        ovlReleaseArea(ovlGetArea(kResultOverlay));
        ovlLoad(kResultOverlay);
        gResult.step = 2;
        return 0;
    case 2:
        cameraUpdate();
        if (!fileAllDone() || !ovlIsAreaReady(ovlGetArea(kResultOverlay))) return 0;
        if (!ResultIsFinal()) gmoResultPrepare();
        if (!ending()) pmdSetFogLook(0);
        gResult.step = 3;
        return 0;
    case 3:
        if (rsoStart()) gResult.step = kResultPageUp;
        return 0;
    case kResultPageUp:
        switch (rsoStep()) {
        case 2:
            rsoQuit();
            gResult.step = kResultLeaving;
            return 0;
        case 1:
            cancelJob();
            ovlReleaseArea(ovlGetArea(kResultOverlay));
            ovlLoad(kInMatchScreenOverlay);
            ovlClearArea(2);
            ovlClearArea(3);
            gResult.step = 5;
            return 0;
        default: return 0;
        }
    case 5:
        // Two loads follow one another: the overlay's files first, then the character resource
        // that step 1 freed. The next step waits for the second before play resumes.
        if (!fileAllDone()) return 0;
        chrLoadResource(1);
        gResult.step = kResultBackToPlay;
        return 0;
    case kResultBackToPlay:
        if (!fileAllDone()) return 0;
        // Must come before endingScene is cleared below, since ResultNextPeriod reads it to decide
        // whether the match is over. It also sets the period before the pause is lifted.
        ResultNextPeriod();
        r->resultActive = 0;
        mchSetPauseState(0);
        pauseState()->endingScene = 0;
        if (!ResultIsFinal()) stsSetDrawEnabled(1);
        gResult.step = 1;
        return 0;
    case kResultLeaving:
        // The overlay is released only when the screen that rsoQuit told to close reports its end.
        if (!rsoIsFinished()) return 0;
        ovlReleaseArea(ovlGetArea(kResultOverlay));
        flowSetMode(0, gwbGet()->gameMode == GAME_MODE_FULL_LOAD ? 11 : 5);
        if (gHooks.resetMatchStep) gHooks.resetMatchStep();
        PauseTerm();
        // Dropped before returning 1, the one path that does not return 0, so a later ResultTerm
        // has no finished task to kill.
        gResult.task = nullptr;
        gResult.step = 0;
        cancelJob();
        r->resultActive = 0;
        return 1;
    default: return 0;
    }
}

void ResultTerm() {
    if (gResult.task) mnTaskKill(gResult.task);
    gResult.task = nullptr;
    // Step 0 lets Resultsetup create a task again.
    gResult.step = 0;
}

int ResultIsFinal() {
    if (gResult.phase != 0 || gmoSpecialMatchFlag() == 1) return 1;
    // Play goes on only after these five stoppages, in phase 0 and without the special match flag.
    // Stoppage 35 gives 0 normally but 1 during the ending scene.
    if (gmoStoppageIs(33) || (gmoStoppageIs(35) && !ending()) || gmoStoppageIs(36) || gmoStoppageIs(38) ||
        gmoStoppageIs(40))
        return 0;
    return 1;
}

void ResultNextPeriod() {
    MatchRunState* r = run();
    // Here the period and the stoppage are left as they are; matchOver alone ends the match.
    if (ResultIsFinal() || ending()) {
        if (gResult.onlineAtStart && gResult.companions[0] == 0) {
            onlSetStep(0, 9);
            gmoFlowSet(1, 0);
        }
        pauseState()->endingScene = 0;
        r->matchOver = 1;
        logf("result: the match is over");
        return;
    }
    // These stoppages lead to the next period in order, so period 0 becomes 1.
    if (gmoStoppageIs(33) || gmoStoppageIs(35) || gmoStoppageIs(38)) {
        mchSetPeriod(u8(r->period + 1));
        gmoFlowSet(0, 2);
        gmoResultStoppageClear();
        logf("result: period %u follows", u32(r->period));
        return;
    }
    const bool extra = gmoStoppageIs(36);
    if (extra) r->restartByte2 = 0;
    // Stoppages 36 and 40 jump to period 4 whatever the current one is. In a net session the new
    // flow value is read back and sent on.
    if (extra || gmoStoppageIs(40)) {
        mchSetPeriod(4);
        gmoFlowSet(1, 5);
        gmoResultStoppageClear();
        if (sysIsNetSession()) nloSendFlow(4, gmoFlowGet(1), 1);
    }
}

void ResultNop() {}

void resultResetForTest() { gResult = {}; }
void resultStepSetForTest(s16 step) { gResult.step = step; }
