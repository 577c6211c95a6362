/*
 * Carries a session from loading the network library through connecting, set-up, match load, play
 * and results to closing. Each handler is called once a frame, switches on its level 1 step, and
 * either advances it or jumps the session step; a frame without a move repeats the same case.
 * Waits on the network go through onlWaitFor, so a silent peer cannot hold the session there for
 * good. Overlay areas are cleared and refilled between phases, which is why many cases only wait
 * for the file loader.
 */
#include "net/online_steps.h"
#include "screens/setup/scene_table.h"

#include <cstring>

#include "console/kernel.h"
#include "console/log.h"
#include "console/power.h"
#include "commentary/commentary.h"
#include "commentary/lifecycle.h"
#include "commentary/phrase_data.h"
#include "football/match_image_slots.h"
#include "match/match_host.h"
#include "match/match_runtime.h"
#include "match/match_stats.h"
#include "match/match_users.h"
#include "matchview/match_camera.h"
#include "menu/meter.h"
#include "menu/now_loading.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/block_transfer.h"
#include "net/online.h"
#include "net/online_dialog.h"
#include "net/session_records.h"
#include "net/session_data.h"
#include "net/session_points.h"
#include "overlays/defaultdataset/defaultdataset_session.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_result.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/party/party.h"
#include "menu/menu_resources.h"
#include "menu/sample_menu.h"
#include "net/adhoc_game.h"
#include "net/party_result.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "runtime/sys_utils.h"
#include "gfx2d/layout.h"
#include "sound/bgm.h"
#include "sound/menu_stream_flag.h"
#include "sound/sound_director.h"
#include "sound/sound_front.h"
#include "stadium/scene_conditions.h"
#include "players/special_match.h"
#include "screens/setup/setup_services.h"

namespace {

constexpr s32 kOvlLeagueWork = 19, kOvlNetlib = 24, kOvlSelect1 = 26, kOvlFormation = 27, kOvlEnter = 29,
              kOvlResult = 32, kOvlTrainingFree = 33, kOvlGame = 37, kOvlSelect = 41, kOvlDefaults = 42, kOvlIme = 67;
constexpr u32 kNetLayout = 66693;
constexpr s32 kGameModeParty = 16, kGameModeNetSession = 17;

// Bit 0 says that sound stays on for the match. The load step chooses the value and the match end
// turns sound back on if that bit was clear.
u32 gSoundKeep = 3;
// A party's match that ended linked: its points show and its members agree
// what follows before the session reads the library's status.
bool gPartyAfter = false;
bool gPointsShown = false;
// No packed step equals -1, so the first wait always starts a fresh count.
s32 gWaitKey = -1;
u32 gWaitFrames = 0;

s32 st(u32 level) { return onlGetStep(level); }
void adv(u32 level, s32 to = -1) { onlAdvance(level, to); }
bool idle() { return fileAllDone() != 0; }
void clearOverlayArea(s32 overlay) { ovlClearArea(ovlGetArea(overlay)); }
void setPriority(int p) { sceKernelChangeThreadPriority(sceKernelGetThreadId(), p); }

bool bothSidesKnown() { return am_find_side_slot(0) != -1 && am_find_side_slot(1) != -1; }
// The default data are kept when the match options say the data came from the peers.
bool defaultsKept(const OnlineSession* s) {
    return s->matchOption1 != 0 || (s->matchOption2 != 0 && bothSidesKnown());
}
// Returns -1 without a member record; callers that cast the result to u32 then pass 0xffffffff.
s32 ownMemberId() {
    const u16* m = static_cast<const u16*>(nloMemberRecord());
    return m ? s16(m[0]) : -1;
}
u8 ownMemberByte() {
    const u8* m = static_cast<const u8*>(nloMemberRecord());
    return m ? m[2] : 0;
}
// The library is loaded: it is served every frame from now on.
void startLibrary(OnlineSession* s) {
    // onlFrame serves the library before it calls the step handler, so the first tick comes in the
    // next frame.
    s->libraryRunning = 1;
    nloStart();
    nloSetScene(31);
    nloViewSetup(1);
    u32* l = onlLibraryList();
    l[0] = 1;   // the word after the pair
    l[1] = 1;
}

}  // namespace

