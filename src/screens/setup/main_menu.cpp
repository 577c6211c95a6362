/*
 * Runs the main menu as step machines that keep their place in file-level state between calls.
 * mstMenuModeEntryStep readies memory, music and the select overlay; mstMenuExitStep then acts on
 * the request in gMenu.exit, going from set-up through entry to the menu itself and on to the
 * chosen branch. The menu data load while the menu is up, and the branches here that switch the
 * flow mode unload them first. A return from the pre-match screen is rebuilt from the saved load
 * state, and a change of title picture runs as its own sequence.
 */
#include "screens/setup/main_menu.h"

#include "console/log.h"
#include "football/match_rules.h"
#include "football/settings_tracking.h"
#include "gfx3d/volatile_memory.h"
#include "match/match_players.h"
#include "net/adhoc_core.h"
#include "net/online.h"
#include "net/session_data.h"
#include "net/save_request.h"
#include "net/session_records.h"
#include "overlays/select/select_leave.h"
#include "players/character_resource.h"
#include "runtime/memory_areas.h"
#include "football/teams.h"
#include "overlays/select/select.h"
#include "overlays/select1/scene_toolkit.h"
#include "overlays/select1/select1_pictures.h"
#include "overlays/select1/select1_scene.h"
#include "overlays/select/select_resources.h"
#include "gfx2d/layout.h"
#include "menu/menu_resources.h"
#include "screens/setup/setup_chrome.h"
#include <iterator>
#include "menu/sample_menu.h"
#include "menu/now_loading.h"
#include "players/menu_models.h"
#include "football/kits.h"
#include "menu/header.h"
#include "menu/meter.h"
#include "screens/setup/side_select.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "screens/setup/match_load.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/match_prepare.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_services.h"
#include "sound/bgm.h"
#include "sound/match_sound.h"
#include "sound/sound_front.h"

namespace {

MstMenuState gMenu{0, 0, 0, 2, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0}};
MstMenuBranches gBranches{};

constexpr u32 kMusicStopId = 0x9a088414;
constexpr u32 kMusicStopRequest = 0x82000014;
constexpr u32 kEndingCue = 0x9a088401;
// What the menu data ask of the select overlay.
constexpr u32 kMenuLayouts[] = {65600, 66539, 66649};
constexpr u32 kMenuLayoutsLate[] = {66676, 66529, 66666, 66658};
constexpr u32 kMenuPicturesLate[] = {310, 13, 311, 309, 304};
constexpr u32 kMenuMsgFile = 20;
constexpr u32 kTitlePicture = 20595;
constexpr u32 kMenuHeaderMsg = 0x12C0019;
// Game mode 12 keeps the header's picture-style layout past the unload: it is
// taken out of the select list and held here until an unload in another mode.
constexpr u32 kHeaderStyleLayout = kMenuLayouts[0];
constexpr u8 kKeepHeaderLayoutMode = 12;
MnResEntry gKeptLayout{};
bool gLayoutKept = false;

void headerLayoutKeepOrRelease() {
    if (gwbGameMode() == kKeepHeaderLayoutMode) {
        if (!gLayoutKept) gLayoutKept = sloTakeFile(SLO_RES_LAYOUT, kHeaderStyleLayout, &gKeptLayout) == 1;
        return;
    }
    if (!gLayoutKept) return;
    mnResListRelease(&gKeptLayout, 1);
    gLayoutKept = false;
}

// The music step of a re-entry: the menu playlist starts when the menus drive
// the music and nothing plays, from its first track the first time.
void musicStep() {
    if (gMenu.musicState == 0 || gMenu.musicState == 1 || bgmIsBusy()) return;
    if (!gMenu.playedOnce) bgmPlaylistPlayFromTop(0);
    else bgmPlaylistPlay(0);
    gMenu.playedOnce = 1;
}

void open(int screen, u16 level, u8 id) {
    sloOpenScreen(screen);
    gMenu.level = level;
    gMenu.screen = id;
}

