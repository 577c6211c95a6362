/*
 * Drives the ad hoc set-up as a numbered state machine. Each call of Mod_AdhocMatching turns
 * button presses, wait limits and connection errors into a step, passes it to runStep, and keeps
 * the returned step in gW.step for the next call. Returning the same number means stay. The main
 * path goes from connect through room list, lobby and match screens to the exit, while errors tear
 * the screens down and show a message first. Handlers share gW, above all returnStep for the quit
 * question, filterHold to keep the error filter out, and exitToMatch to leave the connection up.
 */
#include "net/adhoc_setup.h"

#include "console/kernel.h"
#include "console/log.h"
#include "football/ball_list.h"
#include "football/settings_tracking.h"
#include "menu/easy_help.h"
#include "menu/header.h"
#include "net/adhoc_core.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_screens.h"
#include "net/adhoc_stages.h"
#include "net/adhoc_teams.h"
#include "net/online.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "overlays/select/select.h"
#include "overlays/select/select_leave.h"
#include "overlays/select/select_menu_state.h"
#include "overlays/select1/select1_net.h"
#include "overlays/select1/select1_setup_view.h"
#include "runtime/overlay.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"
#include "screens/setup/menu_state.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_services.h"
#include "sound/sound_front.h"

#include <cstring>

namespace {
ModAdhocWork gW;
// The accessors below hand these out by pointer, so callers change them in place;
// mod_adhoc_reset_for_test restores 600, 600 and 30.
s32 gJoinBudget = 600, gHostenvBudget = 600, gPacing = 30;
constexpr u32 kWaitLimitMs = 60000;
// The connect, barrier waits and bulk transfers that have no limit of their own.
constexpr int kBarrierSteps[] = {1, 19, 23, 26, 28, 30, 37, 43, 45, 49, 22, 29, 36, 48, 56, 57, 58, 59, 62, 63};
// -1 means no barrier is being timed. gWaitStart also serves the hand-over wait in step 73, which
// is not a barrier step, so the two uses cannot overlap.
s32 gWaitStep = -1;
u32 gWaitStart = 0;

bool isWaiting(int step) {
    switch (step) {
    case 55: case 49: case 48: case 46: case 45: case 44: case 43: case 41: case 40: case 30:
    case 29: case 28: case 27: case 26: case 25: case 37: case 36: case 35: case 23: case 22: return true;
    default: return false;
    }
}

bool barrierStep(int step) {
    for (int s : kBarrierSteps)
        if (s == step) return true;
    return false;
}

// Steps where triangle opens the quit question; step 31 qualifies only while the legends screen
// allows it.
bool cancelStep(int step) { return step == 47 || step == 42 || step == 21 || (step == 31 && s1oLegendsCancelAllowed() == 1); }

// The one step per role in which the matching is open to others: 4 for the host, 3 for everybody
// else.
int lobbyStepOfRole() { return am_role == 1 ? 4 : 3; }

void clearUserLocks() {
    for (int i = 0; i < 8; ++i) cselUserSetSlot(i, 255);
}

// Runs at the exit and on an error whichever screens were reached, so each term must cope with a
// screen that was never opened.
void tearDownScreens() {
    adhoc_team_select_term();
    adhoc_uniform_select_term();
    adhoc_env_setting_term();
    adhoc_player_lock_term();
}

int stepInit() {
    adhocCoreRestartLobby();
    a4p_roomlist_clear();
    am_clear_ready_mask();
    am_info_clear();
    mod_adhoc_dialog_close();
    mod_adhoc_dialog(0x0327007F, 0, nullptr);
    adhocRandSeed(adhocMsTime());
    gW.savePending = 1;
    std::memset(am_info.syncChild, 0, sizeof am_info.syncChild);
    mod_adhoc_member_teams_clear();
    // One byte each for screen, state and variant from the top down: screen 6, state 2, variant 0
    // gives 0x060200. The mode tests below read it back, so they judge by the menu the set-up was
    // entered from.
    gW.modeWord = (u32(mstMenuScreen()) & 0xFF) << 16 | (u32(sloMenuState()) & 0xFF) << 8 | (u32(sloMenuVariant()) & 0xFF);
    clearUserLocks();
    // Holds Mod_ErrorFilter off until the connect step runs with all files loaded, so codes left
    // from before cannot end the new start.
    gW.filterHold = 1;
    mod_adhoc_teams_reset();
    gW.roomCmdIndex = gW.roomCmdResult = -1;
    return MOD_ADHOC_STEP_CONNECT;
}

// Works in two halves: first the network side for the role, then the lobby screen, which runs only
// if the first half stayed on step 4. A failed member list send goes to the error step at once.
int stepLobbyMain() {
    int step = 4;
    if (am_role == 1) {
        const int r = am_parent_send_memberlist();
        if (r < 0) {
            am_set_error(1, r, 4, nullptr, "mod_am_lobby_data");
            return MOD_ADHOC_STEP_ERROR;
        }
        am_settle_tick();
    } else {
        mod_adhoc_note_own_child();
        step = mod_am_child_lobby();
    }
    // Remembered before the screen runs, because only a step change from the network half closes
    // the lobby here.
    const bool firstHalfLeft = step != 4;
    if (step == 4) {
        step = s1oLobbyStep(am_role == 1);
        if (step == 7) {
            gW.disconnectStart = adhocMsTime();
            // A host that starts with no client left has nobody to count down for, so step 7 is
            // turned into an error with code 3.
            if (adhocMatchingGetClientNum() == 0) {
                am_set_error(1, 3, 0, nullptr, "mod_am_lobby");
                step = MOD_ADHOC_STEP_ERROR;
            }
        }
    }
    if (firstHalfLeft) s1oLobbyClose();
    // Step 7 can come from either half, so the start is queued here, after both.
    if (step == 7) {
        am_parent_queue_all();
        const u32 one = 1;
        std::memcpy(am_info.buffer + 8, &one, 4);
    }
    return step;
}

// The screens answer 0 to stay, 1 for cancel and 2 for done. Cancel notes the screen in returnStep
// so that declining the quit question comes back to it; done resets the next screen before
// entering it.
int stepScreens(int step) {
    int r = 0;
    switch (step) {
    case 76: r = adhoc_team_select(); break;
    case 77: r = adhoc_uniform_select(); break;
    case 78: r = adhoc_env_setting(); break;
    default: r = adhoc_player_lock(); break;
    }
    if (r == 1) {
        mod_adhoc_dialog_close();
        gW.returnStep = step;
        return MOD_ADHOC_STEP_QUIT_CONFIRM;
    }
    if (r != 2) return step;
    switch (step) {
    case 76:
        adhoc_uniform_select_reset();
        return 77;
    case 77:
        adhoc_env_setting_reset();
        mod_adhoc_timer(0);
        // The members send their profiles as soon as the settings let them
        // on, while the host may still be closing its screen.
        if (am_role == 1 && mod_adhoc_menu6_state2()) am_bulk_open();
        return 78;
    case 78:
        mod_adhoc_timer(0);
        if (mod_adhoc_menu6_state2()) {
            if (am_role != 1) mod_adhoc_dialog(0x01FA0002, 0, nullptr);
            gW.cursorStep = 0;
            return MOD_ADHOC_STEP_TEAMDATA_DONE;
        }
        if (mstSetup()->teamId[0] == 76) adhocEnvSetWord(6, u32(rtbBallPick(2, 0)));
        // With settings word 11 at zero the player lock is skipped and the game connect follows
        // directly.
        if (!adhocEnvWord(11)) return MOD_ADHOC_STEP_GAME_CONNECT;
        adhoc_player_lock_reset();
        return MOD_ADHOC_STEP_PLAYER_LOCK;
    default: return MOD_ADHOC_STEP_GAME_CONNECT;
    }
}

// Repeats step 72 until nloExitReady answers, then closes everything in one call. The matching is
// shut down only when exitToMatch is 0, since a match needs the connection kept.
int stepExit() {
    if (!nloExitReady()) return 72;
    mod_adhoc_timer_reset_start();
    mod_adhoc_close_views(1);
    mod_adhoc_close_views(1);
    am_bulk_close();
    if (gW.exitToMatch == 0 || (gW.entryKind == 0 && !mod_adhoc_menu6_state2())) {
        if (gW.exitToMatch == 0) adhocMatchingShutdown();
    }
    am_info.selectPending = 1;
    am_info.errKind = am_info.errCode = am_info.errStep = 0;
    mod_adhoc_dialog_close();
    adhoc_sync_check();
    tearDownScreens();
    s1oRoomListEnd();
    s1oLobbyClose();
    return MOD_ADHOC_STEP_EXIT_OVERLAY_LOAD;
}

// Returns 73 while still busy. When finished it sets result to 2 for a match or 1 for a plain end,
// and puts the step back to 0 so that the next call starts from stepInit. The match way out skips
// both the save dialog and the disconnect.
int stepExitSave(int* result) {
    if (gW.exitToMatch) {
        gW.exitToMatch = 0;
        gW.step = 0;
        *result = 2;
        return 0;
    }
    // saveStep is 0 before the dialog, 1 while it is open, and 2 once the hand-over clock runs.
    // When the dialog ends it drops to 0 and becomes 2 in the same call, so time spent in the
    // dialog does not count against the wait limit.
    if (gW.savePending) {
        if (gW.saveStep == 0) {
            sctRequestSaveDialog(50, 0);
            gW.saveStep = 1;
        }
        if (sctStepSaveDialog() == 0) return 73;
        gW.saveStep = 0;
        gW.savePending = 0;
    }
    // The select overlay's hand-over has the wait limit too.
    if (!gW.saveStep) gW.saveStep = 2, gWaitStart = adhocMsTime();
    if (!sloQueryState(0)) {
        if (adhocMsTime() - gWaitStart < kWaitLimitMs) return 73;
        // Running out of time records the error but does not stop the exit: the disconnect below
        // still happens and the result is 1.
        am_set_error(0, 8, MOD_ADHOC_STEP_EXIT_SAVE, nullptr, "stepExitSave");
        logf("adhoc: the menu's hand-over given up after %u ms, code 8", kWaitLimitMs);
    }
    gW.saveStep = 0;
    adhocCoreDisconnect();
    gW.step = 0;
    *result = 1;
    return 0;
}

// Over the menus the closing dialogs give the screen back to the select
// overlay's header.
bool overMenus() { return ovlGetAreaOverlay(OverlayAreaId(kSloArea)) == kSloOverlay; }

void showMenusTitle() {
    mnHeaderSetMsg(s32(sloHeaderTitle()));
    mnHeaderSetVisible(1);
}

// Only game mode 17 asks the question; in other modes the step goes straight back to returnStep.
// Answer 1 leaves, 2 or 3 goes back, and anything else keeps asking.
int stepQuitConfirm() {
    if (adhocGameMode() != 17) return gW.returnStep;
    int r = mod_adhoc_dialog(gW.entryKind == 17 ? 0x02790020 : 0x006C001F, 2, nullptr);
    // A running timer goes on counting behind the question, and its end counts as answer 2, so an
    // undecided player is returned to the step in time.
    if (r == 0 && mod_adhoc_timer_value() > 0 && mod_adhoc_timer(mod_adhoc_timer_value()) == 1) {
        mod_adhoc_timer_hold();
        mod_adhoc_dialog_close();
        r = 2;
    }
    if (r == 1) {
        if (overMenus()) {
            showMenusTitle();
            mnEasyHelpSetVisible(0);
        }
        return MOD_ADHOC_STEP_EXIT;
    }
    if (r == 2 || r == 3) {
        mod_adhoc_dialog_close();
        return gW.returnStep;
    }
    // An auction entered from step 38 must keep ticking while the question is open, as its own
    // step handler is not being run.
    if (gW.returnStep == 38 && mod_adhoc_members()->auctionState == 3) nloAuctionTick();
    return 67;
}

// Opens the message and moves on in one call; next is the step that waits for cross: 69 leads back
// to the room list, 71 to Mod_ErrorMainDispatch.
int stepErrorMessage(int next) {
    u32 msg = mod_adhoc_get_error_message(adhocMatchingGetErrorCode());
    if (next == 71 && adhocGameMode() == 17 && gW.errorStep && (msg == 0x0327007C || msg == 0x006C0091 || msg == 0x00C80128))
        msg = 0x02790021;
    mod_adhoc_dialog_close();
    mod_adhoc_timer(0);
    // Blocks the calling thread for 200000 microseconds, 0.2 s, between closing the old dialog and
    // opening the new one.
    sceKernelDelayThread(200000);
    logf("adhoc: error dialog 0x%08X code 0x%08X step %d at %u ms", msg, u32(adhocMatchingGetErrorCode()), am_get_error_step(),
         adhocMsTime());
    mod_adhoc_dialog(msg, 0, nullptr);
    // Cleared here only for step 69, which is subject to the error filter and would be thrown out
    // again. On the way to 71 the values must survive, because Mod_ErrorMainDispatch chooses by
    // them.
    if (next == 69) am_info.errKind = am_info.errCode = am_info.errStep = 0;
    return next;
}

int runStep(int step) {
    const bool host = am_role == 1;
    switch (step) {
    case 0: return stepInit();
    case 1:
        mod_adhoc_dialog_update();
        if (!fileAllDone()) return 1;
        gW.filterHold = 0;
        step = mod_am_connect();
        // The filter runs during the connect but is held again once it succeeds, until step 2 has
        // the room list open.
        if (step == 2) gW.filterHold = 1;
        return step;
    case 2:
        if (!nloLobbyReady() || s1oRoomListOpen(host) != 1) return 2;
        gW.roomListShown = 1;
        gW.filterHold = 0;
        mod_adhoc_dialog_close();
        gW.roomCmdIndex = gW.roomCmdResult = -1;
        return 3;
    case 3:
        // A start signal from a room left earlier.
        if (am_get_memberlist_word()) am_clear_memberlist_word();
        return mod_am_room_select();
    case 4: return stepLobbyMain();
    case 5: return mod_am_hostenv_ack();
    case 6: return mod_am_join_wait();
    case 7: return mod_am_disconnect_countdown();
    // Stays put: this step is left only from outside runStep, by the error filter or
    // mod_adhoc_set_step.
    case 8: return 8;
    case 9:
        s1oLobbyEnd();
        s1oRoomListEnd();
        gW.roomListShown = 0;
        if (!mod_adhoc_menu6_state2()) {
            gW.setupShown = 1;
            gW.filterHold = 1;
        }
        return 10;
    case 10:
        step = s1oSetupStep();
        // Releases the hold that step 9 took while the set-up view was opening.
        if (step != 10) gW.filterHold = 0;
        return step;
    case 11:
        step = s1oSetupMenuStep();
        if (step == 67) {
            mod_adhoc_dialog_close();
            gW.returnStep = 11;
        }
        return step;
    case 12:
        if (onlGetMatchOption2() && am_find_side_slot(0) != -1 && am_find_side_slot(1) != -1) mod_adhoc_connect_Timeout_Check();
        // The send is called for every role because it stands first in the condition, but only the
        // host waits for its answer 2.
        if (am_parent_sendto_all_child(AMDT_MEMBERLIST) != 2 && host) return 12;
        if (mod_adhoc_legends_kind() == 0) {
            if (!onlGetMatchOption2()) {
                mod_adhoc_timer(0);
                adhoc_team_select_reset();
                return 76;
            }
            // Restarts the 15-second data clock so that time spent before step 50 is not counted.
            mod_adhoc_connect_Timeout_Update();
            return 50;
        }
        mod_adhoc_reset_members();
        return 20;
    case 64: {
        // Spends one call per count: a delay of 3 returns 64 three times, and the fourth call goes
        // on.
        if (gW.gameConnectDelay > 0) {
            --gW.gameConnectDelay;
            return 64;
        }
        if (!fileAllDone()) return 64;
        const int next = mod_am_game_connect();
        if (next != 64 && adhocGameMode() != 16) adhocMatchingRegisterParticipants(0);
        // Going directly to the exit from here means a match follows; the flag makes stepExit keep
        // the matching up and stepExitSave report 2.
        if (next == 72) gW.exitToMatch = 1;
        return next;
    }
    case 67: return stepQuitConfirm();
    case 68: return stepErrorMessage(69);
    case 69:
        mod_adhoc_dialog_update();
        if (!fileAllDone() || !(padGetPressed(0) & PAD_CROSS)) return 69;
        SD_call(kSoundMenuDecide);
        mod_adhoc_dialog_close();
        s1oLobbyClose();
        s1oRoomListReset(0);
        return 3;
    case 70:
        if (!fileAllDone()) return 70;
        // A client's matching stays up here, since Mod_ErrorMainDispatch may still send it back to
        // the room list.
        if (host) adhocMatchingShutdown();
        s1oSetupClose();
        s1oAdhocViewSet(0, 0);
        tearDownScreens();
        am_bulk_close();
        s1oRoomListEnd();
        s1oLobbyClose();
        s1oSceneClear();
        s1oSceneStart();
        return 75;
    case 71:
        mod_adhoc_dialog_update();
        if (!fileAllDone() || !(padGetPressed(0) & PAD_CROSS)) return 71;
        SD_call(kSoundMenuDecide);
        mod_adhoc_dialog_close();
        if (overMenus()) {
            showMenusTitle();
            mstGuidePreset(2);
        }
        return Mod_ErrorMainDispatch();
    case 72: return stepExit();
    case 74:
    case 80:
        if (!fileAllDone()) return step;
        s1oSceneStart();
        return step == 74 ? 75 : 73;
    case 75: return stepErrorMessage(71);
    case 76: case 77: case 78: case 79: return stepScreens(step);
    default:
        if (step >= 13 && step <= 49) return mod_adhoc_stage_step(step);
        // Step 64 also lies in this range but has its own case above, so it never gets here.
        if (step >= 50 && step <= 66) return mod_adhoc_teamdata_step(step);
        return step;
    }
}
}  // namespace

