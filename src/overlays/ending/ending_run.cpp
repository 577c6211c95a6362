/*
 * Runs the award scene as one frame counter that ndoRun steps once per call while the overlay is
 * resident. The scene's moments are thresholds on that counter, so the voice, crowd and line
 * conditions compare against it and keep no state of their own. ndoPhaseNotify brings in the
 * commentator's phase, which can end the scene early. At the end both values return to 0, which
 * turns the timed answers off again.
 */
#include "overlays/ending/ending_run.h"

#include "console/log.h"
#include "football/database.h"
#include "gfx3d/fade.h"
#include "menu/now_loading.h"
#include "overlays/ending/ending_lines.h"
#include "overlays/ending/ending_queries.h"
#include "runtime/overlay.h"
#include "screens/setup/ending.h"
#include "screens/setup/setup_flow.h"

namespace {
u32 gFrames = 0;
int gPhase = 0;
bool resident() { return ovlGetAreaOverlay(kNdoArea) == kNdoOverlay && ovlIsAreaReady(kNdoArea); }
int from(u32 frame) { return gFrames >= frame ? 1 : 0; }
// The end frame is excluded: the voice's moment, 330 to 420, covers frames 330 to 419.
int within(u32 first, u32 end) { return gFrames >= first && gFrames < end ? 1 : 0; }
u32 winnerSide() { return u32(mstEndingSide()); }
}  // namespace

int ndoRun() {
    if (!resident()) return 0;
    if (gFrames == 0) {
        // A phase notified before the first frame is dropped here, so an old 8 cannot cut the
        // scene short.
        gPhase = 0;
        // The scene takes the screen from the loading screen the sequence opened.
        mnNowLoadingClose(0);
        fadeStartIn(16);
        logf("ending: the award scene begins, team %d of side %u", ndoTeamId(), winnerSide());
    }
    ++gFrames;
    // Once it has asked, the scene waits for the commentator's last word.
    const bool told = gPhase == 8 && gFrames > ndo::kAsk;
    // Phase 8 ends the scene from frame 1321 at the earliest; without it the scene ends at frame
    // 1800.
    if (!told && gFrames < ndo::kLast) return 0;
    logf("ending: the award scene ends after %u frames%s", gFrames, told ? "" : " without the last word");
    gFrames = 0;
    gPhase = 0;
    return 1;
}

int ndoQueryAsk() { return from(ndo::kAsk); }
int ndoQueryDone() { return from(ndo::kCrowdDone); }
int ndoQueryDoneB() { return from(ndo::kCrowdDoneB); }
void ndoPhaseNotify(int phase) { gPhase = phase; }
void ndoReset() {
    gFrames = 0;
    gPhase = 0;
}
u32 ndoSceneFrame() { return gFrames; }
void ndoSceneSeek(u32 frame) { gFrames = frame; }

// The voice is asked in its moment; after it, bit 7 says no voice comes.
int ndoQueryVoice() { return within(ndo::kVoice, ndo::kVoiceEnd) ? 1 : from(ndo::kVoiceEnd) ? 0x80 : 0; }
int ndoQueryCrowdA() { return within(ndo::kWinners, ndo::kCrowdB); }
int ndoQueryCrowdB() { return within(ndo::kCrowdB, ndo::kCrowdBEnd); }
int ndoQueryCrowdC() { return within(ndo::kCrowdC, ndo::kLift); }

int ndoLineCondA() { return from(ndo::kOpen); }
int ndoLineCondB() { return from(ndo::kWinners); }
int ndoLineCondC() { return from(ndo::kMedals); }
int ndoLineCondD() { return from(ndo::kClosing); }
// Holds only when side 1 has won; for side 0 it stays 0 through the whole scene.
int ndoLineCondE() { return winnerSide() == 1 ? from(ndo::kVisitors) : 0; }
int ndoLineCondF() { return from(ndo::kLap); }
int ndoLineCondG() { return from(ndo::kLift); }
int ndoLineCondH() { return from(ndo::kGather); }
int ndoLineValue() { return int(winnerSide()); }
s32 ndoTeamId() { return s32(dbBaseTeamId(mstSetup()->teamId[winnerSide()])); }