u32 onlSoundKeepBits() { return gSoundKeep; }

bool onlWaitFor(bool ready) {
    const s32 key = st(0) << 24 | (st(1) & 0xff) << 16 | (st(2) & 0xff) << 8 | (st(3) & 0xff);
    if (key != gWaitKey) {
        gWaitKey = key;
        gWaitFrames = 0;
    }
    if (ready) return true;
    if (++gWaitFrames < kOnlWaitLimitFrames) return false;
    logf("online: step %d.%d.%d waited %u frames; code %u", st(0), st(1), st(2), gWaitFrames, kOnlWaitTimeoutCode);
    // A caller that stays on the same step gets a full new limit.
    gWaitFrames = 0;
    onlSetErrorCode(kOnlWaitTimeoutCode);
    return true;
}

// An area serves more than one overlay, so a different one found there is cleared first. A return
// of 1 is not taken as the end of loading: callers wait for idle() before they depend on the
// overlay.
int onlEnsureOverlay(s32 overlay) {
    const OverlayAreaId area = ovlGetArea(overlay);
    if (ovlIsAreaReady(area)) {
        if (ovlGetAreaOverlay(area) == overlay) return 1;
        ovlClearArea(area);
    }
    return ovlLoad(overlay) ? 1 : 0;
}

void onlStepOpen(OnlineSession* s) {
    switch (st(1)) {
    case 0:
        // The loading screen does not start opening while the music channel is busy, since the
        // second test is skipped.
        if (!SD_isBgmBusy(1) && onlOpenLoadingStep(1) == 1) adv(1);
        break;
    case 1: onlEnsureOverlay(kOvlDefaults); adv(1); break;
    case 2: if (idle()) adv(1); break;
    case 3: if (onlWaitFor(ddoBuildDefaults(0) != 0)) adv(1); break;
    case 4:
        // The default data are built before these areas are given up, and the library is loaded
        // into the cleared area afterwards.
        clearOverlayArea(kOvlNetlib);
        clearOverlayArea(kOvlLeagueWork);
        marArea5Away();
        adv(1);
        break;
    case 5: if (ovlLoad(kOvlNetlib)) adv(1); break;
    case 6: if (ovlLoad(kOvlIme)) adv(1); break;
    case 7: if (idle()) adv(1); break;
    case 8:
        startLibrary(s);
        adv(1);
        break;
    case 9: mnNullProcB(); onlNextStep(); break;
    default: adv(1, 0); break;
    }
}

// Follows the online opening, but skips the default data when they came from the peers, and
// publishes this player's name once the library runs. With match option 1 set it does not wait for
// the music.
void onlStepOpenLocal(OnlineSession* s) {
    switch (st(1)) {
    case 0:
        if ((s->matchOption1 != 0 || !SD_isBgmBusy(1)) && onlOpenLoadingStep(1) == 1) {
            sessBeginVersus();
            adv(1);
        }
        break;
    case 1:
        // This test and the one in case 3 must agree: the build needs the overlay that is loaded
        // here.
        if (!defaultsKept(s)) onlEnsureOverlay(kOvlDefaults);
        adv(1);
        break;
    case 2: if (idle()) adv(1); break;
    case 3: if (defaultsKept(s) || onlWaitFor(ddoBuildDefaults(0) != 0)) adv(1); break;
    case 4: clearOverlayArea(kOvlNetlib); marArea5Away(); adv(1); break;
    case 5: if (idle()) { ovlLoad(kOvlNetlib); adv(1); } break;
    case 6: if (idle()) { ovlLoad(kOvlIme); adv(1); } break;
    case 7: if (idle()) adv(1); break;
    case 8:
        startLibrary(s);
        setPriority(50);
        adhocRestoreNetlibBlock();
        if (am_is_eight_members()) onlPublishPlayerInfo8();
        else onlPublishPlayerInfo();
        adv(1);
        break;
    case 9: mnNullProcB(); onlNextStep(); break;
    default: adv(1, 0); break;
    }
}

