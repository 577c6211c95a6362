/*
 * Dispatches the running mode once a frame and carries the program from boot through the start hub
 * to the menus. The mode of level 0 chooses the function and the mode of level 1 is mostly its
 * step; a step that has to wait returns unchanged and is entered again on the next frame. Boot
 * goes through loading, the boot set and the boot checks, then on to the hub or the debug menu.
 * The step functions expect level 1 to stand at 0 when their mode begins. A few longer jobs keep
 * file-level counters instead, and bootFinish and flowDefaultDataStep share one of these.
 */
#include "program/flow.h"
#include "program/data_install.h"

#include "competition/career_runner.h"
#include "console/log.h"
#include "console/power.h"
#include "football/attract_demo.h"
#include "football/match_conditions.h"
#include "football/name_alias.h"
#include "football/name_text_lists.h"
#include "football/settings_tracking.h"
#include "football/user_data.h"
#include "football/user_record.h"
#include "gfx2d/char_flags.h"
#include "gfx2d/font.h"
#include "gfx2d/message_files.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "gfx3d/busy_indicator.h"
#include "gfx3d/camera.h"
#include "gfx3d/fade.h"
#include "commentary/commentary.h"
#include "matchview/match_camera.h"
#include "menu/edit_mode.h"
#include "menu/text_input.h"
#include "menu/button_guide.h"
#include "menu/menu_resources.h"
#include "menu/now_loading.h"
#include "menu/sprite_tools.h"
#include "net/adhoc_setup.h"
#include "net/online.h"
#include "net/session_data.h"
#include "overlays/bootset/bootset.h"
#include "overlays/defaultdataset/defaultdataset.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/title/title.h"
#include "players/team_kits.h"
#include "players/character_resource.h"
#include "players/player_setup.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/language.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"
#include "screens/misc/pause_panels.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/ending.h"
#include "screens/setup/entrance.h"
#include "screens/setup/training.h"
#include "sound/misc/title_steps.h"
#include "sound/match_sound.h"
#include "sound/sound_front.h"
#include "stadium/stadium_scene.h"

#include <cstdio>

namespace {

// A value left by one machine is the step at which the other comes in: bootFinish stops at 4,
// while flowDefaultDataStep puts 0 back when it ends.
s32 gBootCounter = 0;      // shared by sysBootFinish and flowDefaultDataStep
s32 gLastMode = 0;         // the mode the last frame ran
// Stays set over several menu frames until the transition reports its end or the menu is left.
bool gUncoverMenu = false;
s32 gBootsetCounter = 0;
s32 gBootsetCaller = 0;
s32 gDebugStep = 0;
s32 gDebugCursor = 0;
bool gDebugMenuAtBoot = false;   // the boot hands over to the debug menu, not the start hub
FlowUserHook gUserHook = nullptr;

constexpr s32 kBootTexSlot = 18;
constexpr s32 kBootMsgSlot = 1;
constexpr int kPowerTickActive = 0;



int bootFinish();


// The new mode runs from the next frame on, because flowFrame reads the mode once before it
// dispatches.
void handOver(s32 mode) { flowSetMode(0, mode); }

// Resets the system's idle timers, for modes that can run long without a button being pressed.
void powerTick() { scePowerTick(kPowerTickActive); }

}  // namespace

// The position of a name is the cursor value that flowDebugMenuStart switches on, so both must
// keep the same order.
const char* const kFlowDebugEntryNames[kFlowDebugEntries] = {
    "GAME", "DEMO", "ENTER", "ENDING", "DY", "CUP", "TRAINING", "SELECT",
    "EDIT", "NETWORK", "ADHOC", "MEMORYCARD", "MOVIE", "BOOT", "BOOTSET", "USER",
};

// ---- state

namespace {
// The number texts (digit pictures) are made when the menus run, unless
// online, and made again once a match or demonstration has freed them.
int gNumberTexts = 0;   // 0 not started, 1 running, 2 made
void numberTextsStep() {
    // One empty digit list is enough to have both made again, since the job covers the whole set.
    if (gNumberTexts == 2 && (!ntxListCount(ntxHudList(0)) || !ntxListCount(ntxHudList(1)))) gNumberTexts = 0;
    if (gNumberTexts == 2 || onlIsOnline()) return;
    // A job that starts gets its first step in the same call; one that can't start yet is tried
    // again on the next menu frame.
    if (gNumberTexts == 0 && ntxNumberJobStart()) gNumberTexts = 1;
    if (gNumberTexts == 1 && ntxNumberJobStep()) gNumberTexts = 2;
}
bool isNetSessionMode(s32 mode) {
    return mode == FLOW_MULTI_SESSION || mode == FLOW_ONLINE_A || mode == FLOW_ONLINE_B || mode == FLOW_NET_SESSION;
}
}  // namespace

