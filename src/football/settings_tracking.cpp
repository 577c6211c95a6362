/*
 * Collects the differences between the live records and their saved copies in two bit masks, and
 * runs the save-data dialog as a state machine that moves on over many frames. All state sits in
 * gT. A caller places a kind with sctRequestSaveDialog and then calls sctStepSaveDialog until it
 * returns 1. In between, the job frees memory, loads the dialog overlay, waits for the screens to
 * clear the kind, and then brings back what it removed.
 */
#include "football/settings_tracking.h"

#include "console/log.h"
#include "football/database.h"
#include "football/save_files.h"
#include "football/user_data.h"
#include "match/match_actors.h"
#include "net/online.h"
#include "net/session_data.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "overlays/memorycard/memorycard.h"
#include "overlays/select1/select1.h"
#include "players/character_resource.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"
#include "sound/sound_front.h"

#include <cstring>

namespace {

constexpr u32 kSlot1DataFile = 66778;
constexpr s32 kAreaDialogExtra = 9;
constexpr s32 kDialogExtraOverlay = 35;
constexpr int kSlot1 = 1;
constexpr s32 kAreaSelect1 = 3;
constexpr s32 kAreasUnderHeap7[2] = {5, 6};   // in the multi-console session

constexpr u32 kTableRows = 8, kSlotWordAtLoad = 36;

struct Tracker {
    // The comparison and the setters only add bits; sctClearDirty or a full reset empties both
    // masks.
    u32 maskA, maskB;
    u32 step;
    u32 kind;
    u8 value;
    u8 suppress;
    u8 stateBytes[6];
    u32 jobWord;
    u32 dialogResult;
    u32 lastRun;
    // Keeps a first run in frame 0 from looking like a repeat of the zeroed lastRun.
    bool ranOnce;
    // The marks up to heap7Laid record what the job removed or set up, so that undoAndReload
    // reverses just that.
    bool reloadSlot1, extraLoaded, reload26, onlineKind, registered;
    bool heap7Laid, adHoc;
    s32 areaOverlays[2];   // what areas 5 and 6 held before heap 7 went over them; -1 none
    u32 jobId;
    u32 autosaveCounter;
    u32 jobFlag;
    u32 fieldF;
    s16 targets[2];
    u8 mode10;
    u8 fieldAFlag;
    u32 fieldAValue;
    u8 fieldB;
    u32 fieldC[2];
    u8 fieldD;
    u32 fieldG;
    u8 fieldH;
    u32 fieldI;
    // A row is 11 entries of 4 bytes.
    u8 table[kTableRows][44];
    u32 slotWord;
};
Tracker gT{};

void initTracker() {
    gT = Tracker{};
    // -1 means unset. Zero would not do: the autosave rule tests the targets against -1, and
    // areaOverlays counts 0 as an overlay number.
    gT.targets[0] = gT.targets[1] = -1;
    gT.areaOverlays[0] = gT.areaOverlays[1] = -1;
    gT.slotWord = kSlotWordAtLoad;
}

struct TrackerInit {
    TrackerInit() { initTracker(); }
} gInit;

bool differs(const u8* a, const u8* b, u32 at, u32 n) { return std::memcmp(a + at, b + at, n) != 0; }

bool isOnlineKind(u32 kind) { return onlIsOnline() && (kind == 28 || kind == 12); }

// The multi-console session keeps its screens in overlay area 3, so the
// save-data screens' heap goes over areas 5 and 6 instead.
bool adHocPlay() { return gwbGameMode() == GAME_MODE_PARTY; }

// Room for the save-data screens: heap 7, unless it is there already.
void layOutHeap7() {
    // A heap 7 that is already there is used as it stands. heap7Laid then stays false, so
    // undoAndReload does not release a heap this job did not lay out.
    if (memHeapExists(7)) return;
    if (!gT.adHoc) {
        marHeap7Select(mcoFlagA());
    } else {
        for (int i = 0; i < 2; ++i) {
            // The number has to be read before the area is cleared; steps 10 and 11 load the
            // overlay again from it.
            gT.areaOverlays[i] = ovlGetAreaOverlay(kAreasUnderHeap7[i]);
            ovlClearArea(kAreasUnderHeap7[i]);
        }
        marHeap7OverAreas5And6();
    }
    gT.heap7Laid = true;
    logf("save job: heap 7 over 0x%08x-0x%08x for the dialog", marGetBase(7), marGetBase(7) + marGetSize(7));
}

// After the dialog: heap 7 undone, and what the job took away starts
// loading again; 1 when anything needs loading.
bool undoAndReload() {
    if (gT.heap7Laid) {
        marReleaseHeap7();
        gT.heap7Laid = false;
        logf(memHeapExists(7) ? "save job: heap 7 was left open; it stays" : "save job: heap 7 undone");
    }
    bool loads = false;
    if (gT.reloadSlot1) {
        chrLoadResource(kSlot1);
        gT.reloadSlot1 = false;
        loads = true;
    }
    if (gT.reload26) {
        ovlLoad(kS1oOverlay);
        gT.reload26 = false;
        loads = true;
    }
    if (gT.extraLoaded) {
        ovlClearArea(kAreaDialogExtra);
        gT.extraLoaded = false;
        loads = true;
    }
    // The overlays of areas 5 and 6 come back in steps 10 and 11.
    return loads || gT.areaOverlays[0] >= 0 || gT.areaOverlays[1] >= 0;
}

// Steps 10 and 11: one remembered overlay of areas 5 and 6 back.
void reloadUnderHeap7(int i) {
    // Back to -1 at once, so the same overlay is not loaded twice.
    if (gT.areaOverlays[i] >= 0) ovlLoad(gT.areaOverlays[i]);
    gT.areaOverlays[i] = -1;
}

bool extraOverlayKind(u32 kind) {
    switch (kind) {
    case 55: case 56: case 57: case 58: case 59: case 60: case 61: case 70: case 71: return true;
    default: return false;
    }
}

}  // namespace