ModAdhocWork* mod_adhoc_work() { return &gW; }
void mod_adhoc_reset_for_test() {
    gW = {};
    gJoinBudget = gHostenvBudget = 600;
    gPacing = 30;
    // Enough to reset the wait clock too, as the next barrier step differs from -1 and stamps a
    // new start.
    gWaitStep = -1;
    mod_adhoc_dialog_close();
    mod_adhoc_timer(0);
}
s32* mod_adhoc_join_budget() { return &gJoinBudget; }
s32* mod_adhoc_hostenv_budget() { return &gHostenvBudget; }
s32* mod_adhoc_pacing_budget() { return &gPacing; }

u8 adhocGameMode() { return gwbGet()->gameMode; }
bool mod_adhoc_menu6_state2() { return ((gW.modeWord >> 16) & 0xFF) == 6 && ((gW.modeWord >> 8) & 0xFF) == 2; }

s32 mod_adhoc_get_step() { return gW.step; }
// For use between calls: a step set while a handler runs is overwritten by that handler's return.
// The matching is opened or closed only by a step change within one Mod_AdhocMatching call, so a
// change made here does not toggle it.
void mod_adhoc_set_step(s32 step) { gW.step = step; }
s32 mod_adhoc_get_error_step() { return gW.errorStep; }
void mod_adhoc_set_mode_word(u32 kind, u32 menu, u32 variant) {
    gW.modeWord = (variant & 0xFF) | (kind & 0xFF) << 16 | (menu & 0xFF) << 8;
}
void mod_adhoc_set_entry_kind(s32 kind) {
    gW.entryKind = kind;
    if (kind == 13) gW.modeWord = 0x10000;
}
void mod_adhoc_set_filter_hold(s32 value) { gW.filterHold = value; }
void mod_adhoc_quit_cancel() {
    if (gW.step != MOD_ADHOC_STEP_QUIT_CONFIRM) return;
    mod_adhoc_dialog_close();
    gW.step = gW.returnStep;
}