void flowSetUserHook(FlowUserHook fn) { gUserHook = fn; }
FlowUserHook flowGetUserHook() { return gUserHook; }


void flowInstallHooks() { flowSetBootFinish(bootFinish); }


void flowResetForTest() {
    flowStateResetForTest();
    flowSetBootFinish(bootFinish);
    gBootCounter = gBootsetCounter = gBootsetCaller = 0;
    gDebugStep = gDebugCursor = 0;
    gUserHook = nullptr;
    gNumberTexts = 0;
    gLastMode = 0;
    gUncoverMenu = false;
    flowResetMatchStep();
    mnEditModeReset();
    mnTextInputReset();
    titleResetForTest();
}

// ---- dispatcher

void flowFrame() {
    // Kept in a local because the mode functions may change level 0. The value recorded in
    // gLastMode is thus the mode that ran, not the one that comes next.
    const s32 mode = flowState().level[0].mode;
    switch (mode) {
    case FLOW_BOOT_LOAD:
        if (flowModeBootLoad()) handOver(FLOW_BOOTSET);
        break;
    case FLOW_BOOTSET:
        if (flowRunBootset() == 1) handOver(FLOW_BOOT_CHECKS);
        break;
    case FLOW_BOOT_CHECKS: flowModeBootChecks(); break;
    case FLOW_START_HUB: flowModeStartHub(); break;
    case FLOW_MAIN_MENU:
        // A network session closes to the menu behind the picture it covered
        // on its way out; with no Now-Loading screen to lift, the menu does.
        if (isNetSessionMode(gLastMode) && !mnNowLoadingIsActive() && !flowPictureClear()) gUncoverMenu = true;
        // Repeats the request each frame until it reports 1.
        if (gUncoverMenu && flowTransition(0, 16) == 1) gUncoverMenu = false;
        numberTextsStep();
        flowModeMainMenu();
        break;
    case FLOW_MATCH_PREP:
        if (ldpGroupLoadHold()) break;   // a group match's panels are still up
        mstPrepStep();   // hands over itself, to mode 4, 9 or 10
        // mstPrepStep changes the mode itself, so the mode is read again to see whether
        // preparation has ended and the panels can be released.
        if (flowGetMode(0) != FLOW_MATCH_PREP) ldpGroupLoadEnd();
        break;
    case FLOW_EDIT: flowModeEdit(); break;
    case FLOW_LEAGUE_PROG: lpoModeFrame(); break;
    case FLOW_MODE_A_HUB: mdaRunner(); break;
    case FLOW_MATCH: flowModeMatch(); break;
    case FLOW_ENTER:
        powerTick();
        camRequestClamp(2);
        flowModeEnter();
        break;
    case FLOW_MATCH_RELOAD: mcmReloadModeFrame(); break;
    case FLOW_KIT_TEXTURES: unxPreMatchStep(); break;
    case FLOW_ATTRACT:
        powerTick();
        flowModeAttract();
        // Start and Cross both set the flag, which the hub reads on its next pass to leave out the
        // demonstrations that follow.
        if (!flowHub().skipFlag && padAllPressed(0, PAD_START)) flowHub().skipFlag = 1;
        if (!flowHub().skipFlag && padAllPressed(0, PAD_CROSS)) flowHub().skipFlag = 1;
        break;
    case FLOW_ENDING:
        powerTick();
        camRequestClamp(2);
        flowModeEnding();
        break;
    case FLOW_SETUP_SUB: flowModeTraining(); break;
    case FLOW_MULTI_SESSION: sessFlowMode16(); break;
    case FLOW_ONLINE_A:
    case FLOW_ONLINE_B: onlFrame(); break;
    case FLOW_NET_SESSION: sessFlowMode19(); break;
    case FLOW_DEBUG_MENU: flowDebugMenu(); break;
    case FLOW_USER_HOOK: flowModeUserHook(); break;
    default: break;
    }
    // Counts on for every level, also when the mode has just changed. wrapAdd lets a full counter
    // wrap round instead of overflowing.
    for (FlowLevel& l : flowState().level) l.frames = wrapAdd(l.frames, 1);
    gLastMode = mode;
    if (flowState().level[0].mode != FLOW_MAIN_MENU) gUncoverMenu = false;
}