namespace {
// Writes the name and role into the lobby's record, then commits them. The name buffer must hold
// 49 bytes, because strncpy does not terminate a name of 48 characters or more and the zero is
// written at index 48.
void publish(const char* name, bool role1) {
    nloLobbyBegin();
    // The word at 0x234 is set only while the lobby has no owner, so an existing owner's record is
    // left as it is.
    if (nloLobbyHasOwner() == 0) {
        if (u8* rec = static_cast<u8*>(nloLobbyObject())) {
            const u32 one = 1;
            std::memcpy(rec + 0x234, &one, 4);
        }
    }
    if (char* buf = nloLobbyNameBuffer()) {
        std::strncpy(buf, name ? name : "", 48);
        buf[48] = 0;
        if (role1) nloLobbySetRole1();
        else nloLobbySetRole2();
        nloLobbySetA(0);
        nloLobbySetB(nullptr);
        nloLobbySetC(nullptr);
        nloLobbyCommitA();
        nloLobbyCommitB();
        nloLobbyCommitC();
    }
}
}  // namespace

void onlPublishPlayerInfo() { publish(sessGetName(), am_role == 1); }

void onlPublishPlayerInfo8() {
    char name[17] = {};
    sessMemberName(sessDataOwnId(), name, sizeof name);
    // An even state byte takes role 1, an odd one role 2. The name is limited to 16 characters by
    // the buffer.
    publish(name, (sessStateByte() & 1) == 0);
}

void onlStepLobby(OnlineSession* s) { nloStep3(0, s->kind == kOnlKindOnline ? 1 : 0); }

void onlStepConnect(OnlineSession*) {
    const s32 r = nloConnectPoll(0, 0, 1, 0);
    if (r < 0) {
        logf("online: connection failed (%d)", r);
        onlGoStep(11);
    } else if (r > 0) {
        nloSessionCommand(0);
        // A result of 0 means still connecting. Passing false makes the wait end only at its
        // limit, and the session then closes as it does after a failure.
        onlGoStep(5);
    } else if (onlWaitFor(false)) {
        onlGoStep(11);
    }
}

void onlStepSetup(OnlineSession*) {
    // Both are set anew each time case 0 runs, so nothing is carried over from an earlier set-up.
    static s32 screen = kOvlSelect, next = 1;
    switch (st(1)) {
    case 0: {
        const s32 r = nloSessionReady();
        // Status 3 or 4 loads the select overlay and goes on to case 1. Status 1 or 2 loads the
        // formation overlay and goes to case 2, passing over kOvlSelect1.
        if (r == 3 || r == 4) { nloSetSetupMode(4); screen = kOvlSelect; next = 1; }
        else if (r == 1 || r == 2) { nloSetSetupMode(4); screen = kOvlFormation; next = 2; }
        else { nloSetSetupMode(0); screen = kOvlSelect; next = 1; }
        if (onlEnsureOverlay(screen)) {
            mnNowLoadingOpen(0);
            adv(1, next);
        }
        break;
    }
    case 1: if (idle() && onlEnsureOverlay(kOvlSelect1)) adv(1); break;
    case 2: if (idle() && onlEnsureOverlay(kOvlEnter)) adv(1); break;
    case 3:
        if (idle()) {
            nloSetupBegin();
            onlGoStep(6);
            nloSetupEnter();
        }
        break;
    default: adv(1, 0); break;
    }
}