void sctReset() { initTracker(); }

int sctSettingsStep() { return 1; }

// ---- comparison

int sctCompareSettings() {
    u8* live = dbUserData();
    u8* saved = dbUserDataSaved();
    if (live && saved) {
        // The masks are added to, not rebuilt. A setting that is changed and then put back still
        // counts as changed until sctClearDirty.
        u32& A = gT.maskA;
        u32& B = gT.maskB;
        // Eight blocks of 24 bytes, 528 to 719, share one bit, so the first difference is enough.
        for (u32 i = 0; i < 8; ++i)
            if (differs(live, saved, 528 + 24 * i, 24)) {
                B |= 0x10000000;
                break;
            }
        if (differs(live, saved, 96, 8 * 54)) B |= 0x1;
        if (differs(live, saved, 776, 3) || differs(live, saved, 720, 41)) B |= 0x2;
        // The live byte is refreshed from the runtime settings first, because the range 761 to 772
        // compared next includes it. Byte 813 is treated the same way below.
        live[766] = u8(cfgGet(0));
        if (differs(live, saved, 761, 12)) B |= 0x4;
        if (differs(live, saved, 76, 8) || differs(live, saved, 0, 44)) B |= 0x8;
        u32 w76;
        std::memcpy(&w76, live + 76, 4);
        // These two ranges count only while the live word at 76 is 1.
        if (w76 == 1 && (differs(live, saved, 72, 4) || differs(live, saved, 56, 16))) B |= 0x80000000u;
        if (differs(live, saved, 779, 5) || differs(live, saved, 784, 2)) B |= 0x10;
        if (differs(live, saved, 792, 4)) B |= 0x20;
        if (differs(live, saved, 796, 1)) B |= 0x40;
        if (differs(live, saved, 797, 3)) B |= 0x80;
        if (differs(live, saved, 844, 128)) B |= 0x4000000;
        if (differs(live, saved, 810, 2)) B |= 0x2000000;
        live[813] = u8(cfgGet(1));
        if (differs(live, saved, 813, 1)) A |= 0x2;
        // A catch-all over bytes 776 to 843 for changes that the narrower tests missed, for
        // example at byte 805. Bit 0x2000000 is not among the exclusions, so a lone change at byte
        // 810 sets both that bit and 0x80.
        if (!(B & (0x2 | 0x10 | 0x20 | 0x40 | 0x80)) && !(A & 0x2) && differs(live, saved, 776, 68)) B |= 0x80;
        // Byte 1030 lies inside the range 1020 to 5043 but must not count as a change. The saved
        // copy takes the live value for the comparison and gets its own back afterwards.
        const u8 keep = saved[1030];
        saved[1030] = live[1030];
        if (differs(live, saved, 1020, 4024)) A |= 0x4;
        saved[1030] = keep;
    }
    const u8* g = dbGameOptions();
    const u8* gs = dbGameOptionsSaved();
    if (g && gs && std::memcmp(g, gs, dbSlotSize(DB_SLOT_GAME_OPTIONS)) != 0) gT.maskB |= 0x200000;
    // the session records changed: everything of mask B goes to the card
    if (sessDataChangedA() == 1 || sessDataChangedB() == 1) {
        gT.maskB = 0xffffffffu;
        if (sessDataChangedA() == 1) sessSetDataChangedA(0);
        if (sessDataChangedB() == 1) sessSetDataChangedB(0);
    }
    return gT.maskA || gT.maskB ? 1 : 0;
}