// ---- boot modes

int flowModeBootLoad() {
    // Runs on through steps that needn't wait within one call. A wait returns 0 before
    // flowNextMode, so the same step is tried again on the next frame; step 9 reports the end.
    for (;;) {
        switch (flowState().level[1].mode) {
        case 0:
            gfxBusyIndicatorOn();
            break;
        case 1:
            flowOvlLoad(kBsoOverlay);
            break;
        case 2:
        case 3:
            break;
        case 4: {
            const s32 heaps[2] = {0, 3};
            msndLoadVoiceBank();
            txhFileLoadHeaps(langTexFileId(kBootTexSlot), heaps);
            langLoadMsgTable(heaps);
            msgLoadCur(langFileId(kBootMsgSlot));
            const u32 fontHeaps[2] = {0, 14};
            fontLoad(25, fontHeaps);
            rtbReloadLangFont();
            break;
        }
        case 5:
            // Sound start-up and the frame texture wait for the boot texture file requested in
            // step 4.
            if (!fileIsDone(langTexFileId(kBootTexSlot))) return 0;
            msndStartupA();
            msndStartupB(0);
            wgtSetFrameTexture(0x4e4f);
            break;
        case 6:
            // Messages and fonts from step 4 must be in as well before the next step locks fonts
            // and sets up the menus.
            if (!fileAllDone()) return 0;
            break;
        case 7: {
            static constexpr u32 kRanges[6][2] = {
                {0xee8080, 0xee8096}, {0xee8098, 0xee80af}, {0xee81bb, 0xee81bf},
                {0xee8280, 0xee828e}, {0xee8290, 0xee82b5}, {0xee82b7, 0xee82b7},
            };
            fontLock(23);
            fontLock(25);
            // The character flags are set with heap 2 selected; heap 1 is selected again before
            // the menu set-up that follows.
            marSelectHeap(2);
            for (const auto& r : kRanges) cflgSet(-1, r[0], r[1], 0);
            marSelectHeap(1);
            mnBootInitA(0, 1);
            mnBootInitB();
            break;
        }
        case 8:
            // A non-zero result means the sound data is still loading, so sound starts only after
            // it.
            if (msndLoadStep()) return 0;
            msndStart();
            break;
        default:
            return 1;
        }
        flowNextMode(1);
    }
}

void bsoSetCaller(s32 code) { gBootsetCaller = code; }
s32 bsoGetCaller() { return gBootsetCaller; }

// Loads the boot set overlay, waits for it, runs it until it reports 1 and clears its area. The
// counter then returns to 0, so the next call loads the overlay afresh.
int flowRunBootset() {
    switch (gBootsetCounter) {
    case 0:
        // The boot modes set their own caller code: 1 for the boot set, 4 for the boot checks.
        // From other modes, such as the debug menu, the code already stored stays.
        if (flowState().level[0].mode == FLOW_BOOTSET) gBootsetCaller = 1;
        else if (flowState().level[0].mode == FLOW_BOOT_CHECKS) gBootsetCaller = 4;
        [[fallthrough]];
    case 1:
        flowOvlLoad(kBsoOverlay);
        gBootsetCounter = 2;
        return 0;
    case 2:
        if (fileAllDone() == 1) gBootsetCounter = 3;
        return 0;
    case 3:
        if (bsoRun() == 1) {
            // The area holds the overlay's code, so it may be cleared only after bsoRun has
            // returned for the last time.
            ovlClearArea(kBsoArea);
            gBootsetCounter = 0;
            return 1;
        }
        return 0;
    default:
        // Not a step of this machine: start over.
        gBootsetCounter = 0;
        return 0;
    }
}

