/*
 * Runs the match load as a set of step machines that are polled until they finish, each keeping
 * its place in one shared MstLoadState. mstLoadStep is the outer sequence: while the pre-match
 * page is up it advances the resource load in the background, then finishes the same load in the
 * foreground behind the Now-Loading screen. A back-out takes its later steps, which release the
 * match resources and hand the team pair back for the menu. mstLoadBegin has to reset the inner
 * step numbers before the inner machines run. The formation check and the immediate appearance
 * set-up keep step numbers of their own, apart from that sequence.
 */
#include "screens/setup/match_load.h"

#include "commentary/commentary.h"
#include "commentary/lifecycle.h"
#include "commentary/phrase_data.h"
#include "console/log.h"
#include "football/match_conditions.h"
#include "football/match_image_slots.h"
#include "football/settings_tracking.h"
#include "gfx3d/fade.h"
#include "overlays/title/title_request.h"
#include "stadium/scene_conditions.h"
#include "stadium/stadium_scene.h"
#include "football/formation_resources.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "football/teams.h"
#include "match/match_players.h"
#include "match/kickoff_setup.h"
#include "players/body_shape.h"
#include "players/kit_blocks.h"
#include "players/player_appearance.h"
#include "menu/font_msg_load.h"
#include "menu/now_loading.h"
#include "overlays/formation/formation.h"
#include "overlays/select1/select1.h"
#include "players/appearance_steps.h"
#include "players/character_resource.h"
#include "players/kit_image_sets.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/misc/pause_menu.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/side_select.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_services.h"
#include "sound/bgm.h"
#include "sound/crowd_director.h"
#include "sound/match_sound.h"
#include "sound/menu_stream_flag.h"
#include "sound/sound_director.h"

namespace {

MstLoadState gLoad{};
// Null until the program registers its reset, so step 5 of mstLoadStep tests it before the call.
void (*gMatchStepReset)() = nullptr;

// The values mstPrepStepFull writes to flow mode 0 when the load ends: 9 for result 1, 10 for
// result 2, 4 for result 3.
constexpr int kFlowMatch = 9, kFlowEnter = 10, kFlowMenu = 4;
// A pair holding either of these ids takes the reload path even when it equals the saved pair; see
// mstLoadBegin.
constexpr u16 kUserTeamA = 371, kUserTeamB = 372;
constexpr int kTitleOverlay = 30, kGameOverlay = 37;
constexpr s32 kFormationPreMatch = 3;

bool filesIdle() { return fileAllDone() != 0; }

// Heaps go only when they hold nothing: a heap another screen still uses stays.
void destroyHeapIfIdle(int heap) {
    if (memHeapExists(heap) && memGetLiveCount(heap) == 0) marDestroyHeap(heap);
}
void createHeapIfMissing(int heap) {
    if (!memHeapExists(heap)) marCreateHeapOpen(heap);
}

bool userTeam(u16 t) { return t == kUserTeamA || t == kUserTeamB; }

// Side 0 and any other value count as not taking part, so such a user never holds up the match as
// unready.
bool validSide(s8 side) { return side == -2 || side == -1 || side == 1 || side == 2; }

// A side-select user on a side who has not said ready yet: the record's
// ready flag is its level flag, the one flag byte of its 52.
bool unready(const CselUser* c) { return c && validSide(c->side) && c->levelFlag == 0; }

bool anyUnreadyUser() {
    for (int u = 0; u < kCselUsers; ++u)
        if (unready(cselUser(u))) return true;
    return false;
}

// Game mode 13 counts only users whose side or flag moved since the snapshot.
bool anyUnreadyUserMoved() {
    // A user who was already unready and has not moved does not count: side 1 with flag 0 in the
    // snapshot and the same now gives false, a change to side 2 gives true.
    for (int u = 0; u < kCselUsers; ++u) {
        const CselUser* c = cselUser(u);
        if (unready(c) && (c->side != gLoad.snapSide[u] || c->levelFlag != gLoad.snapFlag[u])) return true;
    }
    return false;
}

// Ends the session before its resources and its overlay area go. Heap 11 is tried after the
// releases because destroyHeapIfIdle leaves a heap that still has live blocks.
void endFormationScreen() {
    fmoSessionEnd();
    mtdFormationResUnload();
    timgSkipEmblemApply(1);
    timgSharedResRelease();
    destroyHeapIfIdle(11);
    ovlClearArea(OverlayAreaId(kFmoArea));
}

}  // namespace