// A check result of 0 runs through cases 4 and 7 to the match load. Any other result goes to case
// 5, which enters the match at step 8 if the session status is 1 and otherwise shows the error in
// case 6 until onlMatchStep picks the next step.
void onlStepMatchPrepare(OnlineSession*) {
    switch (st(1)) {
    case 0: memResetLimit(12); adv(1); break;
    case 1: nloMatchPrepare(ownMemberByte()); nloMatchSyncReset(); adv(1); break;
    case 2: if (onlWaitFor(nloMatchPrepareDone() != 0)) adv(1); break;
    case 3: {
        const s32 e = nloMatchCheck();
        if (e == 0) {
            adv(1, 4);
        } else {
            if (nloSessionFlag() == 1) {
                // The code is copied before nloClearError runs, so the dialog can still choose its
                // message by it.
                onlSetErrorCode(nloLastErrorCode());
                nloClearError();
            }
            adv(1, 5);
        }
        nloMatchSyncEnd();
        nloMatchCheckEnd();
        break;
    }
    case 4:
        if (onlWaitFor(nloRequestIdle() != 0)) {
            clearOverlayArea(kOvlFormation);
            adv(1, 7);
        }
        break;
    case 5:
        if (nloSessionReady() == 1) onlGoStep(8);
        else adv(1, 6);
        break;
    case 6: onlMatchStep(1); nloSessionCommand(7); break;
    case 7:
        if (nloSessionReady() != 1) marArea5Home();
        nloMemberReset();
        std::memset(nloMatchBytes(), 0, sizeof nloMatchBytes());
        onlGoStep(7);
        break;
    default: adv(1, 0); break;
    }
}

namespace {
// The engine's flow moves on with each part of the match load.
void engineStep() {
    gmoFlowSet(1, 0);
    adv(2);
}
}  // namespace

// Returns 1 once everything is loaded. With session status 1 the path is 0, 6, 5; otherwise it is
// 1, 2, 3, 4, 5. A load hook that is not installed counts as finished, so the sequence still
// completes without it.
int onlMatchLoadSteps() {
    const OnlProgramHooks& h = onlProgramHooks();
    switch (st(2)) {
    case 0:
        if (nloSessionReady() == 1) {
            if (h.matchStartInit) h.matchStartInit();
            if (h.matchSceneInit) h.matchSceneInit();
            timgSkipEmblemApply(1);
            gmoFlowSet(2, 0);
            adv(2, 6);
        } else {
            adv(2, 1);
        }
        return 0;
    case 1:
        if (cmtLoadPhraseData()) {
            timgSkipEmblemApply(1);
            engineStep();
        }
        return 0;
    case 2:
        if (h.matchStartInit) h.matchStartInit();
        engineStep();
        return 0;
    case 3:
        if (!h.matchLoadStepA || h.matchLoadStepA()) engineStep();
        return 0;
    case 4:
        if (h.matchSceneInit) h.matchSceneInit();
        engineStep();
        return 0;
    case 5:
        if (!idle()) return 0;
        nloMatchLoadEnd();
        return 1;
    case 6:
        if (!h.matchLoadStepB || h.matchLoadStepB()) adv(2, 5);
        return 0;
    default: adv(2, 0); return 0;
    }
}