// Takes one step a call and gives 1 on the call after the last one, which also sets the counter
// back to 0.
int flowDefaultDataStep() {
    switch (gBootCounter) {
    case 0:
        gBootCounter = 1;
        return 0;
    case 1:
        ovlClearArea(kDdsArea);
        flowOvlLoad(kDdsOverlay);
        gBootCounter = 2;
        return 0;
    case 2:
        mnResListLoadBoot();
        gBootCounter = 3;
        return 0;
    case 3:
        // The overlay and the menu resources were requested in the two steps before; nothing below
        // may use them until the loader is done.
        if (!fileAllDone()) return 0;
        // The character data sets are made with heap 13 selected, and heap 1 is put back before
        // the work block and the match preparation are reset.
        marSelectHeap(13);
        chrDataSetStepA();
        chrDataSetStepB();
        marSelectHeap(1);
        gwbReset();
        mstPrepReset();
        gBootCounter = 4;
        return 0;
    case 4:
        if (!ddsStep()) return 0;
        // Ends the life of the boot message file, which flowModeBootLoad requested in its step 4.
        msgUnload(langFileId(kBootMsgSlot));
        gBootCounter = 5;
        return 0;
    case 5:
        mnBtnGuideInit();
        gBootCounter = 6;
        return 0;
    default:
        gBootCounter = 0;
        return 1;
    }
}

namespace {

// Requests the resident resources, waits for files and sound, then starts the parts and the random
// numbers. It stays at its last step, so further calls give 1 without loading again.
int bootFinish() {
    switch (gBootCounter) {
    case 0:
        fontLoad(25, nullptr);
        dbNameAliasLoad(2);
        chrBootResourceStep();
        mnResListLoadCommon();
        stsSettings(5, 1);
        pmdSetSettingA(1);
        pmdSetSettingB(12);
        msndBootStart();
        cmtMatchStartStep();
        cndInstallClimateTable();
        cndInstallStadiumTable();
        gBootCounter = 1;
        return 0;
    case 1:
        if (!fileAllDone()) return 0;
        // The sound step is polled only once the file loader is idle, and both must be finished
        // before areas 5 and 6 are cleared.
        if (msndLoadStep()) return 0;
        ovlClearArea(5);
        ovlClearArea(6);
        marEnsureLeagueOverlays();
        gBootCounter = 2;
        return 0;
    case 2:
        // The league overlays may have put new files in the loader, hence a second wait.
        if (!fileAllDone()) return 0;
        gBootCounter = 3;
        return 0;
    case 3:
        mnPartsInit();
        // The seed depends on how many frames the boot took. The product wraps at 32 bits: 2
        // frames give 285941864, and 31 give 137131596 after wrapping.
        rndSeed(wrapMul(u32(flowState().level[0].frames), 142970932u));
        gBootCounter = 4;
        return 1;
    default:
        return 1;
    }
}

}  // namespace

void flowModeBootChecks() {
    switch (flowState().level[1].mode) {
    case 0:
        if (flowDefaultDataStep()) flowNextMode(1);
        return;
    case 1: {
        static bool saveChecked = false;
        // Remembers that the save check is over while instBootApplyStep is polled over more
        // frames; otherwise the check would start again on each of them.
        if (!saveChecked) {
            rtcStampClock();
            if (sctSaveCheckStep() != 1) return;
            saveChecked = true;
        }
        // Has to follow the save check, since the installed-data setting comes from the save. The
        // flag is cleared afterwards, so another pass through the boot checks again.
        if (instBootApplyStep() == 0) return;
        saveChecked = false;
        flowNextMode(1);
        return;
    }
    case 2:
        // Polled beside the boot set. The play time is taken over when the settings step reports
        // 1, but the way on depends on flowRunBootset.
        if (sctSettingsStep() == 1) {
            mstDataSetHook();
            rtcSetPlaySeconds(dbUserPlayTime());
        }
        if (flowRunBootset() == 1) flowNextMode(1);
        return;
    case 3:
        titleInitB();
        flowNextMode(1);
        return;
    case 4:
        powerTick();
        // Only the lowest bit of the result means finished.
        if (titleStepB() & 1) flowNextMode(1);
        return;
    case 5:
        titleInitA();
        flowNextMode(1);
        [[fallthrough]];
    default:
        // Reached in the same frame as step 5, through the fall-through above.
        handOver(gDebugMenuAtBoot ? FLOW_DEBUG_MENU : FLOW_START_HUB);
        urecEnable();
        return;
    }
}

// ---- start hub