int sctNeedsSave() {
    // Runs before the suppress test, so the masks are brought up to date even while automatic
    // saves are held back.
    sctCompareSettings();
    if (gT.suppress) return 0;
    if (!gT.maskA && !gT.maskB) return 0;
    const DbUserSettings* s = dbUserDataSettings();
    if (!s || s->autosave != 1) return 0;
    // Both targets must have been set; they start at -1.
    if (gT.targets[0] == -1 || gT.targets[1] == -1) return 0;
    return 1;
}

void sctSetDirty(u32 mask) { gT.maskA |= mask; }
void sctSetDirty2(u32 mask) { gT.maskB |= mask; }
u32 sctGetDirty() { return gT.maskA; }
u32 sctGetDirty2() { return gT.maskB; }
void sctClearDirty() { gT.maskA = gT.maskB = 0; }

// ---- requests and the job

int sctRequestSaveDialog(u32 kind, u8 value) {
    // A running job keeps its kind and value; the new request is refused with 0.
    if (gT.step != 0) return 0;
    gT.kind = kind;
    gT.value = value;
    gT.fieldF = 0;
    gT.jobWord = 0;
    return 1;
}

int sctStepSaveDialog() {
    // With no request there is nothing to run, so the caller is told at once that it is done.
    if (gT.kind == 0) {
        gT.fieldF = 0;
        return 1;
    }
    return sctRunSaveDialog();
}

int sctJobStep() {
    gT.jobFlag = 1;
    return sctStepSaveDialog();
}

int sctAutosaveStep() {
    // The counter is only ever 0 or 1 and tells the call that places the request from the later
    // ones that drive the job. It returns to 0 at the end, ready for the next autosave.
    if (gT.autosaveCounter == 0) {
        if (gT.step == 0) sctRequestSaveDialog(kSctKindAutosave, 0);
        ++gT.autosaveCounter;
        return 0;
    }
    if (gT.kind != 0 && sctRunSaveDialog() == 0) return 0;
    gT.autosaveCounter = 0;
    return 1;
}

