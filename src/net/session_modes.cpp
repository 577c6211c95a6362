/*
 * Runs two overlay sequences and the steps after an install as small state machines that are
 * called repeatedly and mostly do one step per call. A step that starts a load is followed by one
 * that waits for the file loader, so overlay code runs only once it is in. Modes 16 and 19 load
 * the same three overlays and then hand each call to the party session. Mode 16 ends by the
 * session's exit code; mode 19 keeps its step in the session data and starts over when the session
 * reports its end.
 */
#include <cstring>

#include "console/log.h"
#include "football/user_data.h"
#include "overlays/select/select.h"
#include "menu/now_loading.h"
#include "net/online.h"
#include "net/session_data.h"
#include "overlays/league_common/league_common_session.h"
#include "overlays/netlib/netlib.h"
#include "overlays/party/party.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"
#include "sound/bgm.h"

s32 sessFlow19Off();
u8& sessFlow16StepRef();
InstAfterHooks& instAfterHooks();

namespace {

constexpr int kInstMusicWaitFrames = 30;
int gInstMusicWaited = 0;

constexpr s32 kOvlLeagueCommon = 38, kOvlLeagueWork = 19, kOvlLeagueProg = 17, kOvlSelect1 = 26;
constexpr OverlayAreaId kAreaLeagueCommon = 10, kAreaParty = 13, kAreaSelect1 = 3;
const void* gKept[2] = {};   // kept images of overlays 38 and 50

bool idle() { return fileAllDone() != 0; }

// From a kept image when there is one (it is then forgotten), else from the disc.
void bringIn(int kept, s32 overlay, OverlayAreaId area) {
    if (gKept[kept]) {
        ovlRestoreAndInit(overlay, gKept[kept]);
        gKept[kept] = nullptr;
        return;
    }
    ovlClearArea(area);
    ovlLoad(overlay);
}

void clearWords() {
    u8* d = sessDataPtr();
    for (int i = 0; i < 12; ++i) d[i] = 0;
}

}  // namespace

// Only the pointer is kept: the image must stay valid until mode 16 restores it in step 1 (index
// 0) or step 2 (index 1).
void sessKeepImage(int which, const void* image) {
    if (which == 0 || which == 1) gKept[which] = image;
}

void sessFlow16Leave() {
    u8& step = sessFlow16StepRef();
    const s32 exit = sessGetExit();
    if (exit == 3) {
        lcoSessionHook();
        clearWords();
        sessSetExit(0);
        flowSetMode(0, FLOW_ENDING);
    } else if (exit == 2) {
        lcoSessionHook();
        clearWords();
        sessSetExit(0);
        // Read before the session begins and written back afterwards as 0 or 1, so the option
        // carries over the restart.
        const s32 option2 = onlGetMatchOption2();
        onlSessionBegin(0);
        flowSetMode(0, FLOW_ONLINE_A);
        onlSetMatchOption2(option2 ? 1 : 0);
        onlSetMatchOption1(1);
    } else {
        // Exit 1 already ran the hook in step 9 of mode 16, and here it keeps its session words
        // and its exit code.
        if (exit != 1) {
            lcoSessionHook();
            clearWords();
            sessSetExit(0);
        }
        sessSetSaveRequest(1);
        flowSetMode(0, FLOW_MAIN_MENU);
    }
    step = 0;
}