namespace {

enum HubItem : u8 { HUB_TITLE1, HUB_MOVIE, HUB_TITLE2, HUB_DEMO0, HUB_DEMO2, HUB_MOVIE_COUNT };

// One round of six passes and two of five make 16. HUB_TITLE2 occurs in the first round only, so
// it comes up once in 16 passes.
constexpr HubItem kHubCycle[16] = {
    HUB_TITLE1, HUB_MOVIE, HUB_TITLE2, HUB_DEMO0, HUB_DEMO2, HUB_MOVIE_COUNT,
    HUB_TITLE1, HUB_MOVIE, HUB_DEMO0, HUB_DEMO2, HUB_MOVIE_COUNT,
    HUB_TITLE1, HUB_MOVIE, HUB_DEMO0, HUB_DEMO2, HUB_MOVIE_COUNT,
};

// Enters the hub anew, so that its step 0 picks the next entry of the cycle.
void restartHub() { flowSetMode(0, FLOW_START_HUB); }

}  // namespace

void flowModeStartHub() {
    powerTick();
    pltPadStickReset();
    switch (flowState().level[1].mode) {
    case 0: {
        // Kind 4 leads to the title with its own steps, and demo kind 3 means no demonstration.
        // The cycle entry overrides one of them or leaves both.
        flowHub().itemKind = 4;
        flowHub().demoKind = 3;
        bool next = true;
        switch (kHubCycle[flowHub().passCount % 16]) {
        case HUB_TITLE1: flowHub().itemKind = 1; break;
        case HUB_TITLE2: flowHub().itemKind = 2; break;
        case HUB_MOVIE: flowHub().skipFlag = 0; break;
        case HUB_MOVIE_COUNT:
            flowHub().skipFlag = 0;
            flowHub().demoCount++;
            break;
        case HUB_DEMO0: flowHub().demoKind = 0; next = false; break;
        case HUB_DEMO2: flowHub().demoKind = 2; next = false; break;
        }
        if (next) flowNextMode(1);
        flowHub().passCount++;
        // The pass is counted before this test, so a skip moves on through the cycle. A button
        // pressed in the demonstration of entry 3 sets the flag; entry 4 is then dropped here, and
        // entry 5 clears the flag and goes on to the title.
        if (flowHub().skipFlag == 1) {
            restartHub();
            return;
        }
        if (flowHub().demoKind != 3) {
            // The title's overlay is given up before the demonstration starts; step 1 loads it
            // again on a later pass.
            titleReleaseOverlay();
            mstHubHook();
            handOver(FLOW_ATTRACT);
        }
        return;
    }
    case 1:
        if (!titleLoadOverlay()) return;
        flowNextMode(1);
        [[fallthrough]];
    case 2:
        if (flowHub().itemKind == 4) {
            titleInitA();
            flowNextMode(1);
        } else {
            // Waits while the music is busy, and tries again on the next frame from this same
            // step.
            if (SD_isBgmBusy(1)) return;
            ttoStep();
            // the title holds with the loader idle: the team tables load now
            if (flowAttractOn()) mstHubHook();
            // Kind 1 runs choice 0 before its own, kind 2 just its own. A result of 1 sets the
            // skip flag, so the demonstrations that come next in the cycle are passed over.
            if (flowHub().itemKind == 1) ttoChoice(0);
            if (ttoChoice(flowHub().itemKind) == 1) flowHub().skipFlag = 1;
            ttoLeave();
            chrLoadResource(0);
            restartHub();
            return;
        }
        [[fallthrough]];
    case 3:
        if (!titleStepA()) return;
        flowNextMode(1);
        return;
    case 4:
        // Result 1 leads to the main menu, and anything else goes back into the cycle.
        if (titleResult() == 1) {
            titleReleaseOverlay();
            msndMatchEnd();
            handOver(FLOW_MAIN_MENU);
        } else {
            restartHub();
        }
        return;
    default:
        restartHub();
        return;
    }
}

// ---- debug menu

void flowSetDebugMenuAtBoot(int on) { gDebugMenuAtBoot = on != 0; }

s32 flowDebugCursor() { return gDebugCursor; }
s32 flowDebugStep() { return gDebugStep; }
// The remainder of a negative number is negative in C++, so the count is added and the remainder
// taken again. With 16 entries -1 becomes 15, and 17 becomes 1.
void flowDebugSetCursor(s32 cursor) { gDebugCursor = ((cursor % kFlowDebugEntries) + kFlowDebugEntries) % kFlowDebugEntries; }