int sctRunSaveDialog() {
    const u32 frame = sysBlock().frameCounter;
    // The job list and a waiting caller may both get here in one frame. Only the first call
    // advances the job; the other gets 0, meaning still running.
    if (gT.ranOnce && gT.lastRun == frame) return 0;
    gT.ranOnce = true;
    gT.lastRun = frame;
    switch (gT.step) {
    case 0:
        // Leaving step 0 at once is what makes sctRequestSaveDialog refuse other requests from
        // here on.
        gT.step = 1;
        gT.dialogResult = 0;
        gT.onlineKind = isOnlineKind(gT.kind);
        gT.reloadSlot1 = gT.reload26 = gT.heap7Laid = false;
        gT.areaOverlays[0] = gT.areaOverlays[1] = -1;
        // In an online session, kinds other than 28 and 12 also register sctJobStep as a job,
        // which drives the same steps.
        if (onlIsOnline() && gT.kind != 28 && gT.kind != 12) {
            gT.jobId = jobAdd(sctJobStep);
            gT.registered = gT.jobId != 0;
        }
        if (!fileIsDone(kSlot1DataFile)) {
            // An unfinished load of slot 1 is cancelled and marked for reloading. Step 1 then
            // waits in later frames until the file reports done.
            fileCancel(kSlot1DataFile);
            gT.reloadSlot1 = true;
            return 0;
        }
        [[fallthrough]];
    case 1:
        fileCancel(kSlot1DataFile);
        if (!fileIsDone(kSlot1DataFile)) return 0;
        // A load cancelled in step 0 keeps its mark: the slot comes back after the dialog.
        if (chrIsResourceLoaded(kSlot1)) {
            chrFreeResource(kSlot1);
            gT.reloadSlot1 = true;
        }
        ovlClearArea(kMcoArea);
        ovlLoad(kMcoOverlay);
        gT.step = 2;
        return 0;
    case 2:
        // The overlay asked for in step 1 must have arrived before more memory is rearranged.
        if (!fileAllDone()) return 0;
        gT.adHoc = adHocPlay();
        // Only noted outside the multi-console session, where area 3 keeps its screens and heap 7
        // goes elsewhere.
        if (!gT.adHoc && ovlGetAreaOverlay(kAreaSelect1) == kS1oOverlay) gT.reload26 = true;
        if (extraOverlayKind(gT.kind)) {
            ovlClearArea(kAreaDialogExtra);
            ovlLoad(kDialogExtraOverlay);
            gT.extraLoaded = true;
        }
        layOutHeap7();
        gT.step = 3;
        return 0;
    case 3:
        if (!fileAllDone()) return 0;
        mcoBegin();
        // Step 4 passes straight on to step 5, so either way the dialog opens in this same call.
        gT.step = gT.onlineKind ? 4 : 5;
        if (gT.step == 5) goto open;
        [[fallthrough]];
    case 4:
        gT.step = 5;
        [[fallthrough]];
    case 5:
    open:
        mcoOpen();
        gT.step = 6;
        [[fallthrough]];
    case 6:
        // The screens clear the kind through sctSetRequestKind when their dialog ends. It is
        // tested again after mcoStep so that closing goes on in the same frame.
        if (gT.kind != 0) {
            mcoStep();
            if (gT.kind != 0) return 0;
        }
        // a kind-4 playback, running or held by the pose override, is paused with the dialog
        if (flowGetMode(0) == FLOW_MATCH && (gmoReplayActive() != 0 || mchIsPoseOverride() != 0) && gmoReplayKind() == 4)
            SD_call(0x82000000);
        // A non-zero kind has to stay until step 13. With 0 here, sctStepSaveDialog and
        // sctAutosaveStep would report the end before the reloads had run.
        gT.kind = kSctKindFinished;
        gT.step = gT.onlineKind ? 7 : 8;
        [[fallthrough]];
    case 7:
    case 8:
        mcoEnd();
        gT.step = 9;
        [[fallthrough]];
    case 9:
        ovlClearArea(kMcoArea);
        // With nothing to load, the waiting steps are skipped and step 13 finishes on the next
        // run.
        gT.step = undoAndReload() ? 10 : 13;
        return 0;
    case 10:
        if (!fileAllDone()) return 0;
        gT.step = 13;
        // In the multi-console session the two overlays come back one per step, area 5 and then
        // area 6, each load waited for before the job moves on. Otherwise the job is ready to
        // finish.
        if (gT.adHoc) {
            reloadUnderHeap7(0);
            gT.step = 11;
        }
        return 0;
    case 11:
        if (!fileAllDone()) return 0;
        if (gT.adHoc) reloadUnderHeap7(1);
        gT.step = 12;
        return 0;
    case 12:
        if (!fileAllDone()) return 0;
        gT.step = 13;
        return 0;
    case 13:
        // Only a job that jobAdd accepted is cancelled; an id of 0 left registered false.
        if (gT.registered) jobCancel(gT.jobId);
        gT.registered = false;
        gT.kind = 0;
        gT.step = 0;
        gT.jobWord = 0;
        return 1;
    default:
        return 0;
    }
}