void onlStepMatchLoad(OnlineSession*) {
    nloMatchLoadTick();
    switch (st(1)) {
    case 0: {
        const u32 entry = nloMemberLookup(nloMemberTable(), u32(ownMemberId()));
        // Only a member in state 1 waits for the load to be ready; others go straight to the
        // overlay.
        if (nloMemberState(entry) == 1 && !onlWaitFor(nloMatchLoadReady(0) != 0)) break;
        if (onlEnsureOverlay(kOvlSelect1)) {
            // The party's match is the one its wireless set-up chose.
            if (gwbGameMode() == kGameModeParty) pyoMatchBegin();
            adv(1);
        }
        break;
    }
    case 1:
        if (idle()) {
            nloMatchLoadDone();
            // Status 1 jumps to case 5 and so does not ask for the game overlay in case 4.
            adv(1, nloSessionReady() == 1 ? 5 : 2);
        }
        break;
    case 2:
    case 3: adv(1); break;
    case 4: onlEnsureOverlay(kOvlGame); adv(1); break;
    case 5:
        // The set-up overlays are cleared before the next one is requested; case 6 then waits
        // until the loads of cases 4 and 5 are done.
        clearOverlayArea(kOvlEnter);
        clearOverlayArea(kOvlSelect1);
        onlEnsureOverlay(kOvlTrainingFree);
        adv(1);
        break;
    case 6:
        if (idle()) {
            nloMatchEnterA();
            nloMatchEnterB();
            nloMatchEnterC();
            adv(1);
        }
        break;
    case 7:
        if (onlMatchLoadSteps() == 1) {
            gSoundKeep = 3;
            // A power query result of 1 keeps the value 3. Otherwise it becomes 1, and a sound
            // load above 2 makes it 0, which switches sound off on the next line but one.
            if (sysPowerQuery() != 1) {
                gSoundKeep = 1;
                if (nloSoundLoad() > 2) gSoundKeep = 0;
            }
            if (!(gSoundKeep & 1)) SD_setEnabled(0);
            setPriority(32);
            adv(1);
        }
        break;
    case 8:
        logf("online: the match is loaded");
        nloMatchLoadFinish();
        // The sync state is reset before the jump, so the first match frame starts from a fresh
        // one.
        nloMatchSyncReset();
        nloSessionCommand(0);
        nloPostEvent(1, 13, 1, 0, u32(ownMemberId()), 0, 0, 0);
        onlGoStep(8);
        break;
    default: adv(1, 0); break;
    }
}

namespace {
// 255 stands for no actor. The refresh comes last, after every user has been cleared, so it does
// not work from a mix of old and new assignments.
void resetMatchUsers() {
    for (int u = 0; u < kMatchUsers; ++u) {
        if (MatchUser* m = mchUser(u)) {
            m->firstActor = 255;
            m->net1 = m->net2 = m->net3 = 0;
        }
        mchSetUserActor(u, 255);
    }
    mchRefreshUserActors();
}

// One frame of the running match.
void matchFrame() {
    for (int i = 16; i < 20; ++i)
        if (padGetAnalog(0, i)) {
            // Any analog movement counts as activity and holds off the console's idle timer; one
            // tick a frame is enough.
            sceKernelPowerTick(6);
            break;
        }
    *nloFrameTarget() = *nloFrameSource();
    mchMeasureFrameLag();
    mchUpdateElapsedTime();
    nloMatchStep();
    MatchRunState* run = &gwbGet()->run;
    // When a frame has to cover two steps, the elapsed time is updated before each of them.
    // skipSecondStep suppresses the second step for this frame only, as it is cleared below.
    if (mchGetDoubleStep() == 1 && run->skipSecondStep == 0) {
        mchUpdateElapsedTime();
        nloMatchStep();
    }
    nloMatchStepEnd();
    run->skipSecondStep = 0;
    // The steps above run during a pause as well, but the camera stands still. Its second update
    // depends on the double step alone, not on skipSecondStep.
    if (mchGetPauseState() == 0) {
        mcmUpdate();
        if (mchGetDoubleStep() == 1) mcmUpdate();
        gmoViewReset();
    }
}

s32 frameHook(int n) {
    MchFrameHook* hooks = mchGetFrameHooks();
    // A missing hook returns 1, which case 2 of onlStepMatch takes as finished.
    return hooks && hooks[n] ? hooks[n](0, 0) : 1;
}
}  // namespace

void nsyMatchFrame() { matchFrame(); }

