/*
 * Runs the strategy-key screen as a state machine that is called once a frame and waits by
 * returning 0. Entering copies the controllers' records to a working copy and hands it to the
 * overlay's view; leaving syncs the view back, asks for confirmation if something differs, and
 * then stores the records and the match table. A request to save takes a side path that parks the
 * keys, runs the dialog, loads the overlay again and returns to editing. Online play adds a close
 * job that can end the screen from outside, and lobby matches wait on lobby checks in place of
 * fades.
 */
#include "screens/setup/key_screen.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/settings_tracking.h"
#include "football/strategy_keys.h"
#include "football/strategy_keys.h"
#include "menu/button_guide.h"
#include "menu/meter.h"
#include "menu/screen_transition.h"
#include "overlays/netlib/netlib_lobby.h"
#include "overlays/select/select_leave.h"
#include "overlays/select1/select1.h"
#include "overlays/select1/select1_keys.h"
#include "overlays/select1/select1_scene.h"
#include "overlays/select1/scene_toolkit.h"
#include "players/special_match.h"
#include "players/text_team.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/setup/csel_screen.h"
#include "screens/setup/scene_table.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/transition_picture.h"
#include "football/user_data.h"
#include "sound/sound_front.h"

#include <cstring>
#include <initializer_list>

namespace {

MstKeyScreen* gKey = nullptr;

bool online() {
    const s32 m = flowGetMode(0);
    return m == FLOW_ONLINE_A || m == FLOW_ONLINE_B;
}
bool lobby() { return online() && nloIsLobbyMatch(); }

void copyToMatchTable() {
    for (int u = 0; u < 8; ++u) std::memcpy(mtdStrategyKeyRecordMut(u, 0), cselStrategyKeyRecord(u), kMstKeyRecordUsed);
}

// Clears the whole byte afterwards, so a request is drawn once.
void applyRedraw(MstKeyScreen* k) {
    for (u32 bit : {1u, 2u, 4u, 8u})
        if (k->redraw & bit) s1oKeyRedraw(bit);
    k->redraw = 0;
}

// The view's records in one block, as the overlay starts from them.
void viewStart() {
    // Packed at 36 bytes a user, not at the 54 of the working copy: user 3 starts at 108 here but
    // at 162 there.
    u8 block[8 * kMstKeyRecordUsed];
    for (int u = 0; u < 8; ++u) std::memcpy(block + u * kMstKeyRecordUsed, mstKeyScreen()->working[u], kMstKeyRecordUsed);
    s1oKeyStart(block);
}

// Sends the stored records, not the working copy, so the view drops the edits.
void viewUndo() {
    u8 block[8 * kMstKeyRecordUsed];
    for (int u = 0; u < 8; ++u) std::memcpy(block + u * kMstKeyRecordUsed, cselStrategyKeyRecord(u), kMstKeyRecordUsed);
    s1oKeyUndo(block);
}

int closeJob() { return mstKeyScreenClose(); }

}  // namespace

MstKeyScreen* mstKeyScreen() {
    if (!gKey) gKey = mem::staticRecord<MstKeyScreen>();
    return gKey;
}

// The mask keeps the pad in 0 to 7: 9 becomes 1.
void mstKeyScreenSetPad(int pad) { mstKeyScreen()->pad = u8(pad & 7); }

void mstKeyScreenInit(u8* record) { stgRecordInit(record); }

void mstKeyScreenEnter(int pad) {
    MstKeyScreen* k = mstKeyScreen();
    s1oKeyEnter(pad);
    if (online()) copyToMatchTable();
    // Must precede viewStart, which packs its block from the working copy.
    for (int u = 0; u < 8; ++u) std::memcpy(k->working[u], cselStrategyKeyRecord(u), kMstKeyRecordUsed);
    viewStart();
    s1oKeyReady();
    const int back = mmsGetSpecialFlagA() ? 9 : 6;
    if (online()) {
        // The handle is kept so that a normal leave can cancel the job.
        k->job = jobAdd(closeJob);
        if (!lobby()) mstBackSet(back);
    } else {
        mstBackSet(back);
    }
    k->redraw |= 1 | 2 | 4 | 8;
    applyRedraw(k);
}

