/*
 * Runs the edit mode as a step machine, with gStep carrying the position from one call of
 * flowModeEdit to the next, and hands out seven sequences of file ids for playback. The steps load
 * the overlays and the motion file, repeat edoMain until it answers non-zero, take the memory
 * layout down and return to the main menu. The playback entries share mnEditSequenceHook, which
 * passes its cues to the transition set by mnEditSetTransition.
 */
#include "menu/edit_mode.h"

#include "console/log.h"

#include "overlays/edit/edit.h"
#include "overlays/game/game_playback.h"
#include "overlays/ime/ime.h"
#include "players/character_resource.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"

#include <array>

namespace {

s32 gStep = 0;
MnTransitionFn gTransition = nullptr;

constexpr u32 kEditMotionFile = 5;
constexpr u32 kSequenceBase = 0x12362;
constexpr int kSequences = 7, kSequenceFiles = 10;

// The ids run on without gaps: sequence 2 covers 0x12362 + 20 = 0x12376 to 0x1237F.
constexpr auto kSequenceFilesTable = [] {
    std::array<std::array<EdoSequenceEntry, kSequenceFiles>, kSequences> t{};
    for (int k = 0; k < kSequences; ++k)
        for (int i = 0; i < kSequenceFiles; ++i) t[k][i] = {kSequenceBase + u32(kSequenceFiles * k + i), {0, 0}};
    return t;
}();

const EdoSequence kSequenceTable[kSequences] = {
    {kSequenceFilesTable[0].data(), kSequenceFiles}, {kSequenceFilesTable[1].data(), kSequenceFiles},
    {kSequenceFilesTable[2].data(), kSequenceFiles}, {kSequenceFilesTable[3].data(), kSequenceFiles},
    {kSequenceFilesTable[4].data(), kSequenceFiles}, {kSequenceFilesTable[5].data(), kSequenceFiles},
    {kSequenceFilesTable[6].data(), kSequenceFiles},
};

}  // namespace

void flowModeEdit() {
    switch (gStep) {
    case 0:
        for (s32 a : {13, 14, 15, 16}) ovlClearArea(a);
        marEditLayoutBegin();
        marEditHeap19Create();
        flowOvlLoad(kEdoOverlay);
        chrLoadResourceFile(0, kEditMotionFile);
        gStep = 1;
        break;
    case 1:
        // Polls instead of blocking: while files are loading the step stays at 1 and is tried
        // again on the next call.
        if (!fileAllDone()) break;
        flowOvlLoad(kImoOverlay);
        gStep = 2;
        break;
    case 2:
        if (fileAllDone()) gStep = 3;
        break;
    case 3:
        if (edoMain() != 0) gStep = 4;
        break;
    case 4:
        chrFreeResource(0);
        ovlClearArea(14);
        ovlClearArea(16);
        // Heap 19 was created after the layout was begun, so it goes before the layout is ended.
        marEditHeap19Destroy();
        marEditLayoutEnd();
        gStep = 5;
        break;
    // Step 5 arrives here; gStep returns to 0 so that the next entry into the mode starts with the
    // loads.
    default:
        flowSetMode(0, FLOW_MAIN_MENU);
        gStep = 0;
        break;
    }
}

s32 mnEditModeStep() { return gStep; }
void mnEditModeReset() { gStep = 0; }

const EdoSequence* mnPresentationList(s32 n) {
    return &kSequenceTable[((n % kSequences) + kSequences) % kSequences];   // a negative count still names a record
}

void mnEditStartSequence(s32 n) {
    // Being ready is not enough: the area must also hold the edit overlay before its code may be
    // called.
    if (ovlIsAreaReady(kEdoArea) && ovlGetAreaOverlay(kEdoArea) == kEdoOverlay)
        edoSequenceStart(0, mnPresentationList(n), mnEditSequenceHook);
    else
        gmoPlaybackStart(0, mnPresentationList(n), mnEditSequenceHook);
}

void mnDemoPlaybackStart(u32 list) {
    if (!gmoPlaybackStart(0, mnPresentationList(s32(list % kSequences)), mnEditSequenceHook))
        logf("menu: presentation list %u was not taken", list % kSequences);
}

// With length 100 the opening call comes at position 84. Both tests are for equality, so a
// position that is skipped triggers nothing.
void mnEditSequenceHook(s32, s32 position, s32 closeAt, s32 length) {
    if (!gTransition) return;
    if (position == closeAt) gTransition(0, 32);
    if (length == position + 16) gTransition(1, 32);
}

void mnEditSetTransition(MnTransitionFn fn) { gTransition = fn; }

int mnEditJumpNameStep() { return edoNameStep(); }
void mnEditNopA() {}
void mnEditNopB() {}