// Before the end it starts the frame hooks, waits for the block transfer and then stays in case 4,
// one matchFrame a call. Once matchOver is set and the end is not held back, the cases are no
// longer run and the other branch leads out to step 9.
void onlStepMatch(OnlineSession*) {
    if (gwbGet()->run.matchOver == 0 || nloMatchHeldForEnd()) {
        switch (st(1)) {
        case 0: nloSetBusy(0); adv(1); resetMatchUsers(); break;
        case 1:
            if (nbxIsIdle()) {
                frameHook(2);
                adv(1);
            }
            break;
        case 2: if (frameHook(3)) adv(1); break;
        case 3: if (nbxIsIdle()) adv(1); break;
        case 4: matchFrame(); break;
        default: adv(1, 0); break;
        }
    } else {
        // While the status flag is set, both commands are sent again on every frame spent in this
        // branch.
        if (nloStatusFlag()) nloSessionCommand(5);
        if (nloStatusFlag()) nloSessionCommand(7);
        const OnlProgramHooks& h = onlProgramHooks();
        // Without a stored code there is nothing to show; a lost link's
        // dialog waits for the menu, as the match's heaps leave no room.
        const bool shown = onlGetErrorCode() == 0 ? !onlIsErrorDialogOpen() : onlErrorDialog() == 1;
        // The transition is not called until the dialog is finished. With code 0 and no open
        // window, that is true at once.
        if (shown && (!h.transition || h.transition(1, 16))) {
            onlClearErrorAck();
            // In a linked match the result screen moves the session on; if
            // nothing does, the wait ends at its limit.
            if (nloStatusFlag() || onlWaitFor(false)) onlGoStep(9);
        }
    }
    // The last hook and the block transfer are served on every frame, also after the match is
    // over, so queued data can still leave.
    frameHook(4);
    nbxSendNext();
}

namespace {
bool partyAgreed() {
    // The mark keeps the points display from starting again while the members are still agreeing.
    // Both flags are cleared on success, so the next match begins afresh.
    if (!gPointsShown) {
        // The points display is drawn with the menu's fonts and pictures.
        if (mnFontSetSwitch(0) != 1 || !mnSampleMenuPrepare()) return false;
        // The display's exchange and loading end at their own limits; the
        // rest waits on the user, as any screen does.
        if (lobbyLeaveStep() != 1) return false;
        gPointsShown = true;
    }
    if (!nloAfterMatchAgree()) return false;
    gPartyAfter = gPointsShown = false;
    return true;
}
}  // namespace

// The cases do not run in numerical order: after 4 come 6 and 7, which reload an overlay and
// finish a party's display, and only then does 5 read the session status and choose the next step.
void onlStepMatchEnd(OnlineSession* s) {
    const OnlProgramHooks& h = onlProgramHooks();
    switch (st(1)) {
    case 0:
        if (nloStatusFlag() == 0) {
            logf("online: the match is over");
            nloMatchEndView();
            nloSetMatchMode(0);
            // Without a link nothing has to be waited for; a linked match stays in this case until
            // the job reports 3.
            adv(1);
        } else if (jobRun() == 3) {
            logf("online: the match is over");
            nloSetMatchMode(1);
            if (nloSessionFlag() == 0) nloSessionCommand(5);
            else nloLobbyReturn();
            adv(1);
            nloMatchEndView();
        }
        break;
    case 1:
        if (s->matchOption1 || s->matchOption2) {
            if (gwbGameMode() == kGameModeNetSession) {
                u8 g[4] = {};
                sessResultGoals(g);
                sessSetLastScore(g[0], g[1], g[2], g[3]);
            }
            // A party's rows are its members, with the gains of their sides,
            // once the match was seen to its end. A match cut short by a lost
            // link counts for nobody: no records to swap, no points. One lost
            // after full time counts what this console knows: a party's was
            // recorded as the link went, and its display and question then
            // run without the lost peers.
            const bool party = gwbGameMode() == kGameModeParty;
            const bool due = party && adhTakePointsDue();
            const bool lost = adhMatchLinkLost();
            const bool counts = !lost || adhMatchLostAfterFullTime();
            gPartyAfter = party && (lost ? counts : due);
            gPointsShown = false;
            // A match that is not a party's needs only counts. A party match with its link intact
            // but no points due has counts true and gPartyAfter false, so nothing is exchanged.
            if (counts && (!party || gPartyAfter)) lobbyAfterMatch();
        }
        // For outcome 1 this can jump to step 5. The guard in onlAdvance then refuses the advance
        // below, so the new step still starts at its case 0.
        onlSessionEnd(nloSessionReady());
        if (!(gSoundKeep & 1)) SD_setEnabled(1);
        adv(1);
        break;
    case 2:
        nloLeaveMatch();
        gmoFlowSet(1, 0);
        adv(1);
        break;
    case 3: if (!h.matchLeaveStep || h.matchLeaveStep()) adv(1); break;
    case 4:
        clearOverlayArea(kOvlGame);
        clearOverlayArea(kOvlTrainingFree);
        cmtReleasePhraseData();
        adv(1, 6);
        break;
    case 5: {
        const s32 r = nloSessionReady();
        if (r == 2 || r == 3) {
            logf("online: status %d after the match: a further match, step 5", r);
            onlGoStep(5);
        } else if (r == 4 || r == 6 || r == 7) {
            logf("online: status %d after the match: the lobby, step 3", r);
            onlGoStep(3);
        } else {
            logf("online: status %d after the match: step 10", r);
            onlGoStep(10);
        }
        break;
    }
    case 6:
        if (mnNowLoadingOpen(0)) {
            marArea5Away();
            ovlClearArea(16);
            ovlLoad(kOvlIme);
            adv(1, 7);
        }
        break;
    // Waits for the overlay requested in case 6 before a party's display begins.
    case 7: if (idle() && (!gPartyAfter || partyAgreed())) adv(1, 5); break;
    default: adv(1, 0); break;
    }
}