int mstKeyScreenFrame(int pad) {
    // In a lobby match the pad is not read while the view is in state 2.
    if (!(online() && lobby() && s1oKeyState() == 2)) s1oKeyPad(pad);
    // Offline, user kind 4 skips the view's own steps and answers 11, which starts the save path.
    if (online() || s1oKeyUserKind(pad) != 4) {
        switch (s1oKeyState()) {
        case 0: return s1oKeyMainStep();
        case 1: return s1oKeySecondStep();
        case 2: return s1oKeyThirdStep();
        default: return 0;
        }
    }
    SD_call(kSoundMenuDecide);
    s1oKeyLeave();
    return 11;
}

int mstKeyScreenLeaveStep() {
    MstKeyScreen* k = mstKeyScreen();
    switch (k->leaveStep) {
    case 0:
        if (!k->reentry) {
            for (int u = 0; u < 8; ++u) {
                // Set for the length of the sync, so a nested call of this function skips this
                // loop and the confirmation.
                k->reentry = 1;
                s1oKeySync(u, k->working[u]);
                k->reentry = 0;
                // Latched at the first difference, so the guide is pushed once even when several
                // users changed keys; the remaining users are still synced.
                if (!k->changed && std::memcmp(k->working[u], cselStrategyKeyRecord(u), kMstKeyRecordUsed) != 0) {
                    k->changed = 1;
                    if (!online()) {
                        mnBtnGuidePush();
                        mstGuidePreset(2);
                        mstGuidePreset(39);
                    }
                }
            }
        }
        // An online change passes through step 1, which spends one more call before the
        // confirmation.
        k->leaveStep = online() && k->changed ? 1 : 2;
        return 0;
    case 1:
        k->leaveStep = 2;
        return 0;
    case 2:
        if (!k->reentry && k->changed) {
            const int a = mstConfirmStep(k->pad, 0);
            // A negative answer means the question is still open. Answer 1 undoes the edits and
            // returns to the screen; other answers keep them.
            if (a < 0) return 0;
            if (a == 1) {
                viewUndo();
                k->leaveStep = 3;
                return 0;
            }
            if (!online()) {
                mnBtnGuidePop();
                mstGuidePreset(2);
                mstGuidePreset(39);
            }
        }
        // Reached with kept edits and with none at all. The view is synced once more, and the
        // match table is copied last because it reads the records stored here.
        for (int u = 0; u < 8; ++u) {
            s1oKeySync(u, k->working[u]);
            std::memcpy(cselStrategyKeyRecord(u), k->working[u], kMstKeyRecordUsed);
        }
        copyToMatchTable();
        logf("setup: strategy keys %s", k->changed ? "kept" : "unchanged");
        k->leaveStep = 4;
        return 0;
    case 3:   // back to the screen
        // Balances the offline push made when the change was found.
        if (!online()) mnBtnGuidePop();
        k->changed = 0;
        k->leaveStep = 0;
        // Sends the outer machine back to its editing step, which it notices by `step` no longer
        // being 3.
        k->step = 2;
        return 0;
    case 4:
        if (flowGetMode(0) == FLOW_MAIN_MENU && !sloQueryState(k->pad)) return 0;
        k->leaveStep = 5;
        [[fallthrough]];
    case 5:
        if (flowGetMode(0) == FLOW_MAIN_MENU) {
            if (mnTransFadeOut(mstTransPicId()) != 1) return 0;
            mstBackSet(2);
        } else if (online()) {
            mstHelpSet(2);
            // A lobby match waits for its own check instead of a fade. Returning 0 repeats this
            // step on the next call.
            if (lobby() ? !nloLobbyCheckA() : mnTransFadeOut(1) != 1) return 0;
            if (!lobby()) mstBackClear();
        } else {
            if (mnTransFadeOut(1) != 1) return 0;
            mstBackClear();
        }
        mstHelpSet(0);
        s1oKeyClose();
        s1oKeyFinalClose();
        unxSetTextTeam(0);
        k->leaveStep = 6;
        [[fallthrough]];
    case 6:
        // The screen has closed itself by now, so the job must not close it a second time.
        if (online() && k->job) jobCancel(k->job);
        k->job = 0;
        k->leaveStep = 0;
        k->changed = 0;
        return 1;
    default:
        k->leaveStep = 0;
        return 0;
    }
}