// The common tail of the branches that leave the mode.
int leaveBranch() {
    // While the unload is pending, gMenu.exit stays set, which brings mstMenuExitStep back to the
    // same case on its next call. It is cleared on the pass that gives 1, so what the caller does
    // after that runs once.
    if (!mstMenuDataUnloadStep()) return 0;
    s1oSceneClear();
    mmsReleaseAll();
    mnSampleMenuRelease();
    gMenu.exit = 0;
    return 1;
}

}  // namespace

MstMenuState* mstMenuState() { return &gMenu; }
void mstMenuStateResetForTest() {
    gMenu = MstMenuState{0, 0, 0, 2, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0}};
    gLayoutKept = false;   // went with the console of the run before
}
int mstMenuHeaderLayoutKept() { return gLayoutKept ? 1 : 0; }
void mstMenuSetBranches(const MstMenuBranches& b) { gBranches = b; }

void mstMenuExitSet(u16 request) { gMenu.exit = request; }
u16 mstMenuExit() { return gMenu.exit; }

// Steps 0 to 2 fall through, so one call can get from 0 to 4 when no wait holds it up. The waits
// return 0; from the end of step 3 on the result is 1, although steps 4 to 6 still have work, so 1
// doesn't mean the sequence is over. Step 7 is the resting state until mstMenuModeRestart.
int mstMenuModeEntryStep() {
    switch (gMenu.modeStep) {
    case 0:
        mrlSetValueB(0);   // the mode word beside the rules record
        if (memHeapExists(4) && memGetLiveCount(4) == 0) marRecreateHeap(4);
        ovlClearArea(OverlayAreaId(9));
        gfxVolatileAcquire();
        gMenu.modeStep = 1;
        [[fallthrough]];
    case 1:
        if (!gMenu.keepMusic) {
            if (bgmIsPlaylistActive()) bgmPlaylistStop();
            else if (bgmIsBusy()) SD_call(kMusicStopRequest);
        }
        gMenu.modeStep = 2;
        [[fallthrough]];
    case 2:
        if (!gMenu.keepMusic && bgmIsBusy()) return 0;
        if (!gMenu.dataKeep) {
            if (chrIsResourceLoaded(1)) chrFreeResource(1);
            for (int area : {8, 3}) ovlClearArea(OverlayAreaId(area));
            if (ovlGetAreaOverlay(kSloArea) != kSloOverlay) ovlClearArea(OverlayAreaId(kSloArea));
            flowOvlLoad(kSloOverlay);
        }
        gMenu.modeStep = 3;
        [[fallthrough]];
    case 3:
        if (!fileAllDone() || (!gMenu.dataKeep && !ovlIsAreaReady(kSloArea))) return 0;
        // The set-up scene toolkit comes with the first screen that draws
        // with it (the match loading loads it too): a load here would hold up
        // the menu's own files.
        gMenu.modeStep = 4;
        return 1;
    case 4:
        if (!fileAllDone()) return 1;
        adhocCoreDisconnect();
        // A pending save request goes through step 5, where the dialog isn't stepped until the
        // loading display has closed, and step 6; without one the sequence jumps from 4 to 7.
        if (netSaveRequestTake()) {
            sctRequestSaveDialog(50, 0);
            sessRecordsSave();
            gMenu.modeStep = 5;
            return 1;
        }
        gMenu.modeStep = 7;
        return 1;
    case 5:
        if (!mnNowLoadingIsClosed() || !sctStepSaveDialog()) return 1;
        gMenu.modeStep = 6;
        [[fallthrough]];
    case 6:
        if (sloQueryState(0)) gMenu.modeStep = 7;
        return 1;
    default: return 1;
    }
}

void mstMenuModeRestart() { gMenu.modeStep = 0; }