MstLoadState* mstLoadState() { return &gLoad; }
void mstLoadStateResetForTest() { gLoad = MstLoadState{}; }
void mstSetMatchStepReset(void (*reset)()) { gMatchStepReset = reset; }

// Flow mode 1 is the step here: 0 asks for the select overlay until it is accepted, 1 waits for
// its files, and from 2 on each call runs mstLoadStep. The final result also changes flow mode 0,
// which ends the polling.
int mstPrepStepFull() {
    switch (flowGetMode(1)) {
    case 0:
        if (!flowOvlLoad(kS1oOverlay)) return 0;
        flowSetMode(1, 1);
        return 0;
    case 1:
        if (!filesIdle()) return 0;
        // Without this reset a second match would resume at the step where the last load ended,
        // since steps 5 and 8 leave loadStepNo as it is.
        mstLoadStepReset();
        flowSetMode(1, 2);
        [[fallthrough]];
    default: {
        const int r = mstLoadStep();
        if (r == 3) flowSetMode(0, kFlowMenu);
        else if (r == 2) flowSetMode(0, kFlowEnter);
        else if (r == 1) {
            ovlClearArea(OverlayAreaId(9));
            cndSetMatchFlag(0);
            flowSetMode(0, kFlowMatch);
        }
        return r;
    }
    }
}

void mstLoadStepReset() { gLoad.loadStepNo = 0; }

