/*
 * Counts steps in place of movie playback and reports whether the user asked to go on.
 * movIntroPlay resets the shared record, movIntroStep advances it, and movIntroResult reads it, so
 * a skip stays reported until the next play.
 */
#include "sound/intro_movie.h"

#include "overlays/title/title.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"

namespace {
struct Movie { u32 fileId; u32 frames; u8 playing, skipped, ended; };
Movie gMovie{};
int gPrepared = 0;
}  // namespace

void movIntroPrepare() { gPrepared = 1; }
int movIntroLoadStatus() { return gPrepared; }
void movIntroStart() {}
int movIntroTitleLoad() { return flowOvlLoad(kTtoOverlay) && fileAllDone() ? 1 : 0; }
void movIntroTitleRelease() { ovlReleaseArea(kTtoArea); }
void movIntroPlay(u32 fileId) { gMovie = Movie{fileId, 0, 1, 0, 0}; }
int movIntroStep() {
    if (!gMovie.playing) return 1;
    const u32 go = PAD_START | PAD_CROSS;
    if ((padGetPressed(0) | padGetHeld(0)) & go) gMovie.skipped = 1;
    // The counter is raised before the test, so with a limit of 30 the 30th call ends the movie.
    if (gMovie.skipped || ++gMovie.frames >= kIntroMovieFrames) {
        gMovie.playing = 0;
        gMovie.ended = 1;
    }
    return gMovie.playing ? 0 : 1;
}
int movIntroResult() {
    if (gMovie.skipped) return 1;
    return ovlGetAreaOverlay(kTtoArea) == kTtoOverlay && ovlIsAreaReady(kTtoArea) && ttoChoice(0) == 1 ? 1 : 0;
}