// Needs game mode 16. A mode word of 0x060100 gives 1 and 0x060001 gives 2; other words give 0,
// which sends step 12 to the ordinary path.
int mod_adhoc_legends_kind() {
    if (adhocGameMode() != 16) return 0;
    const u32 screen = (gW.modeWord >> 16) & 0xFF, state = (gW.modeWord >> 8) & 0xFF, variant = gW.modeWord & 0xFF;
    if (screen == 6 && state == 1) return 1;
    if (screen == 6 && state == 0 && variant == 1) return 2;
    return 0;
}

// Flag 0 leaves the room list open. The shown flags are cleared as views close, so a repeated call
// does not end those views twice.
void mod_adhoc_close_views(int flag) {
    cselTwoLevelSet(0);
    if (flag && gW.roomListShown) {
        s1oRoomListEnd();
        gW.roomListShown = 0;
    }
    if (gW.alternateShown) s1oAlternateClose(), gW.alternateShown = 0;
    if (gW.auctionShown) gW.auctionShown = 0;
    if (gW.pairShown) s1oPairClose(), gW.pairShown = 0;
    s1oLobbyClose();
    s1oCloseViewA();
    s1oCloseViewB();
    mod_adhoc_cursor_lock_free();
}

void mod_adhoc_connect_Timeout_Update() { am_info.lastDataTime = adhocMsTime(); }
void mod_adhoc_connect_Timeout_Check() {
    if (!onlGetMatchOption2() || am_find_side_slot(0) == -1 || am_find_side_slot(1) == -1) return;
    // Exactly 15000 ms still passes; the error needs more.
    if (adhocMsTime() - am_info.lastDataTime > 15000) am_set_error(0, 8, gW.step, nullptr, "mod_adhoc_connect_Timeout_Check");
}