int mstKeyScreenClose() {
    MstKeyScreen* k = mstKeyScreen();
    // The job keeps answering 0 until the lobby check passes or the transition reaches phase 2.
    if (!((lobby() && nloLobbyCheckA()) || mnTransGetPhase() == 2)) return 0;
    k->step = k->leaveStep = 0;
    mstSceneWord(kMstSlotKeyRunner) = 0;
    mstHelpSet(0);
    s1oKeyClose();
    unxSetTextTeam(0);
    mstConfirmDelete();
    if (gwbGet()->run.pauseState == 1) mstBackClear();
    s1oKeyFinalClose();
    mstSceneRefreshAll();
    s1oSceneClear();
    return 1;
}

int mstKeyScreenStep() {
    MstKeyScreen* k = mstKeyScreen();
    switch (k->step) {
    case 0:
        mstKeyScreenEnter(k->pad);
        k->step = 1;
        return 0;
    case 1:
        if (lobby() ? !nloLobbyCheckB() : mnTransFadeIn() != 1) return 0;
        k->step = 2;
        return 0;
    case 2: {
        const int r = mstKeyScreenFrame(k->pad);
        applyRedraw(k);
        if (r == 1) k->step = 3;
        else if (r == 11) k->step = 4;
        return 0;
    }
    case 3: {
        const int r = mstKeyScreenLeaveStep();
        if (k->step != 3 || r != 1) return 0;   // still leaving, or back to the screen
        k->step = 0;
        return 1;
    }
    case 4:
        sctSetDialogFlag(1);
        mstGuidePreset(39);
        k->redraw |= 8;
        k->step = 5;
        return 0;
    case 5:
        for (int u = 0; u < 8; ++u) {
            u8* user = dbUserDataStrategyKeys(u32(u));
            // Keeps the user's full 54 bytes first; after the sync the first 36 are replaced by
            // the edited keys. `saved` thus holds the new keys with the user's old last 18 bytes.
            std::memcpy(k->saved[u], user, kMstKeyRecordStride);
            s1oKeySync(u, k->working[u]);
            std::memcpy(user, k->working[u], kMstKeyRecordUsed);
            std::memcpy(k->saved[u], user, kMstKeyRecordUsed);
        }
        mstHelpSet(2);
        mstSceneRefreshAll();
        s1oSceneClear();
        mnNullProcA();
        k->step = 6;
        return 0;
    case 6:
        sctRequestSaveDialog(kMstKeySaveDialog, k->pad);
        logf("setup: strategy keys: save dialog %u", kMstKeySaveDialog);
        k->step = 7;
        return 0;
    case 7:
        if (!sctRunSaveDialog()) return 0;
        k->dialogAnswer = u8(sctGetSaveDialogResult());
        // The overlay is requested again after the dialog, and the next step waits for its file
        // before calling into it.
        ovlLoad(kS1oOverlay);
        k->step = 8;
        return 0;
    case 8: {
        if (!fileAllDone()) return 0;
        const u8 mode = gwbGameMode();
        for (int u = 0; u < 8; ++u) {
            // Cup and league put the keys back into the selection records; other modes restore the
            // full user record.
            if (mode == GAME_MODE_CUP || mode == GAME_MODE_LEAGUE)
                std::memcpy(cselStrategyKeyRecord(u), k->saved[u], kMstKeyRecordUsed);
            else
                std::memcpy(dbUserDataStrategyKeys(u32(u)), k->saved[u], kMstKeyRecordStride);
        }
        s1oKeyReload();
        copyToMatchTable();
        mnNullProcB();
        k->step = 9;
        return 0;
    }
    case 9:
        if (!fileAllDone()) return 0;
        s1oSceneStart();
        s1oKeyRefresh();
        if (k->dialogAnswer == 5) s1oKeyReload();
        mstGuidePreset(6 + s1oKeyPage());
        // Drawn by applyRedraw after the next editing frame.
        k->redraw |= 2 | 4 | 8;
        k->step = 2;
        return 0;
    default:
        k->step = 0;
        return 0;
    }
}