// A wait that is already met falls through to the next step within the same call; a return of 0
// means the same step, or the newly set one, runs on the next call.
int mstLoadStep() {
    MatchSetup* s = mstSetup();
    switch (gLoad.loadStepNo) {
    case 0: {
        msndSceneSetUp();
        mnFontMsgLoadBegin();
        GameWorkBlock* g = gwbGet();
        g->kitBytes[0] = 0;
        g->kitBytes[1] = 1;
        cmtStart();
        crwdInit();
        mstGuidePreset(40);
        if (gwbGameMode() != GAME_MODE_FULL_LOAD) createHeapIfMissing(11);
        const s32 heaps[2] = {11, 11};
        mnLoadNowLoadingRes(heaps);
        marCreateBssHeap();
        unxLoadKitImageSets();
        ovlClearArea(OverlayAreaId(kFmoArea));
        flowOvlLoad(kFmoOverlay);
        gLoad.loadStepNo = 1;
        [[fallthrough]];
    }
    case 1: {
        const u8 flagA = mmsGetSpecialFlagA();
        // With special flag 3 or 4 the load also holds here while the music is busy, unless
        // sdirFlagSet is nonzero. Other matches wait for the files alone.
        if ((flagA == 3 || flagA == 4) && bgmIsBusy() && sdirFlagSet() == 0) return 0;
        if (!filesIdle()) return 0;
        gLoad.loadStepNo = 2;
        [[fallthrough]];
    }
    case 2:
        if (!mnFontMsgLoadStep()) return 0;
        // Resets the inner step numbers once, before step 3 starts to poll them. Doing this inside
        // step 3 would restart the background load on each call.
        mstLoadBegin();
        gLoad.loadStepNo = 3;
        [[fallthrough]];
    case 3: {
        // Step 3 is entered again on each call until the page has answered, so a skipEntrance set
        // while the page is up still takes effect.
        Resultsetup();
        if (gLoad.skipEntrance == 1) s->entranceOn = 0;
        mstLoadMatchResStep(1);
        const int f = mstPreMatchFormationStep();
        // The page's answer, confirm or back-out, waits until teamImageStepNo is 5.
        // endFormationScreen releases the shared images, which the team image steps request and
        // poll for, so acting earlier would pull them from under that load.
        if (f == 0 || gLoad.teamImageStepNo <= 4) return 0;
        endFormationScreen();
        gLoad.waitFrames = 0;
        gLoad.nowLoadingOpened = 0;
        // A back-out skips the rest of the load. The keep-music flag lets the next menu entry
        // leave the music running, and steps 6-8 then undo what the background run has loaded.
        if (f == 255) {
            timgMatchImagesReset();
            mstKeepMusicSet(1);
            logf("setup: the pre-match screen was left; back to the menu");
            gLoad.loadStepNo = 6;
            return 0;
        }
        // On the reload path the panels are set later, in the last step of mstReloadTeamsStep.
        if (!gLoad.reloadTeams) mnNowLoadingSetPanels();
        gLoad.loadStepNo = 4;
        return 0;
    }
    case 4:
        // This has to finish before the foreground run below: while reloadTeams is set,
        // mstLoadMatchResStep stays in its reload branch, which never returns 1.
        if (!mstReloadTeamsStep()) return 0;
        if (!gLoad.nowLoadingOpened) {
            mnNowLoadingOpen(0);
            gLoad.nowLoadingOpened = 1;
        }
        // Counts from 0, so 100 calls raise the counter and return, and the 101st finds 100 and
        // goes on to the foreground load. The screen therefore stays up that long even when little
        // is left to load.
        if (gLoad.waitFrames < kMstNowLoadingMinFrames) {
            gLoad.waitFrames++;
            return 0;
        }
        if (!mstLoadMatchResStep(0)) return 0;
        gLoad.loadStepNo = 5;
        [[fallthrough]];
    case 5:
        if (!filesIdle()) return 0;
        if (gMatchStepReset) gMatchStepReset();
        // The match's own loading keeps a scene loaded here and only draws
        // what it loads itself: the kept scene is drawn from here on.
        if (s->prepDone) stsSetDrawEnabled(gwbGameMode() == GAME_MODE_FULL_LOAD || sysIsNetSession() ? 0 : 1);
        // loadStepNo stays at 5 after a result, so another call would repeat this step;
        // mstPrepStepFull avoids that by changing flow mode 0. For the entrance, character
        // resource 3 is given up before resource 0 is asked for.
        if (s->entranceOn == 0) return 1;
        chrFreeResource(3);
        destroyHeapIfIdle(6);
        chrLoadResource(0);
        return 2;
    case 6:
        // The tests run left to right, so the image slots are not released while the stadium or a
        // file load is still busy. The stadium step sets its own number back to 0 on success,
        // which lets it be called again while a later test still fails.
        if (!mstStadiumUnloadStep() || !filesIdle() || !timgMatchSlotsRelease()) return 0;
        mstReleaseMatchRes();
        ResultTerm();
        PauseUnload();
        // The team pair and kit choices are copied out for the main menu, marked by returnPending.
        gLoad.returnPending = 1;
        gLoad.returnPair[0] = s->teamId[0];
        gLoad.returnPair[1] = s->teamId[1];
        gLoad.returnKit[0] = s->sideKitChoice[0];
        gLoad.returnKit[1] = s->sideKitChoice[1];
        gLoad.saveStepNo = 0;
        gLoad.loadStepNo = 7;
        [[fallthrough]];
    case 7:
        if (!mstSaveIfNeededStep()) return 0;
        gLoad.loadStepNo = 8;
        [[fallthrough]];
    case 8:
        // The open call is repeated until the screen reports itself shown; result 3, and with it
        // the change to the menu, waits for that.
        mnNowLoadingOpen(0);
        return mnNowLoadingIsShown() ? 3 : 0;
    // An out-of-range step number goes back to 0 and the sequence starts over on the next call.
    default: gLoad.loadStepNo = 0; return 0;
    }
}

void mstLoadBegin() {
    const MatchSetup* s = mstSetup();
    gLoad.resStepNo = 0;
    gLoad.quietFrames = kMstQuietFrames;
    gLoad.teamImageStepNo = 0;
    gLoad.formationStepNo = 0;
    gLoad.reloadStepNo = 0;
    gLoad.reloadTeams = gwbGameMode() == GAME_MODE_EXHIBITION && mmsGetSpecialFlagA() == 1 ? 1 : 0;
    // The reload is dropped when the previous match's resources were kept and the same teams meet
    // in the same order: saved 5 v 9 and now 5 v 9 clears the flag, 9 v 5 does not.
    if (gLoad.reloadTeams && gLoad.keptMatch == 1 && s->teamId[0] == gLoad.savedPair[0] &&
        s->teamId[1] == gLoad.savedPair[1] && !userTeam(s->teamId[0]) && !userTeam(s->teamId[1]))
        gLoad.reloadTeams = 0;
    // A scene that is already prepared keeps its load state, because mstLoadMatchResStep skips the
    // stadium steps for it.
    if (!s->prepDone) mstStadiumLoadReset();
}