// Call it repeatedly: on 0 the request still stands or has turned into another. For example
// MST_EXIT_SET_UP becomes MST_EXIT_ENTER, then MST_EXIT_MENU, and a menu result of 2 turns that
// into MST_EXIT_START_MATCH, each taken up on a later call.
int mstMenuExitStep() {
    MatchSetup* s = mstSetup();
    switch (gMenu.exit) {
    case MST_EXIT_SET_UP: mstMenuSetUpStep(); break;
    case MST_EXIT_ENTER: mstMenuEnter(); break;
    case MST_EXIT_MENU: {
        const int r = sloMenuStep();
        if (r == 11) return 1;
        if (r == 2) gMenu.exit = MST_EXIT_START_MATCH;
        break;
    }
    case MST_EXIT_COMPETITION:
        // An unset hook counts as done. A set one is asked again on every pass, also while
        // leaveBranch waits for the unload, so it has to keep returning non-zero once it has
        // finished.
        if (gBranches.competition && !gBranches.competition()) break;
        if (!leaveBranch()) break;
        return 1;
    case MST_EXIT_CAREER:
        if (gBranches.career && !gBranches.career()) break;
        if (!leaveBranch()) break;
        return 1;
    case MST_EXIT_EDIT:
        if (!leaveBranch()) break;
        s->winter = 1;
        logf("setup: edit chosen");
        flowSetMode(0, FLOW_EDIT);
        bgmPlaylistStop();
        return 1;
    case MST_EXIT_START_HUB:
        if (mstMenuStartHubStep()) return 1;
        break;
    case MST_EXIT_ONLINE:
        if (!leaveBranch()) break;
        if (onlGetMatchOption2() == 0) {
            onlSessionBegin(0);
            onlSetMatchOption2(0);
        } else {
            // A rematch: the same pair, prepared again before the session.
            mstSetDerbyLevel(s->teamId[0], s->teamId[1]);
            mchSetupMatchSquads();
            kitChooseAll();
            msndSceneSetUp();
            onlSessionBegin(0);
            onlSetMatchOption2(1);
        }
        onlSetMatchOption1(0);
        flowSetMode(0, FLOW_ONLINE_A);
        bgmPlaylistStop();
        return 1;
    case MST_EXIT_ONLINE_B:
        if (!leaveBranch()) break;
        onlSessionBegin(2);
        flowSetMode(0, FLOW_ONLINE_B);
        bgmPlaylistStop();
        return 1;
    case MST_EXIT_SESSION:
        if (!leaveBranch()) break;
        flowSetMode(0, FLOW_MULTI_SESSION);
        bgmPlaylistStop();
        return 1;
    case MST_EXIT_NET_SESSION:
        // The order of the tests matters: the unload starts only once the loading display is up,
        // because it takes the menu's pictures away.
        if (!mnNowLoadingIsShown() || !leaveBranch()) break;
        sessSetStartWord(0);
        flowSetMode(0, FLOW_NET_SESSION);
        bgmPlaylistStop();
        return 1;
    case MST_EXIT_START_MATCH:
        if (mstMenuStartMatchStep()) {
            gMenu.exit = 0;
            return 1;
        }
        return 0;
    case MST_EXIT_ENDING:
        SD_call(kEndingCue);
        if (!mnNowLoadingIsShown() || !mstMenuDataUnloadStep()) break;
        mmsReleaseAll();
        ovlClearArea(OverlayAreaId(10));
        ovlClearArea(OverlayAreaId(9));
        gMenu.exit = 0;
        flowSetMode(0, FLOW_ENDING);
        return 1;
    default: break;
    }
    return 0;
}

// The first call opens screen 0, prepares the menu and falls through to the wait; later calls only
// wait for the files. The step goes back to 0 at the end so that another MST_EXIT_SET_UP starts
// from the top.
void mstMenuSetUpStep() {
    switch (gMenu.setUpStep) {
    case 0:
        sloOpenScreen(0);
        gMenu.setUpStep = 1;
        [[fallthrough]];
    case 1:
        // The menu data load once the menu's own screen is up (mstMenuDataIdleStep):
        // before it they would hold up the screen's files and move its frame.
        sloMenuPrepare();
        gMenu.setUpStep = 2;
        [[fallthrough]];
    default:
        if (!fileAllDone()) return;
        sloMenuBegin();
        gMenu.setUpStep = 0;
        gMenu.exit = MST_EXIT_ENTER;
        return;
    }
}

