#include "players/match_rate.h"

#include "match/match_actors.h"
#include "matchview/motion.h"
#include "players/player_setup.h"

namespace {

MatchRateValues gRate{30, 2.0f, 128.0f, 4551266.0f, 1400000.0f, 180.0f};

void fillFrameTable() {
    u8* t = mchRun()->frameTable60;
    for (s32 n = 0; n < 33; ++n) t[n] = u8(evsFramesFor60Hz(n));
}

}  // namespace

// Takes the frames per second (60, 50, 30 or 15); any other value runs at 60.
void mchSetFrameRate(int fps) {
    gRate.fps = (fps == 50 || fps == 30 || fps == 15) ? fps : 60;
    gRate.frameFactor = 60.0f / f32(gRate.fps);
    gRate.ticksPerFrame = 256.0f * f32(gRate.fps) / 60.0f;
    gRate.dragK = 4551266.0f;
    gRate.liftL = 1400000.0f;
    gRate.flightC = 180.0f;
    motSetFrameFactor(gRate.frameFactor);
    fillFrameTable();
}

int mchGetFrameRate() { return gRate.fps; }
const MatchRateValues* mchRateValues() { return &gRate; }
f32 mchFrameFactor() { return gRate.frameFactor; }

void balRecordTouch(u32 kind) {
    BallState* b = balGet();
    BallTouchRecord& t = b->touches;
    const u8 h = mchRun()->ballHolder;
    const u8 k = u8(kind);
    const bool newHolder = h != t.holders[0];
    if (newHolder) {
        for (int i = 9; i > 0; --i) t.holderKinds[i] = t.holderKinds[i - 1];
        t.holderKinds[0] = k;
    }
    const bool newKind = u8(b->touchKind) != k;
    if (newHolder || newKind) {
        for (int i = 9; i > 0; --i) {
            t.kinds[i] = t.kinds[i - 1];
            t.holders[i] = t.holders[i - 1];
        }
        t.kinds[0] = k;
        t.holders[0] = h;
    }
    if (newKind) {
        if (b->kindDuration != 0) {
            for (int i = 9; i > 0; --i) {
                t.prevKinds[i] = t.prevKinds[i - 1];
                t.prevDurations[i] = t.prevDurations[i - 1];
            }
            t.prevKinds[0] = u8(b->touchKind);
            t.prevDurations[0] = b->kindDuration;
            b->kindDuration = 0;
        }
        b->touchKind = u16(kind);
    }
}

void mchClearTouchHistory() {
    MatchRunState* r = mchRun();
    for (u8& h : r->touchHistory) h = 255;
    for (u32& a : r->touchAge) a = 0;
}

void balClearKindHistory() {
    for (u16& k : balGet()->touches.prevKinds) k = 255;
}

s32 mchPercentOf30340(s32 a) { return s32(s64(a) * 100 / 30340); }
s32 mchFromPercentOf30340(s32 p) { return s32(s64(p) * 30340 / 100); }