// Both kinds of run share resStepNo, so the foreground call takes over wherever the background one
// stopped. A background call always returns 0; the caller learns of its progress from the step
// numbers.
int mstLoadMatchResStep(int background) {
    if (!mnFontMsgLoadStep()) return 0;
    if (background) {
        if (!filesIdle()) {
            // A file load sets the count back to 3. Three idle calls bring it to 0 and the fourth
            // does a step, so the background work gives way to the page's own loading.
            gLoad.quietFrames = kMstQuietFrames;
            return 0;
        }
        if (gLoad.quietFrames) {
            gLoad.quietFrames--;
            return 0;
        }
    }
    u8& st = gLoad.resStepNo;
    // The reload road loads the team images and builds the players for the page, going 0, 3, 4 and
    // then resting at 9. The phrase data, the stadium and the overlay wait until
    // mstReloadTeamsStep clears the flag and sets the step to 1.
    if (gLoad.reloadTeams) {
        switch (st) {
        case 0:
            if (mstLoadTeamImagesStep()) st = 3;
            return 0;
        case 3:
            if (!filesIdle()) return 0;
            mstAppearanceBegin();
            st = 4;
            return 0;
        case 4:
            if (mstAppearanceStep()) st = 9;
            return 0;
        default: return 0;
        }
    }
    // A foreground run that meets the staged appearance build finishes it
    // (the match builds no players of its own on the short road); only the
    // pause menu's load is left to the match.
    if (!background && st == 5) st = 6;
    if (!background && st > 6) return 1;
    switch (st) {
    case 0:
        if (mstLoadTeamImagesStep()) st = 1;
        break;
    case 1:
        cmtLoadPhraseData();
        // A prepared scene goes straight to step 5, past both the stadium load and the staged
        // appearance build.
        if (!mstSetup()->prepDone) {
            createHeapIfMissing(12);
            st = 2;
        } else {
            st = 5;
        }
        break;
    case 2:
        if (mstStadiumLoadStep(background)) st = 3;
        break;
    case 3:
        // The appearance set-up waits until no file is loading; the staged build makes the same
        // test before each player.
        if (!filesIdle()) break;
        mstAppearanceBegin();
        st = 4;
        break;
    case 4:
        if (mstAppearanceStep()) st = 5;
        break;
    case 5:
        if (background) PauseLoad();
        st = 6;
        break;
    case 6:
        flowOvlLoad(kGameOverlay);
        // A foreground call asks for resource 2 at once and ends with the step at 8, so it returns
        // 1 in this same call. Background runs spread the overlay and the two character resources
        // over steps 6, 7 and 8.
        if (background) {
            st = 7;
        } else {
            chrLoadResource(2);
            st = 8;
        }
        break;
    case 7:
        chrLoadResource(2);
        st = 8;
        break;
    case 8:
        chrLoadResource(3);
        st = 9;
        break;
    default: break;
    }
    return !background && st > 6 ? 1 : 0;
}

// Does at most one step a call and returns 1 once the step number is 5, the value mstLoadStep also
// tests before it closes the formation page.
int mstLoadTeamImagesStep() {
    u8& st = gLoad.teamImageStepNo;
    switch (st) {
    case 0:
        timgMatchSlotsReset();
        timgSkipEmblemApply(0);
        st = 1;
        return 0;
    case 1:
        // Waits for the kit image sets that step 0 of mstLoadStep requested; they are released
        // again at the end of step 4.
        if (!timgImageSetsRegistered()) return 0;
        st = 2;
        return 0;
    case 2:
        timgSharedResRequest();
        st = 3;
        return 0;
    case 3:
        if (!timgSharedResPoll() || !mnNowLoadingPanelReady()) return 0;
        st = 4;
        return 0;
    case 4:
        if (!timgMatchSlotsStep() || !mnNowLoadingPanelReady()) return 0;
        unxAreMatchKitsReady();
        timgExtraSetsRelease();
        timgSkipEmblemApply(1);
        unxReleaseKitImageSets();
        // The heaps come after the releases above, since one that still holds a block is skipped.
        for (int heap : {6, 7, 8, 9, 10}) destroyHeapIfIdle(heap);
        st = 5;
        return 0;
    default: return 1;
    }
}