void mstMenuEnter() {
    // The stop of the mode's first steps has taken effect, or the menu's own
    // playlist already plays: the entry neither stops nor restarts it.
    if (!(gMenu.keepMusic || !bgmIsBusy() || bgmIsPlaylistActive()) || !fileAllDone()) return;
    gMenu.keepMusic = 0;
    s1oSceneStart();
    gMenu.flagC = 255;
    kitWinterFlagClear();
    for (int u = 0; u < 8; ++u)
        if (CselUser* c = cselUser(u)) c->side = u == 0 ? -1 : 0;
    const u8 mode = gwbGameMode();
    // The mode is exhibition only for the name filling; the real one is back before
    // mstMenuReentry, which branches on it.
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    cselFillNames(cselUsers());
    gwbSetGameMode(mode);
    cselCopyStrategyKeys();
    mstLoadState()->skipEntrance = 0;
    mmsResetAll();
    mnHeaderSetBasis(6, s32(kMenuHeaderMsg), 0);
    mnNullProcB();
    mstMenuReentry();
    mstSideWordsClear();
    tkitSetSpecialKit(0, 0);
    tkitSetSpecialKit(1, 0);
    flowSetMode(1, 0);
    flowSetMode(2, 0);
    gMenu.exit = MST_EXIT_MENU;
    logf("setup: the main menu is entered (game mode %u)", u32(mode));
}

// Picks the screen to open by game mode. In exhibition a pending return puts back the teams and
// kit choices, then chooses by returnKind: 12 and 3 have their own cases, the others look at
// returnArg, so kind 0 with returnArg 1 opens screen 9 at level 3, and with returnArg 0 screen 5
// at level 5. Clearing returnPending at the end keeps the restore from running twice.
void mstMenuReentry() {
    MatchSetup* s = mstSetup();
    MstLoadState* l = mstLoadState();
    sloSetOpened(0);
    switch (gwbGameMode()) {
    case GAME_MODE_USER_MUSIC:
        open(30, gMenu.level, 9);
        gMenu.menuState = 2;
        sloSetOpened(1);
        gMenu.flagB = 1;
        if (!bgmIsBusy()) bgmPlaylistPlay(0);
        break;
    case GAME_MODE_EXHIBITION:
        musicStep();
        if (!l->returnPending) break;
        mstFormationCheckMark();
        s->teamId[0] = l->returnPair[0];
        s->teamId[1] = l->returnPair[1];
        s->sideKitChoice[0] = l->returnKit[0];
        s->sideKitChoice[1] = l->returnKit[1];
        if (gMenu.returnKind == 12) {
            open(5, 5, 12);
        } else if (gMenu.returnKind == 3) {
            mstBackSet(9);
            open(5, 5, 3);
        } else {
            mstBackSet(3);
            if (gMenu.returnArg == 1) {
                open(9, 3, 0);
                gMenu.flagC = 1;
            } else {
                open(5, 5, 0);
            }
        }
        gMenu.menuState = gMenu.returnArg;
        sloSetOpened(1);
        l->returnPending = 0;
        logf("setup: back from the pre-match screen: teams %u v %u kept", u32(s->teamId[0]), u32(s->teamId[1]));
        break;
    default: musicStep(); break;
    }
    // States other than 0 and 1 turn into 3 plus sloOpened(): 3 when that gives 0, 4 when it gives
    // 1. Neither is 0 or 1, so musicStep stays enabled for the next re-entry.
    if (gMenu.musicState != 0 && gMenu.musicState != 1) gMenu.musicState = u8(3 + sloOpened());
}

// Step 0 asks for the music stop once. Step 1 tests music, then files, then the unload, and the
// short circuit keeps the unload from starting while either of the first two is busy. The overlay
// areas are cleared on a later call, after the data are gone.
int mstMenuStartHubStep() {
    switch (gMenu.hubStep) {
    case 0:
        SD_call(kMusicStopId);
        gMenu.hubStep = 1;
        return 0;
    case 1:
        if (bgmIsBusy() || !fileAllDone() || !mstMenuDataUnloadStep()) return 0;
        mmsReleaseAll();
        mnSampleMenuRelease();
        gMenu.hubStep = 2;
        return 0;
    default:
        for (int area : {3, 9, 10}) ovlClearArea(OverlayAreaId(area));
        flowSetMode(0, FLOW_START_HUB);
        gMenu.screen = 0;
        gMenu.hubStep = 0;
        gMenu.exit = 0;
        return 1;
    }
}

