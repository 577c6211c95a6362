/*
 * Times an event shot by a count of ticks, which gmoEvcShotBegin zeroes and gmoEvcShotEnded
 * compares with the fixed length.
 */
#include "overlays/game/game_event_shots.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"

namespace {
u32 gClock = 0;
f32 gFov = 0.0f;
u16 gPossession = 0;
}  // namespace

void gmoEvcProgress(u32* start, u32* end) {
    if (start) *start = 0;
    if (end) *end = kGmoEventShotFrames;
}

int gmoEvcShotEnded() { return gClock >= kGmoEventShotFrames ? 1 : 0; }

void gmoEvcBallTarget(f32 out[3], f32) { mchGetBallPos(out); }

void gmoEvcActorTarget(u32 actor, f32 out[3], f32) {
    f32 p[4] = {};
    if (const MatchActor* a = mchActor(actor)) mchGetActorPos(a, p);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

void gmoEvcSetFov(f32 fov) { gFov = fov; }
f32 gmoEvcFov() { return gFov; }
u16 gmoEvcPossessionCounter() { return gPossession; }

int gmoEvcAttackDir(int which) {
    const s16 side = gmoPossessionSide();
    // Any side other than 1, negative included, reads record 0.
    const GmoSidePlayRecord* r = gmoSidePlayRecord(side == 1 ? 1 : 0);
    if (!r) return 0;
    return (which == 0 ? r->refX : r->refZ) > 0 ? 1 : 0;
}

void gmoEvcShotBegin() { gClock = 0; }
void gmoEvcTick() {
    // Stops at the maximum: a wrap to 0 would make an ended shot unfinished again.
    if (gClock < 0xffffffffu) ++gClock;
    // Runs on across shots, and wraps from 65535 to 0.
    ++gPossession;
}