int mstPreMatchFormationStep() {
    u8& st = gLoad.formationStepNo;
    switch (st) {
    case 0:
        // The check is called before the mode is tested, so it takes the change mark even in
        // career mode, where the check screen is not shown.
        if (mstFormationCheckPending() && gwbGameMode() != GAME_MODE_CAREER) {
            gLoad.checkByte = 1;
            st = 1;
            return 0;
        }
        st = 2;
        fmoSessionBegin(kFormationPreMatch, -1);
        return 0;
    case 1:
        if (mstFormationScreenStep()) st = 2;
        return 0;
    default: {
        const int r = fmoSessionPoll();
        // Any poll result other than 1 or 255 counts as still running.
        return r == 255 ? 255 : r == 1 ? 1 : 0;
    }
    }
}

// Answers 1 at once when no reload is due, so step 4 of mstLoadStep can call it for every match.
int mstReloadTeamsStep() {
    if (!gLoad.reloadTeams) return 1;
    const MatchSetup* s = mstSetup();
    switch (gLoad.reloadStepNo) {
    case 0:
        if (bgmIsBusy()) return 0;
        // A kept match still has its scene and pause menu. The scene is stopped and prepDone
        // cleared so that the resource load, restarted at step 1, loads the stadium afresh.
        if (gLoad.keptMatch == 1) {
            if (mstSetup()->prepDone) {
                stsStop();
                mstSetup()->prepDone = 0;
                mstStadiumLoadReset();
            }
            PauseUnload();
        }
        ovlClearArea(OverlayAreaId(9));
        flowOvlLoad(kTitleOverlay);
        gLoad.reloadStepNo = 1;
        return 0;
    case 1:
        // The request goes out once the title overlay's files are in.
        if (!filesIdle()) return 0;
        ttoRequest(kGameOverlay);
        gLoad.reloadStepNo = 2;
        return 0;
    default:
        ovlClearArea(OverlayAreaId(9));
        ovlClearArea(OverlayAreaId(10));
        mnNowLoadingSetPanels();
        gLoad.reloadTeams = 0;
        // Step 1 is the one after the team images, which the background run has already loaded;
        // the normal road continues from there now that reloadTeams is 0.
        gLoad.resStepNo = 1;
        // Remembered for the comparison in the next mstLoadBegin.
        gLoad.savedPair[0] = s->teamId[0];
        gLoad.savedPair[1] = s->teamId[1];
        gLoad.reloadStepNo = 0;
        return 1;
    }
}

// Returns 1 straight away when nothing needs saving. Otherwise it waits for a clear fade, requests
// the dialog once and polls it, then sets its step back to 0 for the next use.
int mstSaveIfNeededStep() {
    if (gLoad.saveStepNo == 0) {
        if (sctNeedsSave() != 1) return 1;
        gLoad.saveStepNo = 1;
    }
    if (gLoad.saveStepNo == 1) {
        if (!fadeIsClearState()) return 0;
        sctRequestSaveDialog(44, 0);
        gLoad.saveStepNo = 2;
        return 0;
    }
    if (!sctStepSaveDialog()) return 0;
    gLoad.saveStepNo = 0;
    return 1;
}

// The match instances are released before the character resource slots. The bss heap, created in
// step 0 of mstLoadStep, goes last and only if it exists.
void mstReleaseMatchRes() {
    chrReleaseMatchInstances();
    unxReleaseMatchKitTextures();
    ovlClearArea(OverlayAreaId(10));
    cmtShutdown();
    cmtReleasePhraseData();
    sdirClose();
    timgMatchSlotsReleaseReset();
    for (int slot : {6, 2, 3}) chrFreeResource(slot);
    if (chrIsResourceLoaded(1)) chrFreeResource(1);
    if (marBssHeapBase()) marDestroyBssHeap();
}

// The stadium scene of the match, loaded while the pre-match page is up: the
// match's own loading keeps it (the kept-scene flag) and starts play on it.
void mstStadiumLoadReset() {
    stsResetLoadState();
    gLoad.stadiumStepNo = 0;
}

// Heap 10 is merged at step 0 and split again at step 4. prepDone is set only after the split
// succeeds, so it stands for a ready scene and a restored heap together.
int mstStadiumLoadStep(int background) {
    switch (gLoad.stadiumStepNo) {
    case 0:
        marMergeHeap10();
        gLoad.stadiumStepNo = 1;
        [[fallthrough]];
    case 1:
        if (!stsLoadSceneStep()) return 0;
        gLoad.stadiumStepNo = 2;
        [[fallthrough]];
    case 2:
        if (!filesIdle()) return 0;
        gLoad.stadiumStepNo = 3;
        [[fallthrough]];
    case 3:
        stsExpandSceneFiles();
        stsSetPlayGameMode(gwbGameMode());
        stsStartMatchScene();
        gLoad.stadiumStepNo = 4;
        // A background run leaves the first ready test to a later call; a foreground run makes it
        // at once.
        if (background) return 0;
        [[fallthrough]];
    case 4:
        // The split is not tried before the scene is ready, and a refused split is tried again on
        // the next call.
        if (!stsIsReady() || !marSplitHeap10()) return 0;
        mstSetup()->prepDone = 1;
        gLoad.stadiumStepNo = 5;
        return 1;
    default: return 1;
    }
}