void onlStepClose(OnlineSession* s) {
    const OnlProgramHooks& h = onlProgramHooks();
    switch (st(1)) {
    case 0:
        if (onlWaitFor(nloLobbyClosed() == 1)) {
            // Bit 0 asks for the thread priority to be set to 32 here; bit 1 is cleared along with
            // it.
            if (*onlPriorityFlags() & 1) {
                setPriority(32);
                *onlPriorityFlags() &= ~2u;
            }
            nloLobbyRelease();
            adv(1);
        }
        break;
    case 1:
        // The lobby object has to be gone before the overlay area is reused, or the wait has to
        // reach its limit.
        if (onlWaitFor(nloLobbyObject() == nullptr)) {
            if (!defaultsKept(s)) {
                ovlClearArea(10);
                ovlLoad(kOvlDefaults);
            }
            adv(1);
        }
        break;
    case 2: if (idle()) adv(1); break;
    case 3: if (defaultsKept(s) || onlWaitFor(ddoBuildDefaults(1) != 0)) adv(1); break;
    // Stops the library calls in onlFrame. This must come before case 7 clears the overlay area
    // that holds the library.
    case 4: s->libraryRunning = 0; adv(1); break;
    case 5: adv(1); break;
    case 6:
        // Points are shown only after a session with a match option set, and not in game mode 17.
        // An online session with options 0 and 0 passes straight on.
        if (gwbGameMode() == kGameModeNetSession || !(s->matchOption1 || s->matchOption2)) {
            adv(1);
            break;
        }
        // The points display is drawn with the menu's fonts and pictures.
        if (mnFontSetSwitch(0) != 1 || !mnSampleMenuPrepare()) break;
        // The display's exchange and loading end at their own limits; the
        // rest waits on the user, as any screen does.
        if (lobbyLeaveStep() == 1) adv(1);
        break;
    case 7: {
        lytUnload(kNetLayout);
        mstSceneWord(kMstSlotOnlineLoad) = 0;   // the set-up screens load again next time
        sysSetNetFrameMode(0);
        clearOverlayArea(kOvlNetlib);
        clearOverlayArea(kOvlIme);
        marArea5Home();
        if (s->matchOption1 == 0 && h.restoreLeagueOverlays) h.restoreLeagueOverlays();
        // Without match option 1 the session returns to the main menu and asks for a save. With
        // it, mode 17 goes back to the network session, 16 to the multi session and 13 to flow
        // mode 8; other modes also end in the main menu.
        s32 next = FLOW_MAIN_MENU;
        if (s->matchOption1 == 0) {
            sessSetSaveRequest(1);
        } else if (gwbGameMode() == kGameModeNetSession) {
            sessSetStartWord(1);
            next = FLOW_NET_SESSION;
        } else if (gwbGameMode() == kGameModeParty) {
            next = FLOW_MULTI_SESSION;
        } else if (gwbGameMode() == 13) {
            next = 8;
        }
        // Only the first source found active is stopped: the director's sound, then the playlist,
        // then other music.
        if (sdirFlagSet()) {
            if (mmsGetSpecialFlagA()) SD_stop(0x9a0884c9);
            else if (mmsGetSpecialFlagB()) SD_stop(0x9a0884cc);
            else SD_stopStream(0, 500);
        } else if (bgmIsBusy()) {
            bgmPlaylistStop();
        } else if (SD_isBgmPlaying()) {
            SD_stop(0x9a08852c);
        }
        onlEndHook(1);
        s->online = 0;
        // This also clears the byte in console memory, which is the one onlIsOnline reads.
        onlSetOnline(0);
        logf("online: session closed, flow mode %d", next);
        flowSetMode(0, next);
        break;
    }
    default: adv(1, 0); break;
    }
}