void sessFlowMode16() {
    u8& step = sessFlow16StepRef();
    // A fresh or out-of-range step resets the exit code and goes on into step 1 within the same
    // call.
    if (step == 0 || step > 12) {
        clearWords();
        sessSetExit(0);
        step = 1;
    }
    switch (step) {
    case 1: bringIn(0, kOvlLeagueCommon, kAreaLeagueCommon); step = 2; break;
    case 2: if (idle()) { bringIn(1, kPyoOverlay, kAreaParty); step = 3; } break;
    case 3: if (idle()) step = 4; break;
    case 4: ovlLoad(kOvlSelect1); step = 5; break;
    case 5: if (idle()) step = 6; break;
    case 6:
        if (sessGetExit() == 0) pyoSessionStep();
        // Tested again because the session step may just have set the exit code.
        if (sessGetExit() != 0) {
            mnNowLoadingOpen(0);
            step = 7;
        }
        break;
    case 7: step = 8; break;
    case 8:
        pyoSessionEnd();
        ovlReleaseArea(3);
        ovlReleaseArea(9);
        ovlReleaseArea(10);
        ovlClearArea(kAreaParty);
        // Only exit 1 loads the two league overlays, one after the other; any other exit goes
        // straight to leaving.
        if (sessGetExit() == 1) {
            u8* d = sessDataPtr();
            for (int i = 0; i < 8; ++i) d[kSdFlagWord + i] = 0;
            d[kSdByte8262] = 0;
            ovlClearArea(5);
            ovlClearArea(6);
            ovlLoad(kOvlLeagueWork);
            step = 9;
        } else {
            step = 12;
        }
        break;
    case 9:
        if (!idle()) break;
        ovlLoad(kOvlLeagueProg);
        lcoSessionHook();
        step = 10;
        [[fallthrough]];
    case 10: if (idle()) step = 11; break;
    case 11: step = 12; break;
    case 12: sessFlow16Leave(); break;
    default: step = 0; break;
    }
}

void sessFlowMode19() {
    // The stored step is left alone, so the sequence later resumes where it stopped.
    if (sessFlow19Off() == 1) return;
    u8* d = sessDataPtr();
    s32 step;
    // The step lies as four bytes in a byte array, so it is copied out and back; a case that
    // returned early would lose its change.
    std::memcpy(&step, d + kSdFlow19Step, 4);
    switch (step) {
    case 0: ovlClearArea(kAreaLeagueCommon); ovlLoad(kOvlLeagueCommon); step = 1; break;
    case 1: if (idle()) step = 2; break;
    case 2: ovlClearArea(kAreaParty); ovlLoad(kPyoOverlay); step = 3; break;
    case 3: if (idle()) step = 4; break;
    case 4: ovlClearArea(kAreaSelect1); ovlLoad(kOvlSelect1); step = 5; break;
    case 5:
        if (!idle()) break;
        // An overlay already in its area is not loaded again, and step 6 is skipped.
        if (ovlGetAreaOverlay(kNloArea) == kNloOverlay) {
            step = 7;
        } else {
            ovlClearArea(kNloArea);
            ovlLoad(kNloOverlay);
            step = 6;
        }
        break;
    case 6: if (idle()) step = 7; break;
    case 7: if (pyoNetSessionStep()) step = 0; break;
    default: step = 0; break;
    }
    std::memcpy(d + kSdFlow19Step, &step, 4);
}

// Returns 1 once, when all is finished and the step is back at 0, else 0. Each hook is optional.
int instAfterInstallStep(s32 value) {
    InstAfterHooks& h = instAfterHooks();
    u8& step = instAfterStepRef();
    if (h.tick) h.tick();
    switch (step) {
    case 0:
        // Wait while row 0 wants to play and the manager is free to start it;
        // music nobody starts would hold the install for ever, so the wait
        // ends after half a second.
        if (bgmPlaylistCount(0) > 0 && !bgmIsBusy() && gInstMusicWaited < kInstMusicWaitFrames) {
            ++gInstMusicWaited;
            return 0;
        }
        gInstMusicWaited = 0;
        if (h.prepare) h.prepare();
        if (h.start) h.start(value);
        // Step 1 waits for this stop to take effect before the result is asked for; step 4 starts
        // the playlist again.
        bgmPlaylistStop();
        step = 1;
        return 0;
    case 1:
        if (!bgmIsBusy() && sloStepDone()) step = 2;
        return 0;
    case 2: {
        // 0 asks again on the next call, above 0 marks the user settings, below 0 goes on without
        // the mark. A missing hook counts as 1.
        const s32 r = h.result ? h.result() : 1;
        if (r > 0) {
            if (DbUserSettings* settings = dbUserDataSettings()) reinterpret_cast<u8*>(settings)[38] = 1;
        }
        if (r != 0) step = 3;
        return 0;
    }
    case 3:
        if (!h.finishStep || h.finishStep(0)) step = 4;
        return 0;
    case 4:
        bgmPlaylistPlay(0);
        if (h.close) h.close();
        if (h.release) h.release();
        step = 5;
        return 0;
    case 5:
        if (!idle()) return 0;
        step = 0;
        return 1;
    default: return 0;
    }
}