// Maps a positive matching code to the next step. For the host, events 3, 8 and 10 are errors
// unless the recorded error step is 4. A client fails on 4 or 8 regardless, while 3 or 10 returns
// it to step 3 if that step was recorded. Event 10 is ignored once adhocmatchingEnd is set.
// Example: a client at step 26 with event 10, the end flag 0 and recorded step 4 notes errorStep
// 26 and goes to the error step.
int mod_adhoc_map_event(s32 event, s32 recorded, s32 current) {
    if (am_role == 1) {
        if (recorded != 4 && (event == 8 || event == 3 || (event == 10 && !am_info.adhocmatchingEnd))) {
            gW.errorStep = current;
            return MOD_ADHOC_STEP_ERROR;
        }
        return current;
    }
    if (event == 4 || event == 8) return MOD_ADHOC_STEP_ERROR;
    if (event == 3 || (event == 10 && !am_info.adhocmatchingEnd)) {
        if (recorded == 3) return 3;
        gW.errorStep = current;
        return MOD_ADHOC_STEP_ERROR;
    }
    return current;
}

// Checks in order the polled error, the recorded error kind, then the matching code, where
// negative is a failure and positive an event to map. With nothing found the current step is
// returned unchanged.
int Mod_ErrorFilter() {
    const int e = adhocCorePollingError();
    if (e == 0 && am_get_error_kind() == 0) {
        const s32 c = adhocMatchingGetErrorCode();
        if (c < 0) return MOD_ADHOC_STEP_ERROR;
        if (c > 0) {
            int r = mod_adhoc_map_event(c, am_get_error_step(), gW.step);
            // A client losing its host in the room list or lobby gets the short way, message and
            // back to the list, instead of the full teardown. This needs a non-zero menu screen.
            if ((c == 3 || c == 10) && (gW.step == 3 || gW.step == 4) && r == 70 && am_role != 1 && mstMenuScreen() != 0) r = 68;
            return r;
        }
        return gW.step;
    }
    if (e == 0) return MOD_ADHOC_STEP_ERROR;
    am_set_error(1, e, gW.step, nullptr, "Mod_ErrorFilter");
    return MOD_ADHOC_STEP_ERROR;
}