// Ends the library's part of the match, then acts on the session status passed in. Outcome 3 keeps
// the member records, while 4, 5 and unlisted values close and reset them.
s32 onlSessionEnd(s32 outcome) {
    nloMatchEndA();
    nloMatchSyncEnd();
    nloSetScene(13);
    nloMatchEndB();
    switch (outcome) {
    case 1:
        nloFinishOutcome1();
        nloUseTemp(nloAllocTemp(4, 0, 52));
        // End kinds 2 and 4 only send a command: the match's sound, commentary and engine are not
        // released, and the session step stays.
        if (nloEndKind() == 2 || nloEndKind() == 4) {
            nloSessionCommand(2);
            break;
        }
        sdirClose();
        sdirReset();
        cmtShutdown();
        mssStopEventLog();
        gmoMatchRelease();
        stsSetDrawEnabled(0);
        clearOverlayArea(kOvlResult);
        onlGoStep(5);
        break;
    case 3:
        nloFinishOutcome3();
        nloUseTemp(nloAllocTemp(4, 0, 52));
        break;
    case 4: nloFinishOutcome4(); [[fallthrough]];
    case 5:
        // Outcome 4 falls through here as well; the test keeps it from running the finish of
        // outcome 5.
        if (outcome == 5) nloFinishOutcome5();
        [[fallthrough]];
    default:
        nloMemberClose();
        nloMemberReset();
        if (nloSessionFlag() == 1) nloLobbyReturn();
        break;
    }
    return 0;
}

// Clears the way for the error dialog, shows it on the level below the caller's and then jumps to
// the next step. It returns 0 on every path, so the result of the dialog shows only in the session
// step.
s32 onlMatchStep(u32 level) {
    if (jobRun() != 3) return 0;
    OnlineSession* s = onlSession();
    const u32 c = level + 1;
    if (c >= 4) return 0;
    if (st(c) == 0) {
        if (s->matchOption1 == 1 && !onlWaitFor(mnNowLoadingClose(0) != 0)) return 0;
        if (!onlWaitFor(nloLobbyClosed() != 0)) return 0;
        nloSetMatchMode(1);
        if (!onlWaitFor(nloRequestIdle() != 0)) return 0;
        ovlClearArea(10);
        adv(c);
        // The guard can refuse the advance; the dialog then waits until the step has really moved,
        // and this preparation is repeated on the next call.
        if (st(c) != 1) return 0;
    }
    if (st(c) == 1 && onlErrorDialog() == 1) {
        onlClearErrorAck();
        if (s->matchOption1 == 0) mnNowLoadingOpen(0);
        mstGuidePreset(39);
        if (nloSessionReady() == 1) {
            onlGoStep(8);
        } else if (s->matchOption1 == 1) {
            nloSetScene(31);
            onlGoStep(11);
        } else if (nloStatusBits() & 0x20) {
            nloSetScene(28);
            onlGoStep(3);
        } else if (nloStatusBits() & 0x10) {
            onlGoStep(11);
            nloSetScene(28);
        } else {
            nloSetScene(28);
            onlGoStep(3);
        }
    }
    return 0;
}