namespace {

// The menu data by the select overlay's request kinds. The title picture's
// variant follows the unlock state, which the menus hand over (the sample
// disc unlocks nothing: variant 0); the shown one changes only behind a cover.
s8 gTitleWanted = 0, gTitleShown = 0;
s8 gTitleChanging = 0, gTitleBack = 0;
// Follows the shown variant, not the wanted one, so pictures are released from the slot they were
// shown in even if another variant has been asked for since.
u32 titleSlot() { return u32(mstTitleTexSlot(gTitleShown)); }
constexpr u32 kPicturesA = 312, kPicturesB = 280;
constexpr u32 kTransitionPicture = 20594;
constexpr u32 kPicturesBFirst = 20574, kPicturesBLast = 20593;
constexpr u32 kPicturesAShown[] = {20073, 20008, 20563};
constexpr u32 kPicturesAReleased[] = {20073, 20008, 20563};
constexpr u32 kMenuFont = 23;
constexpr u32 kTeamSelectLayout = 66649;
// The menu's own screen stands on the backdrop pane of background kind 8.
constexpr u32 kBackdropLayout = 66712;
constexpr int kMenuBackKind = 8;

}  // namespace

void mstTitleVariantSet(int variant) {
    if (mstTitleTexSlot(variant) >= 0) gTitleWanted = s8(variant);
}
int mstTitleVariantShown() { return gTitleShown; }

// Without resident data a new wish needs no change sequence, since the next load takes it up in
// its first step. A change under way counts as due until mstTitleChangeRun ends it.
int mstTitleChangeDue() { return gTitleChanging || (gMenu.dataResident && gTitleWanted != gTitleShown); }

// Call until it gives 1, which it also does at once when nothing is due. The background kind is
// saved on the first pass only, as later ones could read a cleared background.
int mstTitleChangeRun() {
    if (!gTitleChanging) {
        if (!mstTitleChangeDue()) return 1;
        gTitleChanging = 1;
        gTitleBack = s8(mstBackKind());   // the change clears the background and sets it again
    }
    if (mstTitleChangeStep(gTitleShown, gTitleWanted, gTitleBack) != 1) return 0;
    gTitleShown = gTitleWanted;
    gTitleChanging = 0;
    logf("setup: the title picture is variant %d", gTitleShown);
    return 1;
}

void mstMenuDataIdleStep(int screenUp) {
    if (gMenu.dataResident) {
        // a screen that left no background of its own gets the menu's back on the way home
        if (screenUp && !gTitleChanging && mstBackKind() == 0) mstBackSet(kMenuBackKind);
        return;
    }
    if (!screenUp) return;
    // Open files hold back only the start of a load; once past step 0 it goes on whatever else is
    // being read.
    if (gMenu.dataLoadStep == 0 && !fileAllDone()) return;
    mstMenuDataLoadStep();
}

// Returns 0 until the data are resident. With dataKeep set the first requests are skipped, but the
// later steps still run, so pictures are shown and layouts rebound either way.
int mstMenuDataLoadStep() {
    if (gMenu.dataResident) return 1;
    switch (gMenu.dataLoadStep) {
    case 0:
        gTitleShown = gTitleWanted;   // nothing of the title is shown yet
        if (!gMenu.dataKeep) {
            sloResourceReset();
            sloResourceRequest(5, 0);
            for (u32 slot : {kPicturesA, kPicturesB, titleSlot()}) sloResourceRequest(SLO_RES_PICTURES, slot);
            sloResourceRequest(SLO_RES_FONT, kMenuFont);
            for (u32 lay : kMenuLayouts) sloResourceRequest(SLO_RES_LAYOUT, lay);
            sloResourceRequest(SLO_RES_LAYOUT, kBackdropLayout);
            sloResourceRequest(SLO_RES_MESSAGES, kMenuMsgFile);
        }
        gMenu.dataLoadStep = 1;
        return 0;
    case 1:
        if (sloResourceStepDone() < 2) return 0;
        s1oPictureShow(titleSlot(), kTransitionPicture, 10);
        // Both ends count: 20574 to 20593 is 20 pictures. mstMenuDataDrop walks the same range to
        // take them back, so the two loops must stay in step.
        for (u32 pic = kPicturesBFirst; pic <= kPicturesBLast; ++pic) s1oPictureShow(kPicturesB, pic, 9);
        s1oPictureShow(titleSlot(), kTitlePicture, 23);
        for (u32 pic : kPicturesAShown) s1oPictureShow(kPicturesA, pic, 10);
        gMenu.dataLoadStep = 2;
        [[fallthrough]];
    default:
        // these layouts name pictures that are made only as they are shown
        for (u32 lay : {kTeamSelectLayout, kBackdropLayout})
            if (LayoutRes* l = lytFind(lay)) lytRebindTextures(l);
        for (u32 pic : kMenuPicturesLate) sloResourceRequest(SLO_RES_PICTURES, pic);
        for (u32 lay : kMenuLayoutsLate) sloResourceRequest(SLO_RES_LAYOUT, lay);
        sloResourceRequest(7, 67);
        // Set without waiting for the late requests just made, so resident doesn't mean that the
        // late pictures and layouts are in.
        gMenu.dataResident = 1;
        gMenu.dataLoadStep = 0;
        logf("setup: the menu data are in (%d requests)", sloResourceCount());
        return 1;
    }
}