int mstStadiumUnloadStep() {
    if (!filesIdle()) return 0;
    // Three cases: a prepared scene is stopped, a load that has not started its scene only
    // discards files, and a started scene must first become ready before it can be stopped.
    if (mstSetup()->prepDone) {
        stsStop();
    } else if (gLoad.stadiumStepNo < 3) {
        stsDiscardSceneFiles();
    } else {
        if (!stsIsReady()) return 0;
        stsStop();
    }
    // heap 10 is merged from the load's first step until its last
    if (gLoad.stadiumStepNo >= 1 && gLoad.stadiumStepNo <= 4 && !marSplitHeap10()) return 0;
    mstSetup()->prepDone = 0;
    gLoad.stadiumStepNo = 0;
    return 1;
}

namespace {
// Marks the 22 players from their sides' records and builds what the staged
// build reads; the build then starts at player 1 of the given pass.
void appearanceSetUp(s16 firstPass) {
    for (int actor = 1; actor <= 22; ++actor) {
        // Players 1-11 give side 0 and 12-22 side 1, while the order index runs 0-10 on each side:
        // player 12 has index 11 % 11 = 0, player 22 has index 10. A side without a record uses 0.
        const int side = actor / 12;
        const SideTeamRecord* t = mtdSideTeam(side);
        chrAppearanceMark(actor, side, t ? t->order[(actor - 1) % 11] : 0);
    }
    aprBuildTeamKitBlocks(0);
    aprBuildTeamKitBlocks(1);
    mchInitActorModelKinds();
    pmdSetupPlayerModels();
    chrUpdateBodyShapeAll();
    gLoad.appearancePlayer = 1;
    gLoad.appearancePass = firstPass;
    gLoad.appearanceRunning = 1;
}

// One player of the staged build a frame, pass by pass up to the last.
int appearanceStaged(s16 lastPass, void (*build)(int actor, int pass)) {
    // A build that was never started also answers 1, so the set-up has to come first.
    if (!gLoad.appearanceRunning) return 1;
    if (!filesIdle()) return 0;
    build(gLoad.appearancePlayer, gLoad.appearancePass);
    // After player 22 the next pass starts at player 1. Passes 2-5 thus take 22 x 4 = 88 build
    // calls, passes 0-1 take 44.
    if (++gLoad.appearancePlayer > 22) {
        gLoad.appearancePlayer = 1;
        if (++gLoad.appearancePass > lastPass) {
            gLoad.appearanceRunning = 0;
            return 1;
        }
    }
    return 0;
}
}  // namespace

// Starts at pass 2 and pairs with mstAppearanceStep, which ends after pass 5.
// mstAppearanceStepLite ends after pass 1 and belongs to the set-up from pass 0 in
// mstAppearanceSetUpNow.
void mstAppearanceBegin() { appearanceSetUp(2); }

int mstAppearanceStep() { return appearanceStaged(5, chrAppearanceBuildStep); }

int mstAppearanceStepLite() { return appearanceStaged(1, chrAppearanceLiteStep); }

int mstAppearanceSetUpNow() {
    u8& st = gLoad.setUpNowStepNo;
    if (st == 0) {
        if (!filesIdle()) return 0;
        const MatchSetup* s = mstSetup();
        const s32 mode = flowGetMode(0);
        // Outside the match preparation nobody has built the squads yet.
        if (mode == FLOW_MAIN_MENU || mode == FLOW_ONLINE_A || mode == FLOW_ONLINE_B) mchSetupMatchSquads();
        // Both sides' tactics and formation records are loaded before appearanceSetUp, which reads
        // the player order from the side records.
        for (int side = 0; side < 2; ++side) {
            mtdLoadSideTactics(side, s->teamId[side]);
            mtdApplyFormationRecord(side, dbTeamFormationRecord(s->teamId[side]), 3);
        }
        appearanceSetUp(0);
        st = 1;
        return 0;
    }
    if (!mstAppearanceStepLite()) return 0;
    // Back to 0, so the next screen that calls this starts a new set-up.
    st = 0;
    return 1;
}