int flowDebugMenuInput() {
    if (padAllRepeat(0, PAD_UP)) gDebugCursor--;
    else if (padAllRepeat(0, PAD_DOWN)) gDebugCursor++;
    // Steps past either end wrap to the other one.
    if (gDebugCursor >= kFlowDebugEntries) gDebugCursor = 0;
    if (gDebugCursor < 0) gDebugCursor = kFlowDebugEntries - 1;
    return padAllPressed(0, PAD_CROSS) ? 1 : 0;
}

// Called on each frame while gDebugStep is 1, so entries that need several frames simply return
// and are polled again. Setting gDebugStep to 0 brings back the choice.
void flowDebugMenuStart() {
    MatchSetup* setup = mstSetup();
    GameWorkBlock* g = gwbGet();
    switch (gDebugCursor) {
    case 0:  // GAME
        cndSetMatchFlag(0);
        handOver(FLOW_MATCH);
        return;
    case 2:  // ENTER
        setup->stadium = 1;
        setup->night = 0;
        setup->weather = 0;
        handOver(FLOW_ENTER);
        // This entry begins at step 10 of its mode instead of at the start.
        flowSetMode(1, 10);
        return;
    case 3:  // ENDING
        setup->night = 1;
        setup->weather = 0;
        mstEndingFocusSet(5, 0);
        mstEndingFocusSetByte3(12);
        handOver(FLOW_ENDING);
        return;
    case 4:  // DY
        g->gameMode = GAME_MODE_CAREER_LEAGUE;
        handOver(FLOW_LEAGUE_PROG);
        return;
    case 5:  // CUP
        g->gameMode = GAME_MODE_CUP;
        handOver(FLOW_LEAGUE_PROG);
        return;
    case 7:  // SELECT
        handOver(FLOW_MAIN_MENU);
        return;
    case 10:  // ADHOC
        // Result 1 goes back to the choice and 2 starts a match; with other results the entry is
        // polled again.
        switch (adhEntry()) {
        case 1: gDebugStep = 0; return;
        case 2:
            gDebugStep = 0;
            cndSetMatchFlag(0);
            handOver(FLOW_MATCH);
            return;
        default: return;
        }
    case 11:  // MEMORYCARD
        if (sctSaveCheckStep() == 1) {
            handOver(FLOW_DEBUG_MENU);
            gDebugStep = 0;
        }
        return;
    case 13:  // BOOT
        if (flowRunBootset() == 1) {
            handOver(FLOW_BOOT_CHECKS);
            gDebugStep = 0;
        }
        return;
    case 14:  // BOOTSET
        if (flowRunBootset() == 1) {
            handOver(FLOW_DEBUG_MENU);
            gDebugStep = 0;
        }
        return;
    case 15:  // USER
        gDebugStep = 0;
        handOver(FLOW_USER_HOOK);
        return;
    default:  // DEMO, TRAINING, EDIT, NETWORK, MOVIE: back to the choice
        gDebugStep = 0;
        return;
    }
}

void flowDebugMenu() {
    if (gDebugStep == 0) {
        // The chosen entry starts on the next frame, not on the frame of the button press.
        if (flowDebugMenuInput() == 1) gDebugStep = 1;
        return;
    }
    flowDebugMenuStart();
}

void flowModeUserHook() {
    // Without a hook the mode simply stays as it is and does nothing.
    if (gUserHook) gUserHook();
}

// ---- transitions

int flowTransition(int direction, int speed) {
    // Direction 0 lifts the Now-Loading screen. The speed is cut to its low byte, so 256 would
    // arrive as 0.
    if (direction == 0) return mnNowLoadingClose(speed & 0xff);
    // While the Now-Loading screen is up it takes the place of a fade: the result tells whether it
    // is shown, and no fade is requested.
    if (mnNowLoadingIsActive()) return mnNowLoadingIsShown();
    return fadeRequest(direction, speed);
}

int flowPictureClear() { return fadeIsPictureClear(); }
void flowResetFade() { fadeResetRequest(); }
int flowFadeInDone() { return fadeInFinished(); }
int flowFadeIdle() { return fadeRequestIdle(); }