// Gives 1 at once when nothing is resident, so callers may test it on each pass. The unload is
// started once and then polled; background, scene and help are taken down before mstMenuDataDrop
// hands the data back.
int mstMenuDataUnloadStep() {
    if (!gMenu.dataResident) return 1;
    if (gMenu.dataUnloadStep == 0) {
        sloUnloadStart();
        gMenu.dataUnloadStep = 1;
    }
    if (!sloUnloadDone()) return 0;
    mstBackClear();
    s1oSceneClear();
    mstHelpSet(0);
    mstGuidePreset(40);
    mstMenuDataDrop();
    logf("setup: the menu data are unloaded");
    return 1;
}

// Also works with no data resident: the header and the select list are then left alone, but the
// pictures are still withdrawn and the load step goes back to 0.
void mstMenuDataDrop() {
    // the menu's backdrop pane draws with the data's layout and picture
    if (mstBackKind() == kMenuBackKind) mstBackClear();
    // the header's picture styles draw with the data's layout and picture
    if (gMenu.dataResident) mnHeaderDelete();
    for (u32 pic = kPicturesBFirst; pic <= kPicturesBLast; ++pic) s1oPictureRequest(kPicturesB, pic, 0);
    s1oPictureRequest(titleSlot(), kTitlePicture, 0);
    for (u32 pic : kPicturesAReleased) s1oPictureRequest(kPicturesA, pic, 0);
    if (gMenu.dataResident) {
        // Comes before the finish, so that a layout being kept is already out of the select list.
        headerLayoutKeepOrRelease();
        sloUnloadFinish(mstMenuDataFull());
        logf("setup: the menu data go back");
    }
    gMenu.dataResident = 0;
    gMenu.dataUnloadStep = 0;
    gMenu.dataLoadStep = 0;
}

// Modes 0 and 12 give 0 unless the screen is 17: mode 12 on screen 5 gives 0, on screen 17 it
// gives 1. Any other mode gives 1 whatever the screen.
int mstMenuDataFull() {
    const u8 mode = gwbGameMode();
    return (mode != 0 && mode != 12) || gMenu.screen == 17 ? 1 : 0;
}

void mstMenuReopen() {
    if (flowGetMode(0) == FLOW_MAIN_MENU) sloOpenScreen(0);
}

int mstKeepMusicGet() { return gMenu.keepMusic; }
void mstKeepMusicSet(int flag) { gMenu.keepMusic = flag ? 1 : 0; }
u8* mstReturnKindPtr() { return &gMenu.returnKind; }
void mstSideWordsClear() { gMenu.sideWords[0] = gMenu.sideWords[1] = 0; }
void mstSideWordClear(int side) {
    if (side == 0 || side == 1) gMenu.sideWords[side] = 0;
}

void mstSlotFree(void** holder) {
    if (!holder || !*holder) return;
    memFree(*holder);
    *holder = nullptr;
}
// Overwrites the holder without freeing what it held, so a filled one must go through mstSlotFree
// first.
void mstSlotAlloc(void** holder, u32 count, u32 size) {
    if (holder) *holder = memCallocAny(count, size);
}
