#include "overlays/game/game_presentation.h"

#include "console/log.h"
#include "overlays/game/game.h"
#include "overlays/game/game_changes.h"
#include "overlays/game/game_entries.h"
#include "runtime/game_work.h"
#include "sound/sound_director.h"

namespace {

struct Staging {
    u8 kind;          // 2 opening, 1 break
    u8 began;         // the commentary took it up
    u8 listOver;
    u8 kickoff;       // the period's kick-off is taken
    u8 ended;         // the hook flag was set to 2
    u8 held;          // a kick-off entry waits
    u8 heldActor;
    u32 frames;       // since the commentary took it up
    u32 playFrames;   // of play after the kick-off's presentation shot
    u32 endedFrames;  // since the engine ended it
};

Staging S;
int gEventKind = 0;
u8 gNextPeriod = 0;

u32 rate() {
    const u32 r = gwbGet()->logicFrameRate;
    return r ? r : 30;
}

// A presentation shows a few seconds of its lines at most. The commentary runs
// with play only, so one that a kick-off follows gets a little of the first
// play after the kick-off's shot, the kick-off's entry held back until the close;
// a break's list runs on into the next period's first seconds.
constexpr u32 kBreakFrames = 540;     // of the match loop
constexpr u32 kOpeningFrames = 480;
constexpr u32 kPlayFrames = 30;
constexpr u32 kBreakPlayFrames = 300;
constexpr u32 kCloseWaitSeconds = 2;

void postHeld() {
    if (S.held) {
        u8* e = gmoHistoryPush(12, S.heldActor);
        e[32] = 255;
    }
    const bool wasBreak = S.kind == 1;
    S = Staging{};
    if (wasBreak) gmoChangesAfterBreak();
}

}  // namespace

int gmoPresentationStep(int step) {
    if (!S.kind) return 0;
    if (step == 0) S.began = 1;
    else S.listOver = 1;
    return 1;
}

int gmoStagedPresentation() { return S.kind && !S.ended ? S.kind : 0; }

void gmoStageOpening() {
    // a break still shows; the series alone has no opening
    if (S.kind || gwbGameMode() == GAME_MODE_FULL_LOAD) return;
    S = Staging{};
    S.kind = 2;
    gEventKind = 33;
    // play stands until the kick-off clears it
    gwbGet()->run.restartByte = 7;
}

namespace {
void stageBreak(u8 nextPeriod, int eventKind, const char* what) {
    gNextPeriod = nextPeriod;
    if (S.kind) postHeld();
    S = Staging{};
    S.kind = 1;
    gEventKind = eventKind;
    logf("game: break presentation staged%s", what);
}
}  // namespace

void gmoStageBreak(int periodFollows, u8 nextPeriod) {
    stageBreak(nextPeriod, periodFollows ? 33 : 34, periodFollows ? "" : " (no period follows)");
}

void gmoStageSeriesBreak() { stageBreak(0, 36, " (a shoot-out follows)"); }

void gmoStagingKickoff() {
    if (!S.kind) return;
    S.kickoff = 1;
    // Nobody took the presentation up: it lapses.
    if (sndHookGetFlag() != 1 && sndHookGetFlag() != 2) S = Staging{};
}

int gmoStagingHoldsEntry(u8 actor) {
    if (!S.kind || !S.kickoff) return 0;
    S.held = 1;
    S.heldActor = actor;
    return 1;
}

void gmoStagingFrame() {
    if (!S.kind) return;
    const int f = sndHookGetFlag();
    if (!S.ended) {
        if (f != 1 && f != 2) return;
        S.frames++;
        if (S.kickoff && !gmoPresentationActive()) S.playFrames++;
        const u32 cap = S.kind == 2 ? kOpeningFrames : kBreakFrames;
        const bool done = S.listOver || S.frames >= cap || S.playFrames >= (S.kind == 2 ? kPlayFrames : kBreakPlayFrames);
        if (!done) return;
        S.ended = 1;
        if (f == 1) sndHookSetFlag(2);
        return;
    }
    // Closed by the commentary, or it is gone: the held entry follows.
    if (f == 3 || ++S.endedFrames >= kCloseWaitSeconds * rate()) postHeld();
}

u8 gmoStagingTakeNextPeriod() {
    const u8 p = gNextPeriod;
    gNextPeriod = 0;
    return p;
}

void gmoStagingHeldFrame() {
    const int f = sndHookGetFlag();
    if (S.kind && (f == 1 || f == 2)) sndCallPendingHook();
}

void gmoStagingReset() {
    S = Staging{};
    gNextPeriod = 0;
    gEventKind = 0;
}

int gmoStagedEventKind() { return gEventKind; }