int mstEntranceWanted() { return mstSetup()->entranceOn && !sysIsNetSession() ? 1 : 0; }
int mstIsOnlineMatch() { return sysIsNetSession() ? 4 : 0; }

void mstFormationCheckMark() {
    // The mark stays once set, even if the user says ready afterwards, until
    // mstFormationCheckPending takes it.
    if (gLoad.changeMarked) return;
    if (gwbGameMode() == GAME_MODE_CAREER ? anyUnreadyUserMoved() : anyUnreadyUser()) gLoad.changeMarked = 1;
}

int mstFormationCheckPending() {
    if (!gLoad.changeMarked) return 0;
    // Taking the mark makes this a one-time answer. The users are tested again, so one who has
    // become ready since the mark gives 0.
    gLoad.changeMarked = 0;
    return anyUnreadyUser() ? 1 : 0;
}

void mstFormationSnapshot() {
    for (int u = 0; u < kCselUsers; ++u) {
        const CselUser* c = cselUser(u);
        // A missing record is stored as side 0, flag 0, so a user who later appears unready on
        // side 1 counts as moved.
        gLoad.snapSide[u] = c ? c->side : 0;
        gLoad.snapFlag[u] = c ? c->levelFlag : 0;
    }
}

int mstFormationScreenStep() {
    u8& st = gLoad.formationScreenStepNo;
    switch (st) {
    case 0:
        mstHumanUserSet();
        st = 1;
        return 0;
    case 1: {
        const s32 menuHeaps[2] = {11, 11};
        mnLoadNowLoadingRes(menuHeaps);
        // An overlay already in its area is used as it is, and the load step is skipped.
        if (ovlGetAreaOverlay(kFmoArea) == kFmoOverlay) {
            st = 3;
            return 0;
        }
        ovlClearArea(OverlayAreaId(kFmoArea));
        st = 2;
        return 0;
    }
    case 2:
        if (flowOvlLoad(kFmoOverlay)) st = 3;
        return 0;
    case 3: {
        if (!filesIdle()) return 0;
        const s32 flow = flowGetMode(0);
        // The base kind comes from the flow mode first and the game mode second, then 0x10 or 0x30
        // is added. With checkByte set, an ordinary match in flow mode 5 gives 3 + 0x30 = 0x33;
        // GAME_MODE_FULL_LOAD always adds 0x10.
        s32 kind = flow == 15 ? 4 : flow == 9 || flow == 17 ? 1 : gwbGameMode() == GAME_MODE_TRAINING ? 5 : 3;
        kind += gwbGameMode() == GAME_MODE_FULL_LOAD || gLoad.checkByte == 0 ? 0x10 : 0x30;
        fmoSessionBegin(kind, -1);
        st = 4;
        return 0;
    }
    case 4: {
        // Any nonzero answer closes the screen, and which one it was is not passed on to the
        // caller.
        if (fmoSessionPoll() == 0) return 0;
        fmoSessionEnd();
        const s32 flow = flowGetMode(0);
        // The screen's resources go with it; the pre-match page keeps both.
        if (flow != 5 && flow != 17) {
            mtdFormationResUnload();
            ovlClearArea(OverlayAreaId(kFmoArea));
        }
        st = 5;
        return 0;
    }
    case 5:
        // Brings the select overlay back, except in flow modes 5 and 17, where step 4 kept the
        // formation overlay.
        if (flowGetMode(0) != 5 && flowGetMode(0) != 17) flowOvlLoad(kS1oOverlay);
        st = 6;
        [[fallthrough]];
    default:
        if (!filesIdle()) return 0;
        st = 0;
        return 1;
    }
}

int mstFormationScreenStepNo() { return gLoad.formationScreenStepNo; }
void mstFormationScreenReset() { gLoad.formationScreenStepNo = 0; }
// Holds the answer of this moment; later changes by the users do not show until it is set again.
void mstHumanUserSet() { gLoad.humanUser = anyUnreadyUser() ? 1 : 0; }
void mstHumanUserClear() { gLoad.humanUser = 0; }
int mstHumanUserGet() { return gLoad.humanUser; }