u32 sctGetRequestKind() { return gT.kind; }
void sctSetRequestKind(u32 kind) { gT.kind = kind; }
u8 sctGetRequestValue() { return gT.value; }
u32 sctGetJobWord() { return gT.jobWord; }
void sctSetJobWord(u32 w) { gT.jobWord = w; }
u32 sctGetJobStep() { return gT.step; }
int sctIsOnlineKind() { return isOnlineKind(gT.kind) ? 1 : 0; }

void sctDialogHook() {
    // Passed on only while the dialog is open.
    if (gT.step == 6) mcoHook();
}

void sctClearRecord8(u8* p) {
    if (p) std::memset(p, 0, 8);
}

void sctSetSaveDialogResult(u32 r) { gT.dialogResult = r; }
u32 sctGetSaveDialogResult() { return gT.dialogResult; }
void sctSetJobFlag(u32 v) { gT.jobFlag = v; }
u32 sctGetJobFlag() { return gT.jobFlag; }
void sctSetSuppress(u8 v) { gT.suppress = v; }
void sctSetMode10Byte(u8 v) { gT.mode10 = v; }
int sctMode10Flag() { return gwbGameMode() == 10 && gT.mode10 == 1 ? 1 : 0; }
u8 sctGetSuppress() { return gT.suppress; }
void sctSetSaveTargets(s16 a, s16 b) { gT.targets[0] = a, gT.targets[1] = b; }
s16 sctGetSaveTarget(u32 i) { return i < 2 ? gT.targets[i] : -1; }
void sctSetFieldF(u32 v) { gT.fieldF = v; }
u32 sctGetFieldF() { return gT.fieldF; }

void sctSetFieldA(u32 flag, u32 value) {
    gT.fieldAFlag = flag != 0 ? 1 : 0;
    gT.fieldAValue = value;
}
u8 sctGetFieldAFlag() { return gT.fieldAFlag; }
u32 sctGetFieldAValue() { return gT.fieldAValue; }
void sctSetFieldB(u8 v) { gT.fieldB = v; }
u8 sctGetFieldB() { return gT.fieldB; }
void sctSetFieldC(u32 first, u32 second) { gT.fieldC[0] = first, gT.fieldC[1] = second; }
void sctSetFieldD(u8 v) { gT.fieldD = v; }
void sctSetFieldG(u32 v) { gT.fieldG = v; }
void sctSetFieldH(u8 v) { gT.fieldH = v; }
void sctSetDialogFlag(int on) { sctSetFieldH(on ? 1 : 0); }
int sctGetDialogFlag() { return gT.fieldH; }
void sctSetFieldI(u32 v) { gT.fieldI = v & 1; }
u32 sctGetFieldI() { return gT.fieldI; }
void sctSetTableByte(u32 k, u32 i, u32 j, u8 value) {
    // Entry j starts at byte 4 * j of row i and k picks the byte in it: k 2, i 3, j 10 is
    // table[3][42]. The largest indices, k 3 and j 10, reach byte 43, the last of the row.
    if (k < 4 && i < kTableRows && j < 11) gT.table[i][4 * j + k] = value;
}
u8 sctGetTableByte(u32 k, u32 i, u32 j) { return k < 4 && i < kTableRows && j < 11 ? gT.table[i][4 * j + k] : 0; }
void sctSetSlotWord(u32 v) {
    if (!mcoFlagA() && !mcoFlagB()) gT.slotWord = v;
}
u32 sctGetSlotWord() { return mcoFlagA() || mcoFlagB() ? kSlotWordAtLoad : gT.slotWord; }
void sctResetSlotWord() { gT.slotWord = kSlotWordAtLoad; }

int sctIdle() {
    for (u8 b : gT.stateBytes)
        if (b) return 0;
    return 1;
}

// ---- the boot check

int sctSaveCheckStep() {
    savBootCheck();
    return 1;
}