// Read the error values before clearing them: a client with kind 0 whose error step was 4 or 5
// returns to the room list, and everyone else shuts the matching down and exits.
int Mod_ErrorMainDispatch() {
    int next = MOD_ADHOC_STEP_EXIT;
    if (am_role != 1 && am_get_error_kind() == 0 && (am_get_error_step() == 4 || am_get_error_step() == 5)) {
        s1oRoomListReset(0);
        next = 3;
    } else {
        adhocMatchingShutdown();
    }
    am_info.errKind = am_info.errCode = am_info.errStep = 0;
    return next;
}

// Returns 0 while running, 1 when the set-up has ended and 2 when a match follows. The order
// matters: triangle and the wait limit act before the filter, so the filter sees this call's
// changes before the step runs.
int Mod_AdhocMatching() {
    const int entry = gW.step;
    if ((padGetPressed(0) & PAD_TRIANGLE) && cancelStep(gW.step)) {
        SD_call(kSoundMenuCancel);
        gW.returnStep = gW.step;
        mod_adhoc_dialog_close();
        gW.step = MOD_ADHOC_STEP_QUIT_CONFIRM;
    }
    if (isWaiting(gW.step)) {
        mod_adhoc_dialog_update();
        if (nloCountdownActive()) mod_adhoc_timer(mod_adhoc_timer_value());
    }
    // A barrier that never comes ends at the wait limit as a time-out.
    if (barrierStep(gW.step)) {
        // The clock restarts on each change of barrier step, so every barrier has its own 60
        // seconds. An error already present is left alone rather than replaced by the time-out.
        if (gWaitStep != gW.step) gWaitStep = gW.step, gWaitStart = adhocMsTime();
        else if (adhocMsTime() - gWaitStart >= kWaitLimitMs && am_get_error_kind() == 0 && adhocMatchingGetErrorCode() == 0)
            am_set_error(0, 8, gW.step, nullptr, "mod_adhoc_wait");
    } else {
        gWaitStep = -1;
    }
    // Steps 70 to 75 are already dealing with an error or the exit; filtering them would send a
    // still recorded error back to the teardown on every call.
    if (gW.filterHold == 0 && (gW.step < 70 || gW.step > 75)) gW.step = Mod_ErrorFilter();
    // Handled apart from runStep because this step can end the whole set-up with a result, not
    // only name a next step.
    if (gW.step == 73) {
        int result = 0;
        const int next = stepExitSave(&result);
        if (result) {
            s1oSetupViewClose();
            return result;
        }
        gW.step = next;
    } else if (gW.step <= 80) {
        gW.step = runStep(gW.step);
    }
    const int lobby = lobbyStepOfRole();
    // Compares the step at entry with the one at the end, so the matching opens once on entering
    // the role's lobby step and closes once on leaving, not on each call.
    if (entry == lobby && gW.step != lobby) adhocMatchingSetOpen(0);
    else if (entry != lobby && gW.step == lobby) adhocMatchingSetOpen(1);
    if (gW.step != entry) logf("adhoc: step %d -> %d at %u ms", entry, gW.step, adhocMsTime());
    s1oSetupViewFrame(gW.step, am_role);
    return 0;
}
